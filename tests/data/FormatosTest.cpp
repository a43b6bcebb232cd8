// Number formats built from MVANUM, order numbers and the text helpers.
#include "DataTestSupport.h"
#include "ErpFixture.h"

#include "data/uFormato.h"
#include "platform/db/FormatSettings.h"
#include "foundation/Exceptions.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using platform::db::DbValue;

namespace {

// One number of decimals with the mask and the largest value that TFormatos must derive from it.
struct MaskCase
{
    int decimals;
    const char *mask;
    double maximum;
};
void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.decimals << " decimals"; }

// The fixture is built anew for each case, so its registered connection exists before any
// TFormatos looks it up by name.
class FormatosMasks : public ::testing::TestWithParam<MaskCase>
{
protected:
    datatest::ErpFixture erp;
};

// Every kind of number reads its own column: each gets the case's decimals
// in turn while the others keep a different count.
TEST_P(FormatosMasks, EachKindTakesItsOwnColumn)
{
    const MaskCase c = GetParam();
    // Never equal to the case's own count: 2 gives 3, anything else gives 2. A kind that read its
    // neighbour's column would therefore show the wrong decimals.
    const int other = c.decimals == 2 ? 3 : 2;
    const QStringList columns{QStringLiteral("CANTIDADES"), QStringLiteral("IMPORTES"), QStringLiteral("UNIDADES"),
                              QStringLiteral("CONTABLES"), QStringLiteral("PRECIOS"), QStringLiteral("COTIZACION")};
    for (int k = 0; k < columns.size(); ++k) {
        // Leaves the new row as the only one in the table. Its key still differs from the last,
        // because insert() keeps counting up.
        erp.exec(QStringLiteral("DELETE FROM MVANUM"));
        QList<std::pair<QString, DbValue>> row;
        for (int j = 0; j < columns.size(); ++j)
            row.append({columns[j], DbValue(j == k ? c.decimals : other)});
        erp.insert(QStringLiteral("MVANUM"), row);
        // Built after the insert and anew in each round, so its numbers come from the row just
        // written.
        TFormatos f(datatest::ErpFixture::name(), lArg);
        // Same order as columns, since the loop below pairs the two lists by index.
        const QList<std::tuple<int, QString, double>> got = {
            {f.DecCan(), f.MaskCan(), f.MaxCant()}, {f.DecImp(), f.MaskImp(), f.MaxImp()},
            {f.DecUni(), f.MaskUni(), f.MaxUni()},  {f.DecCon(), f.MaskCon(), f.MaxCon()},
            {f.DecPre(), f.MaskPre(), f.MaxPre()},  {f.DecCot(), f.MaskCot(), f.MaxCot()}};
        for (int j = 0; j < got.size(); ++j) {
            SCOPED_TRACE(columns[j].toStdString());
            if (j == k) {
                EXPECT_EQ(std::get<0>(got[j]), c.decimals);
                EXPECT_EQ(std::get<1>(got[j]), QString::fromLatin1(c.mask));
                EXPECT_EQ(std::get<2>(got[j]), c.maximum);
            } else {
                EXPECT_EQ(std::get<0>(got[j]), other);
            }
        }
        // The CN variants have no column in this row; they must follow the COTIZACION values.
        EXPECT_EQ(f.MaskCotCN(), f.MaskCot());
        EXPECT_EQ(f.MaxCotCN(), f.MaxCot());
        EXPECT_EQ(f.MaskFech(), QStringLiteral("dd/mm/yyyy"));
    }
}

// The width of 14 counts the decimal point. With 2 decimals, 14 - 1 - 2 leaves 11 integer places,
// hence ##,###,###,##0.00 and 99999999999.99. With 0 decimals the point stays at the end of the
// mask, after 13 integer places.
INSTANTIATE_TEST_SUITE_P(Width14, FormatosMasks,
                         ::testing::Values(MaskCase{0, "#,###,###,###,##0.", 99999999999999.0},
                                           MaskCase{1, "###,###,###,##0.0", 999999999999.9},
                                           MaskCase{2, "##,###,###,##0.00", 99999999999.99},
                                           MaskCase{3, "#,###,###,##0.000", 9999999999.999},
                                           MaskCase{4, "###,###,##0.0000", 999999999.9999}),
                         [](const ::testing::TestParamInfo<MaskCase> &info) {
                             // GoogleTest needs unique names within the suite; each count of
                             // decimals occurs once, giving for example 2_decimales.
                             return std::to_string(info.param.decimals) + "_decimales";
                         });

// Fixture with one MVANUM row for the tests that need fixed decimals: 4 for units, 6 for the rate
// and 2 for the rest.
class Formatos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        erp.insert(QStringLiteral("MVANUM"), {{QStringLiteral("CANTIDADES"), DbValue(2)},
                                              {QStringLiteral("IMPORTES"), DbValue(2)},
                                              {QStringLiteral("UNIDADES"), DbValue(4)},
                                              {QStringLiteral("CONTABLES"), DbValue(2)},
                                              {QStringLiteral("PRECIOS"), DbValue(2)},
                                              {QStringLiteral("COTIZACION"), DbValue(6)}});
    }
    datatest::ErpFixture erp;
};

TEST_F(Formatos, MasksPrintGroupedNumbers)
{
    TFormatos f(datatest::ErpFixture::name(), lArg);
    using platform::db::Decimal;
    using platform::db::formatFloat;
    // The mask for 0 decimals ends in a point, yet the printed number must not.
    EXPECT_EQ(formatFloat(f.Formatear(14, 0), Decimal::fromInt(1234)), QStringLiteral("1,234"));
    // The mask's last integer place is 0 and not #, so zero prints as a digit and not as an empty
    // text.
    EXPECT_EQ(formatFloat(f.Formatear(14, 0), Decimal::fromInt(0)), QStringLiteral("0"));
    EXPECT_EQ(formatFloat(f.MaskImp(), Decimal::fromDouble(1234567.5)), QStringLiteral("1,234,567.50"));
    // The mask has a single section, so a negative number uses it too and gets a minus sign; -0.25
    // is filled up to the four decimals of UNIDADES.
    EXPECT_EQ(formatFloat(f.MaskUni(), Decimal::fromDouble(-0.25)), QStringLiteral("-0.2500"));
}

TEST_F(Formatos, NoRoomForIntegerPlacesLeavesOnlyTheDecimals)
{
    TFormatos f(datatest::ErpFixture::name(), lArg);
    // 12 decimals and the point leave one integer place, the final 0.
    EXPECT_EQ(f.Formatear(14, 12), QStringLiteral("0.") + QString(12, u'0'));
    // 13 decimals leave no integer place, but the leading 0 is still written, so this mask is 15
    // characters long and exceeds the width.
    EXPECT_EQ(f.Formatear(14, 13), QStringLiteral("0.") + QString(13, u'0'));
    // 6 decimals leave 14 - 1 - 6 = 7 integer places, grouped as 1, 3 and 3.
    EXPECT_EQ(f.Formatear(14, 6), QStringLiteral("#,###,##0.000000"));
}

TEST_F(Formatos, RestaurantPriceDecimalsChangeOnlyThePrice)
{
    TFormatos plain(datatest::ErpFixture::name(), LChile);
    // The third argument replaces the 2 decimals of PRECIOS from the row. Mask and maximum must
    // follow it: 3 decimals leave 10 integer places, so the maximum is 9999999999.999.
    TFormatos kuvel(datatest::ErpFixture::name(), LChile, 3);
    EXPECT_EQ(kuvel.DecPre(), 3);
    EXPECT_EQ(kuvel.MaskPre(), QStringLiteral("#,###,###,##0.000"));
    EXPECT_EQ(kuvel.MaxPre(), 9999999999.999);
    EXPECT_EQ(kuvel.Legislacion(), LChile);
    // The other kinds are compared with a plain instance built from the same row, so any spill of
    // the override shows as a difference.
    EXPECT_EQ(kuvel.MaskImp(), plain.MaskImp());
    EXPECT_EQ(kuvel.MaskCot(), plain.MaskCot());
    EXPECT_EQ(kuvel.MaxUni(), plain.MaxUni());
    EXPECT_EQ(kuvel.DecCan(), plain.DecCan());
}

TEST_F(Formatos, OrderNumbersRoundTripAlsoPastNineDigits)
{
    TFormatos f(datatest::ErpFixture::name(), lArg);
    // The text is one blank followed by the number, filled with zeros to 12 digits.
    EXPECT_EQ(f.NroPedidoAsString(1234), QStringLiteral(" 000000001234"));
    // The values go from zero through the change from nine to ten digits up to 123456789012, which
    // fills all 12 places and does not fit in 32 bits.
    for (qint64 n : {qint64(0), qint64(1234), qint64(999999999), qint64(1000000000), qint64(123456789012)}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f.NroPedidoAsInteger(f.NroPedidoAsString(n)), n);
    }
    // Letters among the digits raise an error instead of yielding a partial number.
    EXPECT_THROW(f.NroPedidoAsInteger(QStringLiteral(" 0000000AB123")), EConvertError);
    EXPECT_EQ(f.MascaraComprobante(), QStringLiteral("a9999-99999999;0;"));
}

TEST(FormatosErrors, MissingTableOrColumnRaises)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("x.db"));
    // The table has a row but only the CANTIDADES column, so the failure comes from the columns of
    // the other kinds.
    datatest::runOnFile(file, {QStringLiteral("CREATE TABLE MVANUM (ID_MVANUM int PRIMARY KEY, CANTIDADES int)"),
                               QStringLiteral("INSERT INTO MVANUM VALUES (1, 2)")});
    TCB4DataBaseMV conn;
    conn.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
    conn.SetDatabaseName(QStringLiteral("dbFormatosX"));
    conn.Open();
    // The constructor itself must raise, as the temporary is never asked for a format. It finds
    // the connection by the name set above, so conn has to stay open here.
    EXPECT_ANY_THROW(TFormatos(QStringLiteral("dbFormatosX"), lArg));
    // With the table gone as well, the same construction covers the other failure.
    conn.Execute(QStringLiteral("DROP TABLE MVANUM"));
    EXPECT_ANY_THROW(TFormatos(QStringLiteral("dbFormatosX"), lArg));
}

struct PadCase
{
    const char *name;
    QString text;
    QChar ch;
    int length;
    QString expected;
};

// Both padding functions run on the same cases and must agree. Padding only ever adds: 1234 with
// length 3 comes back whole, and length 0 returns the text as it is.
TEST(TextHelpers, LeftPadding)
{
    const PadCase cases[] = {
        {"short", QStringLiteral("7"), u'0', 3, QStringLiteral("007")},
        {"at the length", QStringLiteral("123"), u'0', 3, QStringLiteral("123")},
        {"past the length", QStringLiteral("1234"), u'0', 3, QStringLiteral("1234")},
        {"empty", QString(), u'*', 2, QStringLiteral("**")},
        {"length 0", QStringLiteral("ab"), u'0', 0, QStringLiteral("ab")},
        {"length 255", QStringLiteral("x"), u' ', 255, QString(254, u' ') + u'x'},
    };
    for (const PadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // PadLeftChar takes its length as one byte, so 255 is the largest that can be tested; 256
        // would wrap to 0 in this cast.
        EXPECT_EQ(PadLeftChar(c.text, c.ch, quint8(c.length)), c.expected);
        EXPECT_EQ(PadLeftWith(c.text, c.length, c.ch), c.expected);
    }
}

TEST(TextHelpers, RightPaddingAndBlankTest)
{
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    // A text longer than the length is not cut.
    EXPECT_EQ(PadRight(QStringLiteral("abcde"), 4), QStringLiteral("abcde"));
    EXPECT_TRUE(IsBlank(QString()));
    // Tabs and line ends count as blank, not just spaces.
    EXPECT_TRUE(IsBlank(QStringLiteral(" \t \r\n ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" \tx ")));
}

TEST(TextHelpers, TextWidthNeedsAnActiveWindow)
{
    QFont font;
    font.setPointSize(12);
    // The measurement gives 0 while the application has no active window; the check is made only
    // if that is the state at this point.
    if (QApplication::activeWindow() == nullptr) {
        EXPECT_EQ(TextWidthInFont(QStringLiteral("Hola"), font), 0);
    }
    QWidget w;
    w.show();
    QApplication::setActiveWindow(&w);
    // Some platforms never activate a window, and the widths below would then be 0, so the rest is
    // skipped rather than failed.
    if (QApplication::activeWindow() != &w)
        GTEST_SKIP() << "the platform does not activate windows";
    const int narrow = TextWidthInFont(QStringLiteral("i"), font);
    const int wide = TextWidthInFont(QStringLiteral("WWWW"), font);
    // Only the order of the widths is compared, because the pixel values depend on the fonts
    // installed.
    EXPECT_GT(wide, narrow);
    // Now a window is active, so this 0 comes from the empty text.
    EXPECT_EQ(TextWidthInFont(QString(), font), 0);
}

} // namespace
