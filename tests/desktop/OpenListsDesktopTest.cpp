// An open drop-down list owns Enter, Esc and Tab on a real desktop: each key
// accepts once, by the control's own rules, with the item the clerk sees,
// and then moves on as the key says.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "controls/UCWDBGridMv.h"
#include "support/ContextDoubles.h"

#include "controls/UCWCombo.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

enum class Kind { Plain, UserItems, DataAware, Period };

struct ListWindow : QWidget
{
    ListWindow(Kind kind, inputfixture::TripDb &db)
    {
        auto *layout = new QVBoxLayout(this);
        switch (kind) {
        case Kind::Plain:
        case Kind::UserItems:
            combo = new TComboBoxMv(this);
            combo->addItems({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Betún")});
            combo->SetAllowUserItems(kind == Kind::UserItems);
            combo->setCurrentIndex(1);
            break;
        case Kind::DataAware: {
            auto *dbCombo = new TDBComboBoxMv(this);
            dbCombo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
            dbCombo->SetValues({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")});
            dbCombo->SetDataSource(&db.tripSource);
            dbCombo->SetDataField(QStringLiteral("ZONA"));
            combo = dbCombo;
            break;
        }
        case Kind::Period: {
            auto *period = new TPeriodMv(this);
            from = new TDateFromMv(this);
            auto *to = new TDateToMv(this);
            period->SetFunctionPeriodSet({fpDefUser, fpHoy, fpAnioActual});
            period->SetDateFromControl(from);
            period->SetDateToControl(to);
            combo = period;
            layout->addWidget(combo);
            layout->addWidget(from);
            layout->addWidget(to);
            break;
        }
        }
        if (kind != Kind::Period)
            layout->addWidget(combo);
        next = new QLineEdit(this);
        next->setObjectName(QStringLiteral("txtSiguiente"));
        layout->addWidget(next);
        combo->OnChange = [this](TComboBoxMv *c) { changes << c->lineEdit()->text(); };
        resize(260, 150);
    }
    TComboBoxMv *combo = nullptr;
    TDateFromMv *from = nullptr;
    QLineEdit *next = nullptr;
    QStringList changes;
};

} // namespace

TEST(OpenLists, EachKeyInTheOpenListAcceptsOnceByTheControlsRules)
{
    platform::ui::ApplicationShell::Install();
    const struct
    {
        const char *name;
        Kind kind;
        QList<desktop::Key> open; // keys that open the list (after the click into the combo)
        QString typed;            // then typed into the open list
        desktop::Key key;         // the key that ends the list
        QString text;             // the combo's text then
        QStringList changes;      // what its change event saw, once per acceptance
        bool focusMovesOn;        // the key moved the focus to the next field
        QString fieldValue;       // the data-aware combo's field after leaving ("<null>")
    } cases[] = {
        {"a text of the user's stays", Kind::UserItems, {}, QStringLiteral("xyz"), desktop::Key(Qt::Key_Return),
         QStringLiteral("xyz"), {QStringLiteral("xyz")}, false, {}},
        {"a text matching no item becomes the first item", Kind::Plain, {}, QStringLiteral("xyz"),
         desktop::Key(Qt::Key_Return), QStringLiteral("Alfa"), {QStringLiteral("Alfa")}, false, {}},
        {"a blank text stays blank", Kind::Plain, {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Backspace)}, QString(),
         desktop::Key(Qt::Key_Return), QString(), {QString()}, false, {}},
        {"the search's item", Kind::Plain, {}, QStringLiteral("bet"), desktop::Key(Qt::Key_Return),
         QStringLiteral("Beta"), {QStringLiteral("Beta")}, false, {}},
        {"the highlighted item after the arrows", Kind::Plain, {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Down)},
         QString(), desktop::Key(Qt::Key_Return), QStringLiteral("Betún"), {QStringLiteral("Betún")}, false, {}},
        {"Tab accepts and moves on", Kind::Plain, {}, QStringLiteral("bet"), desktop::Key(Qt::Key_Tab),
         QStringLiteral("Beta"), {QStringLiteral("Beta")}, true, {}},
        {"data-aware: a blank text writes null", Kind::DataAware,
         {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Backspace)}, QString(),
         desktop::Key(Qt::Key_Return), QString(), {QString()}, false, QStringLiteral("<null>")},
        {"data-aware: the item's stored value", Kind::DataAware, {}, QStringLiteral("es"), desktop::Key(Qt::Key_Return),
         QStringLiteral("Este"), {QStringLiteral("Este")}, false, QStringLiteral("E")},
        {"data-aware: Esc tells no change and puts the field back", Kind::DataAware, {}, QStringLiteral("es"),
         desktop::Key(Qt::Key_Escape), QStringLiteral("Sur"), {}, false, QStringLiteral("S")},
        {"data-aware: Tab accepts and moves on", Kind::DataAware, {}, QStringLiteral("no"), desktop::Key(Qt::Key_Tab),
         QStringLiteral("Norte"), {QStringLiteral("Norte")}, true, QStringLiteral("N")},
        {"period: a computed period picked by the arrows keeps the focus", Kind::Period,
         {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Home)}, QString(),
         desktop::Key(Qt::Key_Return), QStringLiteral("Año actual"), {QStringLiteral("Año actual")}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        inputfixture::TripDb db; // the trip's zone is "S"
        ListWindow window(c.kind, db);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        // The pointer out of the way: the list opens under no mouse.
        desktop::moveTo(window.next);
        desktop::click(window.combo->lineEdit());
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.combo; }));
        desktop::press(Qt::Key_End);
        for (const desktop::Key &k : c.open)
            desktop::press(k);
        if (c.kind == Kind::Period) {
            // Down to the computed period, from the first item.
            for (int i = 0; i < window.combo->findText(QStringLiteral("Año actual")); ++i)
                desktop::press(Qt::Key_Down);
        }
        desktop::type(c.typed);
        ASSERT_TRUE(desktop::waitUntil([&] { return window.combo->ListVisible(); }));
        window.changes.clear();

        desktop::press(c.key);

        EXPECT_TRUE(desktop::waitUntil([&] { return !window.combo->ListVisible(); }));
        EXPECT_EQ(window.combo->lineEdit()->text(), c.text);
        EXPECT_EQ(window.changes, c.changes);
        EXPECT_EQ(desktop::focused(), c.focusMovesOn ? static_cast<QWidget *>(window.next) : window.combo);
        if (c.focusMovesOn) {
            // The next keys go where the focus is, never into a list left open.
            desktop::type(QStringLiteral("q"));
            EXPECT_FALSE(window.combo->ListVisible());
            EXPECT_EQ(window.next->text(), QStringLiteral("q"));
        } else if (!c.fieldValue.isEmpty()) {
            desktop::press(Qt::Key_Tab);
        }
        if (!c.fieldValue.isEmpty()) {
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.next; }));
            platform::db::TField *zona = db.trips->FieldByName(u"ZONA");
            EXPECT_EQ(zona->IsNull() ? QStringLiteral("<null>") : zona->AsString(), c.fieldValue);
        }
    }
}

namespace {

enum class ListKind { Combo, DataAwareCombo, Lookup, PlainCombo, GridCell };

// A window as the program's are: a page control, a field before and after
// the list, a second page, F10 and an Alt+letter button that read the list's
// value, and a close that reads it too (and is refused, so the case goes on).
struct KeysWindow : QWidget
{
    KeysWindow(ListKind kind, inputfixture::TripDb &db) : kind(kind)
    {
        auto *outer = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        outer->addWidget(pages);
        auto *first = new QWidget;
        auto *layout = new QVBoxLayout(first);
        before = new QLineEdit(first);
        before->setObjectName(QStringLiteral("txtAntes"));
        layout->addWidget(before);
        switch (kind) {
        case ListKind::Combo:
        case ListKind::DataAwareCombo: {
            if (kind == ListKind::DataAwareCombo) {
                auto *dbCombo = new TDBComboBoxMv(first);
                dbCombo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
                dbCombo->SetValues({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")});
                dbCombo->SetDataSource(&db.tripSource);
                dbCombo->SetDataField(QStringLiteral("ZONA"));
                combo = dbCombo;
            } else {
                combo = new TComboBoxMv(first);
                combo->addItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
                combo->setCurrentIndex(1);
            }
            combo->OnChange = [this](TComboBoxMv *) { ++changes; };
            control = combo;
            break;
        }
        case ListKind::Lookup:
            lookup = new TDBLookupComboBoxMv(first);
            lookup->SetListSource(&db.carrierSource);
            lookup->SetKeyField(QStringLiteral("COD_TRANSP"));
            lookup->SetListField(QStringLiteral("NOMBRE"));
            lookup->SetKeyValue(platform::db::DbValue(27)); // abeto
            control = lookup;
            break;
        case ListKind::PlainCombo:
            plain = new QComboBox(first);
            plain->addItems({QStringLiteral("No Informado"), QStringLiteral("Urbano"), QStringLiteral("Rural")});
            plain->setCurrentIndex(1);
            control = plain;
            break;
        case ListKind::GridCell: {
            grid = new TDBGridMv(first);
            grid->SetDataSet(db.trips.get());
            for (int c = 0; c < grid->ColumnCount(); ++c)
                if (grid->ColumnField(c)->FieldName() == QLatin1String("ZONA"))
                    grid->setCurrentIndex(grid->Model()->index(0, c));
            grid->ColumnByField(QStringLiteral("ZONA"))->PickList = {QStringLiteral("N"), QStringLiteral("S"),
                                                                     QStringLiteral("E")};
            grid->setMinimumHeight(90);
            control = grid;
            break;
        }
        }
        layout->addWidget(control);
        next = new QLineEdit(first);
        next->setObjectName(QStringLiteral("txtSiguiente"));
        layout->addWidget(next);
        auto *obtener = new QPushButton(QStringLiteral("&Obtener"), first);
        obtener->setFocusPolicy(Qt::TabFocus);
        layout->addWidget(obtener);
        connect(obtener, &QPushButton::clicked, this, [this] { read << QStringLiteral("Alt+O ") + Value(); });
        pages->addTab(first, QStringLiteral("Uno"));
        auto *second = new QWidget;
        new QLineEdit(second);
        pages->addTab(second, QStringLiteral("Dos"));
        auto *enviar = new QAction(QStringLiteral("&Enviar"), this);
        enviar->setShortcut(QKeySequence(Qt::Key_F10));
        addAction(enviar);
        connect(enviar, &QAction::triggered, this, [this] { read << QStringLiteral("F10 ") + Value(); });
        resize(300, 300);
    }

    // The list's value as the window reads it.
    QString Value() const
    {
        switch (kind) {
        case ListKind::Combo:
        case ListKind::DataAwareCombo: return combo->lineEdit()->text();
        case ListKind::Lookup: return lookup->KeyValue().toString();
        case ListKind::PlainCombo: return plain->currentText();
        case ListKind::GridCell: {
            TDBGridInplaceEditMV *editor = grid->InplaceEditor();
            return editor && editor->isVisible() ? editor->text() : grid->DataSet()->FieldByName(u"ZONA")->AsString();
        }
        }
        return {};
    }
    bool ListOpen() const
    {
        switch (kind) {
        case ListKind::Combo:
        case ListKind::DataAwareCombo: return combo->ListVisible();
        case ListKind::Lookup: return lookup->ListVisible();
        case ListKind::PlainCombo: return plain->view()->isVisible();
        case ListKind::GridCell: return grid->InplaceEditor() && grid->InplaceEditor()->ListVisible();
        }
        return false;
    }

    void closeEvent(QCloseEvent *e) override
    {
        read << QStringLiteral("close ") + Value();
        e->ignore();
    }

    ListKind kind;
    QTabWidget *pages = nullptr;
    QLineEdit *before = nullptr, *next = nullptr;
    QWidget *control = nullptr;
    TComboBoxMv *combo = nullptr;
    TDBLookupComboBoxMv *lookup = nullptr;
    QComboBox *plain = nullptr;
    TDBGridMv *grid = nullptr;
    int changes = 0;
    QStringList read;
};

} // namespace

// Every list kind x every key with its list open, with and without Enter as
// Tab: the key first takes the list's row (Esc: the value it had), closes the
// list, then does what it does with the list closed; never typed into the
// control, never lost. What the window's F10, its Alt+letter and its closing
// read, and what the data-aware combo stores, is the row picked.
TEST(OpenLists, EveryKeyOfTheWindowTakesTheListsRowThenActs)
{
    testsupport::TestContext context(QStringLiteral("dbOpenLists"));
    Inicializacion = &context;
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
    const struct
    {
        const char *name;
        ListKind kind;
        QString typed;  // opens the list (the plain combo's opens with a click) and picks
        QString picked; // the row picked
        QString before; // the value before
        bool escAccepts = false; // the incremental-search combo accepts on Esc too
    } kinds[] = {
        {"combo", ListKind::Combo, QStringLiteral("es"), QStringLiteral("Este"), QStringLiteral("Sur"), true},
        {"data-aware combo", ListKind::DataAwareCombo, QStringLiteral("es"), QStringLiteral("Este"),
         QStringLiteral("Sur")},
        {"lookup", ListKind::Lookup, QStringLiteral("al"), QStringLiteral("150"), QStringLiteral("27")},
        {"plain combo", ListKind::PlainCombo, QStringLiteral("r"), QStringLiteral("Rural"), QStringLiteral("Urbano")},
        {"grid cell list", ListKind::GridCell, QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("S")},
    };
    enum class Then { Stays, Next, Before, Page2, Read };
    const struct
    {
        const char *name;
        desktop::Key key;
        bool accepts;   // the row picked is kept (Esc: the value before)
        Then then;      // without Enter as Tab
        QString reads;  // what the window's action read ("" none)
    } keys[] = {
        {"Enter", desktop::Key(Qt::Key_Return), true, Then::Stays, {}},
        {"Esc", desktop::Key(Qt::Key_Escape), false, Then::Stays, {}},
        {"Tab", desktop::Key(Qt::Key_Tab), true, Then::Next, {}},
        {"Shift+Tab", desktop::Key(Qt::Key_Tab, Qt::ShiftModifier), true, Then::Before, {}},
        {"Ctrl+Tab", desktop::Key(Qt::Key_Tab, Qt::ControlModifier), true, Then::Page2, {}},
        {"F10", desktop::Key(Qt::Key_F10), true, Then::Read, QStringLiteral("F10 ")},
        {"Alt+letter", desktop::Key(Qt::Key_O, Qt::AltModifier), true, Then::Read, QStringLiteral("Alt+O ")},
        {"Alt+F4", desktop::Key(Qt::Key_F4, Qt::AltModifier), true, Then::Read, QStringLiteral("close ")},
        // On the field above: the list opens below, over the next one.
        {"click elsewhere", desktop::Key(Qt::Key_unknown), true, Then::Before, {}},
    };
    for (const auto &k : kinds) {
        for (const auto &key : keys) {
            for (bool enterAsTab : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromLatin1(k.name), QString::fromLatin1(key.name),
                                      enterAsTab ? QStringLiteral("Enter as Tab") : QStringLiteral("plain Enter"))
                                 .toStdString());
                // A grid's cell edits stay in the grid: its Tab and Enter go to
                // the next cell, and its cell list closes untaken by a click
                // elsewhere. This grid takes Ctrl+Tab as a Tab to the next
                // cell, so the page switch is tried on the main window's grid.
                if (k.kind == ListKind::GridCell &&
                    (key.then == Then::Next || key.then == Then::Before || key.then == Then::Page2 ||
                     (enterAsTab && key.name == std::string("Enter"))))
                    continue;
                context.EnterPorTab = enterAsTab;
                inputfixture::TripDb db; // the trip's zone is "S"
                KeysWindow window(k.kind, db);
                ASSERT_TRUE(desktop::showAndActivate(&window));
                desktop::moveTo(window.next);
                if (k.kind == ListKind::PlainCombo) {
                    desktop::click(window.plain);
                } else if (k.kind == ListKind::GridCell) {
                    QModelIndex cell = window.grid->currentIndex();
                    desktop::click(window.grid->viewport(), window.grid->visualRect(cell).center());
                } else {
                    desktop::click(window.control == window.combo ? static_cast<QWidget *>(window.combo->lineEdit())
                                                                  : window.control);
                    desktop::press(Qt::Key_End);
                }
                desktop::type(k.typed);
                ASSERT_TRUE(desktop::waitUntil([&] { return window.ListOpen(); }));
                window.changes = 0;

                if (key.key.key == Qt::Key_unknown)
                    desktop::click(window.before);
                else
                    desktop::press(key.key);
                desktop::sync();

                EXPECT_TRUE(desktop::waitUntil([&] { return !window.ListOpen(); }));
                const bool accepts = key.accepts || k.escAccepts;
                const QString value = accepts ? k.picked : k.before;
                EXPECT_EQ(window.Value(), value);
                if (!key.reads.isEmpty()) {
                    // A button's mnemonic clicks it a moment later.
                    EXPECT_TRUE(desktop::waitUntil([&] { return !window.read.isEmpty(); }));
                    EXPECT_EQ(window.read, QStringList{key.reads + value});
                } else {
                    EXPECT_EQ(window.read, QStringList());
                }
                if (window.combo) {
                    // One acceptance per key; Esc tells none.
                    EXPECT_EQ(window.changes, accepts ? 1 : 0);
                }
                Then then = key.then;
                if (enterAsTab && key.name == std::string("Enter"))
                    then = Then::Next;
                switch (then) {
                case Then::Stays:
                    EXPECT_TRUE(window.control->isAncestorOf(desktop::focused()) || desktop::focused() == window.control);
                    break;
                case Then::Next: EXPECT_EQ(desktop::focused(), window.next); break;
                case Then::Before: EXPECT_EQ(desktop::focused(), window.before); break;
                case Then::Page2: EXPECT_EQ(window.pages->currentIndex(), 1); break;
                case Then::Read: break;
                }
                if (k.kind == ListKind::DataAwareCombo || k.kind == ListKind::GridCell) {
                    // What is stored once the record is posted.
                    window.pages->setCurrentIndex(0);
                    desktop::click(window.before);
                    desktop::sync();
                    if (db.trips->State() != platform::db::dsBrowse)
                        db.trips->Post();
                    const QString stored = db.trips->FieldByName(u"ZONA")->AsString();
                    EXPECT_EQ(stored, k.kind == ListKind::GridCell ? value : value.left(1));
                }
            }
        }
    }
    platform::ui::ApplicationShell::SetKeyHook({});
    Inicializacion = nullptr;
}

// Picking "Definido por el usuario" makes its first date the active control:
// that is the move, by Tab or by Enter as Tab; the focus does not go on past it.
TEST(OpenLists, TheUsersPeriodPickedByTabLandsInItsFirstDate)
{
    testsupport::TestContext context(QStringLiteral("dbOpenLists"));
    Inicializacion = &context;
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
    inputfixture::TripDb db;
    for (const desktop::Key key : {desktop::Key(Qt::Key_Tab), desktop::Key(Qt::Key_Return)}) {
        SCOPED_TRACE(key.key == Qt::Key_Tab ? "Tab" : "Enter as Tab");
        context.EnterPorTab = key.key == Qt::Key_Return;
        ListWindow window(Kind::Period, db);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        window.combo->setCurrentIndex(window.combo->findText(QStringLiteral("Año actual")));
        desktop::click(window.combo->lineEdit());
        desktop::press(Qt::Key_A, Qt::ControlModifier);
        desktop::type(QStringLiteral("def"));
        ASSERT_TRUE(desktop::waitUntil([&] { return window.combo->ListVisible(); }));

        desktop::press(key);

        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.from; }))
            << (desktop::focused() ? desktop::focused()->objectName().toStdString() : "nothing");
        EXPECT_EQ(window.combo->currentText(), QStringLiteral("Definido por el usuario"));
        EXPECT_EQ(window.changes.size(), 1);
    }
    platform::ui::ApplicationShell::SetKeyHook({});
    Inicializacion = nullptr;
}

// Passing through a data-aware combo the clerk did not touch changes nothing:
// no change told, the record not put into edit.
TEST(OpenLists, PassingThroughAnUntouchedDataAwareComboChangesNothing)
{
    testsupport::TestContext context(QStringLiteral("dbOpenLists"));
    Inicializacion = &context;
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetKeyHook(&TInitApp::OnMsgTabTranslate);
    for (const desktop::Key key : {desktop::Key(Qt::Key_Tab), desktop::Key(Qt::Key_Return)}) {
        SCOPED_TRACE(key.key == Qt::Key_Tab ? "Tab" : "Enter as Tab");
        context.EnterPorTab = key.key == Qt::Key_Return;
        inputfixture::TripDb db;
        ListWindow window(Kind::DataAware, db);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        desktop::click(window.combo->lineEdit());
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.combo; }));

        desktop::press(key);

        EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.next; }));
        EXPECT_EQ(window.changes, QStringList());
        EXPECT_EQ(db.trips->State(), platform::db::dsBrowse);
        EXPECT_EQ(db.trips->FieldByName(u"ZONA")->AsString(), QStringLiteral("S"));
    }
    platform::ui::ApplicationShell::SetKeyHook({});
    Inicializacion = nullptr;
}

namespace {

struct LookupWindow : QTabWidget
{
    explicit LookupWindow(inputfixture::TripDb &db)
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        lookup = new TDBLookupComboBoxMv(page);
        lookup->SetListSource(&db.carrierSource);
        lookup->SetKeyField(QStringLiteral("COD_TRANSP"));
        lookup->SetListField(QStringLiteral("NOMBRE"));
        next = new QLineEdit(page);
        layout->addWidget(lookup);
        layout->addWidget(next);
        addTab(page, QStringLiteral("Uno"));
        addTab(new QLineEdit, QStringLiteral("Dos"));
        resize(300, 160);
    }
    TDBLookupComboBoxMv *lookup = nullptr;
    QLineEdit *next = nullptr;
};

} // namespace

// A lookup's type taken back to nothing stays empty: the list the typing
// opened has no row left to take, and a Backspace in an empty box opens none.
TEST(OpenLists, ALookupEmptiedByBackspaceStaysEmpty)
{
    platform::ui::ApplicationShell::Install();
    inputfixture::TripDb db;
    LookupWindow window(db);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.lookup);
    desktop::type(QStringLiteral("al"));
    ASSERT_TRUE(desktop::waitUntil([&] { return window.lookup->ListVisible(); }));
    ASSERT_EQ(window.lookup->KeyValue().toString(), QStringLiteral("150"));
    desktop::press(Qt::Key_Backspace);
    desktop::press(Qt::Key_Backspace);

    desktop::press(Qt::Key_Tab);

    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.next; }));
    EXPECT_FALSE(window.lookup->ListVisible());
    EXPECT_TRUE(window.lookup->KeyValue().isEmptyOrNull());
    EXPECT_EQ(window.lookup->text(), QString());

    desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.lookup; }));
    desktop::press(Qt::Key_Backspace);
    desktop::sync();
    EXPECT_FALSE(window.lookup->ListVisible());
}

// Ctrl+Tab in a lookup is the page switch, list open or not: never a Tab to
// the next field of the same page.
TEST(OpenLists, CtrlTabInALookupSwitchesThePage)
{
    platform::ui::ApplicationShell::Install();
    inputfixture::TripDb db;
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "list open" : "list closed");
        LookupWindow window(db);
        window.lookup->SetKeyValue(platform::db::DbValue(27));
        ASSERT_TRUE(desktop::showAndActivate(&window));
        desktop::click(window.lookup);
        if (open) {
            desktop::type(QStringLiteral("al"));
            ASSERT_TRUE(desktop::waitUntil([&] { return window.lookup->ListVisible(); }));
        }

        desktop::press(Qt::Key_Tab, Qt::ControlModifier);

        EXPECT_TRUE(desktop::waitUntil([&] { return window.currentIndex() == 1; }));
        EXPECT_FALSE(window.lookup->ListVisible());
        EXPECT_EQ(window.lookup->KeyValue().toString(), open ? QStringLiteral("150") : QStringLiteral("27"));
        EXPECT_EQ(window.next->text(), QString());
    }
}
