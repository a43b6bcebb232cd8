/*
 * Holds one database value as a kind plus its content, and converts, compares and prints it.
 * Integers, booleans and dates live in m_int, floating numbers in m_double and larger content in
 * m_held; dates are milliseconds counted from dayZero. Conversions go by the kind and end in a
 * DbConvertError when it has no meaning in the target type. toInt32 builds on toInt64, and toDays,
 * toDate and toTime on toMSecs, so range and date rules sit in one place. equals settles the kinds
 * that need strictness and leaves the rest to compare, and text is read through parseNumber and
 * parseDateText.
 */
#include "DbValue.h"

#include "Recordset.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace platform::db {

bool isStringType(DbType t)
{
    return t == DbType::String || t == DbType::FixedChar || t == DbType::WideString || t == DbType::Memo
        || t == DbType::WideMemo;
}

bool isIntegerType(DbType t)
{
    return t == DbType::UInt8 || t == DbType::Int16 || t == DbType::Int32 || t == DbType::Int64;
}

// Covers Currency and Decimal too, although DbValue holds those as exact decimals; a true result
// does not mean binary floating point.
bool isFloatType(DbType t)
{
    return t == DbType::Single || t == DbType::Double || t == DbType::Currency || t == DbType::Decimal;
}

bool isDateType(DbType t) { return t == DbType::Date || t == DbType::Time || t == DbType::DateTime; }

// The codes are those of ADO's DataTypeEnum, for instance 200 for adVarChar. They describe columns
// and differ from varType, which describes values: a date column gives 133, a date value 7.
int adoTypeCode(DbType t)
{
    switch (t) {
    case DbType::Unknown: return 0;
    case DbType::String: return 200;
    case DbType::FixedChar: return 129;
    case DbType::WideString: return 202;
    case DbType::Memo: return 201;
    case DbType::WideMemo: return 203;
    case DbType::Bool: return 11;
    case DbType::UInt8: return 17;
    case DbType::Int16: return 2;
    case DbType::Int32: return 3;
    case DbType::Int64: return 20;
    case DbType::Single: return 4;
    case DbType::Double: return 5;
    case DbType::Currency: return 6;
    case DbType::Decimal: return 131;
    case DbType::Date: return 133;
    case DbType::Time: return 134;
    case DbType::DateTime: return 135;
    case DbType::Bytes: return 204;
    case DbType::Guid: return 72;
    case DbType::Detail: return 136;
    case DbType::Variant: return 12;
    }
    return 0;
}

DbConvertError::DbConvertError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

// Day zero of OLE Automation dates, so 1899-12-31 is day 1 and 1900-01-01 day 2.
QDate dayZero() { return QDate(1899, 12, 30); }

namespace {

// Marked noreturn so that the conversions can end with it without a return value.
[[noreturn]] void convertFail(const DbValue &v, const char *target)
{
    throw DbConvertError(QStringLiteral("No se puede convertir '%1' a %2")
                             .arg(dbValueLogText(v), QLatin1String(target)));
}

// A point anywhere in the text makes the point the decimal mark; otherwise it is the comma. Both
// "12.5" and "12,5" read as 12.5.
std::optional<Decimal> parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.contains(u'.'))
        return Decimal::parse(t, u'.');
    return Decimal::parse(t, u',');
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
qint64 roundHalfEven(double d)
{
    const double r = std::nearbyint(d); // default rounding mode: to nearest even
    // The upper bound is strict because the largest qint64 becomes 2^63 as a double, one too many.
    // The test is negated so that NaN, which fails every comparison, is refused too.
    if (!(r >= double(std::numeric_limits<qint64>::min()) && r < double(std::numeric_limits<qint64>::max())))
        throw DbConvertError(QStringLiteral("Desbordamiento al convertir %1").arg(d));
    return qint64(r);
}

qint64 roundHalfEven(const Decimal &d)
{
    qint64 whole = 0;
    if (!d.rounded(0).toInt64(&whole))
        throw DbConvertError(QStringLiteral("Desbordamiento al convertir %1").arg(d.toString()));
    // rounded() goes half away from zero; exact halves go to the even neighbour.
    const QString text = d.normalized().toString();
    // 2.5 was rounded to 3, which is odd, so it steps back to 2; 3.5 became 4 and stays; -2.5 goes
    // from -3 to -2. Normalising first makes "2.50" end in ".5" as well.
    if (text.endsWith(QLatin1String(".5")) && whole % 2 != 0)
        whole += whole > 0 ? -1 : 1;
    return whole;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
QString formatDouble(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return QString::fromLatin1(buf);
}

int cmpInt(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }
int cmpDouble(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

// A null pointer makes a Null value, so a Detail built here has a recordset behind it.
DbValue::DbValue(const RecordsetPtr &detail) : m_kind(detail ? Kind::Detail : Kind::Null), m_held(detail) {}

// Built as an int and then relabelled, since the integer kinds share m_int. uint8 and single work
// the same way.
DbValue DbValue::int16(qint16 v)
{
    DbValue r{int(v)};
    r.m_kind = Kind::Int16;
    return r;
}

DbValue DbValue::uint8(quint8 v)
{
    DbValue r{int(v)};
    r.m_kind = Kind::UInt8;
    return r;
}

DbValue DbValue::single(float v)
{
    DbValue r{double(v)};
    r.m_kind = Kind::Single;
    return r;
}

DbValue DbValue::currency(const Decimal &v)
{
    // Rounded to four decimals before it is labelled as currency: 1.23456 is held as 1.2346.
    DbValue r(v.rounded(4));
    r.m_kind = Kind::Currency;
    return r;
}

DbValue DbValue::fromMSecs(qint64 msecs)
{
    DbValue r;
    r.m_kind = Kind::DateTime;
    r.m_int = msecs;
    return r;
}

// An invalid date becomes Null rather than an error. 1900-01-01 is day 2 and gives 172,800,000 ms.
DbValue DbValue::fromDate(const QDate &d)
{
    if (!d.isValid())
        return null();
    return fromMSecs(dayZero().daysTo(d) * MSecsPerDay);
}

DbValue DbValue::fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return null();
    return fromDateAndTime(dt.date(), dt.time());
}

DbValue DbValue::fromDateAndTime(const QDate &d, const QTime &t)
{
    if (!d.isValid() || !t.isValid())
        return null();
    return fromMSecs(dayZero().daysTo(d) * MSecsPerDay + t.msecsSinceStartOfDay());
}

// In OLE dates the sign belongs to the day alone and the fraction counts forward from midnight.
// -1.25 is day -1 plus a quarter day, -64,800,000 ms, which is 06:00 on 1899-12-29.
DbValue DbValue::fromDays(double days)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    return fromMSecs(qint64(whole) * MSecsPerDay + std::llround(frac * MSecsPerDay));
}

bool DbValue::isNumeric() const
{
    switch (m_kind) {
    case Kind::Bool:
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Single:
    case Kind::Double:
    case Kind::Currency:
    case Kind::Decimal:
        return true;
    default:
        return false;
    }
}

bool DbValue::isIntegral() const
{
    return m_kind == Kind::Bool || m_kind == Kind::UInt8 || m_kind == Kind::Int16 || m_kind == Kind::Int32
        || m_kind == Kind::Int64;
}

// The codes are those of OLE VARIANTs. 0x2011 is the array flag 0x2000 with 0x11, the unsigned
// byte: an array of bytes.
int DbValue::varType() const
{
    switch (m_kind) {
    case Kind::Empty: return 0;
    case Kind::Null: return 1;
    case Kind::Int16: return 2;
    case Kind::Int32: return 3;
    case Kind::Single: return 4;
    case Kind::Double: return 5;
    case Kind::Currency: return 6;
    case Kind::DateTime: return 7;
    case Kind::String: return 8;
    case Kind::Detail: return 9;
    case Kind::Bool: return 11;
    case Kind::Decimal: return 14;
    case Kind::UInt8: return 17;
    case Kind::Int64: return 20;
    case Kind::Bytes: return 0x2011;
    }
    return 0;
}

// Text may be "true" or "false" in any case, or a number, where only zero is false. Other text
// raises DbConvertError, as do Empty and Null.
bool DbValue::toBool() const
{
    if (isIntegral())
        return m_int != 0;
    switch (m_kind) {
    case Kind::Single:
    case Kind::Double:
        return m_double != 0;
    case Kind::Currency:
    case Kind::Decimal:
        return !heldDecimal().isZero();
    case Kind::String: {
        const QString t = heldString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (auto n = parseNumber(t))
            return !n->isZero();
        break;
    }
    case Kind::DateTime:
        return m_int != 0;
    default:
        break;
    }
    convertFail(*this, "Boolean");
}

// Fractions round half to even, in text as well: "2,5" gives 2. A date gives its day number,
// rounded.
qint64 DbValue::toInt64() const
{
    if (isIntegral() || m_kind == Kind::DateTime) {
        // Dates are singled out because their m_int holds milliseconds, not the number wanted.
        if (m_kind == Kind::DateTime)
            return roundHalfEven(toDays());
        return m_int;
    }
    switch (m_kind) {
    case Kind::Single:
    case Kind::Double:
        return roundHalfEven(m_double);
    case Kind::Currency:
    case Kind::Decimal:
        return roundHalfEven(heldDecimal());
    case Kind::String:
        if (auto n = parseNumber(heldString()))
            return roundHalfEven(*n);
        break;
    default:
        break;
    }
    convertFail(*this, "Int64");
}

qint32 DbValue::toInt32() const
{
    const qint64 v = toInt64();
    // Refuses a value out of range instead of letting the cast cut it: 3,000,000,000 raises
    // DbConvertError.
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw DbConvertError(QStringLiteral("Desbordamiento al convertir %1").arg(v));
    return qint32(v);
}

double DbValue::toDouble() const
{
    if (isIntegral())
        return double(m_int);
    switch (m_kind) {
    case Kind::Single:
    case Kind::Double:
        return m_double;
    case Kind::Currency:
    case Kind::Decimal:
        return heldDecimal().toDouble();
    case Kind::DateTime:
        return toDays();
    case Kind::String:
        if (auto n = parseNumber(heldString()))
            return n->toDouble();
        break;
    default:
        break;
    }
    convertFail(*this, "Double");
}

Decimal DbValue::toDecimal() const
{
    if (isIntegral())
        return Decimal::fromInt(m_int);
    switch (m_kind) {
    case Kind::Single:
    case Kind::Double:
        return Decimal::fromDouble(m_double);
    case Kind::Currency:
    case Kind::Decimal:
        return heldDecimal();
    case Kind::DateTime:
        return Decimal::fromDouble(toDays());
    case Kind::String:
        if (auto n = parseNumber(heldString()))
            return *n;
        break;
    default:
        break;
    }
    convertFail(*this, "Decimal");
}

// The base of the date conversions. A number is taken as days, so 1.5 gives 129,600,000 ms, noon
// on 1899-12-31. Empty and Null raise DbConvertError.
qint64 DbValue::toMSecs() const
{
    if (m_kind == Kind::DateTime)
        return m_int;
    if (m_kind == Kind::String) {
        qint64 ms = 0;
        if (parseDateText(heldString(), &ms))
            return ms;
        convertFail(*this, "DateTime");
    }
    if (isNumeric())
        return fromDays(toDouble()).m_int;
    convertFail(*this, "DateTime");
}

// The inverse of fromDays.
double DbValue::toDays() const
{
    const qint64 ms = toMSecs();
    // Divides rounding down, where plain division would round towards zero. For -64,800,000 ms the
    // day is -1 and 21,600,000 ms remain, a quarter day.
    const qint64 day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
    const double t = double(ms - day * MSecsPerDay) / double(MSecsPerDay);
    // On negative days the time is subtracted, to follow the OLE form: day -1 and a quarter give
    // -1.25, not -0.75.
    return day >= 0 ? double(day) + t : double(day) - t;
}

QDate DbValue::toDate() const
{
    const qint64 ms = toMSecs();
    // Rounds down so that a moment shortly before day zero falls on 1899-12-29 and not on day zero
    // itself.
    const qint64 day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
    return dayZero().addDays(day);
}

QTime DbValue::toTime() const
{
    const qint64 ms = toMSecs();
    const qint64 day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
    // As the day was rounded down, the remainder lies between 0 and 86,399,999, the range QTime
    // accepts, for negative values too.
    return QTime::fromMSecsSinceStartOfDay(int(ms - day * MSecsPerDay));
}

QDateTime DbValue::toDateTime() const { return QDateTime(toDate(), toTime()); }

// Text gives its UTF-8 bytes; kinds other than Bytes and String raise DbConvertError.
QByteArray DbValue::toBytes() const
{
    if (m_kind == Kind::Bytes)
        return heldBytes();
    if (m_kind == Kind::String)
        return heldString().toUtf8();
    convertFail(*this, "Bytes");
}

RecordsetPtr DbValue::toRecordset() const { return m_kind == Kind::Detail ? heldDetail() : RecordsetPtr(); }

// Text for display, with the day first. Empty and Null both give an empty string, so callers that
// must tell them apart use dbValueLogText.
QString DbValue::toString() const
{
    switch (m_kind) {
    case Kind::Empty:
    case Kind::Null:
        return QString();
    case Kind::Bool:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::UInt8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        return QString::number(m_int);
    case Kind::Single:
    case Kind::Double:
        return formatDouble(m_double);
    case Kind::Currency:
    case Kind::Decimal:
        return heldDecimal().normalized().toString();
    case Kind::String:
        return heldString();
    case Kind::DateTime: {
        QString s = toDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Midnight prints as the date alone. Milliseconds are not shown, though a time of only
        // milliseconds still prints as " 00:00:00".
        const QTime t = toTime();
        if (t.msecsSinceStartOfDay() != 0)
            s += t.toString(QStringLiteral(" HH:mm:ss"));
        return s;
    }
    case Kind::Bytes:
        return QString::fromLatin1(heldBytes().toHex()).toUpper();
    case Kind::Detail:
        return QStringLiteral("(recordset)");
    }
    return QString();
}

// Never raises DbConvertError itself. Empty equals only Empty, Null only Null, bytes only bytes,
// and a Detail only the same recordset object. Other mixed kinds are compared by value, so the
// text "5" equals the number 5.
bool DbValue::equals(const DbValue &other) const
{
    if (m_kind == Kind::Empty || other.m_kind == Kind::Empty)
        return m_kind == other.m_kind;
    if (m_kind == Kind::Null || other.m_kind == Kind::Null)
        return m_kind == other.m_kind;
    if (m_kind == Kind::Detail || other.m_kind == Kind::Detail)
        return m_kind == other.m_kind && heldDetail() == other.heldDetail();
    if (m_kind == Kind::Bytes || other.m_kind == Kind::Bytes)
        return m_kind == other.m_kind && heldBytes() == other.heldBytes();
    if (m_kind == Kind::String && other.m_kind == Kind::String)
        return heldString() == other.heldString();
    try {
        return compare(other) == 0;
    } catch (const DbConvertError &) {
        // Text that is no number or date simply differs from one.
        return false;
    }
}

// Orders Empty before Null before any value; two Empties or two Nulls compare as 0. For the rest
// it picks a common form, and raises DbConvertError when text cannot take it, which equals
// catches.
int DbValue::compare(const DbValue &other) const
{
    auto rank = [](Kind k) { return k == Kind::Empty ? 0 : (k == Kind::Null ? 1 : 2); };
    if (rank(m_kind) != rank(other.m_kind) || rank(m_kind) < 2)
        return cmpInt(rank(m_kind), rank(other.m_kind));
    if (m_kind == Kind::String && other.m_kind == Kind::String)
        return heldString().compare(other.heldString()) < 0 ? -1 : (heldString() == other.heldString() ? 0 : 1);
    // One date is enough to make both sides dates: text is parsed as a date and a number is read
    // as days.
    if (m_kind == Kind::DateTime || other.m_kind == Kind::DateTime)
        return cmpInt(toMSecs(), other.toMSecs());
    const bool aNum = isNumeric() || m_kind == Kind::String;
    const bool bNum = other.isNumeric() || other.m_kind == Kind::String;
    if (aNum && bNum) {
        if (isIntegral() && other.isIntegral())
            return cmpInt(m_int, other.m_int);
        // Unless a side is Single or Double, both are compared as decimals, so large integers and
        // amounts lose no digits. The text "1,50" equals a currency of 1.5.
        const bool exact = (m_kind != Kind::Single && m_kind != Kind::Double)
            && (other.m_kind != Kind::Single && other.m_kind != Kind::Double);
        if (exact)
            return toDecimal().compare(other.toDecimal());
        return cmpDouble(toDouble(), other.toDouble());
    }
    if (m_kind == Kind::Bytes && other.m_kind == Kind::Bytes)
        return heldBytes() < other.heldBytes() ? -1 : (heldBytes() == other.heldBytes() ? 0 : 1);
    // Last resort for pairs with no common form, such as bytes against a number: the display texts
    // are compared.
    const QString a = toString(), b = other.toString();
    return a < b ? -1 : (a == b ? 0 : 1);
}

// Accepts year-first text with dashes or day-first text with slashes: "2024-03-05" and
// "05/03/2024" are the same day. A time may follow, after a blank or a T. *msecs is written only
// on success.
bool parseDateText(QStringView text, qint64 *msecs)
{
    text = text.trimmed();
    QDate date;
    QStringView rest;
    auto num = [](QStringView s, bool *ok) { return s.toInt(ok); };
    bool ok1 = false, ok2 = false, ok3 = false;
    // The length is tested first so that positions 4 and 7 exist when they are read.
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-') {
        const int y = num(text.mid(0, 4), &ok1), m = num(text.mid(5, 2), &ok2), d = num(text.mid(8, 2), &ok3);
        if (!(ok1 && ok2 && ok3))
            return false;
        date = QDate(y, m, d);
        rest = text.mid(10);
    } else {
        const qsizetype s1 = text.indexOf(u'/');
        const qsizetype s2 = s1 < 0 ? -1 : text.indexOf(u'/', s1 + 1);
        if (s2 < 0)
            return false;
        qsizetype end = text.indexOf(u' ', s2);
        if (end < 0)
            end = text.size();
        const int d = num(text.mid(0, s1), &ok1), m = num(text.mid(s1 + 1, s2 - s1 - 1), &ok2);
        const QStringView ys = text.mid(s2 + 1, end - s2 - 1);
        const int y = num(ys, &ok3);
        // The year needs exactly four characters, so "05/03/24" is refused rather than taken as
        // the year 24.
        if (!(ok1 && ok2 && ok3) || ys.size() != 4)
            return false;
        date = QDate(y, m, d);
        rest = text.mid(end);
    }
    // Catches days the calendar lacks, such as 31/02/2024.
    if (!date.isValid())
        return false;
    int timeMs = 0;
    if (!rest.isEmpty()) {
        if (rest[0] != u' ' && rest[0] != u'T')
            return false;
        rest = rest.mid(1).trimmed();
        const QList<QStringView> parts = rest.split(u':');
        // Hours and minutes are required, seconds optional: "14" alone is refused.
        if (parts.size() < 2 || parts.size() > 3)
            return false;
        bool okh = false, okm = false;
        const int h = parts[0].toInt(&okh), mi = parts[1].toInt(&okm);
        int s = 0, ms = 0;
        if (parts.size() == 3) {
            const QStringView sec = parts[2];
            const qsizetype dot = sec.indexOf(u'.');
            bool oks = false;
            s = (dot < 0 ? sec : sec.left(dot)).toInt(&oks);
            if (!oks)
                return false;
            if (dot >= 0) {
                QString f = sec.mid(dot + 1).toString();
                // Padded or cut to three digits: ".5" gives 500 ms and ".1234567" gives 123.
                // Cutting instead of rounding means the fraction never spills into the next
                // second.
                f = (f + QStringLiteral("000")).left(3);
                bool okf = false;
                ms = f.toInt(&okf);
                if (!okf)
                    return false;
            }
        }
        if (!okh || !okm || h > 23 || mi > 59 || s > 59)
            return false;
        timeMs = ((h * 60 + mi) * 60 + s) * 1000 + ms;
    }
    *msecs = dayZero().daysTo(date) * DbValue::MSecsPerDay + timeMs;
    return true;
}

// Writes a form that parseDateText can read back.
QString isoDateText(qint64 msecs)
{
    const DbValue v = DbValue::fromMSecs(msecs);
    const QTime t = v.toTime();
    QString s = v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + t.toString(QStringLiteral(" HH:mm:ss"));
    if (t.msec() != 0)
        s += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return s;
}

// Names Empty and Null, which toString would both show as nothing.
QString dbValueLogText(const DbValue &v)
{
    if (v.isEmpty())
        return QStringLiteral("unassigned");
    if (v.isNull())
        return QStringLiteral("NULL");
    return v.toString();
}

} // namespace platform::db
