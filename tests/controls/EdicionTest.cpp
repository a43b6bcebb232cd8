// Company masks on fields, edit masks, maxima and rounding.
#include "controls/UCWDBGridMv.h"
#include "controls/UCWNumEdit.h"
#include "controls/UCWPeriod.h"
#include "controls/UEdicion.h"
#include "controls/UdxDBGrid.h"
#include "controls/uMathUtils.h"

#include "data/uControlesMirva.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// A company with 2 decimals for quantities, amounts and accounting, 4 for
// units, 3 for prices and 6 for exchange rates; no accounting exchange rate.
TEdicion company()
{
    // Masks and maxima come in the same order: quantity, amount, unit, accounting, price, exchange
    // rate and accounting exchange rate, with the date mask ahead of them all. The closing 0
    // therefore pairs with the empty accounting exchange mask. Quantity, amount and accounting
    // share both mask and maximum, so tests built on this company can't notice a swap among those
    // three.
    return TEdicion(QStringLiteral("dd/mm/yyyy"), QStringLiteral("##,###,###,##0.00"),
                    QStringLiteral("##,###,###,##0.00"), QStringLiteral("###,###,##0.0000"),
                    QStringLiteral("##,###,###,##0.00"), QStringLiteral("#,###,###,##0.000"),
                    QStringLiteral("#,###,##0.000000"), QString(), 99999999999.99, 99999999999.99, 999999999.9999,
                    99999999999.99, 9999999999.999, 9999999.999999, 0);
}

TEST(Redondeo, HalvesAwayFromZeroWithTheNudge)
{
    // The digit is a power of ten, so -2 rounds to hundredths and 2 to hundreds: 1250 at 2 gives
    // 1300. The double nearest 2.675 lies slightly below it, and rounding the stored value exactly
    // would give 2.67; the nudge lifts it to 2.68. The same nudge carries 2.4999999999 up to 3,
    // while 1.004 is too far from the half and stays at 1.0.
    const struct
    {
        double value;
        int digit;
        double expected;
    } cases[] = {{2.675, -2, 2.68}, {-2.675, -2, -2.68}, {1250, 2, 1300}, {0, -2, 0},
                 {2.4999999999, 0, 3}, {1.005, -2, 1.01}, {1.004, -2, 1.0}, {-0.5, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.digit));
        EXPECT_DOUBLE_EQ(TQvRedondeo::SimpleRoundTo(c.value, c.digit), c.expected);
    }
    // Redondear counts decimals, with the opposite sign to SimpleRoundTo: 2 here means what -2
    // means above.
    EXPECT_DOUBLE_EQ(TEdicion::Redondear(2.4999999999, 0), 3);
    EXPECT_DOUBLE_EQ(TEdicion::Redondear(1.005, 2), 1.01);
    const TEdicion e = company();
    // The decimals come from the company's masks. RedImpUni follows the four decimals of the unit
    // mask, not the two of amounts, so 1.23456 becomes 1.2346. The accounting exchange mask is
    // empty, which counts as no decimals, and RedCotCN turns 1.6 into 2.
    EXPECT_DOUBLE_EQ(e.RedImp(2.675), 2.68);
    EXPECT_DOUBLE_EQ(e.RedUni(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(e.RedImpUni(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(e.RedPorc(12.345), 12.35);
    EXPECT_DOUBLE_EQ(e.RedCotCN(1.6), 2);
}

TEST(Edicion, SymbolsGiveTheCompanysMasks)
{
    const TEdicion e = company();
    // Symbols match in either case, and their edit mask is the display mask without the thousands
    // commas. PREUNI takes whichever of the price and unit masks has more decimals, here the
    // unit's 4 against 3, but keeps the price maximum; IMPUNI joins the unit mask to the amount
    // maximum. Text that is no symbol comes back in capitals as its own mask, commas included,
    // with a maximum of 0.
    const struct
    {
        const char *symbol;
        QString display, edit, max;
    } cases[] = {
        {"CANTIDAD", QStringLiteral("##,###,###,##0.00"), QStringLiteral("##########0.00"), QStringLiteral("99999999999.99")},
        {"importe", QStringLiteral("##,###,###,##0.00"), QStringLiteral("##########0.00"), QStringLiteral("99999999999.99")},
        {"PRECIO", QStringLiteral("#,###,###,##0.000"), QStringLiteral("#########0.000"), QStringLiteral("9999999999.999")},
        {"COTIZ", QStringLiteral("#,###,##0.000000"), QStringLiteral("######0.000000"), QStringLiteral("9999999.999999")},
        {"UNIDAD", QStringLiteral("###,###,##0.0000"), QStringLiteral("########0.0000"), QStringLiteral("999999999.9999")},
        {"PORCEN", QStringLiteral("##0.00"), QStringLiteral("##0.00"), QStringLiteral("999.99")},
        {"PREUNI", QStringLiteral("###,###,##0.0000"), QStringLiteral("########0.0000"), QStringLiteral("9999999999.999")},
        {"IMPUNI", QStringLiteral("###,###,##0.0000"), QStringLiteral("########0.0000"), QStringLiteral("99999999999.99")},
        {"IMPORCONTA", QStringLiteral("##,###,###,##0.00"), QStringLiteral("##########0.00"), QStringLiteral("99999999999.99")},
        {"COTIZCONTA", QString(), QString(), QStringLiteral("0")},
        {"HORA", QStringLiteral("hh:nn"), QStringLiteral("HORA"), QStringLiteral("0")},
        {"#,##0.00", QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00"), QStringLiteral("0")},
        {"dd/mm/yy", QStringLiteral("DD/MM/YY"), QStringLiteral("DD/MM/YY"), QStringLiteral("0")},
        {"", QString(), QString(), QStringLiteral("0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        EXPECT_EQ(e.GetDisplayFormat(symbol), c.display);
        EXPECT_EQ(e.GetEditFormat(symbol), c.edit);
        EXPECT_EQ(e.GetMaxValueText(symbol), c.max);
    }
    EXPECT_EQ(e.MaskPreUni(), QStringLiteral("###,###,##0.0000"));
    EXPECT_EQ(e.MaskPor(), QStringLiteral("##0.00"));
}

TEST(Edicion, EditMasksAndDecimalsOfMasks)
{
    // Edit masks are derived in the constructor: the commas go, and so does everything from the
    // semicolon on, so #,##0.00;-#,##0.00 leaves ###0.00. The price mask is left empty here and
    // set further down.
    TEdicion e(QString(), QStringLiteral("#,##0.00;-#,##0.00"), QStringLiteral("#,##0"), QStringLiteral("0.###"),
               QString(), QString(), QString(), QString(), 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(e.MaskEditCant, QStringLiteral("###0.00"));
    EXPECT_EQ(e.MaskEditImp, QStringLiteral("###0"));
    EXPECT_EQ(e.MaskEditUni, QStringLiteral("0.###"));
    // A tie in decimals takes the unit mask.
    e.SetMaskPre(QStringLiteral("0.000"));
    // Optional # places count as decimals just like 0, so 0.### and 0.000 both have three and only
    // the tie rule decides.
    EXPECT_EQ(e.GetDisplayFormat(QStringLiteral("PREUNI")), QStringLiteral("0.###"));
    // Counting starts after the point and stops at the first character that is neither 0 nor #.
    // The x in 0.0#x00 ends it at 2, and the semicolon keeps the negative section out of the
    // count.
    const struct
    {
        const char *mask;
        int decimals;
    } cases[] = {{"#,##0.00;-#,##0.00", 2}, {"0.###", 3}, {"#,##0", 0}, {"0.", 0}, {"0.0#x00", 2}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(TEdicion::GetDecimalsFromNumericMask(QString::fromLatin1(c.mask)), c.decimals) << c.mask;
    EXPECT_EQ(TEdicion::AplicarMascara(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
}

// A data module: a memory dataset it owns with fields of each kind.
class Module : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module is the parent, which is how the mask calls reach the dataset when they are
        // given only the module.
        ds = new TCustomMemDataMv(&module);
        importe = ds->AddField(QStringLiteral("ImporteConImpuesto"), ftFloat);
        importe->DisplayFormat = QStringLiteral("IMPORTE");
        sinFormato = ds->AddField(QStringLiteral("Kilos"), ftFloat);
        cantidad = ds->AddField(QStringLiteral("Bultos"), ftInteger);
        cantidad->DisplayFormat = QStringLiteral("cantidad");
        fecha = ds->AddField(QStringLiteral("Fecha"), ftDate);
        hora = ds->AddField(QStringLiteral("Salida"), ftTime);
        momento = ds->AddField(QStringLiteral("Alta"), ftDateTime);
        momento->DisplayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
        // A text field carrying a numeric symbol, to show that the symbol is not turned into a
        // mask on text.
        nombre = ds->AddField(QStringLiteral("Nombre"), ftString, 20);
        nombre->DisplayFormat = QStringLiteral("importe");
    }

    QObject module;
    TCustomMemDataMv *ds = nullptr;
    // These have no value until SetUp runs, so a derived fixture can't use them in its
    // constructor.
    TField *importe, *sinFormato, *cantidad, *fecha, *hora, *momento, *nombre;
    TEdicion e = company();
};

TEST_F(Module, MasksGoOnEveryFieldOfTheModulesDatasets)
{
    e.AplicarMascaras2(&module);
    EXPECT_EQ(importe->DisplayFormat, QStringLiteral("##,###,###,##0.00"));
    EXPECT_EQ(importe->EditFormat, QStringLiteral("##########0.00"));
    // One maximum gives both limits: the minimum is the same figure negated.
    EXPECT_EQ(importe->MaxValue, 99999999999.99);
    EXPECT_EQ(importe->MinValue, -99999999999.99);
    EXPECT_EQ(sinFormato->DisplayFormat, QString());
    EXPECT_EQ(sinFormato->EditFormat, QString());
    EXPECT_EQ(sinFormato->MaxValue, 0.0);
    EXPECT_EQ(sinFormato->MinValue, 0.0);
    // An integer field gets the display mask of its symbol, but its limits stay at 0.
    EXPECT_EQ(cantidad->DisplayFormat, QStringLiteral("##,###,###,##0.00"));
    EXPECT_EQ(cantidad->MaxValue, 0.0);
    // Date and time fields without a format get the company's date mask; one that has its own
    // format keeps it, in capitals.
    EXPECT_EQ(fecha->DisplayFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fecha->EditMask, QStringLiteral("00/00/0000"));
    EXPECT_EQ(hora->DisplayFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(momento->DisplayFormat, QStringLiteral("DD/MM/YYYY HH:NN"));
    EXPECT_EQ(nombre->DisplayFormat, QStringLiteral("importe"));

    ds->Open();
    ds->Append();
    importe->SetAsFloat(1234.5);
    EXPECT_EQ(importe->DisplayText(), QStringLiteral("1,234.50"));
    // The company's maximum is 99999999999.99, so this value is over it by just 0.01; the next
    // line does the same at the lower end.
    EXPECT_ANY_THROW(importe->SetAsFloat(100000000000.0));
    EXPECT_ANY_THROW(importe->SetAsFloat(-100000000000.0));
    // Limits of 0 and 0 mean no range at all. Read as a real range they would refuse any value but
    // zero.
    sinFormato->SetAsFloat(1e15);
    EXPECT_EQ(sinFormato->AsFloat(), 1e15);
}

TEST_F(Module, OlderRulesTouchDatesFloatsAndTexts)
{
    e.AplicarMascaras(&module);
    EXPECT_EQ(importe->DisplayFormat, QStringLiteral("##,###,###,##0.00"));
    // Unlike AplicarMascaras2, this call replaces only the display mask of a float, leaving the
    // edit mask and limits alone, and integers keep their symbol.
    EXPECT_EQ(importe->EditFormat, QString());
    EXPECT_EQ(importe->MaxValue, 0.0);
    EXPECT_EQ(cantidad->DisplayFormat, QStringLiteral("cantidad"));
    EXPECT_EQ(fecha->DisplayFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(hora->DisplayFormat, QString());
    // Text fields get a handler for their shown text, and it must still give back the stored
    // value, as checked below.
    ASSERT_TRUE(bool(nombre->OnGetText));
    ds->Open();
    ds->Append();
    nombre->SetAsString(QStringLiteral("Ana"));
    EXPECT_EQ(nombre->DisplayText(), QStringLiteral("Ana"));
}

TEST_F(Module, MaskOfAFieldByName)
{
    // GetMaskFromField is static and knows no company, so it can only read what this call left in
    // the fields. Time, date-time and text fields give an empty mask even when they hold a format,
    // whereas an unknown name throws.
    e.AplicarMascaras2(&module);
    EXPECT_EQ(TEdicion::GetMaskFromField(ds, QStringLiteral("Fecha")), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(TEdicion::GetMaskFromField(ds, QStringLiteral("ImporteConImpuesto")), QStringLiteral("##,###,###,##0.00"));
    EXPECT_EQ(TEdicion::GetMaskFromField(ds, QStringLiteral("Salida")), QString());
    EXPECT_EQ(TEdicion::GetMaskFromField(ds, QStringLiteral("Alta")), QString());
    EXPECT_EQ(TEdicion::GetMaskFromField(ds, QStringLiteral("Nombre")), QString());
    EXPECT_ANY_THROW(TEdicion::GetMaskFromField(ds, QStringLiteral("NoEsta")));
}

TEST(EdicionControls, NumericEditsAndSummaryFootersTakeTheirSymbolsMasks)
{
    // Each pass builds a new form, because applying the masks overwrites the symbols the controls
    // started with.
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "AplicarMascaras" : "AplicarMascaras2");
        QWidget form;
        auto *group = new QGroupBox(&form);
        auto *amount = new TNumEditMv(group);
        amount->SetEditFormatMV(QStringLiteral("importe"));
        auto *literal = new TNumEditMv(&form);
        literal->SetEditFormatMV(QStringLiteral("#,##0.0"));
        auto *grid = new TdxDBGrid(&form);
        TdxDBGridColumn *total = grid->AddColumn(QStringLiteral("Total"));
        total->SummaryFooterFormat = QStringLiteral("IMPORTE");
        auto *dataGrid = new TDBGridMv(&form);
        dataGrid->SetDisplayFormat(QStringLiteral("precio"));
        const TEdicion e = company();
        older ? e.AplicarMascaras(&form) : e.AplicarMascaras2(&form);
        EXPECT_EQ(amount->DisplayFormat(), QStringLiteral("##,###,###,##0.00"));
        EXPECT_EQ(amount->EditFormatMV(), QStringLiteral("##########0.00"));
        EXPECT_EQ(literal->DisplayFormat(), QStringLiteral("#,##0.0"));
        EXPECT_EQ(literal->EditFormatMV(), QStringLiteral("#,##0.0"));
        EXPECT_EQ(total->SummaryFooterFormat, QStringLiteral("##,###,###,##0.00"));
        EXPECT_EQ(dataGrid->DisplayFormat(), QStringLiteral("#,###,###,##0.000"));
        amount->SetValue(1234.5);
        EXPECT_EQ(amount->text(), QStringLiteral("1,234.50"));
    }
}

TEST(EdicionControls, ClearingEmptiesTheValuesNotOnlyTheTexts)
{
    QWidget form;
    auto *group = new QGroupBox(&form);
    auto *num = new TNumEditMv(group);
    num->SetValue(55);
    auto *date = new TDateMv(&form);
    date->SetDateTime(DbValue::fromDate(QDate(2024, 3, 5)));
    TEdicion::ClearEditFields({&form});
    // The number sits inside a group box, so clearing has to go down through nested containers. A
    // cleared number reads as 0, while a cleared date shows its own empty text.
    EXPECT_EQ(num->Value(), 0.0);
    EXPECT_EQ(num->Text(), QStringLiteral("0"));
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_EQ(date->text(), date->EmptyText());
}

TEST(EdicionControls, ClearAndEnableInsideGroupBoxes)
{
    QWidget form;
    auto *edit = new QLineEdit(QStringLiteral("1"), &form);
    auto *label = new QLabel(QStringLiteral("Importe"), &form);
    auto *group = new QGroupBox(&form);
    auto *inner = new QLineEdit(QStringLiteral("2"), group);
    TEdicion::ClearEditFields({&form});
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(inner->text(), QString());
    EXPECT_EQ(label->text(), QStringLiteral("Importe"));
    TEdicion::ChangeEnableProperty({&form}, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    // The box itself stays enabled, which proves that the inner edit was disabled directly and not
    // through its parent. Enabling the box alone would therefore not bring the edit back.
    EXPECT_TRUE(group->isEnabled());
}

} // namespace
