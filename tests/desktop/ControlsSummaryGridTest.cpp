// The summary grid on a real desktop: a record inserted from the tool bar
// shows as a row and is typed in with real keys, then posted on leaving it;
// grouping by a dragged header moves the focus to a shown column; group
// footers never take the focus; an edited record is posted only on leaving
// its row; a grid that outlives its container keeps none of its handlers;
// a dragged header never reorders the columns; Esc after a pick from a
// cell's list puts back its value; Enter checks the required column of the
// record it leaves.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/UDxDbGridContainerToolbarQv.h"
#include "controls/UdxDBGrid.h"
#include "controls/UdxDBGRidMV.h"
#include "app/UInitApplication.h"
#include "data/uControlesMirva.h"
#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace platform::db;

// Drives data-bound grids in a shown X11 window with synthesized mouse and key events, then
// compares what the grid shows with what its in-memory dataset holds. A test fills a dataset,
// binds a grid to it, puts the window on screen and only then sends input, because clicks are
// aimed at positions taken from the laid-out view. Input reaches Qt through the X server, so
// changes of state are mostly waited for before the checks that depend on them. Tests on the sales
// by zone share a fixture with helpers that find, click and read rows; the others build their own
// data. Throughout, grid column c is section c + 1 of the tree view.
TEST(ControlsSummaryGrid, ARecordInsertedFromTheToolBarIsTypedInAndPostedOnLeavingIt)
{
    platform::ui::ApplicationShell::Install();
    QWidget window;
    TCustomMemDataMv ds;
    ds.AddField(QStringLiteral("ZONA"), ftString, 20);
    // The format applies to the shown text only: 75.5 is stored as typed and the row reads 75.50,
    // which is why the text and the field are checked apart.
    ds.AddField(QStringLiteral("IMPORTE"), ftFloat)->DisplayFormat = QStringLiteral("#,##0.00");
    ds.Open();
    for (const char *zona : {"Norte", "Sur"}) {
        ds.Append();
        ds.FieldByName(u"ZONA")->SetAsString(QString::fromLatin1(zona));
        ds.FieldByName(u"IMPORTE")->SetAsFloat(100);
        ds.Post();
    }
    auto *layout = new QVBoxLayout(&window);
    // Created without a parent; adding it to the window's layout hands it to the window, which
    // frees it.
    auto *container = new TDxDbGridContainerToolbarQv;
    layout->addWidget(container);
    auto *grid = new TdxDBGrid;
    grid->SetDataSet(&ds);
    grid->AddColumn(QStringLiteral("ZONA"), QStringLiteral("Zona"));
    grid->AddColumn(QStringLiteral("IMPORTE"), QStringLiteral("Importe"));
    container->InsertControl(grid);
    window.resize(420, 260);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    container->UpdateActions();

    QAction *insert = container->Action(TDxDbGridContainerToolbarQv::aiInsert);
    desktop::click(container->Toolbar()->widgetForAction(insert));
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsInsert; }));
    // The click landed on a tool bar button, yet the keys that follow are meant for the grid, so
    // the focus has to be back on its view by now.
    EXPECT_EQ(desktop::focused(), grid->View());
    grid->SetFocusedColumn(0);

    desktop::type(QStringLiteral("Oeste"));
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("75.5"));
    desktop::press(Qt::Key_Tab);
    // The row still starts with N, where a stored record starts with R, so the second Tab, on the
    // last column, has not posted the record.
    EXPECT_EQ(grid->ShownRows().last(), QStringLiteral("N Oeste|75.50"));
    desktop::press(Qt::Key_Up);

    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
    EXPECT_EQ(ds.RecordCount(), 3);
    // Up has moved away from the new record, so it has to be found again before its fields are
    // read.
    ASSERT_TRUE(ds.Locate(QStringLiteral("ZONA"), DbValue(QStringLiteral("Oeste")), 0));
    EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), 75.5);
}

namespace {

// Sales by zone in a tool-bar container: Norte 100, Sur 200, Norte 300
// (columns ZONA, IMPORTE, NOTA).
class SummaryGridOnDesktop : public ::testing::Test
{
protected:
    SummaryGridOnDesktop()
    {
        platform::ui::ApplicationShell::Install();
        ds.AddField(QStringLiteral("ZONA"), ftString, 20);
        ds.AddField(QStringLiteral("IMPORTE"), ftFloat)->DisplayFormat = QStringLiteral("0.00");
        ds.AddField(QStringLiteral("NOTA"), ftString, 20);
        ds.Open();
        // Only the first entry names std::pair: it fixes the element type as a const char* and int
        // pair, and the braces after it are converted to that type.
        for (const auto &[zona, importe] : {std::pair{"Norte", 100}, {"Sur", 200}, {"Norte", 300}}) {
            ds.Append();
            ds.FieldByName(u"ZONA")->SetAsString(QString::fromLatin1(zona));
            ds.FieldByName(u"IMPORTE")->SetAsFloat(importe);
            ds.Post();
        }
        // The appends leave the dataset on its last record; the tests start from the first.
        ds.First();
        layout = new QVBoxLayout(&window);
        container = new TDxDbGridContainerToolbarQv;
        layout->addWidget(container);
        grid = new TdxDBGrid;
        grid->SetDataSet(&ds);
        grid->AddColumn(QStringLiteral("ZONA"), QStringLiteral("Zona"));
        grid->AddColumn(QStringLiteral("IMPORTE"), QStringLiteral("Importe"));
        grid->AddColumn(QStringLiteral("NOTA"), QStringLiteral("Nota"));
        container->InsertControl(grid);
        window.resize(480, 320);
    }
    // A failed ASSERT leaves a test at once, perhaps in the middle of an insert or edit. The body
    // runs before the members are destroyed, so the pending record is dropped while the grid and
    // window still exist.
    ~SummaryGridOnDesktop() override
    {
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }

    // Gives the grid's own column index, counted from 0: ZONA 0, IMPORTE 1, NOTA 2. Add 1 for the
    // matching section of the view. The field must have a column in the grid, as the result of the
    // search is used unchecked.
    int col(const char *field) const { return grid->ColumnByFieldName(QString::fromLatin1(field))->Index(); }
    QTreeWidgetItem *rowOfRecord(int ARow) const
    {
        // The iterator also goes down into the children of group rows, so a record is found
        // whether or not the grid is grouped. Column 0 carries the row's kind under UserRole, 1
        // for a record, and the record's index from 0 under UserRole + 1. Grouped by ZONA, index 2
        // (the 300) is the second row under Norte, ahead of index 1 (the 200) under Sur.
        for (QTreeWidgetItemIterator it(grid->View()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == 1 && (*it)->data(0, Qt::UserRole + 1).toInt() == ARow)
                return *it;
        return nullptr;
    }
    // Clicks a record's cell, which focuses that row and column.
    void clickCell(int ARow, const char *AField)
    {
        QTreeWidget *view = grid->View();
        const QRect row = view->visualItemRect(rowOfRecord(ARow));
        // The point lies 6 pixels inside the column's section and at mid height of the row. Both
        // are viewport coordinates, so the window must be shown and the cell scrolled into view.
        desktop::click(view->viewport(),
                       QPoint(view->header()->sectionViewportPosition(col(AField) + 1) + 6, row.center().y()));
    }
    // The focused row as ShownRows() writes it.
    QString focusedRow() const
    {
        // The tree walk and ShownRows() have to list the rows in the same order, since the count i
        // of items passed is the index into the texts. If the list were shorter, value() would
        // give an empty string instead of failing.
        const QStringList rows = grid->ShownRows();
        int i = 0;
        for (QTreeWidgetItemIterator it(grid->View()); *it; ++it, ++i)
            if (*it == grid->View()->currentItem())
                return rows.value(i);
        return QStringLiteral("(none)");
    }
    void clickAction(TDxDbGridContainerToolbarQv::TActionIndex AIndex)
    {
        // Brings the enabled state of the actions up to date with the current record first,
        // because a disabled button ignores the click.
        container->UpdateActions();
        desktop::click(container->Toolbar()->widgetForAction(container->Action(AIndex)));
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    TCustomMemDataMv ds;
    // The window owns this through its layout. A test that deletes it must take the grid out first
    // if the grid is to live on, and cannot use clickAction() afterwards.
    TDxDbGridContainerToolbarQv *container = nullptr;
    TdxDBGrid *grid = nullptr;
};

// Drags with the left button held, as a hand does: pressed on one point,
// moved onto another, released there.
void drag(QWidget *from, QPoint fromPos, QWidget *to, QPoint toPos)
{
    // A connection of its own to the X server, opened on the first drag and kept for later ones.
    // The ASSERT macros return from the function they stand in, so drag() has to return void, and
    // a failure here ends drag() but not the test that called it.
    static Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    desktop::moveTo(from, fromPos);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    // Sends the buffered press and waits until the server has handled it. Qt hears of it over
    // another connection, hence the wait that follows: a move made before Qt knows the button is
    // down would not count as a drag.
    XSync(dpy, False);
    ASSERT_TRUE(desktop::waitUntil([] { return QGuiApplication::mouseButtons() & Qt::LeftButton; }));
    desktop::moveTo(to, toPos);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
    ASSERT_TRUE(desktop::waitUntil([] { return !(QGuiApplication::mouseButtons() & Qt::LeftButton); }));
    // The release may set off work in the target, such as regrouping, so pending events are
    // settled before the caller checks the outcome.
    desktop::sync();
}

TEST_F(SummaryGridOnDesktop, GroupingByTheFocusedColumnMovesTheFocusToAShownColumn)
{
    ASSERT_TRUE(desktop::showAndActivate(&window));
    // Focuses the very column that is about to be grouped and so disappear from the cells;
    // otherwise the focus would have no reason to move.
    clickCell(0, "ZONA");
    ASSERT_EQ(grid->FocusedColumn(), col("ZONA"));
    QHeaderView *h = grid->View()->header();
    drag(h->viewport(), QPoint(h->sectionViewportPosition(col("ZONA") + 1) + 10, h->height() / 2),
         grid->GroupPanel(), grid->GroupPanel()->rect().center());
    ASSERT_EQ(grid->GroupColumnCount(), 1);
    ASSERT_EQ(grid->GroupColumns().first()->FieldName, QStringLiteral("ZONA"));
    EXPECT_EQ(grid->FocusedColumn(), col("IMPORTE")) << "the next shown column";

    // Typing after "Insertar" goes into a shown cell, not into the group column.
    clickAction(TDxDbGridContainerToolbarQv::aiInsert);
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsInsert; }));
    // No cell is clicked first: the key itself has to open the editor, in the column that has the
    // focus, IMPORTE.
    desktop::type(QStringLiteral("7"));
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
    desktop::press(Qt::Key_Tab);
    // An empty ZONA together with 7 in IMPORTE shows that the key went to the shown cell and
    // nowhere else.
    EXPECT_TRUE(ds.FieldByName(u"ZONA")->IsNull());
    EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), 7);
    // Tab has already written the 7 and moved on, so this one Esc cancels the inserted record, and
    // the count is back to the fixture's three.
    desktop::press(Qt::Key_Escape);
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
    EXPECT_EQ(ds.RecordCount(), 3);

    // A hidden column never gets an editor, whatever asks for it.
    grid->ColumnByFieldName(QStringLiteral("NOTA"))->Visible = false;
    grid->FullRefresh();
    grid->FocusRecordRow(0);
    // The request is refused and the focus stays where it was, on IMPORTE.
    grid->SetFocusedColumn(col("NOTA"));
    EXPECT_EQ(grid->FocusedColumn(), col("IMPORTE"));
    // Goes past the grid's own check by moving the view's current index straight to the hidden
    // section; typing must still open no editor.
    grid->View()->setCurrentIndex(grid->View()->currentIndex().siblingAtColumn(col("NOTA") + 1));
    desktop::type(QStringLiteral("x"));
    EXPECT_EQ(grid->InplaceEditor(), nullptr);
    // NOTA was never filled in by the fixture, so an x in the first record could only come from
    // the key just typed.
    ds.MoveToIndex(0);
    EXPECT_EQ(ds.FieldByName(u"NOTA")->AsString(), QString());
}

TEST_F(SummaryGridOnDesktop, GroupFootersNeverTakeTheFocus)
{
    using A = TDxDbGridContainerToolbarQv;
    grid->AddGroupColumn(grid->ColumnByFieldName(QStringLiteral("ZONA")));
    // A sum in each group's footer.
    container->PrepareSummaryMenu(grid->ColumnByFieldName(QStringLiteral("IMPORTE")));
    // The menu was prepared for IMPORTE just before, so its first group footer entry acts on that
    // column. Triggering it also turns on ShowGroupFooter, checked next.
    container->SubItem(TDxDbGridContainerQv::spGroupFooter, 0)->trigger();
    ASSERT_TRUE(grid->ShowGroupFooter);
    // Norte's rows and footer, then Sur's.
    QStringList kinds;
    for (const QString &row : grid->ShownRows())
        kinds << row.left(1);
    // G is a group row, R a record and F a footer: Norte gives G, R (100), R (300), F and Sur
    // gives G, R (200), F.
    ASSERT_EQ(kinds.join(QString()), QStringLiteral("GRRFGRF"));
    ASSERT_TRUE(desktop::showAndActivate(&window));
    // The 300 is the last row before Norte's footer, so the first Down has a footer to pass over.
    // In its text the grouped ZONA is left out and the empty NOTA is what follows the bar.
    clickCell(2, "IMPORTE");
    ASSERT_EQ(focusedRow(), QStringLiteral("R 300.00|"));

    // The steps form one walk: each starts on the row where the one before it ended, so adding,
    // removing or reordering a step changes what the later ones should give.
    const struct
    {
        const char *name;
        std::function<void()> move;
        QString row;
        double record; // the dataset's record after the move (0: a group row)
    } steps[] = {
        {"Down past the footer", [] { desktop::press(Qt::Key_Down); }, QStringLiteral("G0 Zona : Sur"), 0},
        {"Up past the footer", [] { desktop::press(Qt::Key_Up); }, QStringLiteral("R 300.00|"), 300},
        {"Siguiente", [&] { clickAction(A::aiNext); }, QStringLiteral("G0 Zona : Sur"), 0},
        {"Anterior", [&] { clickAction(A::aiPrior); }, QStringLiteral("R 300.00|"), 300},
        {"End", [] { desktop::press(Qt::Key_End); }, QStringLiteral("R 200.00|"), 200},
        {"Up to the group row", [] { desktop::press(Qt::Key_Up); }, QStringLiteral("G0 Zona : Sur"), 0},
        {"Page Down to the end", [] { desktop::press(Qt::Key_PageDown); }, QStringLiteral("R 200.00|"), 200},
        {"Home", [] { desktop::press(Qt::Key_Home); }, QStringLiteral("G0 Zona : Norte"), 0},
        {"Page Up at the top", [] { desktop::press(Qt::Key_PageUp); }, QStringLiteral("G0 Zona : Norte"), 0},
        {"Último", [&] { clickAction(A::aiLast); }, QStringLiteral("R 200.00|"), 200},
        {"Down at the end", [] { desktop::press(Qt::Key_Down); }, QStringLiteral("R 200.00|"), 200},
        {"a click on a footer", [&] {
             QTreeWidget *view = grid->View();
             // Norte's children are 100, 300 and the footer, so child 2 is the footer. The click
             // must leave the focus on Sur's 200, where the step before ended.
             QTreeWidgetItem *footer = view->topLevelItem(0)->child(2);
             desktop::click(view->viewport(), view->visualItemRect(footer).center());
         },
         QStringLiteral("R 200.00|"), 200},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        s.move();
        EXPECT_EQ(focusedRow(), s.row);
        // No sale is 0, so 0 is free to mark a group row, for which the dataset's record is not
        // checked.
        if (s.record != 0) {
            EXPECT_TRUE(grid->FocusedIsDataRow());
            EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), s.record);
        }
    }
    // At the last record, Siguiente and Último have nowhere to go.
    container->UpdateActions();
    // Last means last as shown. The focus is on Sur's 200, which is the dataset's second record of
    // three; by the dataset's order there would still be the 300 to go to.
    EXPECT_FALSE(container->Action(A::aiNext)->isEnabled());
    EXPECT_FALSE(container->Action(A::aiLast)->isEnabled());
}

TEST_F(SummaryGridOnDesktop, AnEditedRecordIsPostedOnLeavingItsRowNotAtEachColumn)
{
    ASSERT_TRUE(desktop::showAndActivate(&window));
    clickCell(1, "ZONA");
    desktop::type(QStringLiteral("Este"));
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("250"));
    desktop::press(Qt::Key_Tab);
    EXPECT_EQ(grid->FocusedColumn(), col("NOTA"));
    // Both cells have been typed and left by now, so the record holds Este and 250 but is still
    // pending.
    EXPECT_EQ(ds.State(), dsEdit) << "not posted at a change of column";
    EXPECT_EQ(ds.FieldByName(u"ZONA")->AsString(), QStringLiteral("Este"));

    // Esc undoes the whole row, its earlier cells included.
    desktop::press(Qt::Key_Escape);
    // The focus is on NOTA, where nothing was typed, so a single Esc reaches the record and not
    // just a cell.
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
    // Indexes count from 0, so this is the Sur record, 200. Going to it explicitly keeps the reads
    // independent of where the cancel left the dataset.
    ds.MoveToIndex(1);
    EXPECT_EQ(ds.FieldByName(u"ZONA")->AsString(), QStringLiteral("Sur"));
    EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), 200);

    // Typed again and the row left: posted.
    clickCell(1, "ZONA");
    desktop::type(QStringLiteral("Este"));
    desktop::press(Qt::Key_Tab);
    desktop::press(Qt::Key_Down);
    // Waited for before MoveToIndex(), so that it is the Down key that must have ended the edit
    // and not the move made by the test.
    ASSERT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
    ds.MoveToIndex(1);
    EXPECT_EQ(ds.FieldByName(u"ZONA")->AsString(), QStringLiteral("Este"));
}

TEST_F(SummaryGridOnDesktop, AGridThatOutlivesItsContainerKeepsNoneOfItsHandlers)
{
    ASSERT_TRUE(desktop::showAndActivate(&window));
    // The grid is taken out of the container, which is then freed.
    layout->addWidget(grid);
    delete container;
    container = nullptr;
    ASSERT_FALSE(grid->OnDeleteKey) << "the freed container's Ctrl+Del handler";
    EXPECT_FALSE(grid->OnMouseDown);

    // Puts the keyboard focus on a record, so that Ctrl+Del would have something to delete if a
    // handler were still attached.
    clickCell(1, "NOTA");
    ASSERT_EQ(desktop::focused(), grid->View());
    desktop::press(Qt::Key_Delete, Qt::ControlModifier);
    // A right click goes through the mouse path, where a handler left behind would call into the
    // freed container.
    desktop::click(grid->View()->viewport(), QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(SummaryGridOnDesktop, ADraggedHeaderNeverReordersTheColumnsTabWalks)
{
    ASSERT_TRUE(desktop::showAndActivate(&window));
    QHeaderView *h = grid->View()->header();
    // Computed from the header's current layout on each call: 10 pixels into the section and at
    // mid height, away from its edges, where a drag would resize instead of move.
    const auto sectionPoint = [&](const char *field) {
        return QPoint(h->sectionViewportPosition(col(field) + 1) + 10, h->height() / 2);
    };
    const struct
    {
        const char *name;
        QPoint to; // in the header's viewport
    } drops[] = {
        {"onto the first header", sectionPoint("ZONA")},
        {"just short of the group panel", QPoint(sectionPoint("ZONA").x(), 1)},
    };
    for (const auto &d : drops) {
        SCOPED_TRACE(d.name);
        drag(h->viewport(), sectionPoint("NOTA"), h->viewport(), d.to);
        EXPECT_EQ(grid->GroupColumnCount(), 0);
        // Compares each section's place on screen with its own number. Had NOTA, section 3, been
        // moved onto ZONA, its visual index would be 1.
        for (int c = 0; c < grid->ColumnCount(); ++c)
            EXPECT_EQ(h->visualIndex(c + 1), c + 1) << "column " << c;
        // Tab walks the columns as they are shown, then on to the next record.
        clickCell(0, "ZONA");
        desktop::press(Qt::Key_Tab);
        EXPECT_EQ(grid->FocusedColumn(), col("IMPORTE"));
        desktop::press(Qt::Key_Tab);
        EXPECT_EQ(grid->FocusedColumn(), col("NOTA"));
        EXPECT_EQ(ds.FieldByName(u"IMPORTE")->AsFloat(), 100) << "still the first record";
    }
}

// Esc in a cell after a pick from its list puts back the cell's value of
// entry (the key and the text shown), as the data-aware grid does; the next
// Esc cancels the record.
TEST(ControlsSummaryGrid, EscAfterAPickPutsBackTheCellsValueAndEscAgainCancelsTheRecord)
{
    platform::ui::ApplicationShell::Install();
    // Declared before ds, whose lookup field points to it, so it is destroyed after ds.
    TCustomMemDataMv zonas;
    zonas.AddField(QStringLiteral("CODIGO"), ftInteger);
    zonas.AddField(QStringLiteral("DESCRIP"), ftString, 20);
    zonas.Open();
    for (const auto &[codigo, nombre] : {std::pair{10, "Norte"}, {20, "Sur"}, {30, "Este"}}) {
        zonas.Append();
        zonas.FieldByName(u"CODIGO")->SetAsInteger(codigo);
        zonas.FieldByName(u"DESCRIP")->SetAsString(QString::fromLatin1(nombre));
        zonas.Post();
    }
    TCustomMemDataMv ds;
    ds.AddField(QStringLiteral("PRIORIDAD"), ftString, 10);
    ds.AddField(QStringLiteral("ZONA"), ftInteger);
    // ZONA_DESC gets its text by lookup: the 10 in ZONA is matched with CODIGO 10, which gives
    // Norte. Picking Sur in that cell therefore has to store 20 in ZONA.
    TField *desc = ds.AddField(QStringLiteral("ZONA_DESC"), ftString, 20, fkLookup);
    desc->LookupDataSet = &zonas;
    desc->KeyFields = QStringLiteral("ZONA");
    desc->LookupKeyFields = QStringLiteral("CODIGO");
    desc->LookupResultField = QStringLiteral("DESCRIP");
    ds.Open();
    ds.Append();
    ds.FieldByName(u"PRIORIDAD")->SetAsString(QStringLiteral("Alta"));
    ds.FieldByName(u"ZONA")->SetAsInteger(10);
    ds.Post();
    ds.First();

    // Declared after both datasets, so the window and its grid are gone before the data they show.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *grid = new TdxDBGrid;
    grid->SetDataSet(&ds);
    grid->AddColumn(QStringLiteral("PRIORIDAD"), QStringLiteral("Prioridad"))->Properties.PickList = {
        QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")};
    grid->AddColumn(QStringLiteral("ZONA_DESC"), QStringLiteral("Zona"));
    layout->addWidget(grid);
    window.resize(420, 200);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    QTreeWidget *view = grid->View();

    const struct
    {
        const char *name;
        const char *column; // the cell, on the only row
        // For the pick list this is the cell's own field, but for the lookup it is the key:
        // ZONA_DESC shows Norte while ZONA holds 10. Checking both catches an Esc that restores
        // the text and not the key.
        const char *stored; // the field the cell writes
        QString entry;      // that field, and the text shown, before the pick
        QString shown;
    } cases[] = {
        {"pick list cell", "PRIORIDAD", "PRIORIDAD", QStringLiteral("Alta"), QStringLiteral("Alta")},
        {"lookup cell", "ZONA_DESC", "ZONA", QStringLiteral("10"), QStringLiteral("Norte")},
    };
    // Not valid until the first click starts it, so only the second case waits.
    QElapsedTimer lastClick;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ds.State(), dsBrowse);
        const int column = grid->ColumnByFieldName(QString::fromLatin1(c.column))->Index();
        // Reads the cell as the user sees it, from the editor while there is one and from the tree
        // item otherwise, so the check holds whether or not Esc closes the editor.
        const auto shown = [&] {
            TDBGridInplaceEditMV *editor = grid->InplaceEditor();
            return editor ? editor->text() : view->topLevelItem(0)->text(column + 1);
        };
        // A second click there within the double-click time would be a double click.
        if (lastClick.isValid())
            desktop::waitUntil([&] { return lastClick.elapsed() > QApplication::doubleClickInterval() + 100; });
        desktop::click(view->viewport(), QPoint(view->header()->sectionViewportPosition(column + 1) + 6,
                                                view->visualItemRect(view->topLevelItem(0)).center().y()));
        lastClick.start();
        ASSERT_EQ(grid->FocusedColumn(), column);
        ASSERT_TRUE(grid->ShowEditor());
        TDBGridInplaceEditMV *editor = grid->InplaceEditor();
        // The keys go to whatever has the focus, so the editor must be visible and focused before
        // Alt+Down is sent to open its list.
        ASSERT_TRUE(desktop::waitUntil([&] { return editor->isVisible() && desktop::focused() == editor; }));

        desktop::press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible(); }));
        desktop::press(Qt::Key_Down);
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(desktop::waitUntil([&] { return !editor->ListVisible(); }));
        // Without a real change the checks after Esc would pass with nothing to undo. Only a
        // difference from the entry value is asked for, not which item was picked.
        ASSERT_NE(ds.FieldByName(QString::fromLatin1(c.stored))->AsString(), c.entry) << "nothing was picked";

        desktop::press(Qt::Key_Escape);
        desktop::sync();
        EXPECT_EQ(ds.FieldByName(QString::fromLatin1(c.stored))->AsString(), c.entry);
        EXPECT_EQ(shown(), c.shown);
        // Esc must be used up by the cell and not go on to close the window.
        EXPECT_TRUE(window.isVisible());
        // The focus may be on the view itself or on a child of it, such as the editor; either way
        // the next Esc still reaches the grid.
        EXPECT_TRUE(desktop::focused() == view || view->isAncestorOf(desktop::focused()));

        desktop::press(Qt::Key_Escape);
        desktop::sync();
        EXPECT_TRUE(desktop::waitUntil([&] { return ds.State() == dsBrowse; }));
        EXPECT_EQ(ds.FieldByName(QString::fromLatin1(c.stored))->AsString(), c.entry);
        EXPECT_EQ(view->topLevelItem(0)->text(column + 1), c.shown);
        // The checks above do not stop the test when they fail, so a record still pending is
        // dropped here; the next case needs to start in dsBrowse.
        if (ds.State() != dsBrowse)
            ds.Cancel();
    }
}

// Enter walks a row's cells and checks the required NOTA of the record it
// leaves, not of the one it arrives at.
TEST(ControlsSummaryGridMv, EnterChecksTheRequiredColumnOfTheRecordItLeaves)
{
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
    // Sets an empty handler again on every way out, including the early return of a failed ASSERT,
    // so that later tests do not inherit this one.
    struct Restore
    {
        ~Restore() { platform::ui::ApplicationShell::SetExceptionHandler({}); }
    } restore;
    // Three Enters go from column 0 to 1, to 2, and then try to leave the record. With NOTA empty
    // in record 1 the message appears and the focus stays on record 1, column 2. With NOTA filled
    // in there, the focus goes on to record 2, column 0, and that record's empty NOTA raises no
    // message.
    const struct
    {
        const char *name;
        const char *notas[2]; // NOTA of records 1 and 2
        QStringList messages;
        int recNo;            // after Enter ×3 from record 1's first cell
        int column;
    } cases[] = {
        {"the record left is empty", {"", "lista"}, {QStringLiteral("Valor obligatorio")}, 1, 2},
        {"the record arrived at is empty", {"lista", ""}, {}, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        TCustomMemDataMv ds;
        ds.AddField(QStringLiteral("ZONA"), ftString, 20);
        ds.AddField(QStringLiteral("IMPORTE"), ftFloat);
        TField *nota = ds.AddField(QStringLiteral("NOTA"), ftString, 20);
        ds.Open();
        for (int r = 0; r < 2; ++r) {
            ds.Append();
            ds.FieldByName(u"ZONA")->SetAsString(r ? QStringLiteral("Sur") : QStringLiteral("Norte"));
            ds.FieldByName(u"IMPORTE")->SetAsFloat(100);
            ds.FieldByName(u"NOTA")->SetAsString(QString::fromLatin1(c.notas[r]));
            ds.Post();
        }
        // Set after the records are posted, since one of them is stored with an empty NOTA in
        // either case.
        nota->Required = true;
        ds.First();
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new TDxDbgridMV;
        grid->SetDataSet(&ds);
        grid->AddColumn(QStringLiteral("ZONA"));
        grid->AddColumn(QStringLiteral("IMPORTE"));
        grid->AddColumn(QStringLiteral("NOTA"));
        grid->Options |= egoCanAppend;
        layout->addWidget(grid);
        window.resize(420, 260);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        QTreeWidget *view = grid->View();
        desktop::click(view->viewport(), QPoint(view->header()->sectionViewportPosition(1) + 6,
                                                view->visualItemRect(view->topLevelItem(0)).center().y()));
        ASSERT_EQ(grid->FocusedColumn(), 0);

        // Has to exist before the keys are pressed, because the message is modal and appears
        // during them. It answers with Return and keeps the texts it saw; in the second case that
        // list must stay empty.
        desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));
        for (int i = 0; i < 3; ++i)
            desktop::press(Qt::Key_Return);
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
        EXPECT_EQ(answer.texts(), c.messages);
        EXPECT_EQ(ds.RecNo(), c.recNo);
        EXPECT_EQ(grid->FocusedColumn(), c.column);
        // RecNo() counts from 1 and the tree's items from 0. The grid is not grouped, so the
        // top-level items are the records, and the view and the dataset must agree on the current
        // one.
        EXPECT_EQ(view->currentItem(), view->topLevelItem(c.recNo - 1));
        // Appending is allowed in this grid, so the count confirms that Enter only moved and added
        // no record.
        EXPECT_EQ(ds.RecordCount(), 2);
    }
}

} // namespace
