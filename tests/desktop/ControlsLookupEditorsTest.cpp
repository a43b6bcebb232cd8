// The grid's cell editor and the lookup combo under a real keyboard and
// mouse: the lookup list picked by dragging from its button, Home and End at
// the editor's ends, and the data-aware lookup combo's keys and field.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/GridFixture.h"
#include "controls/InputFixture.h"

#include "controls/uQvLookupComboBox.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

class GridEditorOnDesktop : public testsupport::GridFixture
{
protected:
    GridEditorOnDesktop()
    {
        platform::ui::ApplicationShell::Install();
        EXPECT_TRUE(desktop::showAndActivate(&window));
    }
    void clickCell(int row, const char *field)
    {
        desktop::click(grid->viewport(), grid->visualRect(grid->Model()->index(row, col(field))).center());
    }
};

} // namespace

TEST_F(GridEditorOnDesktop, ALookupListFollowsADragFromItsButtonAndTakesTheRowWhereTheButtonIsReleased)
{
    grid->ColumnByField(QStringLiteral("ZONA_DESC"))->PickList = {QStringLiteral("CODIGO"), QStringLiteral("DESCRIP")};
    clickCell(0, "ZONA_DESC");
    ASSERT_TRUE(grid->ShowEditor());
    TDBGridInplaceEditMV *editor = grid->InplaceEditor();
    ASSERT_TRUE(desktop::waitUntil([&] { return editor->isVisible(); }));
    ASSERT_EQ(editor->text(), QStringLiteral("Norte"));

    desktop::buttonDown(editor, editor->ButtonRect().center());
    ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible() && editor->DataList()->isVisible(); }));
    TPopupDataListMv *list = editor->DataList();
    const auto rowCenter = [&](int row) { return list->visualRect(list->model()->index(row, 1)).center(); };
    // Zones in the list: Norte, Centro, Costa, Sur.
    for (int row : {3, 1, 2}) {
        desktop::moveTo(list->viewport(), rowCenter(row));
        EXPECT_TRUE(desktop::waitUntil([&] { return list->currentIndex().row() == row; }))
            << "the list is on row " << list->currentIndex().row() << ", the mouse on row " << row;
        EXPECT_TRUE(editor->ListVisible());
    }
    desktop::buttonUp();

    EXPECT_TRUE(desktop::waitUntil([&] { return !editor->ListVisible(); }));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(ds->FieldByName(u"ZONA")->AsInteger(), 129);
    EXPECT_EQ(editor->text(), QStringLiteral("Costa"));
    EXPECT_EQ(desktop::focused(), editor);

    // A release away from the list closes it and takes nothing.
    desktop::buttonDown(editor, editor->ButtonRect().center());
    ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible(); }));
    desktop::moveTo(list->viewport(), rowCenter(0));
    ASSERT_TRUE(desktop::waitUntil([&] { return list->currentIndex().row() == 0; }));
    desktop::moveTo(grid->viewport(), grid->visualRect(grid->Model()->index(0, col("NOMBRE"))).center());
    desktop::buttonUp();
    EXPECT_TRUE(desktop::waitUntil([&] { return !editor->ListVisible(); }));
    EXPECT_EQ(ds->FieldByName(u"ZONA")->AsInteger(), 129);
    EXPECT_EQ(editor->text(), QStringLiteral("Costa"));
}

TEST_F(GridEditorOnDesktop, HomeAndEndAtTheEditorsEndsMoveTheGridToItsFirstAndLastColumns)
{
    struct Case
    {
        Qt::Key key;
        int caretInside; // where the first press leaves the caret in "xy"
        int column;      // where the second one leaves the grid
    };
    const Case cases[] = {{Qt::Key_Home, 0, 0}, {Qt::Key_End, 2, grid->ColumnCount() - 1}};
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key == Qt::Key_Home ? "Home" : "End");
        clickCell(row, "NOMBRE");
        desktop::type(QStringLiteral("xy"));
        TDBGridInplaceEditMV *editor = grid->InplaceEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->text(), QStringLiteral("xy"));
        desktop::press(Qt::Key_Left);
        ASSERT_EQ(editor->cursorPosition(), 1);

        // Inside the text the key is the editor's.
        desktop::press(c.key);
        EXPECT_EQ(grid->InplaceEditor(), editor);
        EXPECT_EQ(editor->cursorPosition(), c.caretInside);
        EXPECT_EQ(grid->currentIndex().column(), col("NOMBRE"));

        // At the end it goes to, the grid's.
        desktop::press(c.key);
        EXPECT_TRUE(desktop::waitUntil([&] { return grid->currentIndex().column() == c.column; }))
            << "column " << grid->currentIndex().column();
        EXPECT_EQ(grid->currentIndex().row(), row);
        EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("xy"));
        desktop::press(Qt::Key_Escape);
        ++row;
    }
}

// Esc in a cell's editor is the editor's, never the window's: with the list
// open it closes the list and puts back the key the field had when the list
// opened; with the list closed it puts back the value the cell had on entry.
TEST_F(GridEditorOnDesktop, EscPutsBackTheCellsKeyOrValueAndStaysInTheGrid)
{
    grid->ColumnByField(QStringLiteral("ZONA_DESC"))->PickList = {QStringLiteral("CODIGO"), QStringLiteral("DESCRIP")};
    grid->ColumnByField(QStringLiteral("CODIGO"))->PickList = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // The window's own Esc (a dialog's cancel) would see the key passed on.
    int escToWindow = 0;
    struct EscCounter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &escToWindow;
    window.installEventFilter(&counter);
    const desktop::Key altDown(Qt::Key_Down, Qt::AltModifier), down(Qt::Key_Down), enter(Qt::Key_Return);
    const struct
    {
        const char *name;
        const char *field;       // the cell, on the first row
        QList<desktop::Key> keys; // in its open editor, before Esc
        QString typed;            // then typed
        bool listOpen;            // the list is open at the Esc
        const char *stored;       // the field the cell writes ("ZONA" for the lookup)
        QString value;            // that field after the Esc
        QString text;             // what the cell shows
        bool cancelsNext = false; // and a second Esc cancels the record
    } cases[] = {
        // Zones in the list: Norte (10), Centro (125), Costa (129), Sur (200).
        {"list open, moved by the arrows", "ZONA_DESC", {altDown, down, down}, {}, true, "ZONA",
         QStringLiteral("10"), QStringLiteral("Norte")},
        {"list open on a search", "ZONA_DESC", {}, QStringLiteral("co"), true, "ZONA", QStringLiteral("10"),
         QStringLiteral("Norte")},
        {"list opened again after a pick", "ZONA_DESC", {altDown, down, enter, altDown, down, down}, {}, true, "ZONA",
         QStringLiteral("125"), QStringLiteral("Centro")},
        // The pick was written at once: Esc puts back the value of entry.
        {"list closed after a pick", "ZONA_DESC", {altDown, down, enter}, {}, false, "ZONA", QStringLiteral("10"),
         QStringLiteral("Norte"), true},
        {"pick list cell, list closed after a pick", "CODIGO", {altDown, down, enter}, {}, false, "CODIGO",
         QStringLiteral("1"), QStringLiteral("1"), true},
        {"list closed after typing", "NOMBRE", {}, QStringLiteral("xy"), false, "NOMBRE", QStringLiteral("Art 1"),
         QStringLiteral("Art 1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ds->First();
        ASSERT_EQ(ds->State(), platform::db::dsBrowse);
        clickCell(0, c.field);
        ASSERT_TRUE(grid->ShowEditor());
        TDBGridInplaceEditMV *editor = grid->InplaceEditor();
        ASSERT_TRUE(desktop::waitUntil([&] { return editor->isVisible() && desktop::focused() == editor; }));
        for (const desktop::Key &k : c.keys)
            desktop::press(k);
        desktop::type(c.typed);
        ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible() == c.listOpen; }));
        escToWindow = 0;

        desktop::press(Qt::Key_Escape);
        desktop::sync();

        EXPECT_FALSE(editor->ListVisible());
        EXPECT_EQ(ds->FieldByName(QString::fromLatin1(c.stored))->AsString(), c.value);
        TDBGridInplaceEditMV *now = grid->InplaceEditor();
        EXPECT_EQ(now ? now->text() : grid->Model()->index(0, col(c.field)).data().toString(), c.text);
        EXPECT_EQ(escToWindow, 0);
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(desktop::focused() == grid || grid->isAncestorOf(desktop::focused()));
        if (c.cancelsNext) {
            desktop::press(Qt::Key_Escape);
            desktop::sync();
            EXPECT_EQ(ds->State(), platform::db::dsBrowse);
            EXPECT_EQ(ds->FieldByName(QString::fromLatin1(c.stored))->AsString(), c.value);
            EXPECT_EQ(grid->Model()->index(0, col(c.field)).data().toString(), c.text);
            EXPECT_EQ(escToWindow, 0);
        }

        // Back to a browsing record for the next case.
        if (grid->EditorShown())
            grid->HideEditor();
        if (ds->State() != platform::db::dsBrowse)
            ds->Cancel();
    }
    window.removeEventFilter(&counter);
}

TEST(ControlsLookupCombo, UpAndDownNeverOpenTheListAndTheFieldIsShownAndWritten)
{
    platform::ui::ApplicationShell::Install();
    inputfixture::TripDb db;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new TQvDBLookupComboBox(&window);
    combo->setObjectName(QStringLiteral("cmbCuit"));
    combo->SetDataSource(&db.tripSource);
    combo->SetDataField(QStringLiteral("CUIT"));
    auto *other = new QLineEdit(&window);
    layout->addWidget(combo);
    layout->addWidget(other);
    int popups = 0;
    combo->OnPopup = [&](TQvLookupComboBox *) { ++popups; };
    window.resize(260, 90);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    EXPECT_EQ(combo->currentText(), QStringLiteral("20123456786"));

    desktop::click(combo, QPoint(10, combo->height() / 2));
    ASSERT_EQ(desktop::focused(), combo);
    for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::NoModifier),
                                       Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        desktop::press(Qt::Key_Down, mods);
        desktop::press(Qt::Key_Up, mods);
    }
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("20123456786"));
    // Where the list would open, the application's lookup form does.
    desktop::press(Qt::Key_F4);
    EXPECT_EQ(popups, 1);

    // Typing edits the record; leaving writes the field.
    desktop::press(Qt::Key_A, Qt::ControlModifier);
    desktop::type(QStringLiteral("30712345670"));
    EXPECT_EQ(db.trips->State(), platform::db::dsEdit);
    desktop::press(Qt::Key_Tab);
    ASSERT_EQ(desktop::focused(), other);
    EXPECT_EQ(db.trips->FieldByName(u"CUIT")->AsString(), QStringLiteral("30712345670"));
    db.trips->Post();
    EXPECT_EQ(db.stored(QStringLiteral("SELECT CUIT FROM VIAJE WHERE ID_VIAJE = 1")).toString(),
              QStringLiteral("30712345670"));

    // Moving through the records shows each one's value; a null shows empty.
    db.trips->Next();
    EXPECT_EQ(combo->currentText(), QString());
    db.trips->First();
    EXPECT_EQ(combo->currentText(), QStringLiteral("30712345670"));
}

// Every change of the data-aware lookup combo's text by the clerk starts the
// edit, not only a typed key: on a browsing record, an undo or a paste from
// the edit's menu is written when the combo is left, and the focus moves on.
TEST(ControlsLookupCombo, AnUndoOrAPasteOnABrowsingRecordStartsTheEdit)
{
    platform::ui::ApplicationShell::Install();
    const struct
    {
        const char *name;
        std::function<void(TQvDBLookupComboBox *)> change;
        QString expected;
    } cases[] = {
        {"Ctrl+Z", [](TQvDBLookupComboBox *) { desktop::press(Qt::Key_Z, Qt::ControlModifier); },
         QStringLiteral("20123456786")},
        // What the edit's menu item "Pegar" runs.
        {"paste from the menu",
         [](TQvDBLookupComboBox *c) {
             QGuiApplication::clipboard()->setText(QStringLiteral("27111111119"));
             c->lineEdit()->selectAll();
             c->lineEdit()->paste();
         },
         QStringLiteral("27111111119")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        inputfixture::TripDb db;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *combo = new TQvDBLookupComboBox(&window);
        combo->SetDataSource(&db.tripSource);
        combo->SetDataField(QStringLiteral("CUIT"));
        auto *other = new QLineEdit(&window);
        layout->addWidget(combo);
        layout->addWidget(other);
        window.resize(260, 90);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        // Typed, left and posted: the record browses again, the edit keeps its undo.
        desktop::click(combo, QPoint(10, combo->height() / 2));
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QStringLiteral("30712345670"));
        desktop::press(Qt::Key_Tab);
        ASSERT_EQ(desktop::focused(), other);
        db.trips->Post();
        ASSERT_EQ(db.trips->State(), platform::db::dsBrowse);
        desktop::click(combo, QPoint(10, combo->height() / 2));
        ASSERT_EQ(desktop::focused(), combo);

        c.change(combo);
        desktop::sync();

        EXPECT_EQ(combo->currentText(), c.expected);
        EXPECT_EQ(db.trips->State(), platform::db::dsEdit);
        desktop::press(Qt::Key_Tab);
        EXPECT_EQ(desktop::focused(), other);
        EXPECT_EQ(db.trips->FieldByName(u"CUIT")->AsString(), c.expected);
    }
}
