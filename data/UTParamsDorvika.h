/*
 * Gives typed read access to the parameter row of GVA16. The constructor passes the table name to
 * the base class, which opens it at once; from then on each getter names a column and the
 * conversion to apply to it. No value is cached in this class, so what the getters answer is the
 * row held by the open dataset. A wrong column name shows up when its getter is called, not when
 * the object is made.
 */
#pragma once
// Sales parameters of the company (table GVA16).
#include "UTParamsTabla.h"

class TParamsDorvika : public TParamsTabla
{
public:
    explicit TParamsDorvika(const QString &DatabaseName) : TParamsTabla(QStringLiteral("GVA16"), DatabaseName) {}
    // Changes made to the table after it was opened are picked up by this call.
    void Refrescar() { Reabrir(); }

    // The text is upper-cased before the comparison, so "s" and "S" both mean yes; other text,
    // empty included, means no.
    bool GetCodClienteAutomatico() const { return Letra("cod_cli_au", u'S', true); }
    // The column is expected to hold a letter; empty gives a blank.
    QChar GetModoShop() const
    {
        // The test for empty must come before at(0), which needs at least one character. A column
        // holding "abc" becomes "ABC" and yields A.
        const QString t = Texto("Modo_Shop").toUpper();
        return t.isEmpty() ? QChar(u' ') : t.at(0);
    }
    QString GetProvincialOcasional() const { return Texto("Prov_Ocasi"); }
    bool GetEscribeLogFiscal() const { return Logico("GRABALOGCF"); }
    bool EsPais_Bolivia() const { return Logico("CCONTROL"); }
    bool GetNroCompBoliviaCorto() const { return Logico("BO_NUM"); }
    QString GetVersionCodigoControlBolivia() const { return Texto("BO_VERSION"); }
    QString GetServidorSMTP() const { return Texto("serv_smtp"); }
    QString GetUsuarioSMTP() const { return Texto("usu_mail"); }
    QString GetClaveSMTP() const { return Texto("clave_mail"); }
    QString GetBodyMail() const { return Texto("cuer_mail"); }
    QString GetSubjectMail() const { return Texto("asun_mail"); }
    QString GetOrigenMail() const { return Texto("ori_mail"); }
    QString GetPrestaServicio() const { return Texto("SERV_PREST"); }
    bool GetAutenSMTP() const { return Logico("auten_smtp"); }
    qint32 GetPuertoSMTP() const { return Entero("PTO_SMTP"); }
    bool GetUsaSSL() const { return Logico("SSL_SMTP"); }
    QString GetCUIT() const { return Texto("CUIT"); }
    double GetResSII() const { return Real("RES_SII"); }
    // The result is a count of days with the time as fraction: 2.5 is noon of 1/1/1900.
    TDateTime GetFecInsDE() const { return FechaHora("FEC_INS_DE"); }
    bool GetAmbienteProduccion() const { return Letra("ETAPA_DE", u'P', true); }
    QString GetControlCuitRut() const { return Texto("CTR_CUIT"); }
    QString GetSiglasCUIT() const { return Texto("SIGLAS_CUI"); }
    qint32 GetPop3Puert() const { return Entero("POP3_PUERT"); }
    QString GetPop3Serv() const { return Texto("POP3_SERV"); }
    QString GetPop3Usu() const { return Texto("POP3_USU"); }
    QString GetPop3Clave() const { return Texto("POP3_CLAVE"); }
    bool GetRG3572() const { return Logico("RG_3572_GENERA_INFORMACION_VENTAS"); }
    // Case matters here, unlike in the getters that pass true: a stored "s" reads as no.
    bool GetRG3668() const { return Letra("RG_3668_GENERA_INFORMACION", u'S', false); }
    bool GetVencimientosEnDiaHabil() const { return Letra("Vencimientos_en_dia_habil", u'S', true); }
    bool EmiteBoleta() const { return Letra("EMITE_BOLETA", u'S', false); }
    TDateTime FechaInclusionBoleta() const { return FechaHora("FECHA_INC_BOLETA"); }
};
