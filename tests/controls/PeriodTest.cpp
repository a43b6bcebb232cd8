// The named periods: their bounds at the ends of months and years, the
// user's own bounds and the refused end.
#include "controls/UCWPeriod.h"

#include "foundation/UEQuarvControl.h"
#include "platform/win/SystemClock.h"

#include <gtest/gtest.h>

using platform::db::DbValue;

namespace {

DbValue d(int y, int m, int dd)
{
    return DbValue::fromDate(QDate(y, m, dd));
}

// Drops the time of day, so comparisons made through it see the date alone; the time is checked
// separately in DayPeriodsKeepTheTimeOfDay.
QString iso(const DbValue &v)
{
    return v.toDate().toString(Qt::ISODate);
}

TEST(Period, BoundsFromTheReferenceDate)
{
    // Periods of several months are fixed blocks of the calendar year: February belongs to
    // January-February, so the next two months are March and April. Half months split after the
    // 15th, and the second half ends with the month. 19 May 2024 is a Sunday, so it closes the
    // week that starts on Monday and opens the one that starts on Sunday. Runs of days include the
    // reference: 24 February to 1 March 2024 is seven days, the 29th among them.
    const struct
    {
        QDate ref;
        TFunctionPeriod period;
        TDayOfWeekMv start;
        const char *from;
        const char *to;
    } cases[] = {
        {{2024, 2, 10}, fpMesActual, mvLunes, "2024-02-01", "2024-02-29"},
        {{2024, 2, 10}, fpMesAnterior, mvLunes, "2024-01-01", "2024-01-31"},
        {{2024, 2, 10}, fpBimestreProximo, mvLunes, "2024-03-01", "2024-04-30"},
        {{2024, 2, 10}, fpQuincenaActual, mvLunes, "2024-02-01", "2024-02-15"},
        {{2024, 2, 10}, fpQuincenaProxima, mvLunes, "2024-02-16", "2024-02-29"},
        {{2023, 1, 5}, fpMesAnterior, mvLunes, "2022-12-01", "2022-12-31"},
        {{2023, 1, 5}, fpTrimestreAnterior, mvLunes, "2022-10-01", "2022-12-31"},
        {{2023, 1, 5}, fpQuincenaAnterior, mvLunes, "2022-12-16", "2022-12-31"},
        {{2023, 1, 5}, fpSemestreAnterior, mvLunes, "2022-07-01", "2022-12-31"},
        {{2023, 1, 5}, fpBimestreActual, mvLunes, "2023-01-01", "2023-02-28"},
        {{2023, 12, 20}, fpTrimestreProximo, mvLunes, "2024-01-01", "2024-03-31"},
        {{2023, 12, 20}, fpQuincenaProxima, mvLunes, "2024-01-01", "2024-01-15"},
        {{2023, 12, 20}, fpMesProximo, mvLunes, "2024-01-01", "2024-01-31"},
        {{2023, 12, 20}, fpSemestreActual, mvLunes, "2023-07-01", "2023-12-31"},
        {{2023, 12, 20}, fpAnioProximo, mvLunes, "2024-01-01", "2024-12-31"},
        {{2023, 12, 20}, fpAnioAnterior, mvLunes, "2022-01-01", "2022-12-31"},
        {{2024, 5, 15}, fpSemanaActual, mvLunes, "2024-05-13", "2024-05-19"},
        {{2024, 5, 15}, fpSemanaAnterior, mvLunes, "2024-05-06", "2024-05-12"},
        {{2024, 5, 15}, fpSemanaProxima, mvLunes, "2024-05-20", "2024-05-26"},
        {{2024, 5, 19}, fpSemanaActual, mvLunes, "2024-05-13", "2024-05-19"},
        {{2024, 5, 19}, fpSemanaActual, mvDomingo, "2024-05-19", "2024-05-25"},
        {{2024, 3, 1}, fp7DiasPrevios, mvLunes, "2024-02-24", "2024-03-01"},
        {{2024, 3, 1}, fp30DiasSiguientes, mvLunes, "2024-03-01", "2024-03-30"},
        {{2024, 3, 1}, fpAyer, mvLunes, "2024-02-29", "2024-02-29"},
        {{2024, 12, 31}, fpManiana, mvLunes, "2025-01-01", "2025-01-01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.ref.toString(Qt::ISODate), TPeriod::NameOfPeriod(c.period)).toStdString());
        // The period is created as fpHoy and changed afterwards, so that StartOfWeek is already
        // set when SetPeriodType() works out the week.
        TPeriod p(DbValue::fromDate(c.ref), fpHoy);
        p.StartOfWeek = c.start;
        p.SetPeriodType(c.period);
        EXPECT_EQ(iso(p.DateFrom()), QString::fromLatin1(c.from));
        EXPECT_EQ(iso(p.DateTo()), QString::fromLatin1(c.to));
        // Choosing a period must not move the reference, or the next choice would be counted from
        // another day.
        EXPECT_EQ(iso(p.Reference()), c.ref.toString(Qt::ISODate));
    }
}

// A run of days carries over the 10:30 of the reference, but month bounds fall at midnight. The
// end of March is therefore the 31st at 0:00, and later hours of that day lie after DateTo().
TEST(Period, DayPeriodsKeepTheTimeOfDay)
{
    TPeriod p(DbValue::fromDateAndTime(QDate(2024, 3, 1), QTime(10, 30)), fp7DiasPrevios);
    EXPECT_EQ(p.DateFrom().toDateTime(), QDateTime(QDate(2024, 2, 24), QTime(10, 30)));
    p.SetPeriodType(fpMesActual);
    EXPECT_EQ(p.DateTo().toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
}

TEST(Period, DaysOfMonthAndNames)
{
    // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is one.
    EXPECT_EQ(DaysOfMonth(1900, 2), 28);
    EXPECT_EQ(DaysOfMonth(2000, 2), 29);
    EXPECT_EQ(DaysOfMonth(2024, 2), 29);
    EXPECT_EQ(DaysOfMonth(2023, 4), 30);
    // A period added to the table or taken out of it changes this number.
    EXPECT_EQ(FunctionPeriodTable().size(), 31);
    // The index found by name has to equal the enum value, which ties the order of the table to
    // the enum. The lookup is case-sensitive and gives -1 for an unknown name.
    EXPECT_EQ(PeriodIndexOfName(QStringLiteral("Mes anterior")), int(fpMesAnterior));
    EXPECT_EQ(PeriodIndexOfName(QStringLiteral("mes anterior")), -1);
    EXPECT_EQ(TPeriod::NameOfPeriod(fpManiana), QStringLiteral("Mañana"));
}

TEST(Period, UsersBoundsAndARefusedEnd)
{
    TPeriod p(d(2024, 2, 10), fpMesActual);
    // The new start lies after the old end, 29 February, so the end is pulled along to 5 March and
    // the range stays valid. Setting a bound by hand also turns the period into the user's own.
    p.SetDateFrom(d(2024, 3, 5));
    EXPECT_EQ(iso(p.DateTo()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(p.PeriodType(), fpDefUser);
    EXPECT_EQ(p.PeriodName(), QStringLiteral("Definido por el usuario"));
    p.SetDateTo(d(2024, 3, 9));
    EXPECT_EQ(iso(p.DateTo()), QStringLiteral("2024-03-09"));
    try {
        p.SetDateTo(d(2024, 3, 1));
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const EQuarvControl &e) {
        EXPECT_EQ(e.ErrorCode, 1250);
        // The message shows the range that was asked for, not the one that is kept.
        EXPECT_EQ(e.message(), QStringLiteral("El rango (05/03/2024 - 01/03/2024) es inválido."));
    }
    // Both bounds as they were.
    EXPECT_EQ(iso(p.DateFrom()), QStringLiteral("2024-03-05"));
    EXPECT_EQ(iso(p.DateTo()), QStringLiteral("2024-03-09"));
}

TEST(Period, ReferenceZeroOrNullIsToday)
{
    // A fixed clock makes "today" predictable; mid-January also puts the previous month in another
    // year.
    platform::win::SystemClock::setSource([] { return QDateTime(QDate(2024, 1, 15), QTime(9, 0)); });
    TPeriod p(DbValue::fromMSecs(0), fpMesAnterior);
    EXPECT_EQ(iso(p.Reference()), QStringLiteral("2024-01-15"));
    EXPECT_EQ(iso(p.DateFrom()), QStringLiteral("2023-12-01"));
    p.SetReference(DbValue::null());
    EXPECT_EQ(iso(p.Reference()), QStringLiteral("2024-01-15"));
    // Removes the fixed clock so that it does not leak into other tests. The checks above are
    // EXPECT and not ASSERT, so a failed one still lets this line run.
    platform::win::SystemClock::setSource({});
}

} // namespace
