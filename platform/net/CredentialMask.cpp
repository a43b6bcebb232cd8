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
};

class Masker
{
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
            credential.starts[uchar(first.utf8.at(0))] = true;
            if (m_rawAnsi && !first.ansi.isEmpty())
                credential.starts[uchar(first.ansi.at(0))] = true;
            credential.starts[uchar('%')] = true;
            credential.starts[uchar('&')] = true;
            credential.starts[uchar('\\')] = true;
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
            for (const Credential &c : m_credentials) {
                if (!c.starts[uchar(in.at(p))])
                    continue;
                end = match(in, c, 0, p);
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
    qsizetype match(const QByteArray &in, const Credential &c, qsizetype i, qsizetype p) const
    {
        if (i == c.chars.size())
            return p;
        const Character &ch = c.chars.at(i);
        auto next = [&](qsizetype q) { return q < 0 ? -1 : match(in, c, i + 1, q); };
        qsizetype end = next(bytes(in, p, ch.utf8, true));
        if (end < 0 && !ch.ansi.isEmpty())
            end = next(bytes(in, p, ch.ansi, m_rawAnsi));
        if (end < 0 && ch.code == U' ' && p < in.size() && in.at(p) == '+')
            end = next(p + 1);
        if (end < 0 && p < in.size() && in.at(p) == '&') {
            qsizetype after = -1;
            if (entity(in, p, &after) == ch.code)
                end = next(after);
        }
        if (end < 0 && p < in.size() && in.at(p) == '\\') {
            qsizetype after = -1;
            if (jsonEscape(in, p, &after) == ch.code)
                end = next(after);
        }
        return end;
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

    // The character a JSON escape at p stands for ("\\"", "\\/", "\\u00f1", a
    // surrogate pair), with its end; 0 when there is none.
    static char32_t jsonEscape(const QByteArray &in, qsizetype p, qsizetype *end)
    {
        const qsizetype n = in.size();
        if (p + 1 >= n || in.at(p) != '\\')
            return 0;
        switch (in.at(p + 1)) {
        case '"': *end = p + 2; return U'"';
        case '\\': *end = p + 2; return U'\\';
        case '/': *end = p + 2; return U'/';
        case 'b': *end = p + 2; return U'\b';
        case 'f': *end = p + 2; return U'\f';
        case 'n': *end = p + 2; return U'\n';
        case 'r': *end = p + 2; return U'\r';
        case 't': *end = p + 2; return U'\t';
        case 'u': break;
        default: return 0;
        }
        auto unit = [&](qsizetype q) -> int {
            if (q + 6 > n || in.at(q) != '\\' || in.at(q + 1) != 'u')
                return -1;
            int value = 0;
            for (qsizetype i = q + 2; i < q + 6; ++i) {
                const int d = hexDigit(in.at(i));
                if (d < 0)
                    return -1;
                value = value * 16 + d;
            }
            return value;
        };
        const int first = unit(p);
        if (first < 0)
            return 0;
        if (first >= 0xD800 && first <= 0xDBFF) {
            const int second = unit(p + 6);
            if (second < 0xDC00 || second > 0xDFFF)
                return 0;
            *end = p + 12;
            return char32_t(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        }
        if (first >= 0xDC00 && first <= 0xDFFF)
            return 0;
        *end = p + 6;
        return char32_t(first);
    }

    // The character a reference at p ("&...;") stands for, with its end; 0 when there is none.
    static char32_t entity(const QByteArray &in, qsizetype p, qsizetype *end)
    {
        const qsizetype n = in.size();
        qsizetype q = p + 1;
        if (q < n && in.at(q) == '#') {
            ++q;
            const bool hex = q < n && (in.at(q) == 'x' || in.at(q) == 'X');
            if (hex)
                ++q;
            const qsizetype start = q;
            char32_t value = 0;
            for (; q < n && q - start < 10; ++q) {
                const int d = hex ? hexDigit(in.at(q)) : (in.at(q) >= '0' && in.at(q) <= '9' ? in.at(q) - '0' : -1);
                if (d < 0)
                    break;
                value = value * (hex ? 16 : 10) + char32_t(d);
            }
            if (q == start || q >= n || in.at(q) != ';' || value > 0x10FFFF)
                return 0;
            *end = q + 1;
            return value;
        }
        const qsizetype start = q;
        while (q < n && q - start < 8 && isAsciiAlnum(in.at(q)))
            ++q;
        if (q == start || q >= n || in.at(q) != ';')
            return 0;
        const QByteArray name = in.mid(start, q - start);
        *end = q + 1;
        for (const NamedEntity &e : kOtherNames)
            if (name == e.name)
                return e.value;
        for (int i = 0; i < 96; ++i)
            if (name == kLatin1Names[i])
                return char32_t(0xA0 + i);
        return 0;
    }

    QList<Credential> m_credentials;
    std::array<bool, 256> m_anyStart{};
    bool m_rawAnsi;
};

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
        // Of the bytes in either encoding the password may have gone out in.
        add(password.toUtf8());
        add(platform::text::toAnsi(password));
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
