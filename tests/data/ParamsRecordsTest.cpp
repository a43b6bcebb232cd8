// The company parameter records over fixture rows.
#include "DataTestSupport.h"
#include "ErpFixture.h"

#include "data/UTParamsCentral.h"
#include "data/UTParamsCompras.h"
#include "data/UTParamsDorvika.h"
#include "data/UTParamsFondos.h"
#include "data/UTParamsGBL.h"
#include "data/UTParamsStock.h"
#include "data/UTParamsTransferencia.h"
#include "data/UTParamsTransferenciaMaestro.h"
#include "data/uTParamsCodigoBarras.h"
#include "data/uTParamsContabilidad.h"

#include <QDateTime>

#include <gtest/gtest.h>

using datatest::ErpFixture;
using platform::db::DbValue;

namespace {

DbValue s(const char *text) { return DbValue(QString::fromUtf8(text)); }

// Counts days from 30 December 1899, the zero day of OLE dates: 1 January 1900 is 2, and 1 March
// 2020 is 43891.
double days(int y, int m, int d)
{
    return QDate(1899, 12, 30).daysTo(QDate(y, m, d));
}

// No rows are inserted in advance, so a test that fills nothing sees empty tables. Some records
// take the registered connection name and others a pointer to the fixture's connection.
class Params : public ::testing::Test
{
protected:
    ErpFixture erp;
};

TEST_F(Params, SalesParametersConvertEachColumnByItsRule)
{
    // Lower-case letters and a trailing blank are used on purpose: they show which columns ignore
    // case or blanks and which compare the text as stored.
    erp.insert(QStringLiteral("GVA16"),
               {{QStringLiteral("cod_cli_au"), s("s")},       {QStringLiteral("Modo_Shop"), s("x")},
                {QStringLiteral("CCONTROL"), DbValue(true)},  {QStringLiteral("PTO_SMTP"), DbValue(587)},
                {QStringLiteral("CUIT"), s("30-12345678-9")}, {QStringLiteral("RES_SII"), DbValue(12.5)},
                {QStringLiteral("FEC_INS_DE"), DbValue::fromDays(days(2020, 3, 1))},
                {QStringLiteral("ETAPA_DE"), s("p")},         {QStringLiteral("SIGLAS_CUI"), s("RUT")},
                {QStringLiteral("RG_3668_GENERA_INFORMACION"), s("s")},
                {QStringLiteral("Vencimientos_en_dia_habil"), s("s")},
                {QStringLiteral("EMITE_BOLETA"), s("S ")},    {QStringLiteral("SSL_SMTP"), DbValue(false)}});
    TParamsDorvika p(ErpFixture::name());
    EXPECT_TRUE(p.GetCodClienteAutomatico());
    EXPECT_EQ(p.GetModoShop(), QChar(u'X'));
    EXPECT_TRUE(p.EsPais_Bolivia());
    EXPECT_FALSE(p.GetUsaSSL());
    EXPECT_EQ(p.GetPuertoSMTP(), 587);
    EXPECT_EQ(p.GetCUIT(), QStringLiteral("30-12345678-9"));
    EXPECT_EQ(p.GetResSII(), 12.5);
    // Dates are returned as a number of days, so the expected value is 43891 and not a date
    // object.
    EXPECT_EQ(p.GetFecInsDE(), days(2020, 3, 1));
    EXPECT_TRUE(p.GetAmbienteProduccion());
    EXPECT_EQ(p.GetSiglasCUIT(), QStringLiteral("RUT"));
    // Compared as stored: a lower-case letter is not the flag.
    EXPECT_FALSE(p.GetRG3668());
    // The same lower-case "s" that is refused for the previous flag is accepted here; the rule
    // belongs to the column.
    EXPECT_TRUE(p.GetVencimientosEnDiaHabil());
    // Texts come without trailing blanks, so "S " is "S".
    EXPECT_TRUE(p.EmiteBoleta());
    // The insert does not set this column, and a null text reads as an empty string.
    EXPECT_EQ(p.GetServidorSMTP(), QString());
}

TEST_F(Params, RecordsKeepTheirRowUntilRefreshed)
{
    erp.insert(QStringLiteral("STA16"), {{QStringLiteral("TIPO_INV"), s("A")}});
    // The row is read during construction, so the update below does not reach this object until
    // Refrescar.
    TParamsStock p(ErpFixture::name());
    erp.exec(QStringLiteral("UPDATE STA16 SET TIPO_INV = 'B'"));
    EXPECT_EQ(p.GetTomaDeInventario(), QStringLiteral("A"));
    p.Refrescar();
    EXPECT_EQ(p.GetTomaDeInventario(), QStringLiteral("B"));
}

TEST_F(Params, EmptyTableGivesEmptyValues)
{
    TParamsDorvika dorvika(ErpFixture::name());
    EXPECT_EQ(dorvika.GetCUIT(), QString());
    EXPECT_FALSE(dorvika.EsPais_Bolivia());
    EXPECT_FALSE(dorvika.GetCodClienteAutomatico());
    EXPECT_EQ(dorvika.GetPuertoSMTP(), 0);
    EXPECT_EQ(dorvika.GetFecInsDE(), 0.0);
    TParamsCompras compras(ErpFixture::name());
    // On by default: only the letter N turns this control off, and an empty table has none.
    EXPECT_TRUE(compras.GetControlDifComp());
    EXPECT_EQ(compras.GetMinimoFactura(), 0.0);
    TParamsContabilidad conta(ErpFixture::name());
    // Tells an empty table apart from a row whose flag is false, which the next getter alone
    // cannot do.
    EXPECT_FALSE(conta.HayRegistros());
    EXPECT_FALSE(conta.UsaContabilidadMirva());
}

TEST_F(Params, MissingTableColumnOrConnectionRaises)
{
    // The constructor itself raises, because it already needs the connection to read its row.
    EXPECT_ANY_THROW(TParamsDorvika(QStringLiteral("noRegistrada")));
    erp.exec(QStringLiteral("DROP TABLE SBA31"));
    EXPECT_ANY_THROW(TParamsFondos(ErpFixture::name()));
    // The table is back but lacks USA_CLASIF. Construction then succeeds, and the missing column
    // raises only when its getter asks for it.
    erp.exec(QStringLiteral("CREATE TABLE SBA31 (ID_SBA31 int PRIMARY KEY, CIERRE_COM datetime)"));
    TParamsFondos p(ErpFixture::name());
    EXPECT_ANY_THROW(p.GetUsaClasificacion());
}

TEST_F(Params, BarCodeParameters)
{
    erp.insert(QStringLiteral("GVA40"), {{QStringLiteral("BAN_IMPORT"), s("21")}, {QStringLiteral("BAN_PESO"), s("20")},
                                         {QStringLiteral("MASCARA"), s("FFCCCCCPPPPPD")},
                                         {QStringLiteral("LONG_CBARR"), DbValue(13)},
                                         {QStringLiteral("M_PESO"), DbValue(0.001)},
                                         {QStringLiteral("APLI_ENTER"), s("l")},
                                         {QStringLiteral("FILLER"), s("sXYZ")}});
    TParamsCodigoBarras p(ErpFixture::name());
    EXPECT_EQ(p.GetBanderaImporte(), QStringLiteral("21"));
    EXPECT_EQ(p.GetBanderaPeso(), QStringLiteral("20"));
    EXPECT_EQ(p.GetMascaraBarras(), QStringLiteral("FFCCCCCPPPPPD"));
    EXPECT_EQ(p.GetLongitudBarras(), 13);
    EXPECT_EQ(p.GetMultiplicadorPeso(), 0.001);
    EXPECT_TRUE(p.GetEnterPorLectora());
    // Only the first character of FILLER decides, in either case; the rest, "XYZ", has no effect.
    EXPECT_TRUE(p.GetAdmitePrecioCero());
    erp.exec(QStringLiteral("UPDATE GVA40 SET FILLER = ''"));
    // A new record is built because p still holds the row it read before the update.
    EXPECT_FALSE(TParamsCodigoBarras(ErpFixture::name()).GetAdmitePrecioCero());
}

TEST_F(Params, PurchaseDifferenceControlIsOnUnlessExactlyN)
{
    erp.insert(QStringLiteral("CPA10"), {{QStringLiteral("DIFE_COMP"), s("N")}, {QStringLiteral("AUTORIZ_OP"), DbValue(true)},
                                         {QStringLiteral("MINIMO_FP"), DbValue(10.25)}});
    TParamsCompras p(ErpFixture::name());
    // N is the one value that switches the control off.
    EXPECT_FALSE(p.GetControlDifComp());
    EXPECT_TRUE(p.GetAutorizaOrdenPago());
    EXPECT_EQ(p.GetMinimoFactura(), 10.25);
    // A lower-case n, empty text and S all leave the control on, so the letter is compared
    // exactly.
    for (const char *v : {"n", "", "S"}) {
        SCOPED_TRACE(v);
        erp.exec(QStringLiteral("UPDATE CPA10 SET DIFE_COMP = ?"), {s(v)});
        p.Refrescar();
        EXPECT_TRUE(p.GetControlDifComp());
    }
}

TEST_F(Params, NextPaymentOrderNumberReadsOutsideTheMainTransaction)
{
    erp.insert(QStringLiteral("CPA10"), {});
    TParamsCompras p(ErpFixture::name());
    // With no matching row in PROXIMO_NUMERO the number is empty text, not an error.
    EXPECT_EQ(p.GetProximoNumeroOP(), QString());
    // The number is kept under a table name and a column name, and both must match what the getter
    // looks for.
    erp.insert(QStringLiteral("PROXIMO_NUMERO"), {{QStringLiteral("TABLA"), s("CPA10")}, {QStringLiteral("CAMPO"), s("N_ORD_PAGO")},
                                                  {QStringLiteral("PROXIMO_TEXTO"), s("0001-00000042")}});
    // Leaves a change to CPA10 pending on the fixture's connection, so the getter has to answer
    // while that transaction is open.
    erp.conn.StartTransaction();
    erp.exec(QStringLiteral("UPDATE CPA10 SET MONEDA_IMP = 'C'"));
    // The row was added after p was built and without Refrescar, so the number is queried on the
    // call and not taken from the kept row.
    EXPECT_EQ(p.GetProximoNumeroOP(), QStringLiteral("0001-00000042"));
    erp.conn.Rollback();
}

TEST_F(Params, FundsAndAccountingParameters)
{
    erp.insert(QStringLiteral("SBA31"), {{QStringLiteral("USA_CLASIF"), s("s")}, {QStringLiteral("id_gva81_clas_h_pag"), DbValue(7)},
                                         {QStringLiteral("CLASIF_RENGLON"), s("R")}});
    TParamsFondos f(ErpFixture::name());
    // The stored "s" is lower case and does not count; the update to S below turns the flag on.
    EXPECT_FALSE(f.GetUsaClasificacion());
    EXPECT_EQ(f.GetIDGVA81ClasHPag(), 7);
    EXPECT_EQ(f.GetClasifRenglon(), QStringLiteral("R"));
    erp.exec(QStringLiteral("UPDATE SBA31 SET USA_CLASIF = 'S'"));
    f.Refrescar();
    EXPECT_TRUE(f.GetUsaClasificacion());

    erp.insert(QStringLiteral("ACT_CNA38"), {{QStringLiteral("CN_MIRVA"), DbValue(true)}});
    TParamsContabilidad c(ErpFixture::name());
    EXPECT_TRUE(c.HayRegistros());
    EXPECT_TRUE(c.UsaContabilidadMirva());
}

TEST_F(Params, BranchNumberIsAskedOnEveryCall)
{
    TParamsCentral p(&erp.conn);
    // Without a company row there is no branch to look up, and the answer is 0.
    EXPECT_EQ(p.GetNroSucursal(), 0);
    erp.insert(QStringLiteral("SUCURSAL"), {{QStringLiteral("NRO_SUCURSAL"), DbValue(12)}});
    // lastId is the id of the branch just inserted, so this insert must directly follow that one;
    // another insert in between would link the company to the wrong row.
    erp.insert(QStringLiteral("EMPRESA"), {{QStringLiteral("ID_SUCURSAL"), DbValue(erp.lastId)}});
    // The same object sees the new rows without a refresh, unlike the records that keep their row.
    EXPECT_EQ(p.GetNroSucursal(), 12);
}

TEST_F(Params, TransferParameters)
{
    {
        TParamsTransferencia empty(&erp.conn);
        EXPECT_EQ(empty.GetRelacionaNuevosRegistro(), QString());
    }
    erp.insert(QStringLiteral("CTA_PARAMETRO_TRANSFERENCIA"), {{QStringLiteral("RELACIONA_NUEVOS_REGISTROS"), s("S")}});
    TParamsTransferencia t(&erp.conn);
    EXPECT_EQ(t.GetRelacionaNuevosRegistro(), QStringLiteral("S"));

    erp.insert(QStringLiteral("CTA_PARAMETRO_TRANSFERENCIA_MAESTRO"),
               {{QStringLiteral("MAESTRO"), s("O'Higgins")}, {QStringLiteral("ADM_SUCURSAL"), DbValue(true)}});
    TParamsTransferenciaMaestro m(&erp.conn);
    // The quote belongs to the name and must reach the query intact, or this row would not be
    // found.
    EXPECT_TRUE(m.GetAdmSucursal(QStringLiteral("O'Higgins")));
    // A name without a row gives false, and its quote must not break the query.
    EXPECT_FALSE(m.GetAdmSucursal(QStringLiteral("D'Artagnan")));
    // Joined into the SQL text, this value would make the condition true for any row. It must be
    // compared as a plain name, which matches none.
    EXPECT_FALSE(m.GetAdmSucursal(QStringLiteral("x' OR '1'='1")));
}

TEST_F(Params, AccountingCurrencies)
{
    TParamsGBL gbl(ErpFixture::name());
    TMonedaGBL local(ErpFixture::name());
    // Null, rather than 0, says that no currency is configured yet.
    EXPECT_TRUE(gbl.GetMonedaExtranjera().isNull());
    EXPECT_TRUE(local.GetMonedaCorriente().isNull());
    // The local currency is found by its type, 'Corriente', whereas the foreign one is the id
    // stored in PARAMETRO_GBL by the next insert.
    erp.exec(QStringLiteral("INSERT INTO MONEDA (ID_MONEDA, TIPO_MONEDA) VALUES (1, 'Corriente'), (2, 'Extranjera contable')"));
    erp.exec(QStringLiteral("INSERT INTO PARAMETRO_GBL (ID_PARAMETRO_GBL, ID_MONEDA_ALTERNATIVA_HABITUAL) VALUES (1, 2)"));
    // Both objects were built and asked while the tables were empty, so the earlier null must not
    // have been kept.
    EXPECT_EQ(gbl.GetMonedaExtranjera().toInt64(), 2);
    EXPECT_EQ(local.GetMonedaCorriente().toInt64(), 1);
}

} // namespace
