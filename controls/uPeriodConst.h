#pragma once
// The named periods the period combo offers ("Hoy", "Mes anterior"...), in
// their fixed order: an entry's index is its value.
#include <QList>
#include <QSet>
#include <QString>

enum TFunctionPeriod {
    fpDefUser, fp7DiasPrevios, fp7DiasSiguientes, fp15DiasPrevios, fp15DiasSiguientes, fp30DiasPrevios,
    fp30DiasSiguientes, fpAnioActual, fpAnioAnterior, fpAnioProximo, fpAyer, fpBimestreActual, fpBimestreAnterior,
    fpBimestreProximo, fpHoy, fpManiana, fpMesActual, fpMesAnterior, fpMesProximo, fpQuincenaActual,
    fpQuincenaAnterior, fpQuincenaProxima, fpSemanaActual, fpSemanaAnterior, fpSemanaProxima, fpSemestreActual,
    fpSemestreAnterior, fpSemestreProximo, fpTrimestreActual, fpTrimestreAnterior, fpTrimestreProximo
};
using TFunctionPeriodSet = QSet<TFunctionPeriod>;

struct TFuncEntry
{
    TFunctionPeriod Value;
    QString Name;
};

// The 31 entries in enumeration order.
const QList<TFuncEntry> &FunctionPeriodTable();
// Every period.
TFunctionPeriodSet AllFunctionPeriods();
// The index of the first entry named exactly so; -1 when none.
int PeriodIndexOfName(const QString &Name);
// The index of the first entry of that value; -1 when none.
int PeriodIndexOfValue(TFunctionPeriod Value);
