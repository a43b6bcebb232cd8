/*
 * Holds the one table that ties each period value to its Spanish name, and answers lookups over
 * it. AllFunctionPeriods and both index searches read that table, so a new period needs its
 * enumerator and its row here, at the same position.
 */
#include "uPeriodConst.h"

const QList<TFuncEntry> &FunctionPeriodTable()
{
    // Built at the first call and kept until the program ends, so the returned reference and its
    // entries stay valid for callers.
    static const QList<TFuncEntry> table = {
        {fpDefUser, QStringLiteral("Definido por el usuario")},
        {fp7DiasPrevios, QStringLiteral("7 días previos")},
        {fp7DiasSiguientes, QStringLiteral("7 días siguientes")},
        {fp15DiasPrevios, QStringLiteral("15 días previos")},
        {fp15DiasSiguientes, QStringLiteral("15 días siguientes")},
        {fp30DiasPrevios, QStringLiteral("30 días previos")},
        {fp30DiasSiguientes, QStringLiteral("30 días siguientes")},
        {fpAnioActual, QStringLiteral("Año actual")},
        {fpAnioAnterior, QStringLiteral("Año anterior")},
        {fpAnioProximo, QStringLiteral("Año próximo")},
        {fpAyer, QStringLiteral("Ayer")},
        {fpBimestreActual, QStringLiteral("Bimestre actual")},
        {fpBimestreAnterior, QStringLiteral("Bimestre anterior")},
        {fpBimestreProximo, QStringLiteral("Bimestre próximo")},
        {fpHoy, QStringLiteral("Hoy")},
        {fpManiana, QStringLiteral("Mañana")},
        {fpMesActual, QStringLiteral("Mes actual")},
        {fpMesAnterior, QStringLiteral("Mes anterior")},
        {fpMesProximo, QStringLiteral("Mes próximo")},
        {fpQuincenaActual, QStringLiteral("Quincena actual")},
        {fpQuincenaAnterior, QStringLiteral("Quincena anterior")},
        {fpQuincenaProxima, QStringLiteral("Quincena próxima")},
        {fpSemanaActual, QStringLiteral("Semana actual")},
        {fpSemanaAnterior, QStringLiteral("Semana anterior")},
        {fpSemanaProxima, QStringLiteral("Semana próxima")},
        {fpSemestreActual, QStringLiteral("Semestre actual")},
        {fpSemestreAnterior, QStringLiteral("Semestre anterior")},
        {fpSemestreProximo, QStringLiteral("Semestre próximo")},
        {fpTrimestreActual, QStringLiteral("Trimestre actual")},
        {fpTrimestreAnterior, QStringLiteral("Trimestre anterior")},
        {fpTrimestreProximo, QStringLiteral("Trimestre próximo")},
    };
    return table;
}

TFunctionPeriodSet AllFunctionPeriods()
{
    // A new set is filled on each call, so a caller may remove periods from its copy without
    // touching the table.
    TFunctionPeriodSet all;
    for (const TFuncEntry &e : FunctionPeriodTable())
        all.insert(e.Value);
    return all;
}

int PeriodIndexOfName(const QString &Name)
{
    const QList<TFuncEntry> &t = FunctionPeriodTable();
    // The comparison is exact, case and accents included: "Hoy" gives 14, while "hoy" gives -1.
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i).Name == Name)
            return i;
    return -1;
}

int PeriodIndexOfValue(TFunctionPeriod Value)
{
    const QList<TFuncEntry> &t = FunctionPeriodTable();
    // Searches instead of casting the value, so a number outside the enumeration gives -1 and not
    // a bad index.
    for (int i = 0; i < t.size(); ++i)
        if (t.at(i).Value == Value)
            return i;
    return -1;
}
