/*
 * Checks the values the database layer works with: Decimal numbers, DbValue with its conversions,
 * and the helpers that turn dates into text and back. The larger tests walk a table of cases, and
 * the text after << tells which row failed. Dates are followed from day count to QDateTime to
 * milliseconds to ISO text, and the return trip must end at the same moment. DbValue wraps Decimal
 * in several checks, so a fault in Decimal's parsing or rounding can show up in the DbValue tests
 * too.
 */
#include "DbTestSupport.h"
#include "platform/db/DbValue.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(Decimal, ParsesRoundsAndCompares)
{
    // Halves move away from zero: 0.125 at two places becomes 0.13, where half to even would give
    // 0.12, and -0.125 mirrors it. A larger scale pads with zeros, so 1234.5 at two places reads
    // 1234.50.
    struct Case
    {
        const char *name;
        const char *text;
        int scale;
        const char *rounded;
    } cases[] = {
        {"plain", "1234.5", 2, "1234.50"},
        {"half up", "0.125", 2, "0.13"},
        {"negative half away from zero", "-0.125", 2, "-0.13"},
        {"blanks and sign", "  +7 ", 0, "7"},
        {"38 digits", "12345678901234567890123456789012345678", 0, "12345678901234567890123456789012345678"},
        {"fraction only", ".5", 1, "0.5"},
    };
    for (const Case &c : cases) {
        const auto d = Decimal::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_EQ(d->rounded(c.scale).toString(), QString::fromLatin1(c.rounded)) << c.name;
    }
    // The last text has 39 digits, one more than the 38 accepted above. Exponents, a second point,
    // trailing letters and a sign alone give no value instead of a partial number.
    for (const char *bad : {"", "1.2.3", "1e5", "12a", "-", "123456789012345678901234567890123456789"})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad)).has_value()) << bad;

    EXPECT_EQ(Decimal::parse(u"10.00").value(), Decimal::fromInt(10));
    // The scales must be aligned before comparing: the bare digits -5 and -25 would order the
    // other way.
    EXPECT_LT(Decimal::parse(u"-0.5").value(), Decimal::parse(u"-0.25").value());
    EXPECT_LT(Decimal::parse(u"0.1").value(), Decimal::fromDouble(0.2));
    // The shortest text that reads back as the double is expected, not its full binary expansion.
    EXPECT_EQ(Decimal::fromDouble(0.1).toString(), QStringLiteral("0.1"));
}

// A decimal's text and its double: the double is always the one its text reads as.
TEST(Decimal, TextAndDoubleAgree)
{
    // Scales 22 and 23 stand on either side of the last power of ten that a double holds exactly,
    // and 9007199254740993 is 2^53 + 1, which no double can hold. A conversion that divides digits
    // by a power of ten could round twice on such rows.
    struct Case
    {
        const char *text;
        int scale;
        const char *expected;
    } cases[] = {
        {"0", 0, "0"},
        {"-0.05", 2, "-0.05"},
        {"12.340", 3, "12.340"},
        {"0.1", 1, "0.1"},
        {"9007199254740991", 0, "9007199254740991"},
        {"9007199254740993", 0, "9007199254740993"},
        {"-0.9007199254740991", 16, "-0.9007199254740991"},
        {"1.5", 22, "1.5000000000000000000000"},
        {"1.5", 23, "1.50000000000000000000000"},
        {"-3", 36, "-3.000000000000000000000000000000000000"},
        {"0.000000000000000000000000000001", 30, "0.000000000000000000000000000001"},
        {"-12345678901234567890123456789012345678", 0, "-12345678901234567890123456789012345678"},
    };
    for (const Case &c : cases) {
        const auto d = Decimal::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(d.has_value()) << c.text;
        const Decimal r = d->rounded(c.scale);
        EXPECT_EQ(r.toString(), QString::fromLatin1(c.expected)) << c.text;
        EXPECT_EQ(r.toString(u','), QString::fromLatin1(c.expected).replace(u'.', u',')) << c.text;
        // Exact equality is intended: Qt's own reading of the same text is the reference, down to
        // the last bit.
        EXPECT_EQ(r.toDouble(), QString::fromLatin1(c.expected).toDouble()) << c.text;
    }
}

TEST(DbValue, EmptyAndNullStayApart)
{
    const DbValue empty;
    const DbValue null = DbValue::null();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_NE(empty, null);
    EXPECT_EQ(null, DbValue::null());
    EXPECT_EQ(empty, DbValue());
    EXPECT_EQ(empty.varType(), 0);
    EXPECT_EQ(null.varType(), 1);
    // Null has no number to give, so converting it throws instead of yielding 0.
    EXPECT_THROW(null.toInt32(), DbConvertError);
    EXPECT_EQ(dbValueLogText(empty), QStringLiteral("unassigned"));
    EXPECT_EQ(dbValueLogText(null), QStringLiteral("NULL"));
}

TEST(DbValue, DayCountIsExact)
{
    // The fraction counts forward from midnight even on negative days. For -1.25 the whole part
    // gives 29 December 1899 and .25 gives 06:00, whereas plain subtraction from day zero would
    // end at 18:00 on the 28th.
    struct Case
    {
        const char *name;
        double days;
        QDateTime moment;
    } cases[] = {
        {"day zero", 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {"noon", 45000.5, QDateTime(QDate(2023, 3, 15), QTime(12, 0))},
        {"before day zero, time counts forward", -1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {"first day of 1753", -53688.0, QDateTime(QDate(1753, 1, 1), QTime(0, 0))},
        {"null date of the ERP", -36522.0, QDateTime(QDate(1800, 1, 1), QTime(0, 0))},
    };
    for (const Case &c : cases) {
        const DbValue v = DbValue::fromDays(c.days);
        EXPECT_EQ(v.toDateTime(), c.moment) << c.name;
        EXPECT_EQ(v.toDays(), c.days) << c.name;
        EXPECT_EQ(DbValue::fromDateTime(c.moment).toDays(), c.days) << c.name;
    }
    // Milliseconds survive the ISO text of the SQLite files.
    const DbValue withMs = DbValue::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 7)));
    EXPECT_EQ(isoDateText(withMs.toMSecs()), QStringLiteral("2024-02-29 23:59:59.007"));
    qint64 back = 0;
    ASSERT_TRUE(parseDateText(isoDateText(withMs.toMSecs()), &back));
    EXPECT_EQ(back, withMs.toMSecs());
}

TEST(DbValue, ParsesDateTexts)
{
    // Slashed dates read day first, so 05/01/2024 is 5 January, and a fraction of .5 means 500
    // milliseconds. Impossible days and hours are rejected, not carried over into the next month
    // or day.
    struct Case
    {
        const char *text;
        QDateTime expected; // invalid: rejected
    } cases[] = {
        {"05/01/2024", QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
        {"5/1/2024 10:30", QDateTime(QDate(2024, 1, 5), QTime(10, 30))},
        {"2024-01-05 10:30:15.5", QDateTime(QDate(2024, 1, 5), QTime(10, 30, 15, 500))},
        {"2024-01-05T10:30:15", QDateTime(QDate(2024, 1, 5), QTime(10, 30, 15))},
        {"31/02/2024", QDateTime()},
        {"2024-13-01", QDateTime()},
        {"05/01/24", QDateTime()},
        {"hoy", QDateTime()},
        {"05/01/2024 25:00", QDateTime()},
    };
    for (const Case &c : cases) {
        qint64 ms = 0;
        const bool ok = parseDateText(QString::fromLatin1(c.text), &ms);
        EXPECT_EQ(ok, c.expected.isValid()) << c.text;
        // The second condition avoids a misleading comparison with an invalid date when a text was
        // wrongly accepted.
        if (ok && c.expected.isValid()) {
            EXPECT_EQ(DbValue::fromMSecs(ms).toDateTime(), c.expected) << c.text;
        }
    }
}

TEST(DbValue, ConvertsLikeTheVariantsItReplaces)
{
    EXPECT_EQ(DbValue(QStringLiteral("12.5")).toInt32(), 12);    // half to even
    EXPECT_EQ(DbValue(QStringLiteral("13.5")).toInt32(), 14);
    EXPECT_EQ(DbValue(2.5).toInt64(), 2);
    EXPECT_EQ(DbValue(Decimal::parse(u"-3.5").value()).toInt32(), -4);
    EXPECT_EQ(DbValue(QStringLiteral("1,25")).toDouble(), 1.25);
    EXPECT_THROW(DbValue(QStringLiteral("abc")).toInt32(), DbConvertError);
    // 5000000000 lies above the 32-bit maximum of 2147483647 and must throw, not wrap.
    EXPECT_THROW(DbValue(qint64(5000000000)).toInt32(), DbConvertError);
    EXPECT_TRUE(DbValue(QStringLiteral("True")).toBool());
    EXPECT_FALSE(DbValue(QStringLiteral("0")).toBool());
    EXPECT_EQ(DbValue(true).toString(), QStringLiteral("True"));
    // The trailing zero goes here, although Decimal's own toString keeps the zeros of its scale.
    EXPECT_EQ(DbValue(Decimal::parse(u"1234.50").value()).toString(), QStringLiteral("1234.5"));
    // A value at midnight prints the date alone; with a time of day, as in the next check, seconds
    // are printed too.
    EXPECT_EQ(DbValue::fromDate(QDate(2024, 1, 5)).toString(), QStringLiteral("05/01/2024"));
    EXPECT_EQ(DbValue::fromDateTime(QDateTime(QDate(2024, 1, 5), QTime(8, 5))).toString(),
              QStringLiteral("05/01/2024 08:05:00"));

    // Equality by value across kinds; texts exactly.
    EXPECT_EQ(DbValue(10), DbValue(Decimal::parse(u"10.00").value()));
    EXPECT_EQ(DbValue(QStringLiteral("10")), DbValue(10));
    // A text that is no number compares as different; the failed conversion does not escape as an
    // exception.
    EXPECT_NE(DbValue(QStringLiteral("abc")), DbValue(10));
    EXPECT_NE(DbValue(QStringLiteral("a")), DbValue(QStringLiteral("A")));
    EXPECT_EQ(DbValue(0.1).compare(DbValue(Decimal::parse(u"0.1").value())), 0);
    EXPECT_LT(DbValue::null().compare(DbValue(-5)), 0);
}
