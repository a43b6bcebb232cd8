// The data-aware grid: its key rules, deletion through the question, the
// numeric filter, title sorting, frozen columns and column hints.
#include "GridFixture.h"

#include "controls/UCWMaskEdit.h"
#include "controls/uGridPaintersHelper.h"
#include "foundation/UEQuarvControl.h"

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QGuiApplication>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using platform::db::dsBrowse;
using platform::db::dsInsert;

// The tests lean on the fixture's data: four rows, the first three with CODIGO 1, 2 and 3, and an
// IMPORTE that grows by 10.5 per row. Grid rows count from 0 and RecNo from 1, so goTo(1, 0)
// stands on RecNo 2.
class DBGridMvTest : public testsupport::GridFixture
{
};

TEST_F(DBGridMvTest, TheGridsDisplayFormatShowsNumbersWithoutAFormatOfTheirOwn)
{
    const int importe = col("IMPORTE");
    const int before = grid->columnWidth(importe);
    const QImage plain = grid->viewport()->grab().toImage();
    EXPECT_EQ(GetGridDisplayFormat(grid), QString());

    // The literal words in the format make each amount much longer, so the column has to widen.
    // The snapshot taken before shows that the cells are drawn anew as well, not just resized.
    SetGridDisplayFormat(grid, QStringLiteral("Importe de la fila: #,##0.000"));

    EXPECT_EQ(GetGridDisplayFormat(grid), QStringLiteral("Importe de la fila: #,##0.000"));
    EXPECT_GT(grid->columnWidth(importe), before);
    EXPECT_NE(grid->viewport()->grab().toImage(), plain);
    // An equal text changes nothing, not even the widths the user set.
    grid->setColumnWidth(importe, 60);
    SetGridDisplayFormat(grid, QStringLiteral("Importe de la fila: #,##0.000"));
    EXPECT_EQ(grid->columnWidth(importe), 60);
}

TEST_F(DBGridMvTest, InsertNeedsCtrlAndCanInsert)
{
    struct Case {
        const char *name;
        bool canInsert;
        Qt::KeyboardModifiers mods;
        bool inserts;
    } cases[] = {
        {"Insert alone", true, Qt::NoModifier, false},
        {"Ctrl+Insert", true, Qt::ControlModifier, true},
        {"Ctrl+Insert without CanInsert", false, Qt::ControlModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the row that the case before may have left in insertion, so that goTo starts from
        // the four stored rows.
        ds->Cancel();
        goTo(1, 0);
        grid->CanInsert = c.canInsert;
        key(Qt::Key_Insert, c.mods);
        EXPECT_EQ(ds->State() == dsInsert, c.inserts);
        // Holds for the inserting case too: a row that is not yet posted does not count as a
        // record.
        EXPECT_EQ(ds->RecordCount(), 4);
    }
}

TEST_F(DBGridMvTest, DownOnTheLastRowAppendsOnlyWithCanInsert)
{
    goTo(3, 1);
    grid->CanInsert = false;
    key(Qt::Key_Down);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    // Down elsewhere still moves.
    goTo(1, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(ds->RecNo(), 3);
    goTo(3, 1);
    grid->CanInsert = true;
    key(Qt::Key_Down);
    EXPECT_EQ(ds->State(), dsInsert);
    // The model does show the row being inserted, so it has 4 + 1 rows while the dataset still
    // counts its stored records.
    EXPECT_EQ(grid->Model()->rowCount(), 5);
}

TEST_F(DBGridMvTest, ArrowHandlersReplaceTheMoveAndCtrlArrowsJumpToTheEnds)
{
    int downs = 0, ups = 0;
    grid->OnArrowDown = [&](TDBGridMv *) { ++downs; };
    goTo(1, 0);
    // The handler takes the place of the move: it is called once and the record stays at 2, where
    // plain Down would go to 3.
    key(Qt::Key_Down);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ds->RecNo(), 2);
    grid->OnArrowUp = [&](TDBGridMv *) { ++ups; };
    key(Qt::Key_Up);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(ds->RecNo(), 2);
    // Both arrow handlers are still set here, yet the Ctrl jumps reach records 4 and 1: the
    // handlers replace the plain arrows alone.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ds->RecNo(), 4);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ds->RecNo(), 1);
    goTo(2, 2);
    // A plain QTableView would jump to the first and the last cell on these two keys. This grid
    // must stay on the cell it was on.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->currentIndex(), grid->Model()->index(2, 2));
    // An OnKeyDown that clears the key stops everything.
    grid->OnKeyDown = [](TDBGridMv *, int &k, Qt::KeyboardModifiers &) { k = 0; };
    // The handler gets the key by reference, and setting it to 0 cancels it. The record is still
    // 3, from goTo(2, 2) above, where Ctrl+Down would have gone to 4.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST_F(DBGridMvTest, DeleteAsksWithTheExactQuestionAndDeletesOnYes)
{
    goTo(1, 0);
    answerYes = false;
    key(Qt::Key_Delete);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Confirmación | El registro será borrado, ¿confirma?")});
    EXPECT_EQ(ds->RecordCount(), 4);
    answerYes = true;
    // Ctrl does not alter the key: after a yes the current row goes. What is left starts with
    // CODIGO 1 and 3, which proves that row 1, with CODIGO 2, was the one deleted and not a
    // neighbour.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(ds->RecordCount(), 3);
    ds->First();
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 1);
    ds->Next();
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 3);
}

TEST_F(DBGridMvTest, ThreeSelectedRowsGetThePluralQuestionAndAllGo)
{
    grid->SetOptions(grid->Options() | dgMultiSelect);
    // Clears whatever row the current cell had selected, so that exactly rows 0, 2 and 3 are
    // chosen. The gap matters: the rows are not adjacent, and the survivor must be the one with
    // CODIGO 2.
    grid->selectionModel()->clearSelection();
    for (int r : {0, 2, 3})
        grid->selectionModel()->select(grid->Model()->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->SelectedRows().size(), 3);
    key(Qt::Key_Delete);
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("Confirmación | ¿Los registros seleccionados serán borrados ¿Confirma?")});
    ASSERT_EQ(ds->RecordCount(), 1);
    ds->First();
    EXPECT_EQ(ds->FieldByName(u"CODIGO")->AsInteger(), 2);
}

TEST_F(DBGridMvTest, DeletionStopsWithoutRightsOrWhenOnDeleteRowsSaysSo)
{
    // The number of questions tells how far the deletion got. With CanDelete off or a read-only
    // grid it ends before asking. In the third case the question is asked and answered yes, so it
    // is the handler's false that keeps the row.
    struct Case {
        const char *name;
        std::function<void()> setUp;
        int questionsAsked;
    } cases[] = {
        {"CanDelete off", [&] { grid->CanDelete = false; }, 0},
        {"read-only grid", [&] { grid->SetReadOnly(true); }, 0},
        {"OnDeleteRows says no",
         [&] { grid->OnDeleteRows = [](TDBGridMv *, bool &go) { go = false; }; }, 1},
        {"no confirmation asked without the option",
         [&] {
             // Without the option no question is asked, but OnDeleteRows is still consulted. Its
             // refusal keeps this case at four records.
             grid->SetOptions(grid->Options() & ~dgConfirmDelete);
             grid->OnDeleteRows = [](TDBGridMv *, bool &go) { go = false; };
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back each setting that a case may change. This must come before c.setUp(), which
        // would otherwise be undone, and the questions are emptied so that the count belongs to
        // this case.
        grid->CanDelete = true;
        grid->SetReadOnly(false);
        grid->SetOptions(grid->Options() | dgConfirmDelete);
        grid->OnDeleteRows = nullptr;
        questions.clear();
        c.setUp();
        goTo(0, 0);
        grid->DeleteRows();
        EXPECT_EQ(questions.size(), c.questionsAsked);
        EXPECT_EQ(ds->RecordCount(), 4);
    }
}

// One run in an open cell editor: text is put in, part of it may be selected, typed is sent as
// keys, and after and beeps are what must result. A row that names no format gets the grouped one
// with two decimals; an empty string means no format.
struct NumericCase {
    const char *name;
    const char *field;
    const char *text;
    int selStart, selLength; // -1: the caret at the end
    const char *typed;
    const char *after;
    int beeps;
    const char *format = "#,##0.00"; // the IMPORTE column's edit format
};

TEST_F(DBGridMvTest, TheNumericFilterFollowsTheEditFormat)
{
    // The picture "##0.00" has three places before the point, so 3 after 12 goes in but 4 after
    // 123 is refused with a beep. "#,##0.00" sets no such limit, yet still allows two decimals:
    // 12.3 takes a 4 and 12.34 refuses a 5. A refused key leaves the text as it was.
    const NumericCase cases[] = {
        // Grouped digits have no length of their own: an amount of any size goes in.
        {"a grouped picture takes 100000", "IMPORTE", "10000", -1, 0, "0", "100000", 0},
        {"and more", "IMPORTE", "1234567", -1, 0, "8", "12345678", 0},
        {"a picture without groups has its length", "IMPORTE", "123", -1, 0, "4", "123", 1, "##0.00"},
        {"within it", "IMPORTE", "12", -1, 0, "3", "123", 0, "##0.00"},
        {"a third decimal", "IMPORTE", "12.34", -1, 0, "5", "12.34", 1},
        {"a second decimal", "IMPORTE", "12.3", -1, 0, "4", "12.34", 0},
        {"a digit over the selection fits", "IMPORTE", "12345", 0, 1, "9", "92345", 0},
        {"the point once", "IMPORTE", "12", -1, 0, ".", "12.", 0},
        {"no second point", "IMPORTE", "1.2", -1, 0, ".", "1.2", 1},
        {"a sign takes no position", "IMPORTE", "-1234", -1, 0, "5", "-12345", 0},
        {"no point without a format", "CODIGO", "12", -1, 0, ".", "12", 1},
        {"a fractional field without a format takes the point", "IMPORTE", "12", -1, 0, ".", "12.", 0, ""},
        {"any digit without a format", "CODIGO", "123456789", -1, 0, "1", "1234567891", 0},
        {"letters pass to the field", "NOMBRE", "ab", -1, 0, ".", "ab.", 0},
    };
    for (const NumericCase &c : cases) {
        SCOPED_TRACE(c.name);
        grid->HideEditor();
        ds->Cancel();
        // Reset after closing the editor and cancelling, so that a beep from ending the last case
        // is not charged to this one.
        beeps = 0;
        // Set in every case, even those that type in another column, because the format stays on
        // the field from one case to the next.
        ds->FieldByName(u"IMPORTE")->EditFormat = QString::fromLatin1(c.format);
        goTo(0, col(c.field));
        TDBGridInplaceEditMV *e = editWith(QString::fromUtf8(c.text));
        ASSERT_NE(e, nullptr);
        // With the first digit of 12345 selected, the 9 takes its place and gives 92345 instead of
        // being added at the end.
        if (c.selStart >= 0)
            e->setSelection(c.selStart, c.selLength);
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(DBGridMvTest, TheSignKeyTogglesTheSignAndBeeps)
{
    goTo(0, col("IMPORTE"));
    TDBGridInplaceEditMV *e = editWith(QStringLiteral("123"));
    ASSERT_NE(e, nullptr);
    // The key is a switch, not a typed character: the first press turns 123 into -123 and the
    // second takes the sign off again. Both presses beep although they are accepted, so here a
    // beep does not mean a refusal as it does in the numeric filter test.
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(e->text(), QStringLiteral("-123"));
    EXPECT_EQ(ds->State(), platform::db::dsEdit);
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(e->text(), QStringLiteral("123"));
    EXPECT_EQ(beeps, 2);
    // Only the sign goes, wherever it was.
    e->setText(QStringLiteral("1-2"));
    e->setCursorPosition(1);
    QTest::keyClick(e, Qt::Key_Plus);
    EXPECT_EQ(e->text(), QStringLiteral("12"));
    // With the whole text selected the sign replaces it.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(e->text(), QStringLiteral("-"));
}

TEST_F(DBGridMvTest, PastingTextThatIsNoNumberRaisesCode165)
{
    goTo(0, col("IMPORTE"));
    TDBGridInplaceEditMV *e = editWith(QStringLiteral("12"));
    ASSERT_NE(e, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("3a"));
    // This is the control character that Ctrl+V produces. KeyPress is called directly so that the
    // exception reaches the catch below; Qt does not support exceptions thrown out through its
    // event handling.
    QChar v(u'\x16');
    try {
        grid->KeyPress(v, true);
        FAIL() << "no exception";
    } catch (const EQuarvControl &x) {
        EXPECT_EQ(x.ErrorCode, 165);
        // The text that is judged is the one the paste would give: 12 in the editor followed by 3a
        // from the clipboard. The message and its parameter therefore carry 123a and not just the
        // pasted part.
        EXPECT_EQ(x.message(), QStringLiteral("El valor ingresado 123a no es de tipo numérico"));
        EXPECT_EQ(x.MessageParameters, QStringLiteral("123a"));
    }
    // A number is pasted over the whole text and posted to the cell.
    QGuiApplication::clipboard()->setText(QStringLiteral("7.5"));
    // With the caret at the front, a plain insertion would give 7.512, which is a number too. The
    // 7.5 found in the field afterwards proves that the old text was replaced.
    e->setCursorPosition(0);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(grid->EditorShown());
    EXPECT_EQ(ds->FieldByName(u"IMPORTE")->AsFloat(), 7.5);
}

// A grid that can sort.
class TSortingGrid : public TDBGridMv
{
public:
    // Records the call and returns true, which tells the grid that the sort took place. The column
    // arrives as a raw number that counts the indicator, so a click on column 1 is logged as 2.
    bool SortByCol(int AColMv, bool ADesc) override
    {
        calls.append(QStringLiteral("%1 %2").arg(AColMv).arg(ADesc ? QStringLiteral("desc") : QStringLiteral("asc")));
        return true;
    }
    QStringList calls;
};

TEST_F(DBGridMvTest, ATitleClickThatCannotSortClaimsNothing)
{
    grid->TitleSort = true;
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(col("NOMBRE")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Tipo dataware invalido")});
    // The sort failed, so ColSorted keeps the -2 it has while no column is sorted and the order is
    // not flipped. The click has still selected the column, as the check on SelectedIndex shows.
    EXPECT_EQ(grid->ColSorted, -2);
    EXPECT_FALSE(grid->SortedDesc);
    EXPECT_EQ(grid->SelectedIndex(), col("NOMBRE"));
    // Calculated and lookup columns say nothing either.
    messages.clear();
    grid->TitleClick(col("TOTAL"));
    grid->TitleClick(col("ZONA_DESC"));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(grid->ColSorted, -2);
    EXPECT_FALSE(grid->IsColumnSortable(col("TOTAL")));
    EXPECT_TRUE(grid->IsColumnSortable(col("NOMBRE")));
    // Without TitleSort a click only selects the column and tells the form.
    int told = -1;
    grid->TitleSort = false;
    grid->OnTitleClick = [&](TDBGridMv *, int c) { told = c; };
    grid->TitleClick(col("IMPORTE"));
    EXPECT_EQ(told, col("IMPORTE"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(DBGridMvTest, ASortThatTookPlaceFlipsTheOrderAndMarksTheColumn)
{
    TSortingGrid sorting;
    sorting.SetDataSet(ds.get());
    sorting.TitleSort = true;
    sorting.TitleClick(1);
    EXPECT_EQ(sorting.ColSorted, 1);
    // The order flips before each sort: it starts ascending, so the first click sorts descending
    // and the second ascending. ColSorted holds the grid's own column number, 1, while the log
    // shows the raw one, 2.
    EXPECT_TRUE(sorting.SortedDesc);
    sorting.TitleClick(1);
    EXPECT_FALSE(sorting.SortedDesc);
    EXPECT_EQ(sorting.calls, (QStringList{QStringLiteral("2 desc"), QStringLiteral("2 asc")}));
}

TEST_F(DBGridMvTest, FrozenColumnsStayOutOfTheKeysWay)
{
    grid->SetFixedCols(1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_TRUE(grid->FrozenView()->isVisible());
    goTo(1, 3);
    key(Qt::Key_Home);
    // Column 0 is frozen, so Home stops at column 1, and Left from there has nowhere to go.
    EXPECT_EQ(grid->currentIndex(), grid->Model()->index(1, 1));
    key(Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    key(Qt::Key_Right);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    // Never more than all columns but one.
    grid->SetFixedCols(50);
    EXPECT_EQ(grid->FixedCols(), grid->ColumnCount() - 1);
    // A negative count is taken as none, and with nothing frozen the overlay view has to disappear
    // as well.
    grid->SetFixedCols(-3);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_FALSE(grid->FrozenView()->isVisible());
    // Without frozen columns Home goes to the first one.
    goTo(1, 3);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex().column(), 0);
}

TEST_F(DBGridMvTest, AColumnNeverHidesUnderTheFrozenOnes)
{
    grid->SetFixedCols(1);
    // Wide columns make the row longer than the viewport. Without that nothing would scroll and no
    // cell could end up under the frozen view; the ASSERT on the scroll bar makes sure of it.
    for (int c = 0; c < grid->ColumnCount(); ++c)
        grid->setColumnWidth(c, 200);
    QApplication::processEvents();
    goTo(0, grid->ColumnCount() - 1);
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    // The frozen view covers the left edge of the grid, so a cell that starts before its width
    // would be partly hidden.
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->FrozenView()->width());
    for (int c = grid->ColumnCount() - 1; c > 1; --c)
        key(Qt::Key_Left);
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->FrozenView()->width());
}

TEST_F(DBGridMvTest, AClickOnAFrozenColumnActsOnTheRowOnly)
{
    grid->SetFixedCols(2);
    goTo(0, 3);
    QTableView *frozen = grid->FrozenView();
    const QRect cell = frozen->visualRect(grid->Model()->index(2, 0));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cell.center());
    // The click was on row 2, column 0 of the frozen view. The row follows it, but the current
    // column stays at 3, since a frozen column never takes the current cell here.
    EXPECT_EQ(grid->currentIndex(), grid->Model()->index(2, 3));
    EXPECT_EQ(ds->RecNo(), 3);
    // The frozen columns lie over the grid's first columns.
    EXPECT_EQ(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
}

TEST_F(DBGridMvTest, EachColumnShowsItsOwnHint)
{
    // One line of the tip for each column, in order. Both kinds of line break must split it,
    // without leaving a carriage return in the first hint.
    grid->setToolTip(QStringLiteral("Código\r\nNombre\nImporte"));
    grid->SetViewColHint(true);
    EXPECT_EQ(grid->ColHints().size(), 3);
    struct Case {
        int column;
        const char *hint;
    } cases[] = {{2, "Importe"}, {0, "Código"}, {3, ""}};
    // Column 3 has no line of its own and must get an empty tip, not the one left by the column
    // visited before it.
    for (const Case &c : cases) {
        const QRect r = grid->visualRect(grid->Model()->index(0, c.column));
        QTest::mouseMove(grid->viewport(), r.center());
        EXPECT_EQ(grid->toolTip(), QString::fromUtf8(c.hint)) << c.column;
    }
}

TEST_F(DBGridMvTest, TheFocusedCellTextIsTheEditorsWhileEditing)
{
    goTo(1, col("NOMBRE"));
    EXPECT_EQ(grid->FocusedCellText(), QStringLiteral("Art 2"));
    // The new text is in the editor and has not been posted, yet it wins over the Art 2 that the
    // row holds.
    editWith(QStringLiteral("Nuevo"));
    EXPECT_EQ(grid->FocusedCellText(), QStringLiteral("Nuevo"));
    int clicked = 0;
    grid->OnDblClickTitle = [&](TDBGridMv *, int raw) { clicked = raw; };
    QTest::mouseDClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, titlePoint(2));
    EXPECT_EQ(clicked, 3); // the indicator counts as the first raw column
}

} // namespace

namespace {

TEST_F(DBGridMvTest, NestedRowsFloatInAGridOfTheirOwn)
{
    using namespace platform::db;
    TCustomMemDataMv master;
    auto def = [](const char *name, TFieldType type) {
        TFieldDef d;
        d.Name = QString::fromLatin1(name);
        d.DataType = type;
        return d;
    };
    const TFieldDef id = def("ID", ftInteger);
    TFieldDef detail = def("REMITOS", ftDataSet);
    detail.ChildDefs = {def("NUMERO", ftInteger)};
    master.FieldDefs = {id, detail};
    master.Open();
    master.Append();
    master.FieldByName(u"ID")->SetAsInteger(1);
    master.Post();
    // Declared after master and so destroyed before it, while the field that it hangs from still
    // exists.
    TCustomMemDataMv remitos;
    // The cast is not checked; it rests on REMITOS having been declared as ftDataSet. No FieldDefs
    // are given to remitos, which gets NUMERO from the ChildDefs of that field.
    remitos.SetDataSetField(static_cast<TDataSetField *>(master.FieldByName(u"REMITOS")));
    remitos.Open();
    for (int n : {7, 8}) {
        remitos.Append();
        remitos.FieldByName(u"NUMERO")->SetAsInteger(n);
        remitos.Post();
    }
    grid->SetDataSet(&master);
    // Set on the outer grid before the popup is made, because the popup has to take both settings
    // over.
    grid->CanInsert = false;
    grid->SetReadOnly(true);
    TDBGridMv *popup = grid->ShowPopupEditor(QStringLiteral("REMITOS"), 40, 50);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->DataSet(), &remitos);
    EXPECT_EQ(popup->Model()->rowCount(), 2);
    EXPECT_TRUE(popup->ReadOnly());
    EXPECT_FALSE(popup->CanInsert);
    EXPECT_EQ(popup->window()->geometry().topLeft(), QPoint(40, 50));
    EXPECT_EQ(popup->window()->width(), grid->width());
    // The same nested rows show in the same grid again.
    EXPECT_EQ(grid->ShowPopupEditor(QStringLiteral("REMITOS")), popup);
    // ID is an ordinary integer field with no rows inside it, so there is nothing to show and the
    // result is null.
    EXPECT_EQ(grid->ShowPopupEditor(QStringLiteral("ID")), nullptr);
    // The grid belongs to the fixture and outlives master, so it must let go of it before this
    // function ends. The popup's window is deleted here too, while remitos is still alive.
    grid->SetDataSet(nullptr);
    delete popup->window();
}

} // namespace

namespace {

// Dark pixels in the middle of an indicator cell.
int markerPixels(TDBGridMv *grid, int row)
{
    const QImage shot = grid->verticalHeader()->viewport()->grab().toImage();
    const int top = grid->verticalHeader()->sectionViewportPosition(row);
    const int height = grid->verticalHeader()->sectionSize(row);
    int dark = 0;
    // Looks at the whole band of the row, from edge to edge of the header. Gray runs from 0 to
    // 255, so a limit of 60 leaves out the lighter background and lines and counts the marker.
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 60)
                ++dark;
    return dark;
}

TEST_F(DBGridMvTest, TheFlatVariantShowsNoRowMarker)
{
    goTo(1, 1);
    EXPECT_GT(markerPixels(grid, 1), 0);
    // Row 2 is not the current one. Its zero proves that the count above comes from the marker and
    // not from something drawn in every indicator cell.
    EXPECT_EQ(markerPixels(grid, 2), 0);
    TDBGridMvCustomDraw::Patch(grid);
    EXPECT_EQ(markerPixels(grid, 1), 0);
}

} // namespace

namespace {

TEST_F(DBGridMvTest, AColumnMenuShortcutWinsOverTheGridAndTheEditor)
{
    QMenu menu;
    int fired = 0;
    QAction *quitar = menu.addAction(QStringLiteral("Quitar"));
    quitar->setShortcut(QKeySequence(Qt::Key_Delete));
    QObject::connect(quitar, &QAction::triggered, [&] { ++fired; });
    grid->ColumnByField(QStringLiteral("NOMBRE"))->PopupMenu = &menu;
    goTo(0, col("NOMBRE"));
    // Delete would normally bring up the grid's question. The action fires and no question is
    // logged, so the shortcut takes the key first.
    key(Qt::Key_Delete);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(questions.isEmpty());
    TDBGridInplaceEditMV *e = editWith(QStringLiteral("abc"));
    ASSERT_NE(e, nullptr);
    // With the caret in front of the a, a Delete that reached the editor would leave "bc". The
    // unchanged text shows that it did not.
    e->setCursorPosition(0);
    QTest::keyClick(e, Qt::Key_Delete);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(e->text(), QStringLiteral("abc"));
    // Another column keeps its own keys.
    grid->HideEditor();
    goTo(0, col("CODIGO"));
    answerYes = false;
    key(Qt::Key_Delete);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(questions.size(), 1);
    // The menu is a local variable and the grid lives longer, so the column must not keep a
    // pointer to it.
    grid->ColumnByField(QStringLiteral("NOMBRE"))->PopupMenu = nullptr;
}

} // namespace

namespace {

class DBGridMvOpenEditorTest : public testsupport::GridFixture
{
};

// A value typed in an open cell editor is posted to its row by every key
// that leaves the row; Esc alone gives it up.
TEST_F(DBGridMvOpenEditorTest, KeysThatLeaveTheRowPostTheTypedValue)
{
    // Row 1 holds 2 * 10.5 = 21 before the typing. The keys that leave the row must turn it into
    // 77, and Esc must bring the 21 back. Down on row 3, the last one, has no next row and opens a
    // new one at row 4.
    struct Case {
        const char *name;
        int row;
        int key;
        Qt::KeyboardModifiers mods;
        double expected;  // IMPORTE of the row typed in afterwards
        int currentRow;
        bool inserting;
    } cases[] = {
        {"Down on the last row", 3, Qt::Key_Down, Qt::NoModifier, 77.0, 4, true},
        {"Down on another row", 1, Qt::Key_Down, Qt::NoModifier, 77.0, 2, false},
        {"Up", 1, Qt::Key_Up, Qt::NoModifier, 77.0, 0, false},
        {"PageDown", 1, Qt::Key_PageDown, Qt::NoModifier, 77.0, 3, false},
        {"Ctrl+Down", 1, Qt::Key_Down, Qt::ControlModifier, 77.0, 3, false},
        {"Ctrl+Up", 2, Qt::Key_Up, Qt::ControlModifier, 77.0, 0, false},
        {"Esc", 1, Qt::Key_Escape, Qt::NoModifier, 21.0, 1, false},
    };
    const int importe = col("IMPORTE");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        grid->CanInsert = true;
        grid->setFocus();
        goTo(c.row, importe);
        const double before = (c.row + 1) * 10.5;
        TDBGridInplaceEditMV *editor = editWith(QStringLiteral("77"));
        ASSERT_TRUE(editor);
        editor->setFocus();
        // The key goes to whichever widget has the focus, as it would from a keyboard, so the way
        // from the editor to the grid is tested too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.key), c.mods);
        QApplication::processEvents();

        EXPECT_EQ(ds->State() == dsInsert, c.inserting);
        EXPECT_EQ(grid->currentIndex().row(), c.currentRow);
        EXPECT_EQ(grid->currentIndex().column(), importe);
        QWidget *focus = QApplication::focusWidget();
        // The focus may be on the grid or on a visible child such as a new editor. A hidden editor
        // that kept it would swallow the user's next keys.
        EXPECT_TRUE(focus == grid || (focus && grid->isAncestorOf(focus) && focus->isVisible()));
        if (c.inserting) {
            // The new row waits with its editor ready.
            EXPECT_EQ(grid->Model()->rowCount(), 5);
            EXPECT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
            // Drops the new empty row, so that the count of four below holds for this case as
            // well.
            ds->Cancel();
        }
        EXPECT_EQ(ds->RecordCount(), 4);
        // Read through the model by row number, because the dataset has already moved on to
        // another record in most cases.
        EXPECT_DOUBLE_EQ(grid->Model()->index(c.row, importe).data(Qt::EditRole).toDouble(), c.expected);
        // The fixture's amount back for the next case.
        grid->HideEditor();
        if (ds->State() != dsBrowse)
            ds->Cancel();
        // The current record may be anywhere by now, so the edited row is reached by counting from
        // the first one.
        ds->First();
        ds->MoveBy(c.row);
        ds->Edit();
        ds->FieldByName(u"IMPORTE")->SetAsFloat(before);
        ds->Post();
    }
}

} // namespace
