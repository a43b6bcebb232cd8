/*
 * Compares texts and database values and tests prefixes, either exactly or on folded text. Compare
 * sends the numeric type codes to CompareNumber, which first brings both values to one type, and
 * compares everything else as text. The functions share no state; folding itself is done by
 * normalizeText and compareNormalized.
 */
#include "uCase.h"

#include "platform/db/TextFold.h"

#include <limits>

using namespace platform::db;

namespace {

// QString::compare promises only the sign of its result, so it is reduced here to -1, 0 or 1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Keep this list in step with the cases of convertTo: a code added only here would reach the
// default there and be compared unconverted.
bool isNumericType(int t) { return t == 2 || t == 3 || t == 4 || t == 5 || t == 6 || t == 20; }

DbValue convertTo(const DbValue &v, int aType)
{
    switch (aType) {
    case 2: {
        // The range is checked before narrowing, so 40000 raises instead of wrapping to -25536.
        const qint64 i = v.toInt64();
        if (i < std::numeric_limits<qint16>::min() || i > std::numeric_limits<qint16>::max())
            throw DbConvertError(QStringLiteral("Desbordamiento"));
        return DbValue::int16(qint16(i));
    }
    case 3: return DbValue(v.toInt32());
    case 4: return DbValue::single(float(v.toDouble()));
    case 5: return DbValue(v.toDouble());
    case 6: return DbValue::currency(v.toDecimal());
    case 20: return DbValue(v.toInt64());
    default: return v;
    }
}

// Step 1 of CompareNumber for one value.
DbValue bring(const DbValue &v, int aType)
{
    if (isNumericType(v.varType()))
        return convertTo(v, aType);
    if (v.kind() == DbValue::Kind::String || v.kind() == DbValue::Kind::UInt8) {
        // Text is trimmed and read with a point as decimal sign, whatever the user's locale: "
        // 12.5 " gives 12.5.
        bool ok = false;
        const double d = v.kind() == DbValue::Kind::String ? v.toString().trimmed().toDouble(&ok)
                                                           : (ok = true, v.toDouble());
        // Text that is no number counts as 0, so "abc" equals 0.
        if (!ok)
            return DbValue(0);
        return convertTo(DbValue(d), aType);
    }
    return v;
}

} // namespace

QString TCase::NormalizeText(const QString &Str) { return normalizeText(Str); }

int TCase::CompareText(const QString &S1, const QString &S2, bool Insensitive)
{
    if (!Insensitive)
        return sign(QString::compare(S1, S2, Qt::CaseSensitive));
    return compareNormalized(normalizeText(S1), normalizeText(S2));
}

int TCase::CompareText(const QString &S1, const QString &S2, bool InsensitiveField, bool InsensitiveSearch)
{
    // "Martín" against "mar" compares "Mar" with "mar": equal if field and search both ignore
    // case, otherwise the exact comparison gives -1. An empty text equals everything.
    const qsizetype n = std::min(S1.size(), S2.size());
    const QString a = S1.left(n);
    const QString b = S2.left(n);
    if (InsensitiveField) {
        const int r = CompareText(a, b, true);
        if (r != 0 || InsensitiveSearch)
            return r;
        return CompareText(a, b, false);
    }
    return CompareText(a, b, InsensitiveSearch);
}

bool TCase::StartsWithText(const QString &Str, const QString &substr, bool Insensitive)
{
    // An empty prefix matches here, but not in the four-argument overload.
    if (substr.isEmpty())
        return true;
    if (Insensitive)
        return normalizeText(Str).startsWith(normalizeText(substr));
    return Str.startsWith(substr);
}

bool TCase::StartsWithText(const QString &Str, const QString &substr, bool InsensitiveField, bool InsensitiveSearch)
{
    if (substr.isEmpty())
        return false;
    // The folded match comes first; an exact search must then match exactly too. For a
    // case-sensitive field InsensitiveSearch has no effect.
    if (InsensitiveField) {
        const bool folded = normalizeText(Str).startsWith(normalizeText(substr));
        if (folded && !InsensitiveSearch)
            return Str.startsWith(substr);
        return folded;
    }
    return Str.startsWith(substr);
}

int TCase::Compare(const DbValue &V1, const DbValue &V2, bool Insensitive)
{
    // The first value's type decides how both are compared, so the order of the arguments matters.
    return Compare(V1, V2, V1.varType(), Insensitive);
}

int TCase::Compare(const DbValue &V1, const DbValue &V2, int aType, bool Insensitive)
{
    if (isNumericType(aType))
        return CompareNumber(V1, V2, aType);
    return CompareText(V1.toString(), V2.toString(), Insensitive);
}

int TCase::CompareNumber(const DbValue &V1, const DbValue &V2, int aType)
{
    try {
        const DbValue a = bring(V1, aType);
        const DbValue b = bring(V2, aType);
        if (a.varType() == 5) {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Compared as integers because a double is exact only up to 2^53; 9007199254740993 would
        // otherwise equal 9007199254740992.
        if (a.varType() == 20) {
            const qint64 x = a.toInt64(), y = b.toInt64();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const long double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    } catch (const std::exception &) {
        // A failed conversion reports V1 as greater, so such values do not count as equal.
        return 1;
    }
}
