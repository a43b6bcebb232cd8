#pragma once
// A database value: what one column of one row holds. "Empty" (never
// assigned) is kept apart from Null throughout the data layer. Dates are
// counted in milliseconds from 30/12/1899, so the day-count arithmetic of
// the suite (days as a float, 0 = 30/12/1899) stays exact to the millisecond.
#include "Decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <variant>

namespace platform::db {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// Column types, one per kind of column the ERP tables use.
enum class DbType {
    Unknown,
    String,     // varchar
    FixedChar,  // char
    WideString, // nvarchar
    Memo,       // text, varchar(max)
    WideMemo,   // ntext, nvarchar(max)
    Bool,       // bit
    UInt8,      // tinyint
    Int16,      // smallint
    Int32,      // int
    Int64,      // bigint
    Single,     // real
    Double,     // float
    Currency,   // money
    Decimal,    // decimal, numeric
    Date,
    Time,
    DateTime,
    Bytes,      // binary, varbinary, image
    Guid,       // uniqueidentifier
    Detail,     // a column whose value is a detail recordset (hierarchical results)
    Variant     // a column whose values keep each its own kind (sql_variant)
};

bool isStringType(DbType t);
bool isIntegerType(DbType t);
bool isFloatType(DbType t); // Single, Double, Currency, Decimal
bool isDateType(DbType t);  // Date, Time, DateTime
// The provider's type code of the column type (varchar 200, int 3, chapter 136...).
int adoTypeCode(DbType t);

// A value that cannot be turned into the asked type.
class DbConvertError : public std::runtime_error
{
public:
    explicit DbConvertError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class DbValue
{
public:
    enum class Kind { Empty, Null, Bool, UInt8, Int16, Int32, Int64, Single, Double, Currency, Decimal, String, DateTime, Bytes, Detail };

    DbValue() = default;
    DbValue(bool v) : m_kind(Kind::Bool), m_int(v) {}
    DbValue(int v) : m_kind(Kind::Int32), m_int(v) {}
    DbValue(qint64 v) : m_kind(Kind::Int64), m_int(v) {}
    DbValue(double v) : m_kind(Kind::Double), m_double(v) {}
    DbValue(const Decimal &v) : m_kind(Kind::Decimal), m_held(v) {}
    DbValue(const QString &v) : m_kind(Kind::String), m_held(v) {}
    DbValue(QString &&v) : m_kind(Kind::String), m_held(std::move(v)) {}
    DbValue(const char *) = delete;
    DbValue(const QByteArray &v) : m_kind(Kind::Bytes), m_held(v) {}
    DbValue(const RecordsetPtr &detail);

    static DbValue null() { DbValue v; v.m_kind = Kind::Null; return v; }
    static DbValue int16(qint16 v);
    static DbValue uint8(quint8 v);
    static DbValue single(float v);
    static DbValue currency(const Decimal &v);
    static DbValue fromDateTime(const QDateTime &dt);
    static DbValue fromDate(const QDate &d);
    static DbValue fromDateAndTime(const QDate &d, const QTime &t);
    // A day count as the suite writes it: whole days since 30/12/1899, the
    // fraction the time of day (for days before that date the fraction still
    // counts forward from midnight).
    static DbValue fromDays(double days);
    static DbValue fromMSecs(qint64 msecsSince1899);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isEmptyOrNull() const { return m_kind == Kind::Empty || m_kind == Kind::Null; }
    bool isNumeric() const;
    bool isIntegral() const;
    // The variant type code of the platform this replaces (2 smallint, 3 int,
    // 5 double, 8 string, 11 Boolean, 14 decimal, 20 bigint...).
    int varType() const;

    // Conversions: empty and null raise; texts are parsed (point as decimal
    // separator, or a comma when the text has no point); floats are rounded
    // half to even into integers, as the platform's coercion does.
    bool toBool() const;
    qint32 toInt32() const;
    qint64 toInt64() const;
    double toDouble() const;
    Decimal toDecimal() const;
    qint64 toMSecs() const;
    double toDays() const;
    // Local date and time; toDate and toTime split a value without going
    // through the time zone (no daylight-saving gap can move it).
    QDateTime toDateTime() const;
    QDate toDate() const;
    QTime toTime() const;
    QByteArray toBytes() const;
    RecordsetPtr toRecordset() const; // null when the value holds no detail
    // Text form: "" for empty and null, "True"/"False", numbers with a point,
    // dates "dd/mm/yyyy" plus " hh:nn:ss" when there is a time part.
    QString toString() const;

    // Value equality of the platform: numbers by value whatever their kind,
    // texts exactly, a text against a number by the number it spells.
    bool equals(const DbValue &other) const;
    bool operator==(const DbValue &other) const { return equals(other); }
    bool operator!=(const DbValue &other) const { return !equals(other); }
    // Ordering for sorts and indexes: empty and null first, then by value;
    // texts ordinally.
    int compare(const DbValue &other) const;

    static constexpr qint64 MSecsPerDay = 86400000;

private:
    // What the kind holds; each kind reads one of these only.
    template <typename T>
    const T &held() const
    {
        static const T none{};
        const T *p = std::get_if<T>(&m_held);
        return p ? *p : none;
    }
    const Decimal &heldDecimal() const { return held<Decimal>(); }
    const QString &heldString() const { return held<QString>(); }
    const QByteArray &heldBytes() const { return held<QByteArray>(); }
    const RecordsetPtr &heldDetail() const { return held<RecordsetPtr>(); }

    // Kept small: rows hold one value per column, and values are copied out
    // of them at every read.
    Kind m_kind = Kind::Empty;
    union {
        qint64 m_int = 0; // Bool, integers, DateTime (ms since 30/12/1899)
        double m_double;  // Single, Double
    };
    std::variant<std::monostate, Decimal, QString, QByteArray, RecordsetPtr> m_held;
};

// 30/12/1899, day 0 of the suite's day count.
QDate dayZero();
// A date text as the program and the databases write them: "dd/mm/yyyy",
// "dd/mm/yyyy hh:nn[:ss[.zzz]]", or ISO "yyyy-mm-dd[ hh:nn:ss[.zzz]]" (also
// with "T"); milliseconds since 30/12/1899, or false.
bool parseDateText(QStringView text, qint64 *msecs);
// ISO form kept in SQLite databases: "yyyy-mm-dd hh:nn:ss", plus ".zzz" only
// when there are milliseconds, so each moment has one text and texts sort
// in time order.
QString isoDateText(qint64 msecs);

// The text a value shows in dumps: "unassigned", "NULL" or its text.
QString dbValueLogText(const DbValue &v);

} // namespace platform::db
