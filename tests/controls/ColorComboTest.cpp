// The colour combos: the colour table, the nearest colour, the names, the
// reading of typed text and the data-aware combo's link to its field.
#include "ControlPromptsFixture.h"

#include "controls/DBCombosMV.h"
#include "data/uControlesMirva.h"
#include "foundation/UEQuarvControl.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace platform::db;

class ColorComboTest : public testsupport::ControlPromptsFixture
{
protected:
    // Joins the item texts from one index to the other, both included, so a run of entries can be
    // compared as one string.
    QString names(const TColorComboBoxMV &c, int from, int to) const
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << c.itemText(i);
        return out.join(u',');
    }
};

// Red is in the lowest byte and blue in the highest of the three, the reverse of the usual RGB
// notation: 0x000080 is a dark red. "Ninguno" is 0x1FFFFFFF, which lies above every 24 bit colour.
TEST_F(ColorComboTest, TheTableHoldsSixtyEightColoursInBgrOrder)
{
    TColorComboBoxMV combo;
    // Fills the list. Until then a combo can hold a colour but has no entries to select.
    combo.HandleNeeded();
    ASSERT_EQ(combo.count(), 68);
    struct Case {
        int index;
        const char *name;
        TColor color;
    } cases[] = {
        {0, "Negro", 0x000000},          {1, "Rojo Oscuro", 0x000080}, {2, "Rojo", 0x0000FF},
        {5, "Marrón", 0x003399},         {26, "Azul", 0xFF0000},      {30, "Añil", 0x993333},
        {35, "Gris - 80%", 0x333333},    {39, "Blanco", 0xFFFFFF},    {48, "Verde azulado 80 Pastel", 0xA39C71},
        {66, "Rosa 20 Pastel", 0xEEE1F9}, {67, "Ninguno", 0x1FFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(combo.itemText(c.index), QString::fromUtf8(c.name));
        EXPECT_EQ(combo.itemData(c.index).toInt(), c.color);
    }
    // BGR: "Rojo" is drawn red, "Azul" blue.
    EXPECT_EQ(TColorToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(TColorToQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(combo.Style(), csDropDownList);
    EXPECT_EQ(combo.ColorValue(), clBlack);
    EXPECT_TRUE(combo.DisplayNames());
}

// The nearest entry is found by the difference between the numbers: 0x20000000 is one above
// "Ninguno", and 0x000040 is 0x40 away from both black and 0x000080, so the earlier one wins. Only
// the selection is approximate; ColorValue returns exactly what was set.
TEST_F(ColorComboTest, AnyValueSelectsTheNearestColourAndReadsBackAsSet)
{
    struct Case {
        const char *name;
        TColor value;
        const char *selected;
    } cases[] = {
        {"exact", 0x008000, "Verde"},
        {"one below red", 0x0000FE, "Rojo"},
        {"a system colour", clBtnFace, "Negro"},
        {"past the table", 0x20000000, "Ninguno"},
        {"tie goes to the earlier entry", 0x000040, "Negro"},
        {"nearest above", 0xFFFFF0, "Blanco"},
    };
    TColorComboBoxMV combo;
    combo.HandleNeeded();
    int changes = 0;
    combo.OnChange = [&](QObject *) { ++changes; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = changes;
        combo.SetColorValue(c.value);
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.selected));
        EXPECT_EQ(combo.ColorValue(), c.value);
        // One notification for each new value, although setting it also moves the selection.
        EXPECT_EQ(changes, before + 1);
    }
    // The same value again changes nothing.
    const int before = changes;
    combo.SetColorValue(0xFFFFF0);
    EXPECT_EQ(changes, before);
    // Before the list exists: nothing selected in a list-only combo, the nearest name in an editable one.
    TColorComboBoxMV listOnly, editable;
    // Only the style differs between these two combos: the editable one can show a name as text
    // without having a list.
    editable.SetStyle(csDropDown);
    listOnly.SetColorValue(0x0000FE);
    editable.SetColorValue(0x0000FE);
    // The colour is kept even so, which is what lets the list select the right entry once it is
    // made.
    EXPECT_EQ(listOnly.currentIndex(), -1);
    EXPECT_EQ(editable.currentText(), QStringLiteral("Rojo"));
    // Made later, the list selects the stored value.
    listOnly.HandleNeeded();
    EXPECT_EQ(listOnly.currentText(), QStringLiteral("Rojo"));
    EXPECT_EQ(listOnly.ColorValue(), 0x0000FE);
}

// Line n renames entry n. An empty line keeps the table's name, as "Rojo Oscuro" shows, and so do
// entries beyond the last line, such as "Fucsia". The selected entry and its colour are not
// disturbed by the renaming.
TEST_F(ColorComboTest, ColourNamesReplaceTheTableNamesLineByLine)
{
    TColorComboBoxMV combo;
    combo.HandleNeeded();
    combo.SetColorValue(0x000080);
    combo.SetColorNames({QStringLiteral("Black"), QString(), QStringLiteral("Red")});
    EXPECT_EQ(names(combo, 0, 3), QStringLiteral("Black,Rojo Oscuro,Red,Fucsia"));
    EXPECT_EQ(combo.count(), 68);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Rojo Oscuro"));
    EXPECT_EQ(combo.ColorValue(), 0x000080);
}

// Text is read as a decimal number, as hexadecimal after a $, or as a colour name in either case.
// The order of the cases counts: "xyz" can't be read, so the colour of the case before it remains.
TEST_F(ColorComboTest, AnEditableComboReadsItsText)
{
    struct Case {
        const char *text;
        TColor color;
    } cases[] = {
        {"255", 255}, {"$FF0000", 0xFF0000}, {"Verde", 0x008000}, {"verde", 0x008000}, {"xyz", 0x008000},
    };
    TColorComboBoxMV combo;
    combo.SetStyle(csDropDown);
    combo.HandleNeeded();
    combo.SetColorValue(0x00CCFF);
    combo.show();
    QList<TColor> reported;
    combo.OnChange = [&](QObject *) { reported << combo.ColorValue(); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        combo.lineEdit()->clear();
        QTest::keyClicks(combo.lineEdit(), QString::fromUtf8(c.text));
        EXPECT_EQ(combo.ColorValue(), c.color);
    }
    // The text arrives key by key, so values such as 2 and 25 can be reported on the way to 255.
    // For that reason the list is only searched and not compared as a whole.
    EXPECT_TRUE(reported.contains(255));
    // Choosing an item from the list sets its colour.
    combo.activated(2);
    EXPECT_EQ(combo.ColorValue(), 0x0000FF);
}

// For the tiny font the expected height is a fixed 9, while the larger font gives its own line
// height plus one.
TEST_F(ColorComboTest, TheItemHeightFollowsTheFont)
{
    TColorComboBoxMV combo;
    QFont small = combo.font();
    small.setPixelSize(4);
    combo.setFont(small);
    EXPECT_EQ(combo.ItemHeight(), 9);
    QFont big = combo.font();
    big.setPixelSize(20);
    combo.setFont(big);
    EXPECT_EQ(combo.ItemHeight(), QFontMetrics(big).height() + 1);
}

// Links a combo to a memory dataset through a data source. The fields are added while the dataset
// is closed; each test chooses the data field and opens the dataset itself.
class DBColorComboTest : public ColorComboTest
{
protected:
    DBColorComboTest()
    {
        ds->AddField(QStringLiteral("NOMBRE"), ftString, 20);
        ds->AddField(QStringLiteral("COLOR"), ftInteger);
        source.SetDataSet(ds.get());
        combo.SetDataSource(&source);
    }
    // Adds one record for each value and goes back to the first, so the combo starts on the first
    // colour given. An empty list just opens the dataset.
    void open(std::initializer_list<DbValue> colors)
    {
        ds->Open();
        for (const DbValue &c : colors) {
            ds->Append();
            ds->FieldByName(u"NOMBRE")->SetAsString(QStringLiteral("fila"));
            ds->FieldByName(u"COLOR")->SetValue(c);
            ds->Post();
        }
        ds->First();
    }
    // Members are destroyed in reverse order, so the combo goes before the source it listens to,
    // and the source before the dataset.
    std::unique_ptr<TCustomMemDataMv> ds = std::make_unique<TCustomMemDataMv>();
    TDataSource source;
    TDBColorComboBoxMV combo;
};

TEST_F(DBColorComboTest, TheComboShowsTheRecordsColour)
{
    combo.HandleNeeded();
    combo.SetDataField(QStringLiteral("COLOR"));
    open({DbValue(0xFF0000), DbValue::null(), DbValue(0x0000FE)});
    struct Case {
        const char *name;
        TColor value;
        const char *shown;
    } cases[] = {{"blue", 0xFF0000, "Azul"}, {"null is black", clBlack, "Negro"}, {"near red", 0x0000FE, "Rojo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(combo.ColorValue(), c.value);
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.shown));
        // Moving the cursor is all it takes; the combo follows the current record through its
        // link.
        ds->Next();
    }
    // Without a field: white.
    combo.SetDataField(QString());
    // Having no field is different from having a null in the field, which shows as black.
    EXPECT_EQ(combo.ColorValue(), clWhite);
    EXPECT_EQ(combo.DataLink(), combo.DataLink());
}

TEST_F(DBColorComboTest, ChoosingAColourWritesTheField)
{
    combo.HandleNeeded();
    combo.SetDataField(QStringLiteral("COLOR"));
    open({DbValue(0xFF0000)});
    combo.activated(16); // "Verde"
    // Choosing puts the record into edit state, and it is stored only by the Post that follows.
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Post();
    EXPECT_EQ(ds->FieldByName(u"COLOR")->AsInteger(), 0x008000);
    // A read-only combo leaves the record alone and shows its colour again.
    combo.SetReadOnly(true);
    combo.activated(2);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(combo.ColorValue(), 0x008000);
    EXPECT_EQ(ds->FieldByName(u"COLOR")->AsInteger(), 0x008000);
}

// Naming the field is accepted while the dataset is closed, as its type is checked only on
// opening. That is why SetDataField stands outside the try block.
TEST_F(DBColorComboTest, AFieldOfAnotherTypeIsRefusedWhenTheDatasetOpens)
{
    combo.SetDataField(QStringLiteral("NOMBRE"));
    try {
        open({});
        FAIL() << "a text field was accepted";
    } catch (const EQuarvControl &e) {
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(e.message(), QStringLiteral("TDBButtonColorMv.DataField can only be connected to columns of type Integer"));
    }
}

// The combo does not own its source, so when the source is destroyed first it has to drop the
// pointer and not keep a stale one.
TEST_F(DBColorComboTest, ADataSourceThatGoesAwayIsForgotten)
{
    auto other = std::make_unique<TDataSource>();
    combo.SetDataSource(other.get());
    other.reset();
    EXPECT_EQ(combo.DataSource(), nullptr);
}

} // namespace
