// The restaurant parameter record over fixture rows of TRA16.
#include "DataTestSupport.h"
#include "ErpFixture.h"

#include "data/uTParamsKuvel.h"
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

using datatest::ErpFixture;
using platform::db::DbValue;

namespace {

DbValue s(const char *text) { return DbValue(QString::fromUtf8(text)); }

// GoogleTest builds a new fixture object for each test, and SetUp leaves one row in TRA16. The
// updates in these tests have no WHERE and rely on there being just that row.
class Kuvel : public ::testing::Test
{
protected:
    void SetUp() override { erp.insert(QStringLiteral("TRA16"), {{QStringLiteral("T_Delivery"), s("D")}}); }
    // The record over the row with Column set to Value.
    std::unique_ptr<TParamsKuvel> with(const char *column, const DbValue &value)
    {
        // A column name cannot be bound as a parameter, so it is put into the text, while the
        // value is bound. Repeated calls within one test add up: columns set earlier keep their
        // values.
        erp.exec(QStringLiteral("UPDATE TRA16 SET %1 = ?").arg(QString::fromLatin1(column)), {value});
        // Built after the update, so that the record reads the new value.
        return std::make_unique<TParamsKuvel>(ErpFixture::name());
    }
    ErpFixture erp;
};

TEST_F(Kuvel, PlainGettersReadTheirColumns)
{
    erp.exec(QStringLiteral("UPDATE TRA16 SET calle = 'Corrientes', Agr_item = 1, IMG_ANCHO = 320, COLOR_PUBL = ?, "
                            "S_Porc_Pro = 10.5, CANTIDAD_MEDIA_PORCION = 0.5, destino = 'cocina'"),
             {DbValue(qint32(0xFF00FF00u))});
    TParamsKuvel p(ErpFixture::name());
    EXPECT_EQ(p.T_Delivery(), QStringLiteral("D"));
    EXPECT_EQ(p.GetCalleEmpresa(), QStringLiteral("Corrientes"));
    EXPECT_TRUE(p.GetAgregaItem());
    EXPECT_EQ(p.GetAnchoImagen(), 320);
    // 0xFF00FF00 does not fit a signed 32-bit integer, so it is stored as -16711936, and the
    // getter returns the same bits as an unsigned number.
    EXPECT_EQ(p.GetColorFondo(), 0xFF00FF00u);
    EXPECT_EQ(p.GetPorcentajeDefectoPropinaSalon(), 10.5);
    EXPECT_EQ(p.GetCantidadMediaPorcion(), 0.5);
    // The stored text is lower case; this getter returns it in capitals.
    EXPECT_EQ(p.GetDestino(), QStringLiteral("COCINA"));
}

TEST_F(Kuvel, ReservationMarginIsHoursAndMinutes)
{
    // "0930" is 9 hours and 30 minutes, 570 of the 1440 minutes in a day, so the margin is a
    // fraction of a day, about 0.396.
    EXPECT_DOUBLE_EQ(with("Margen", s("0930"))->GetMargenReserva(), (9 * 60 + 30) / 1440.0);
    // Three digits are not read as 9:30: a text of the wrong length gives 0, whereas four
    // characters that form no valid time raise.
    EXPECT_EQ(with("Margen", s("930"))->GetMargenReserva(), 0.0);
    EXPECT_THROW(with("Margen", s("2460"))->GetMargenReserva(), EConvertError);
    EXPECT_THROW(with("Margen", s("12ab"))->GetMargenReserva(), EConvertError);
}

TEST_F(Kuvel, FillerFlagsByPosition)
{
    // The flags are read by position: the first character is the map, the second the strict search
    // and the third the closed orders. The leading blank must therefore survive reading, or the S
    // would move to the first flag.
    auto p = with("FILLER", s(" S"));
    EXPECT_FALSE(p->GetUsaMapaGoogle());
    EXPECT_TRUE(p->GetBusquedaEstrictaCliente());
    EXPECT_FALSE(p->GetCtaCteComandasCerradas());
    p = with("FILLER", s("S"));
    EXPECT_TRUE(p->GetUsaMapaGoogle());
    EXPECT_FALSE(p->GetBusquedaEstrictaCliente());
    // The text has one character, and a position past its end counts as not set.
    EXPECT_FALSE(p->GetCtaCteComandasCerradas());
    // Only a capital S sets a flag, so the first position is off and the third is on.
    p = with("FILLER", s("ssS"));
    EXPECT_FALSE(p->GetUsaMapaGoogle());
    EXPECT_TRUE(p->GetCtaCteComandasCerradas());
}

TEST_F(Kuvel, LetterAndWeekRules)
{
    // Surrounding blanks and case are ignored for this column, while an unknown letter or a null
    // gives tpNinguna.
    EXPECT_EQ(with("Agr_fMenu", s(" f "))->GetAgr_Fmenu(), tpSoloFactura);
    EXPECT_EQ(with("Agr_fMenu", s("C"))->GetAgr_Fmenu(), tpSoloComanda);
    EXPECT_EQ(with("Agr_fMenu", s("s"))->GetAgr_Fmenu(), tpComandaFactura);
    EXPECT_EQ(with("Agr_fMenu", s("X"))->GetAgr_Fmenu(), tpNinguna);
    EXPECT_EQ(with("Agr_fMenu", DbValue::null())->GetAgr_Fmenu(), tpNinguna);
    EXPECT_EQ(with("Ini_semana", s("d"))->GetIniSemana(), 1);
    EXPECT_EQ(with("Ini_semana", s("L"))->GetIniSemana(), 2);
    // Blanks are ignored here but case is not: " S" sets the flag and "s" does not.
    EXPECT_TRUE(with("UTILIZA_PROMOCIONES", s(" S"))->GetUtilizaPromociones());
    EXPECT_FALSE(with("UTILIZA_PROMOCIONES", s("s"))->GetUtilizaPromociones());
    EXPECT_FALSE(with("Cierre_cie", s("s"))->GetCierreciego());
    EXPECT_TRUE(with("Cierre_cie", s("S"))->GetCierreciego());
    EXPECT_TRUE(with("Observ_Aut", s("A"))->GetObservacionAutomatica());
    EXPECT_FALSE(with("Observ_Aut", DbValue::null())->GetObservacionAutomatica());
    EXPECT_EQ(with("Publicidad", s("v"))->GetModoPublicidad(), QChar(u'V'));
    // Empty text gives a blank character, not a null one.
    EXPECT_EQ(with("Publicidad", s(""))->GetModoPublicidad(), QChar(u' '));
}

TEST_F(Kuvel, SendBeforeChangingStateByFirstLetter)
{
    struct Case
    {
        const char *envio;
        bool salon, delivery, expected;
    };
    // E and D answer true for delivery, L for salon, and M and A even with neither flag set. Case
    // matters: "e" is false with both flags set, just like empty text.
    const Case cases[] = {{"E", false, true, true},  {"E", true, false, false}, {"D", false, true, true},
                          {"M", false, false, true}, {"A", false, false, true}, {"e", true, true, false},
                          {"L", true, false, true},  {"S", false, true, false}, {"", true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.envio) + (c.salon ? " salon" : "") + (c.delivery ? " delivery" : ""));
        EXPECT_EQ(with("ENVIO_AUT", s(c.envio))->GetEnviarAntesModificarEstado(c.salon, c.delivery), c.expected);
    }
}

TEST_F(Kuvel, IntegerTextColumns)
{
    // Blank text counts as 0, but other text must be a whole number or the getter raises.
    EXPECT_EQ(with("CAJA_MODI", s("  "))->GetCajaModi(), 0);
    EXPECT_EQ(with("CAJA_MODI", s("12"))->GetCajaModi(), 12);
    EXPECT_THROW(with("CAJA_MODI", s("x1"))->GetCajaModi(), EConvertError);
    EXPECT_EQ(with("cond_venta", DbValue(3))->GetCondVenta(), 3);
    // Unlike the blank text above, a null in this column is an error and not 0.
    EXPECT_THROW(with("cond_venta", DbValue::null())->GetCondVenta(), EConvertError);
}

TEST_F(Kuvel, CurrencySymbolIsKeptOnceFound)
{
    erp.exec(QStringLiteral("UPDATE TRA16 SET Moneda_Cte = 'ARS'"));
    TParamsKuvel p(ErpFixture::name());
    // The currency has no row in TRA60 yet. The empty answer is not kept, so the next call
    // searches again and finds "$".
    EXPECT_EQ(p.GetSiglaMonedaCorriente(), QString());
    erp.insert(QStringLiteral("TRA60"), {{QStringLiteral("COD_MONEDA"), s("ARS")}, {QStringLiteral("SIGLA_MON"), s("$")}});
    EXPECT_EQ(p.GetSiglaMonedaCorriente(), QStringLiteral("$"));
    erp.exec(QStringLiteral("UPDATE TRA60 SET SIGLA_MON = 'AR$'"));
    // Refreshing rereads the parameters but does not drop the symbol already found, so "AR$" is
    // not seen.
    p.Refrescar();
    EXPECT_EQ(p.GetSiglaMonedaCorriente(), QStringLiteral("$"));
}

TEST_F(Kuvel, EmptyTableGivesEmptyValues)
{
    erp.exec(QStringLiteral("DELETE FROM TRA16"));
    TParamsKuvel p(ErpFixture::name());
    EXPECT_EQ(p.GetCalleEmpresa(), QString());
    EXPECT_FALSE(p.GetAgregaItem());
    EXPECT_EQ(p.GetAnchoImagen(), 0);
    EXPECT_FALSE(p.GetUsaMapaGoogle());
    // With no row the week start is 2, the same as for "L", and not 0 as for other numbers.
    EXPECT_EQ(p.GetIniSemana(), 2);
}

} // namespace
