/*
 * Turns a named period and a reference date into a first and last day. The constructor and the
 * setters for type and reference all end in ProcessPeriod, which picks one rule per period and
 * writes both bounds. Setting a bound directly goes the other way: the period becomes fpDefUser,
 * which has no rule, so later recalculations leave the bounds alone. Each completed change ends in
 * Refresh, which tells the linked combo, if there is one.
 */
#include "UCWPeriod.h"

#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "platform/win/SystemClock.h"

using platform::db::DbValue;

namespace {

DbValue today()
{
    return DbValue::fromDate(platform::win::SystemClock::now().date());
}

DbValue day(int y, int m, int d)
{
    return DbValue::fromDate(QDate(y, m, d));
}

DbValue plusDays(const DbValue &v, int days)
{
    // The cast keeps the product in 64 bits: 29 days are 2,505,600,000 milliseconds, more than a
    // 32-bit int holds.
    return DbValue::fromMSecs(v.toMSecs() + qint64(days) * DbValue::MSecsPerDay);
}

} // namespace

int DaysOfMonth(int Year, int Month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An impossible month yields 0 rather than reading outside the table.
    if (Month < 1 || Month > 12)
        return 0;
    // Century years are leap only when divisible by 400: February has 29 days in 2000 but 28 in
    // 1900.
    const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return Month == 2 && leap ? 29 : days[Month - 1];
}

// Both bounds start at Ref because fpDefUser computes nothing and would otherwise leave them
// unset.
TPeriod::TPeriod(const DbValue &Ref, TFunctionPeriod Period)
    : FPeriodName(NameOfPeriod(Period)), FReference(Ref), FDateFrom(Ref), FDateTo(Ref), FPeriodType(Period)
{
    ProcessPeriod();
}

QString TPeriod::NameOfPeriod(TFunctionPeriod Period)
{
    for (const TFuncEntry &e : FunctionPeriodTable())
        if (e.Value == Period)
            return e.Name;
    return QString();
}

void TPeriod::SetPeriodType(TFunctionPeriod Value)
{
    FPeriodType = Value;
    ProcessPeriod();
}

void TPeriod::SetReference(const DbValue &Value)
{
    FReference = Value.isEmptyOrNull() ? today() : Value;
    ProcessPeriod();
}

void TPeriod::SetDateFrom(const DbValue &Value)
{
    FDateFrom = Value;
    // The end follows the start, so the range is never reversed. To set both, call this first and
    // SetDateTo second; the other order loses the end.
    FDateTo = Value;
    FPeriodType = fpDefUser;
    FPeriodName = NameOfPeriod(fpDefUser);
    Refresh();
}

void TPeriod::SetDateTo(const DbValue &Value)
{
    // A refused end leaves both bounds (and the period) as they were.
    if (!FDateFrom.isEmptyOrNull() && !Value.isEmptyOrNull() && FDateFrom.toDate() > Value.toDate()) {
        // The comparison above is by date, so an earlier hour on the same day is accepted, and a
        // null on either side skips it.
        const QString pattern = platform::db::formatSettings().ShortDateFormat;
        throw EQuarvControl(qcInvalidPeriodRange,
                            FillQuarvText(QuarvTexts::InvalidPeriodRange,
                                          {platform::db::formatDateTime(pattern, FDateFrom.toMSecs()),
                                           platform::db::formatDateTime(pattern, Value.toMSecs())}),
                            QString());
    }
    FDateTo = Value;
    FPeriodType = fpDefUser;
    FPeriodName = NameOfPeriod(fpDefUser);
    Refresh();
}

void TPeriod::Refresh()
{
    if (Control)
        Control->RefreshFromPeriod();
}

void TPeriod::ProcessPeriod()
{
    FPeriodName = NameOfPeriod(FPeriodType);
    // A period missing from the table stops here, with the old bounds kept and the combo not told.
    if (FPeriodName.isEmpty())
        return;
    if (FReference.isEmptyOrNull() || FReference.toMSecs() == 0)
        FReference = today();
    const DbValue R = FReference;
    const QDate r = R.toDate();
    const int Y = r.year(), M = r.month(), D = r.day();
    auto monthRule = [&](int s) {
        // Handles a shift of one month either way: January 2024 with -1 gives month 0, which
        // becomes December 2023.
        int y = Y, m = M + s;
        if (m == 0)
            m = 12, --y;
        else if (m == 13)
            m = 1, ++y;
        FDateFrom = day(y, m, 1);
        FDateTo = day(y, m, DaysOfMonth(y, m));
    };
    auto blockRule = [&](int L, int s) {
        // Numbers the blocks of L months from 1. For May with L = 3, k is (5 + 2) / 3 = 2, April
        // to June; with s = -1 it is 1, January to March. For January with L = 2 and s = -1, k is
        // 0 and wraps to block 6 of the year before.
        int k = (M + L - 1) / L + s, y = Y;
        if (k == 0)
            k = 12 / L, --y;
        else if (k > 12 / L)
            k = 1, ++y;
        FDateFrom = day(y, L * k - L + 1, 1);
        FDateTo = day(y, L * k, DaysOfMonth(y, L * k));
    };
    auto halfRule = [&](int s) {
        // Half 1 is days 1 to 15, half 2 the rest. From 10 March 2024 with s = -1, q is 0, so it
        // becomes half 2 of February: the 16th to the 29th.
        int q = (D <= 15 ? 1 : 2) + s, y = Y, m = M;
        if (q <= 0) {
            q = 2;
            if (--m == 0)
                m = 12, --y;
        } else if (q > 2) {
            q = 1;
            if (++m == 13)
                m = 1, ++y;
        }
        FDateFrom = day(y, m, q == 1 ? 1 : 16);
        FDateTo = day(y, m, q == 1 ? 15 : DaysOfMonth(y, m));
    };
    auto weekRule = [&](int s) {
        const int d = r.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
        const int W = int(StartOfWeek);
        // Gives the day's place in its week, 1 to 7. With weeks starting on Monday (W = 1),
        // Wednesday is 4 - 1 = 3, so the first day lies 2 days back; Sunday is 1 - 1 + 7 = 7, so
        // it lies 6 back.
        const int c = d - W + (W >= d ? 7 : 0);
        const DbValue first = DbValue::fromDate(r.addDays(-c + 1 + 7 * s));
        FDateFrom = first;
        FDateTo = plusDays(first, 6);
    };
    switch (FPeriodType) {
    case fpDefUser: break;
    // The reference day counts as one of the days, hence 6 for a span of 7; the 15 and 30 day
    // periods work alike.
    case fp7DiasPrevios: FDateFrom = plusDays(R, -6), FDateTo = R; break;
    case fp7DiasSiguientes: FDateFrom = R, FDateTo = plusDays(R, 6); break;
    case fp15DiasPrevios: FDateFrom = plusDays(R, -14), FDateTo = R; break;
    case fp15DiasSiguientes: FDateFrom = R, FDateTo = plusDays(R, 14); break;
    case fp30DiasPrevios: FDateFrom = plusDays(R, -29), FDateTo = R; break;
    case fp30DiasSiguientes: FDateFrom = R, FDateTo = plusDays(R, 29); break;
    case fpAnioActual: FDateFrom = day(Y, 1, 1), FDateTo = day(Y, 12, 31); break;
    case fpAnioAnterior: FDateFrom = day(Y - 1, 1, 1), FDateTo = day(Y - 1, 12, 31); break;
    case fpAnioProximo: FDateFrom = day(Y + 1, 1, 1), FDateTo = day(Y + 1, 12, 31); break;
    case fpAyer: FDateFrom = FDateTo = plusDays(R, -1); break;
    case fpBimestreActual: blockRule(2, 0); break;
    case fpBimestreAnterior: blockRule(2, -1); break;
    case fpBimestreProximo: blockRule(2, 1); break;
    case fpHoy: FDateFrom = FDateTo = R; break;
    case fpManiana: FDateFrom = FDateTo = plusDays(R, 1); break;
    case fpMesActual: monthRule(0); break;
    case fpMesAnterior: monthRule(-1); break;
    case fpMesProximo: monthRule(1); break;
    case fpQuincenaActual: halfRule(0); break;
    case fpQuincenaAnterior: halfRule(-1); break;
    case fpQuincenaProxima: halfRule(1); break;
    case fpSemanaActual: weekRule(0); break;
    case fpSemanaAnterior: weekRule(-1); break;
    case fpSemanaProxima: weekRule(1); break;
    case fpSemestreActual: blockRule(6, 0); break;
    case fpSemestreAnterior: blockRule(6, -1); break;
    case fpSemestreProximo: blockRule(6, 1); break;
    case fpTrimestreActual: blockRule(3, 0); break;
    case fpTrimestreAnterior: blockRule(3, -1); break;
    case fpTrimestreProximo: blockRule(3, 1); break;
    }
    // Runs after both bounds are written, so the combo does not pick up a new start with an old
    // end.
    Refresh();
}
