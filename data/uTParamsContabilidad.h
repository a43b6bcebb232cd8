/*
 * Reads accounting settings through the shared base; HayRegistros answers whether there is a row
 * at all, which UsaContabilidadMirva's bool cannot show.
 */
#pragma once
// Accounting parameters of the company (table ACT_CNA38).
#include "UTParamsTabla.h"

class TParamsContabilidad : public TParamsTabla
{
public:
    explicit TParamsContabilidad(const QString &DatabaseName)
        : TParamsTabla(QStringLiteral("ACT_CNA38"), DatabaseName)
    {}
    void Refrescar() { Reabrir(); }

    bool UsaContabilidadMirva() const { return Logico("CN_MIRVA"); }
    bool HayRegistros() const;
};
