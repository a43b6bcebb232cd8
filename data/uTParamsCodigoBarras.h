/*
 * Gives typed access to the bar-code settings by handing column names to the base class's readers;
 * nothing is kept here between calls.
 */
#pragma once
// Bar-code parameters of the company (table GVA40).
#include "UTParamsTabla.h"

class TParamsCodigoBarras : public TParamsTabla
{
public:
    explicit TParamsCodigoBarras(const QString &DatabaseName) : TParamsTabla(QStringLiteral("GVA40"), DatabaseName) {}

    QString GetBanderaImporte() const { return Texto("BAN_IMPORT"); }
    QString GetBanderaPeso() const { return Texto("BAN_PESO"); }
    QString GetMascaraBarras() const { return Texto("MASCARA"); }
    qint32 GetLongitudBarras() const { return Entero("LONG_CBARR"); }
    QString GetTipoLecturaArticulo() const { return Texto("ART_SINONI"); }
    qint32 GetUnidadPeso() const { return Entero("DECI_PESO"); }
    double GetUnidadImporte() const { return Real("D_IMP"); }
    double GetMultiplicadorPeso() const { return Real("M_PESO"); }
    bool GetEnterPorLectora() const { return Letra("APLI_ENTER", u'L', true); }
    // Looks at the first character alone, in either case: "s" and "SI" give true, while "N" or an
    // empty FILLER gives false.
    bool GetAdmitePrecioCero() const { return Texto("FILLER").toUpper().startsWith(u'S'); }
};
