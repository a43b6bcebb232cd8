#include "TextFold.h"

namespace platform::db {

namespace {

// Applied after lower-casing. ñ, æ, ÷ and þ are left as they are.
const std::pair<char16_t, char16_t> kFold[] = {
    {u'\u00E0', u'a'}, {u'\u00E1', u'a'}, {u'\u00E2', u'a'}, {u'\u00E3', u'a'}, {u'\u00E4', u'a'}, {u'\u00E5', u'a'},
    {u'\u00E7', u'c'},
    {u'\u00E8', u'e'}, {u'\u00E9', u'e'}, {u'\u00EA', u'e'}, {u'\u00EB', u'e'},
    {u'\u00EC', u'i'}, {u'\u00ED', u'i'}, {u'\u00EE', u'i'}, {u'\u00EF', u'i'},
    {u'\u00F0', u'd'},
    {u'\u00F2', u'o'}, {u'\u00F3', u'o'}, {u'\u00F4', u'o'}, {u'\u00F5', u'o'}, {u'\u00F6', u'o'}, {u'\u00F8', u'o'},
    {u'\u00F9', u'u'}, {u'\u00FA', u'u'}, {u'\u00FB', u'u'}, {u'\u00FC', u'u'},
    {u'\u00FD', u'y'}, {u'\u00FF', u'y'},
    {u'\u0161', u's'},
    {u'\u017E', u'z'},
    {u'\u0192', u'f'},
};

QChar fold(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0xE0)
        return c;
    for (const auto &[from, to] : kFold)
        if (from == u)
            return QChar(to);
    return c;
}

// Sort weight: ñ between n and o.
int weight(QChar c)
{
    if (c == QChar(u'\u00F1'))
        return u'n' * 2 + 1;
    return c.unicode() * 2;
}

} // namespace

const std::pair<char16_t, char16_t> *accentFoldTable(int *count)
{
    *count = int(std::size(kFold));
    return kFold;
}

QString normalizeText(const QString &text)
{
    QString s = text.toLower();
    if (s.size() != text.size()) // a letter whose lower case is longer: fold per character
    {
        s.clear();
        for (QChar c : text) {
            const QString l = QString(c).toLower();
            s += l.size() == 1 ? l[0] : c;
        }
    }
    for (QChar &c : s)
        c = fold(c);
    return s;
}

int compareNormalized(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = weight(a[i]), wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

char16_t unit(QChar c) { return c.unicode(); }
char16_t unit(char c) { return uchar(c); }

// Texts that start alike in plain ASCII (codes, numbers) up to their first
// difference are ordered there by letter case folded alone, or by length when
// one is the start of the other: folding keeps every text's length, so the
// full comparison would decide the same. False when a sign of anything else
// comes first. Works on UTF-16 units and UTF-8 bytes alike.
template <typename Text>
bool compareAscii(Text a, Text b, int *result)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = unit(a[i]), cb = unit(b[i]);
        if (ca >= 0x80 || cb >= 0x80)
            return false;
        if (ca >= u'A' && ca <= u'Z')
            ca += 32;
        if (cb >= u'A' && cb <= u'Z')
            cb += 32;
        if (ca != cb) {
            *result = ca < cb ? -1 : 1;
            return true;
        }
    }
    *result = a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return true;
}

template <typename Text>
Text chopBlanks(Text t)
{
    while (!t.isEmpty() && unit(t.back()) == u' ')
        t.chop(1);
    return t;
}

} // namespace

int compareFoldedIgnoringTrailingBlanks(QStringView a, QStringView b)
{
    a = chopBlanks(a);
    b = chopBlanks(b);
    int result = 0;
    if (compareAscii(a, b, &result))
        return result;
    return compareNormalized(normalizeText(a.toString()), normalizeText(b.toString()));
}

int compareFoldedIgnoringTrailingBlanksUtf8(QByteArrayView a, QByteArrayView b)
{
    a = chopBlanks(a);
    b = chopBlanks(b);
    int result = 0;
    if (compareAscii(a, b, &result))
        return result;
    return compareNormalized(normalizeText(QString::fromUtf8(a)), normalizeText(QString::fromUtf8(b)));
}

QString foldingCollationName() { return QStringLiteral("Modern_Spanish_CI_AI"); }

} // namespace platform::db
