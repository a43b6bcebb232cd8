#include "Decimal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <limits>

namespace platform::db {

namespace {

constexpr int MaxDigits = 38;

// n must lie between 0 and 38: 10^38 still fits a signed 128-bit integer, 10^39 does not.
__int128 pow10(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

} // namespace

Decimal Decimal::fromInt(qint64 value) { return Decimal(value, 0); }

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Decimal();
    char buf[64];
    // Fifteen significant digits drop the binary tail: 0.1 + 0.2 gives "0.3". Below 0.0001 or from
    // 1e15 up, this format writes an exponent, which parse refuses.
    std::snprintf(buf, sizeof buf, "%.15g", value);
    QString text = QString::fromLatin1(buf);
    if (text.contains(u'e') || text.contains(u'E')) {
        // Out of the plain notation's reach: go through a fixed rendering.
        std::snprintf(buf, sizeof buf, "%.*f", 15, value);
        text = QString::fromLatin1(buf);
    }
    return parse(text).value_or(Decimal()).normalized();
}

std::optional<Decimal> Decimal::parse(QStringView text, QChar separator)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    __int128 units = 0;
    int digits = 0;
    // -1 until the separator is met, then the count of decimals kept. A second separator therefore
    // reaches the digit test below and fails the parse.
    int scale = -1;
    bool any = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == separator && scale < 0) {
            scale = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        any = true;
        if (scale >= 0 && scale >= MaxScale)
            continue; // further decimals beyond what we keep are dropped
        // Leading zeros are not counted: "000123" uses three of the 38 digits. The limit is tested
        // before the multiplication, which thus cannot overflow.
        if (units != 0 || c != u'0')
            ++digits;
        if (digits > MaxDigits)
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
        if (scale >= 0)
            ++scale;
    }
    // Refuses a lone sign or separator, while "12." and ".5" both pass.
    if (!any)
        return std::nullopt;
    return Decimal(negative ? -units : units, scale < 0 ? 0 : scale);
}

Decimal Decimal::rounded(int scale) const
{
    if (scale >= m_scale) {
        if (scale - m_scale + 1 > MaxDigits)
            return *this;
        return Decimal(m_units * pow10(scale - m_scale), scale);
    }
    // Works on the magnitude so both signs round away from zero: 2.345 to two decimals is 2345 /
    // 10, giving 234 with remainder 5, hence 2.35; -2.345 gives -2.35.
    const __int128 div = pow10(m_scale - scale);
    __int128 q = abs128(m_units) / div;
    const __int128 r = abs128(m_units) % div;
    if (r * 2 >= div)
        ++q;
    return Decimal(m_units < 0 ? -q : q, scale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    // Stops at scale 0, so 1.500 becomes 15 units at scale 1 but a whole 100 keeps its zeros.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

QString Decimal::toString(QChar separator) const
{
    // The digits written from the last backwards: up to 39, or the zeros
    // a long fraction starts with.
    QVarLengthArray<char16_t, 64> buf(std::max(40, m_scale + 1));
    char16_t *p = buf.data() + buf.size();
    // Negated as unsigned, since the lowest signed value has no positive counterpart.
    unsigned __int128 v = m_units < 0 ? -static_cast<unsigned __int128>(m_units) : m_units;
    int written = 0;
    while (v > std::numeric_limits<quint64>::max()) {
        *--p = char16_t(u'0' + int(v % 10));
        v /= 10;
        ++written;
    }
    quint64 small = quint64(v);
    do {
        *--p = char16_t(u'0' + int(small % 10));
        small /= 10;
        ++written;
    } while (small != 0);
    // Guarantees a digit before the separator: 5 units at scale 2 become "005", then "0.05".
    while (written <= m_scale) {
        *--p = u'0';
        ++written;
    }
    QString digits;
    digits.reserve(written + 2);
    if (m_units < 0)
        digits += u'-';
    const qsizetype whole = written - m_scale;
    digits.append(reinterpret_cast<const QChar *>(p), whole);
    if (m_scale > 0) {
        digits += separator;
        digits.append(reinterpret_cast<const QChar *>(p + whole), m_scale);
    }
    return digits;
}

double Decimal::toDouble() const
{
    // Units and power of ten both held exactly by a double: their quotient,
    // correctly rounded, is the double the text reads as.
    constexpr __int128 exact = __int128(1) << 53;
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (m_units > -exact && m_units < exact && m_scale < int(std::size(powers)))
        return double(qint64(m_units)) / powers[m_scale];
    return toString().toDouble();
}

bool Decimal::toInt64(qint64 *out) const
{
    const Decimal r = rounded(0);
    // Tested after rounding, which can itself carry a value past the limit; out stays untouched on
    // failure.
    if (r.m_units > std::numeric_limits<qint64>::max() || r.m_units < std::numeric_limits<qint64>::min())
        return false;
    *out = qint64(r.m_units);
    return true;
}

int Decimal::compare(const Decimal &other) const
{
    // Whole parts first, then fractions brought to a common scale; scaling the full units up could
    // overflow. Remainders keep the sign: -0.5 against 0.25 ties at 0, then compares -50 with 25.
    const __int128 ia = m_units / pow10(m_scale);
    const __int128 ib = other.m_units / pow10(other.m_scale);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    const int s = std::max(m_scale, other.m_scale);
    const __int128 fa = (m_units % pow10(m_scale)) * pow10(s - m_scale);
    const __int128 fb = (other.m_units % pow10(other.m_scale)) * pow10(s - other.m_scale);
    if (fa != fb)
        return fa < fb ? -1 : 1;
    return 0;
}

} // namespace platform::db
