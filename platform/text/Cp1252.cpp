#include "Cp1252.h"

#include <QStringDecoder>

#include <array>

namespace platform::text {

namespace {

// 0x80..0x9F; the five bytes Windows leaves undefined map to the C1 control
// characters of the same value, as MultiByteToWideChar does, so they round-trip.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QChar decodeByte(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kHigh[b - 0x80]);
    return QChar(char16_t(b));
}

} // namespace

char toAnsiChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < int(kHigh.size()); ++i) {
        if (kHigh[i] == u)
            return char(0x80 + i);
    }
    return '?';
}

QByteArray toAnsi(const QString &text)
{
    // Sized once and written in place: whole files go through here.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    const QChar *s = text.constData();
    const qsizetype n = text.size();
    qsizetype w = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.unicode() < 0x80) {
            d[w++] = char(c.unicode());
            continue;
        }
        // A surrogate pair is one character the code page cannot hold.
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        d[w++] = toAnsiChar(c);
    }
    out.truncate(w);
    return out;
}

QString fromAnsi(const char *bytes, qsizetype size)
{
    QString out;
    out.resize(size);
    QChar *d = out.data();
    for (qsizetype i = 0; i < size; ++i)
        d[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    return out;
}

QString fromAnsi(const QByteArray &bytes)
{
    return fromAnsi(bytes.constData(), bytes.size());
}

QByteArray toSystemText(const QString &text)
{
    return text.toUtf8();
}

QString fromSystemText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromAnsi(bytes);
    // A byte-order mark some editors put first is not part of the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace platform::text
