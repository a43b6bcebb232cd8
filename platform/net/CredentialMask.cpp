#include "CredentialMask.h"

#include "platform/text/Cp1252.h"

#include <QList>

#include <algorithm>
#include <array>

namespace platform::net {

namespace {

// The entity names of U+00A0 to U+00FF, in order.
const char *const kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

struct NamedEntity
{
    const char *name;
    char32_t value;
};
const NamedEntity kOtherNames[] = {
    {"amp", U'&'}, {"lt", U'<'},  {"gt", U'>'},  {"quot", U'"'},   {"apos", U'\''},
    {"AMP", U'&'}, {"LT", U'<'},  {"GT", U'>'},  {"QUOT", U'"'},   {"euro", U'\u20ac'},
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One character of a credential in the byte forms it may take.
struct Character
{
    char32_t code = 0;
    QByteArray utf8;
    QByteArray ansi; // empty when the code page cannot hold it
};

struct Credential
{
    QList<Character> chars;
    std::array<bool, 256> starts{}; // the bytes an occurrence may begin with
    std::array<bool, 256> first{};  // the first bytes of its first character, in either encoding
};

// How many times over an escape's own characters may have been escaped.
constexpr int kLayers = 3;

class Masker
{
    // A character of the text and where it ends; end < 0 when there is none.
    struct Unit
    {
        char32_t code = 0;
        qsizetype end = -1;
    };
    // Outside Unicode: a byte that is not ASCII, which stands for no character on its own.
    static constexpr char32_t kByte = 0x110000;

public:
    Masker(const QStringList &credentials, bool rawAnsi) : m_rawAnsi(rawAnsi)
    {
        QStringList sorted;
        for (const QString &c : credentials)
            if (!c.isEmpty() && !sorted.contains(c))
                sorted << c;
        // The longer first, so one that holds another is masked whole.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &text : std::as_const(sorted)) {
            Credential credential;
            for (char32_t code : text.toUcs4()) {
                Character ch;
                ch.code = code;
                const QString one = QString::fromUcs4(&code, 1);
                ch.utf8 = one.toUtf8();
                const QByteArray ansi = platform::text::toAnsi(one);
                if (ansi.size() == 1 && (ansi.at(0) != '?' || code == U'?'))
                    ch.ansi = ansi;
                credential.chars << ch;
            }
            const Character &first = credential.chars.first();
            credential.first[uchar(first.utf8.at(0))] = true;
            if (!first.ansi.isEmpty())
                credential.first[uchar(first.ansi.at(0))] = true;
            credential.starts[uchar(first.utf8.at(0))] = true;
            if (m_rawAnsi && !first.ansi.isEmpty())
                credential.starts[uchar(first.ansi.at(0))] = true;
            credential.starts[uchar('%')] = true;
            credential.starts[uchar('&')] = true;
            credential.starts[uchar('\\')] = true;
            credential.starts[uchar('=')] = true;
            if (first.code == U' ')
                credential.starts[uchar('+')] = true;
            for (int b = 0; b < 256; ++b)
                m_anyStart[b] = m_anyStart[b] || credential.starts[b];
            m_credentials << credential;
        }
    }

    QByteArray mask(const QByteArray &in) const
    {
        if (m_credentials.isEmpty())
            return in;
        QByteArray out;
        const qsizetype n = in.size();
        qsizetype copied = 0;
        for (qsizetype p = 0; p < n;) {
            if (!m_anyStart[uchar(in.at(p))]) {
                ++p;
                continue;
            }
            qsizetype end = -1;
            // The escapes at p read once for every credential.
            Unit first[kLayers];
            for (int layers = 1; layers <= kLayers; ++layers)
                first[layers - 1] = read(in, p, layers);
            const uchar b = uchar(in.at(p));
            for (const Credential &c : m_credentials) {
                if (!c.starts[b])
                    continue;
                // At an escape, only a credential whose first character it may be.
                if (b == '=' && !c.first[b]) {
                    const int hi = p + 2 < n ? hexDigit(in.at(p + 1)) : -1;
                    const int lo = p + 2 < n ? hexDigit(in.at(p + 2)) : -1;
                    if (hi < 0 || lo < 0 || !c.first[hi * 16 + lo])
                        continue;
                } else if ((b == '&' || b == '\\' || b == '%') && !c.first[b]) {
                    bool may = false;
                    for (const Unit &u : first)
                        may = may || (u.end > p && (u.code == c.chars.first().code
                                                    || (u.code >= kByte && c.first[u.code - kByte])));
                    if (!may)
                        continue;
                }
                end = match(in, c, 0, p, first);
                if (end > p)
                    break;
            }
            if (end > p) {
                if (out.isEmpty())
                    out.reserve(n);
                out.append(in.constData() + copied, p - copied);
                out.append("***");
                p = copied = end;
            } else {
                ++p;
            }
        }
        if (copied == 0)
            return in;
        out.append(in.constData() + copied, n - copied);
        return out;
    }

private:
    // The end of the credential's characters from i on, matched at p; -1 when they are not there.
    // First: the escapes at p, when already read.
    qsizetype match(const QByteArray &in, const Credential &c, qsizetype i, qsizetype p,
                    const Unit *first = nullptr) const
    {
        if (i == c.chars.size())
            return p;
        qsizetype end = matchAt(in, c, i, p, first);
        // Quoted-printable breaks its lines anywhere between characters; an
        // "=" that does not stand for one is tried as itself first.
        if (end < 0 && i > 0)
            if (const qsizetype q = afterSoftBreaks(in, p); q != p)
                end = matchAt(in, c, i, q);
        return end;
    }

    // The end of the credential's characters from i on, character i right at p.
    qsizetype matchAt(const QByteArray &in, const Credential &c, qsizetype i, qsizetype p,
                      const Unit *first = nullptr) const
    {
        const Character &ch = c.chars.at(i);
        // Each end once: the rest from one place matches or not, whichever form led there.
        std::array<qsizetype, 5 + 3 * kLayers> tried;
        std::size_t count = 0;
        auto next = [&](qsizetype q) -> qsizetype {
            if (q < 0 || std::find(tried.begin(), tried.begin() + count, q) != tried.begin() + count)
                return -1;
            tried[count++] = q;
            return match(in, c, i + 1, q);
        };
        qsizetype end = next(bytes(in, p, ch.utf8, true));
        if (end < 0 && !ch.ansi.isEmpty())
            end = next(bytes(in, p, ch.ansi, m_rawAnsi));
        if (end < 0 && ch.code == U' ' && p < in.size() && in.at(p) == '+')
            end = next(p + 1);
        // Quoted-printable: each byte as =XX, of either encoding.
        if (end < 0)
            end = next(quoted(in, p, ch.utf8));
        if (end < 0 && !ch.ansi.isEmpty())
            end = next(quoted(in, p, ch.ansi));
        // An escape, or an escape whose own characters were escaped again
        // (JSON put inside XML, an entity encoded twice), a few layers deep.
        for (int layers = 1; end < 0 && layers <= kLayers; ++layers) {
            const Unit u = first ? first[layers - 1] : read(in, p, layers);
            if (u.end > p && u.code == ch.code)
                end = next(u.end);
            // A character outside ASCII as %XX of its bytes, escaped again
            // ("%25E9", "&#37;&#69;&#57;"): each byte through the same layers.
            if (end < 0 && u.end > p && u.code >= kByte) {
                end = next(escapedBytes(in, p, ch.utf8, layers));
                if (end < 0 && !ch.ansi.isEmpty())
                    end = next(escapedBytes(in, p, ch.ansi, layers));
            }
        }
        return end;
    }

    // The end of the bytes at p, each read with Layers layers of escapes taken off; -1 when they are not there.
    static qsizetype escapedBytes(const QByteArray &in, qsizetype p, const QByteArray &want, int layers)
    {
        for (char b : want) {
            const Unit u = read(in, p, layers);
            if (u.end < 0 || u.code != (uchar(b) < 0x80 ? char32_t(uchar(b)) : kByte + uchar(b)))
                return -1;
            p = u.end;
        }
        return p;
    }

    // The end of the bytes at p, each as itself (when raw) or as %XX; -1 when they are not there.
    static qsizetype bytes(const QByteArray &in, qsizetype p, const QByteArray &want, bool raw)
    {
        const qsizetype n = in.size();
        for (char b : want) {
            if (p >= n)
                return -1;
            if (raw && in.at(p) == b) {
                ++p;
            } else if (in.at(p) == '%' && p + 2 < n && hexDigit(in.at(p + 1)) >= 0 && hexDigit(in.at(p + 2)) >= 0
                       && hexDigit(in.at(p + 1)) * 16 + hexDigit(in.at(p + 2)) == int(uchar(b))) {
                p += 3;
            } else {
                return -1;
            }
        }
        return p;
    }

    // Past the quoted-printable soft line breaks ("=" at a line's end) at p.
    static qsizetype afterSoftBreaks(const QByteArray &in, qsizetype p)
    {
        const qsizetype n = in.size();
        while (p + 1 < n && in.at(p) == '=') {
            if (in.at(p + 1) == '\n')
                p += 2;
            else if (in.at(p + 1) == '\r' && p + 2 < n && in.at(p + 2) == '\n')
                p += 3;
            else
                break;
        }
        return p;
    }

    // The end of the bytes at p, each as a quoted-printable =XX (a soft line
    // break may come between two); -1 when they are not there.
    static qsizetype quoted(const QByteArray &in, qsizetype p, const QByteArray &want)
    {
        const qsizetype n = in.size();
        for (qsizetype k = 0; k < want.size(); ++k) {
            if (k > 0)
                p = afterSoftBreaks(in, p);
            if (p + 2 >= n || in.at(p) != '=' || hexDigit(in.at(p + 1)) < 0 || hexDigit(in.at(p + 2)) < 0
                || hexDigit(in.at(p + 1)) * 16 + hexDigit(in.at(p + 2)) != int(uchar(want.at(k))))
                return -1;
            p += 3;
        }
        return p;
    }

    // The character at p with up to Layers layers of escapes (references,
    // JSON escapes, %XX of ASCII) taken off, the characters of each escape
    // read with one layer less.
    static Unit read(const QByteArray &in, qsizetype p, int layers)
    {
        if (p >= in.size())
            return {};
        const uchar b = uchar(in.at(p));
        if (layers == 0 || (b != '&' && b != '\\' && b != '%'))
            return {b < 0x80 ? char32_t(b) : kByte + b, p + 1};
        const Unit c = read(in, p, layers - 1);
        Unit e;
        switch (c.code) {
        case U'&': e = entity(in, c.end, layers - 1); break;
        case U'\\': e = jsonEscape(in, c.end, layers - 1); break;
        case U'%': e = percent(in, c.end, layers - 1); break;
        default: break;
        }
        return e.end >= 0 ? e : c;
    }

    static int hexValue(char32_t c) { return c < 0x80 ? hexDigit(char(c)) : -1; }

    // After a "%": two hexadecimal digits of an ASCII character.
    static Unit percent(const QByteArray &in, qsizetype p, int layers)
    {
        const Unit hi = read(in, p, layers);
        const Unit lo = hi.end < 0 ? Unit() : read(in, hi.end, layers);
        if (lo.end < 0 || hexValue(hi.code) < 0 || hexValue(lo.code) < 0)
            return {};
        const int value = hexValue(hi.code) * 16 + hexValue(lo.code);
        return {value < 0x80 ? char32_t(value) : kByte + char32_t(value), lo.end};
    }

    // After a "\\": the character a JSON escape stands for ("\\"", "\\/",
    // "\\u00f1", a surrogate pair).
    static Unit jsonEscape(const QByteArray &in, qsizetype p, int layers)
    {
        const Unit c = read(in, p, layers);
        if (c.end < 0)
            return {};
        switch (c.code) {
        case U'"': return {U'"', c.end};
        case U'\\': return {U'\\', c.end};
        case U'/': return {U'/', c.end};
        case U'b': return {U'\b', c.end};
        case U'f': return {U'\f', c.end};
        case U'n': return {U'\n', c.end};
        case U'r': return {U'\r', c.end};
        case U't': return {U'\t', c.end};
        case U'u': break;
        default: return {};
        }
        // Four hexadecimal digits from q on.
        auto digits = [&](qsizetype q) -> Unit {
            char32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const Unit d = read(in, q, layers);
                if (d.end < 0 || hexValue(d.code) < 0)
                    return {};
                value = value * 16 + char32_t(hexValue(d.code));
                q = d.end;
            }
            return {value, q};
        };
        const Unit first = digits(c.end);
        if (first.end < 0 || (first.code >= 0xDC00 && first.code <= 0xDFFF))
            return {};
        if (first.code < 0xD800 || first.code > 0xDBFF)
            return first;
        // A high surrogate: its low half follows as an escape of its own.
        const Unit slash = read(in, first.end, layers);
        const Unit u = slash.code == U'\\' ? read(in, slash.end, layers) : Unit();
        const Unit second = u.code == U'u' ? digits(u.end) : Unit();
        if (second.end < 0 || second.code < 0xDC00 || second.code > 0xDFFF)
            return {};
        return {char32_t(0x10000 + ((first.code - 0xD800) << 10) + (second.code - 0xDC00)), second.end};
    }

    // After a "&": the character a reference stands for ("#NN;", "#xHH;", a name and ";").
    static Unit entity(const QByteArray &in, qsizetype p, int layers)
    {
        Unit c = read(in, p, layers);
        if (c.end < 0)
            return {};
        if (c.code == U'#') {
            c = read(in, c.end, layers);
            const bool hex = c.code == U'x' || c.code == U'X';
            if (hex)
                c = read(in, c.end, layers);
            char32_t value = 0;
            int count = 0;
            for (; c.end >= 0 && count < 10; ++count, c = read(in, c.end, layers)) {
                const int d = hex ? hexValue(c.code) : (c.code >= U'0' && c.code <= U'9' ? int(c.code - U'0') : -1);
                if (d < 0)
                    break;
                value = value * (hex ? 16 : 10) + char32_t(d);
            }
            if (count == 0 || c.end < 0 || c.code != U';' || value > 0x10FFFF)
                return {};
            return {value, c.end};
        }
        QByteArray name;
        for (; c.end >= 0 && name.size() < 8 && c.code < 0x80 && isAsciiAlnum(char(c.code)); c = read(in, c.end, layers))
            name += char(c.code);
        if (name.isEmpty() || c.end < 0 || c.code != U';')
            return {};
        for (const NamedEntity &e : kOtherNames)
            if (name == e.name)
                return {e.value, c.end};
        for (int i = 0; i < 96; ++i)
            if (name == kLatin1Names[i])
                return {char32_t(0xA0 + i), c.end};
        return {};
    }

    QList<Credential> m_credentials;
    std::array<bool, 256> m_anyStart{};
    bool m_rawAnsi;
};

// %XX of every byte but the unreserved ones; a blank as "+" in a form's body.
QByteArray percentEncoded(const QByteArray &bytes, bool upper, bool plus)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    QByteArray out;
    for (const char c : bytes) {
        if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else if (plus && c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += digits[uchar(c) >> 4];
            out += digits[uchar(c) & 15];
        }
    }
    return out;
}

// A JSON string's inside: characters outside ASCII as \uXXXX or as they are, "/" as "\/" or as it is.
QString jsonEscaped(const QString &text, bool ascii, bool slash)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\' || (slash && u == u'/')) {
            out += u'\\';
            out += c;
        } else if (u < 0x20 || (ascii && u >= 0x80)) {
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// The bytes a password may go out as before base64 or hex is put over them:
// as typed, URL-encoded or JSON-escaped, in UTF-8 or Windows-1252. One escape
// deep: escapes put over the base64 or hex form are read by the masker.
QList<QByteArray> escapedForms(const QString &password)
{
    QList<QByteArray> out;
    auto add = [&out](const QByteArray &b) {
        if (!b.isEmpty() && !out.contains(b))
            out << b;
    };
    const QByteArray encodings[] = {password.toUtf8(), platform::text::toAnsi(password)};
    for (const QByteArray &bytes : encodings) {
        add(bytes);
        for (const bool upper : {true, false})
            for (const bool plus : {false, true})
                add(percentEncoded(bytes, upper, plus));
    }
    for (const bool ascii : {true, false})
        for (const bool slash : {false, true}) {
            const QString escaped = jsonEscaped(password, ascii, slash);
            add(escaped.toUtf8());
            add(platform::text::toAnsi(escaped));
        }
    return out;
}

} // namespace

QStringList credentialForms(const QStringList &passwords, const QStringList &users)
{
    constexpr int kMinimumCore = 8;
    QStringList forms;
    auto add = [&forms](const QByteArray &bytes) {
        for (const auto option : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding})
            for (const auto padding : {QByteArray::KeepTrailingEquals, QByteArray::OmitTrailingEquals}) {
                const QString form = QString::fromLatin1(bytes.toBase64(option | padding));
                if (!forms.contains(form))
                    forms << form;
            }
        // Inside a longer base64 stream (a whole request body echoed) the bytes
        // start at any of three offsets and are followed by others: keep only
        // the characters that depend on these bytes alone.
        for (int offset = 0; offset < 3; ++offset) {
            const int total = offset + int(bytes.size());
            if (offset == 0 && total % 3 == 0)
                continue; // the whole form above already is the core
            const QByteArray filled = QByteArray(offset, '\0') + bytes;
            for (const auto option : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
                const QByteArray encoded = filled.toBase64(option | QByteArray::OmitTrailingEquals);
                const int lead = offset == 0 ? 0 : offset + 1;
                const int trail = total % 3 == 0 ? 0 : 1;
                const QByteArray core = encoded.mid(lead, encoded.size() - lead - trail);
                // Shorter cores would mask innocent text.
                if (core.size() < kMinimumCore)
                    continue;
                const QString form = QString::fromLatin1(core);
                if (!forms.contains(form))
                    forms << form;
            }
        }
    };
    for (const QString &password : passwords) {
        if (password.isEmpty())
            continue;
        if (!forms.contains(password))
            forms << password;
        // Of the bytes in either encoding the password may have gone out in,
        // escaped or not; in hexadecimal too, unless too short to tell from other text.
        for (const QByteArray &bytes : escapedForms(password)) {
            add(bytes);
            if (bytes.size() * 2 >= kMinimumCore)
                for (const QString &hex : {QString::fromLatin1(bytes.toHex()), QString::fromLatin1(bytes.toHex()).toUpper()})
                    if (!forms.contains(hex))
                        forms << hex;
        }
        for (const QString &user : users) {
            if (user.isEmpty())
                continue;
            add((user + u':' + password).toUtf8());
            add(platform::text::toAnsi(user + u':' + password));
        }
    }
    return forms;
}

QString maskCredentials(const QString &text, const QStringList &credentials)
{
    const Masker masker(credentials, false);
    const QByteArray utf8 = text.toUtf8();
    const QByteArray masked = masker.mask(utf8);
    return masked.size() == utf8.size() && masked == utf8 ? text : QString::fromUtf8(masked);
}

QByteArray maskCredentials(const QByteArray &bytes, const QStringList &credentials)
{
    return Masker(credentials, true).mask(bytes);
}

} // namespace platform::net
