/*
 * Picks the larger or the smaller of two signed 32-bit integers.
 */
#include "UGeneral.h"

qint32 MaxInteger(qint32 a, qint32 b)
{
    return a > b ? a : b;
}

qint32 MinInteger(qint32 a, qint32 b)
{
    return a < b ? a : b;
}
