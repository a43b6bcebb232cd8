#pragma once
// An exact decimal number (up to 38 digits), as SQL Server's decimal and
// money columns hold them. Money and decimal columns are read into it so
// that sums and comparisons never pick up binary rounding.
#include <QString>
#include <QStringView>

#include <optional>

namespace platform::db {

class Decimal
{
public:
    Decimal() = default;
    static Decimal fromInt(qint64 value);
    // Closest decimal with at most 15 significant digits (what a double holds).
    static Decimal fromDouble(double value);
    // Digits with one optional decimal separator and a leading sign; blanks
    // around are allowed. Empty result for anything else or on overflow.
    static std::optional<Decimal> parse(QStringView text, QChar separator = u'.');

    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    // Rounded half away from zero to the given number of decimals.
    Decimal rounded(int scale) const;
    // Trailing zeros of the fraction removed.
    Decimal normalized() const;

    QString toString(QChar separator = u'.') const;
    double toDouble() const;
    // Rounded half away from zero; false on overflow.
    bool toInt64(qint64 *out) const;

    int compare(const Decimal &other) const;
    bool operator==(const Decimal &other) const { return compare(other) == 0; }
    bool operator!=(const Decimal &other) const { return compare(other) != 0; }
    bool operator<(const Decimal &other) const { return compare(other) < 0; }

    static constexpr int MaxScale = 30;

private:
    Decimal(__int128 units, int scale) : m_units(units), m_scale(scale) {}
    __int128 m_units = 0;
    int m_scale = 0;
};

} // namespace platform::db
