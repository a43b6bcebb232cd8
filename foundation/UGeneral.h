#pragma once
// Small shared pieces of the controls: integer helpers and two enumerations.
#include <QtGlobal>

// Whether an edit shows the ellipsis button at its right edge.
enum TLinkStyle { lsNormal, lsEllipsis };

// The first day of a week for the period functions.
enum TDayOfWeekMv { mvDomingo, mvLunes, mvMartes, mvMiercoles, mvJueves, mvViernes, mvSabado };

qint32 MaxInteger(qint32 a, qint32 b);
qint32 MinInteger(qint32 a, qint32 b);
