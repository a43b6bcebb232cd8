/*
 * Rounds by scaling, adding a half and truncating: 2.345 with digit -2 becomes 234.500001, then
 * 235, and comes back as 2.35.
 */
#include "uMathUtils.h"

#include <QtGlobal>

#include <cmath>

double TQvRedondeo::SimpleRoundTo(double AValue, int ADigit)
{
    const double factor = std::pow(10.0, ADigit);
    qint64 n;
    if (AValue < 0) {
        const volatile double nudged = AValue - 1e-8;
        n = qint64(std::trunc(nudged / factor - 0.5));
    } else {
        const volatile double nudged = AValue + 1e-8;
        n = qint64(std::trunc(nudged / factor + 0.5));
    }
    return double(n) * factor;
}
