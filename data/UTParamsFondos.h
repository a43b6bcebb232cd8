/*
 * Answers typed questions about the row of SBA31, which the base class loads when the object is
 * made and again on Refrescar; no copy is kept here.
 */
#pragma once
// Funds parameters of the company (table SBA31).
#include "UTParamsTabla.h"

class TParamsFondos : public TParamsTabla
{
public:
    explicit TParamsFondos(const QString &DatabaseName) : TParamsTabla(QStringLiteral("SBA31"), DatabaseName) {}
    void Refrescar() { Reabrir(); }

    TDateTime GetFechaCierreComp() const { return FechaHora("CIERRE_COM"); }
    // Handed out as the column's text, not as a TDateTime like the closing date above.
    QString GetFechaReversion() const { return Texto("FECHA_REV"); }
    QString GetEditaClasifCpas() const { return Texto("EDITA_CLASIF_CPA"); }
    qint32 GetIDGVA81ClasHPag() const { return Entero("id_gva81_clas_h_pag"); }
    QString GetControlaClasif() const { return Texto("SIEMP_CLA"); }
    QString GetClasifRenglon() const { return Texto("CLASIF_RENGLON"); }
    // Only the exact text "S" gives true; a lower-case "s" gives false.
    bool GetUsaClasificacion() const { return Letra("USA_CLASIF", u'S', false); }
};
