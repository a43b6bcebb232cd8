/*
 * Gives typed read access to the columns of the purchase parameters. Apart from
 * GetProximoNumeroOP, the getters pass a fixed column name to a reader inherited from TParamsTabla
 * (Logico, Texto, Real, Entero or FechaHora), and that choice settles the type returned.
 * GetProximoNumeroOP queries another table instead. The class adds no data of its own, so what the
 * getters see depends on the base class.
 */
#pragma once
// Purchase parameters of the company (table CPA10).
#include "UTParamsTabla.h"

class TParamsCompras : public TParamsTabla
{
public:
    explicit TParamsCompras(const QString &DatabaseName) : TParamsTabla(QStringLiteral("CPA10"), DatabaseName) {}
    // Leaves the work to the base class. Values that a caller fetched earlier do not change, since
    // the getters return by value.
    void Refrescar() { Reabrir(); }

    bool GetAutorizaOrdenPago() const { return Logico("AUTORIZ_OP"); }
    bool GetAutorizaFactura() const { return Logico("AUTORIZ_FP"); }
    bool GetAutorizaNotaDebito() const { return Logico("AUTORIZ_ND"); }
    bool GetAutorizaNotaCredito() const { return Logico("AUTORIZ_NC"); }
    QString GetMonedaImporte() const { return Texto("MONEDA_IMP"); }
    double GetMinimoNotaDebito() const { return Real("MINIMO_ND"); }
    double GetMinimoNotaCredito() const { return Real("MINIMO_NC"); }
    double GetMinimoFactura() const { return Real("MINIMO_FP"); }
    QString GetLeyMonedaCorriente() const { return Texto("LEY_MON_CT"); }
    QString GetLeyMonedaExtranjera() const { return Texto("LEY_MON_EX"); }
    double GetCotizacion() const { return Real("COTIZACION"); }
    bool GetEditaFondos() const { return Logico("ED_CFONDO"); }
    double GetMedioPagoDefecto() const { return Real("CFONDO_PM"); }
    double GetCuentaUnicaDefecto() const { return Real("CFUNICA_PM"); }
    bool GetAutorizaPagoMasivo() const { return Logico("AUTORIZ_PM"); }
    bool GetPago_Cheque() const { return Logico("PAGO_CHE"); }
    bool GetNumeroOPAutomatica() const { return Logico("AUTOMATICO"); }
    // The next payment-order number, read on a connection of its own so that
    // no transaction of the main connection holds it back; empty without row.
    QString GetProximoNumeroOP() const;
    bool GetUsaPagoMasivo() const { return Logico("USA_PM"); }
    TDateTime GetFechaCierrePag() const { return FechaHora("CIERRE_PAG"); }
    qint32 GetDiasCheques() const { return Entero("DIAS_CH_PM"); }
    bool GetCalcRetGa() const { return Logico("CAL_RET_GA"); }
    bool GetCalcRetIB() const { return Logico("CAL_RET_IB"); }
    bool GetCalcRetIVA() const { return Logico("CAL_RET_IV"); }
    bool GetCalcRetOT() const { return Logico("CAL_RET_OT"); }
    bool GetPagoConDif() const { return Logico("PAGA_DIF"); }
    // Counts as on unless the text is exactly "N", so "S", an empty text and a lower-case "n" all
    // give true. Replacing it with Logico, as in the neighbouring flags, could change the answer
    // for an empty column.
    bool GetControlDifComp() const { return Texto("DIFE_COMP") != QStringLiteral("N"); }
    bool VerificaExistenciaCuenta() const { return Logico("VERIF_CTA"); }
    QString GetContactoDTE() const { return Texto("CONTAC_DTE"); }
    QString GetFonoDTE() const { return Texto("TEL_DTE"); }
    QString GetCorreoDTE() const { return Texto("EMAIL_DTE"); }
    bool GetUsaClasificacionComp() const { return Logico("USA_CLASIF"); }
    bool GetUsaClasificacionOP() const { return Logico("CLASIF_OP"); }
    QString GetClasificHabitualOP() const { return Texto("CLAS_H_OP"); }
    QString GetSiempreClasifica() const { return Texto("SIEMP_CLA"); }
};
