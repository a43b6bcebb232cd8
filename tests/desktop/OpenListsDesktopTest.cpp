// An open drop-down list owns Enter, Esc and Tab on a real desktop: each key
// accepts once, by the control's own rules, with the item the clerk sees,
// and then moves on as the key says.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/MainWindowDesktopFixture.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "controls/UCWDBGridMv.h"
#include "support/ContextDoubles.h"

#include "controls/UCWCombo.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"
#include "cot/ufrmSeleccionComprobante.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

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
// read, and what the data-aware combo stores, is the row picked. A list left
// by the mouse (a click elsewhere in the window, on its title bar or in
// another window, or another window opening and taking the focus) ends alike
// on every road: as a press elsewhere ends it.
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
        bool outsideTakes = true; // a press elsewhere takes the row (a grid's cell list drops it)
        // Else the list is opened by these keys, in the control reached by Tab
        // from the field before, and the row picked with the arrows.
        QList<desktop::Key> opens = {};
    } kinds[] = {
        {"combo", ListKind::Combo, QStringLiteral("es"), QStringLiteral("Este"), QStringLiteral("Sur"), true},
        {"data-aware combo", ListKind::DataAwareCombo, QStringLiteral("es"), QStringLiteral("Este"),
         QStringLiteral("Sur")},
        {"lookup", ListKind::Lookup, QStringLiteral("al"), QStringLiteral("150"), QStringLiteral("27")},
        {"plain combo", ListKind::PlainCombo, QStringLiteral("r"), QStringLiteral("Rural"), QStringLiteral("Urbano")},
        {"grid cell list", ListKind::GridCell, QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("S"), false,
         false},
        {"lookup opened by Alt+Down", ListKind::Lookup, {}, QStringLiteral("150"), QStringLiteral("27"), false, true,
         {desktop::Key(Qt::Key_Down, Qt::AltModifier), desktop::Key(Qt::Key_Down)}},
        {"lookup opened by F4", ListKind::Lookup, {}, QStringLiteral("150"), QStringLiteral("27"), false, true,
         {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Down)}},
        {"grid cell list opened by Alt+Down", ListKind::GridCell, {}, QStringLiteral("E"), QStringLiteral("S"), false,
         false, {desktop::Key(Qt::Key_Down, Qt::AltModifier), desktop::Key(Qt::Key_Down)}},
        {"grid cell list opened by F4", ListKind::GridCell, {}, QStringLiteral("E"), QStringLiteral("S"), false,
         false, {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Down)}},
        {"data-aware combo opened by F4", ListKind::DataAwareCombo, {}, QStringLiteral("Este"), QStringLiteral("Sur"),
         false, true, {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Down)}},
        {"plain combo opened by Alt+Down", ListKind::PlainCombo, {}, QStringLiteral("Rural"), QStringLiteral("Urbano"),
         false, true, {desktop::Key(Qt::Key_Down, Qt::AltModifier), desktop::Key(Qt::Key_Down)}},
        // Alt+Up opens as Alt+Down does: the value stays until a row is picked.
        {"plain combo opened by Alt+Up", ListKind::PlainCombo, {}, QStringLiteral("Rural"), QStringLiteral("Urbano"),
         false, true, {desktop::Key(Qt::Key_Up, Qt::AltModifier), desktop::Key(Qt::Key_Down)}},
        {"data-aware combo opened by Alt+Up", ListKind::DataAwareCombo, {}, QStringLiteral("Este"),
         QStringLiteral("Sur"), false, true, {desktop::Key(Qt::Key_Up, Qt::AltModifier), desktop::Key(Qt::Key_Down)}},
    };
    enum class Then { Stays, Next, Before, Page2, Read, OtherWindow };
    // InTheBurst: the key goes in one burst with the typing that opens the
    // list, all of it in the X server before the program read the first key.
    enum class Road { Key, ClickBefore, TitleBar, OtherWindowOpens, ClickInOtherWindow, InTheBurst };
    const struct
    {
        const char *name;
        desktop::Key key;
        bool accepts;   // the row picked is kept (Esc: the value before)
        Then then;      // without Enter as Tab
        QString reads;  // what the window's action read ("" none)
        Road road = Road::Key;
    } keys[] = {
        {"Enter", desktop::Key(Qt::Key_Return), true, Then::Stays, {}},
        {"Esc", desktop::Key(Qt::Key_Escape), false, Then::Stays, {}},
        {"Tab", desktop::Key(Qt::Key_Tab), true, Then::Next, {}},
        {"Shift+Tab", desktop::Key(Qt::Key_Tab, Qt::ShiftModifier), true, Then::Before, {}},
        {"Ctrl+Tab", desktop::Key(Qt::Key_Tab, Qt::ControlModifier), true, Then::Page2, {}},
        {"F10", desktop::Key(Qt::Key_F10), true, Then::Read, QStringLiteral("F10 ")},
        {"Alt+letter", desktop::Key(Qt::Key_O, Qt::AltModifier), true, Then::Read, QStringLiteral("Alt+O ")},
        {"Alt+F4", desktop::Key(Qt::Key_F4, Qt::AltModifier), true, Then::Read, QStringLiteral("close ")},
        // The list does not hold the keyboard yet: the window manager takes the key.
        {"Alt+F4 with the typing that opens the list", desktop::Key(Qt::Key_F4, Qt::AltModifier), true, Then::Read,
         QStringLiteral("close "), Road::InTheBurst},
        // The keys that open a list close it as Enter would: nothing more.
        {"F4", desktop::Key(Qt::Key_F4), true, Then::Stays, {}},
        {"Alt+Down", desktop::Key(Qt::Key_Down, Qt::AltModifier), true, Then::Stays, {}},
        {"Alt+Up", desktop::Key(Qt::Key_Up, Qt::AltModifier), true, Then::Stays, {}},
        // On the field above: the list opens below, over the next one.
        {"click elsewhere", desktop::Key(Qt::Key_unknown), true, Then::Before, {}, Road::ClickBefore},
        {"click on the title bar", desktop::Key(Qt::Key_unknown), true, Then::Stays, {}, Road::TitleBar},
        {"another window opens and takes the focus", desktop::Key(Qt::Key_unknown), true, Then::OtherWindow, {},
         Road::OtherWindowOpens},
        {"click in another window", desktop::Key(Qt::Key_unknown), true, Then::OtherWindow, {},
         Road::ClickInOtherWindow},
    };
    for (const auto &k : kinds) {
        for (const auto &key : keys) {
            for (bool enterAsTab : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QString::fromLatin1(k.name), QString::fromLatin1(key.name),
                                      enterAsTab ? QStringLiteral("Enter as Tab") : QStringLiteral("plain Enter"))
                                 .toStdString());
                // A grid's cell edits stay in the grid: its Tab and Enter go to
                // the next cell.
                if (k.kind == ListKind::GridCell && key.road == Road::Key &&
                    (key.then == Then::Next || key.then == Then::Before ||
                     (enterAsTab && key.name == std::string("Enter"))))
                    continue;
                if (key.road == Road::InTheBurst && (!k.opens.isEmpty() || k.kind == ListKind::PlainCombo))
                    continue; // no typing opens the list
                // Each case is progress: the desktop's watchdog (no progress
                // for 120 s ends a test) starts again, so the whole table may
                // take longer on a busy machine.
                ::alarm(120);
                context.EnterPorTab = enterAsTab;
                inputfixture::TripDb db; // the trip's zone is "S"
                // Another window, beside this one: the one the clerk clicks in
                // is there from the start.
                QWidget other;
                other.setWindowTitle(QStringLiteral("Otra"));
                auto *otherEdit = new QLineEdit(&other);
                other.resize(220, 60);
                other.move(700, 600);
                if (key.road == Road::ClickInOtherWindow) {
                    ASSERT_TRUE(desktop::showAndActivate(&other));
                }
                KeysWindow window(k.kind, db);
                window.move(60, 60);
                ASSERT_TRUE(desktop::showAndActivate(&window));
                desktop::moveTo(window.next);
                if (!k.opens.isEmpty()) {
                    desktop::click(window.before);
                    desktop::press(Qt::Key_Tab);
                    ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.control; }));
                    ASSERT_FALSE(window.ListOpen());
                    for (const desktop::Key &open : k.opens)
                        desktop::press(open);
                } else if (k.kind == ListKind::PlainCombo) {
                    desktop::click(window.plain);
                } else if (k.kind == ListKind::GridCell) {
                    QModelIndex cell = window.grid->currentIndex();
                    desktop::click(window.grid->viewport(), window.grid->visualRect(cell).center());
                } else {
                    desktop::click(window.control == window.combo ? static_cast<QWidget *>(window.combo->lineEdit())
                                                                  : window.control);
                    desktop::press(Qt::Key_End);
                }
                if (key.road == Road::InTheBurst) {
                    QList<desktop::Key> burst;
                    for (const QChar c : k.typed)
                        burst << desktop::Key(Qt::Key(c.toUpper().unicode()),
                                              c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
                    window.changes = 0;
                    desktop::pressAhead(burst << key.key);
                } else {
                    desktop::type(k.typed);
                    ASSERT_TRUE(desktop::waitUntil([&] { return window.ListOpen(); }));
                    window.changes = 0;
                }

                switch (key.road) {
                case Road::InTheBurst: break;
                case Road::Key: desktop::press(key.key); break;
                case Road::ClickBefore: desktop::click(window.before); break;
                case Road::TitleBar: desktop::clickTitleBar(&window); break;
                case Road::OtherWindowOpens: ASSERT_TRUE(desktop::showAndActivate(&other)); break;
                case Road::ClickInOtherWindow: desktop::click(otherEdit); break;
                }
                desktop::sync();

                EXPECT_TRUE(desktop::waitUntil([&] { return !window.ListOpen(); }));
                const bool byKey = key.road == Road::Key || key.road == Road::InTheBurst;
                const bool accepts = (key.accepts || k.escAccepts) && (byKey || k.outsideTakes);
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
                case Then::OtherWindow:
                    EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == otherEdit; }));
                    break;
                }
                // The key has done its work: no list opens again after it.
                desktop::sync();
                EXPECT_FALSE(window.ListOpen());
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

// A row whose taking brings a message (the window checks the value) holds
// the window's key until the message is answered: then the key acts, with the
// row picked, and a key typed at once after the answer acts after it.
TEST(OpenLists, AWindowKeyWhosePickBringsAMessageActsOnceItIsAnswered)
{
    testsupport::TestContext context(QStringLiteral("dbOpenListsMessage"));
    Inicializacion = &context;
    platform::ui::ApplicationShell::Install();
    const struct
    {
        const char *name;
        ListKind kind;
        QString typed;
        QString picked;
    } kinds[] = {
        {"combo", ListKind::Combo, QStringLiteral("es"), QStringLiteral("Este")},
        {"lookup", ListKind::Lookup, QStringLiteral("al"), QStringLiteral("150")},
        {"plain combo", ListKind::PlainCombo, QStringLiteral("r"), QStringLiteral("Rural")},
    };
    const struct
    {
        const char *name;
        desktop::Key key;
        desktop::Key then; // typed at once after the answer
        QStringList reads;
    } keys[] = {
        {"F10, then Alt+O", desktop::Key(Qt::Key_F10), desktop::Key(Qt::Key_O, Qt::AltModifier),
         {QStringLiteral("F10 "), QStringLiteral("Alt+O ")}},
        {"Alt+O, then F10", desktop::Key(Qt::Key_O, Qt::AltModifier), desktop::Key(Qt::Key_F10),
         {QStringLiteral("Alt+O "), QStringLiteral("F10 ")}},
    };
    const QString aviso = QStringLiteral("Revise el valor elegido");
    for (const auto &k : kinds) {
        for (const auto &key : keys) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(k.name), QString::fromLatin1(key.name)).toStdString());
            inputfixture::TripDb db;
            KeysWindow window(k.kind, db);
            const auto check = [&] { MirvaMessageBox(aviso, QStringLiteral("Prueba"), MB_OK | MB_ICONWARNING); };
            if (window.combo)
                window.combo->OnChange = [&](TComboBoxMv *) { check(); };
            if (window.lookup)
                window.lookup->OnKeyValueAccepted = [&](TDBLookupControlMV *) { check(); };
            if (window.plain)
                QObject::connect(window.plain, &QComboBox::activated, &window, check);
            window.move(60, 60);
            ASSERT_TRUE(desktop::showAndActivate(&window));
            desktop::moveTo(window.next);
            if (window.plain) {
                desktop::click(window.plain);
            } else {
                desktop::click(window.combo ? static_cast<QWidget *>(window.combo->lineEdit()) : window.control);
                desktop::press(Qt::Key_End);
            }
            desktop::type(k.typed);
            ASSERT_TRUE(desktop::waitUntil([&] { return window.ListOpen(); }));
            {
                desktop::ModalAnswer answer(
                    QList<desktop::ModalAnswer::Answer>{{desktop::Key(Qt::Key_Return), key.then}});
                answer.atOnce = true;

                desktop::press(key.key);
                ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }));
                desktop::sync();
                EXPECT_EQ(answer.texts(), QStringList{aviso});
            }
            EXPECT_TRUE(desktop::waitUntil([&] { return window.read.size() >= 2; }));
            desktop::sync();
            EXPECT_FALSE(window.ListOpen());
            EXPECT_EQ(window.read, QStringList({key.reads.at(0) + k.picked, key.reads.at(1) + k.picked}));
        }
    }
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
        // Last in the focus chain: Tab goes from the lookup to the edit.
        grid = new TDBGridMv(page);
        grid->SetDataSet(db.trips.get());
        grid->ColumnByField(QStringLiteral("ZONA"))->PickList = {QStringLiteral("N"), QStringLiteral("S"),
                                                                 QStringLiteral("E")};
        grid->setMinimumHeight(90);
        layout->addWidget(lookup);
        layout->addWidget(next);
        layout->addWidget(grid);
        addTab(page, QStringLiteral("Uno"));
        addTab(new QLineEdit, QStringLiteral("Dos"));
        resize(420, 260);
    }
    QModelIndex Cell(const QString &field) const
    {
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->ColumnField(c)->FieldName() == field)
                return grid->Model()->index(0, c);
        return {};
    }
    TDBLookupComboBoxMv *lookup = nullptr;
    QLineEdit *next = nullptr;
    TDBGridMv *grid = nullptr;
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

// The keys that close a lookup's list without leaving it (Enter where it is
// no Tab, F4, Alt+Down, Alt+Up) take no row for typing that begins none: the
// text stays as typed, nothing is said, and the refusal comes once on the
// road out; Esc then goes back to the key and text of before the typing.
// Typing that begins a row takes it.
TEST(OpenLists, AKeyThatClosesALookupsListKeepsTypingThatBeginsNoRowForTheWayOut)
{
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
    const struct
    {
        const char *name;
        desktop::Key key;
        bool undoes = false; // back to the key of before, whatever was typed
    } closings[] = {
        {"Enter", desktop::Key(Qt::Key_Return)},
        {"F4", desktop::Key(Qt::Key_F4)},
        {"Alt+Down", desktop::Key(Qt::Key_Down, Qt::AltModifier)},
        {"Alt+Up", desktop::Key(Qt::Key_Up, Qt::AltModifier)},
        {"Esc", desktop::Key(Qt::Key_Escape), true},
    };
    const struct
    {
        const char *name;
        QString typed;
        QString key; // then
        QString shown;
    } typings[] = {
        {"no row begins with it", QStringLiteral("xy"), QStringLiteral("27"), QStringLiteral("xy")},
        {"a row begins with it", QStringLiteral("al"), QStringLiteral("150"), QStringLiteral("ALFA")},
    };
    const QString message = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    for (const auto &k : closings) {
        for (const auto &t : typings) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QString::fromLatin1(k.name), QString::fromLatin1(t.name)).toStdString());
            inputfixture::TripDb db;
            LookupWindow window(db);
            window.lookup->SetKeyValue(platform::db::DbValue(27));
            ASSERT_TRUE(desktop::showAndActivate(&window));
            desktop::click(window.lookup);
            ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.lookup; }));
            desktop::type(t.typed);
            ASSERT_TRUE(desktop::waitUntil([&] { return window.lookup->ListVisible(); }));
            desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));

            desktop::press(k.key);
            desktop::sync();

            EXPECT_TRUE(desktop::waitUntil([&] { return !window.lookup->ListVisible(); }));
            EXPECT_EQ(answer.texts(), QStringList());
            EXPECT_EQ(desktop::focused(), window.lookup);
            EXPECT_EQ(window.lookup->text(), k.undoes ? QStringLiteral("abeto") : t.shown);
            EXPECT_EQ(window.lookup->KeyValue().toString(), k.undoes ? QStringLiteral("27") : t.key);
            if (k.undoes || t.key != QLatin1String("27"))
                continue;

            desktop::press(Qt::Key_Tab);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
            EXPECT_EQ(answer.texts(), QStringList{message});
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.lookup; }));
            EXPECT_EQ(window.lookup->text(), t.typed);
            EXPECT_EQ(window.lookup->KeyValue().toString(), QStringLiteral("27"));

            desktop::press(Qt::Key_Escape);
            desktop::sync();
            EXPECT_EQ(window.lookup->text(), QStringLiteral("abeto"));
            EXPECT_EQ(window.lookup->KeyValue().toString(), QStringLiteral("27"));
            desktop::press(Qt::Key_Tab);
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == window.next; }));
            EXPECT_EQ(answer.answered(), 1);
        }
    }
    platform::ui::ApplicationShell::SetExceptionHandler({});
}

// Ctrl+Tab and Ctrl+Shift+Tab are the page switch from the lookup and from
// the grid, with their list or cell editor open or not: never a Tab to the
// next field or cell. The field is left once on the way: the lookup's list
// takes its row, a cell's good text is stored, and a text the cell cannot
// take is refused with one message, the page and the text staying.
TEST(OpenLists, CtrlTabSwitchesThePageFromTheLookupAndTheGrid)
{
    platform::ui::ApplicationShell::Install();
    platform::ui::ApplicationShell::SetExceptionHandler(&TInitApp::AppException);
    enum class Field { Lookup, Grid };
    const struct
    {
        const char *name;
        Field field;
        QString column;  // the grid's cell
        QString typed;   // typed there before the key
        bool listOpen;   // the typing opened the list
        QString value;   // the lookup's key or the cell's field afterwards
        QString message; // the one message of a refused text; none: the page switches
    } cases[] = {
        {"lookup, list closed", Field::Lookup, {}, {}, false, QStringLiteral("27"), {}},
        {"lookup, list open", Field::Lookup, {}, QStringLiteral("al"), true, QStringLiteral("150"), {}},
        {"grid, editor closed", Field::Grid, QStringLiteral("IMPORTE"), {}, false, QStringLiteral("1234.5"), {}},
        {"grid, editor open", Field::Grid, QStringLiteral("IMPORTE"), QStringLiteral("55"), false, QStringLiteral("55"),
         {}},
        {"grid, editor open on a text the cell refuses", Field::Grid, QStringLiteral("IMPORTE"), QStringLiteral("-"),
         false, QStringLiteral("1234.5"), QStringLiteral("El valor ingresado - no es de tipo numérico")},
        {"grid, cell list open", Field::Grid, QStringLiteral("ZONA"), QStringLiteral("E"), true, QStringLiteral("E"), {}},
    };
    for (const auto &c : cases) {
        for (const desktop::Key key :
             {desktop::Key(Qt::Key_Tab, Qt::ControlModifier),
              desktop::Key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier)}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QString::fromLatin1(c.name),
                                  key.modifiers & Qt::ShiftModifier ? QStringLiteral("Ctrl+Shift+Tab")
                                                                    : QStringLiteral("Ctrl+Tab"))
                             .toStdString());
            inputfixture::TripDb db;
            LookupWindow window(db);
            window.lookup->SetKeyValue(platform::db::DbValue(27));
            const QModelIndex cell = window.Cell(c.column);
            if (c.field == Field::Grid)
                window.grid->setCurrentIndex(cell);
            ASSERT_TRUE(desktop::showAndActivate(&window));
            const auto listOpen = [&] {
                if (c.field == Field::Lookup)
                    return window.lookup->ListVisible();
                return window.grid->InplaceEditor() && window.grid->InplaceEditor()->ListVisible();
            };
            if (c.field == Field::Lookup)
                desktop::click(window.lookup);
            else
                desktop::click(window.grid->viewport(), window.grid->visualRect(cell).center());
            desktop::type(c.typed);
            if (c.listOpen) {
                ASSERT_TRUE(desktop::waitUntil(listOpen));
            }
            desktop::ModalAnswer answer(desktop::Key(Qt::Key_Return));

            desktop::press(key);
            desktop::sync();
            ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));

            EXPECT_FALSE(listOpen());
            EXPECT_EQ(answer.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
            EXPECT_EQ(window.currentIndex(), c.message.isEmpty() ? 1 : 0);
            EXPECT_EQ(window.next->text(), QString());
            if (c.field == Field::Lookup) {
                EXPECT_EQ(window.lookup->KeyValue().toString(), c.value);
                continue;
            }
            // Still on its cell: the key moved no cursor.
            EXPECT_EQ(window.grid->currentIndex().row(), cell.row());
            EXPECT_EQ(window.grid->currentIndex().column(), cell.column());
            if (!c.message.isEmpty()) {
                EXPECT_TRUE(desktop::waitUntil([&] {
                    return window.grid->InplaceEditor() && desktop::focused() == window.grid->InplaceEditor();
                }));
                EXPECT_EQ(window.grid->InplaceEditor() ? window.grid->InplaceEditor()->text() : QString(), c.typed);
            }
            EXPECT_EQ(db.trips->FieldByName(c.column)->AsString(), c.value);
        }
    }
    platform::ui::ApplicationShell::SetExceptionHandler({});
}

namespace {

class OpenListsMainWindow : public MainWindowDesktopErrorsFixture
{};

} // namespace

// The destination's cell of the main window's selection grid, current but
// not edited: F4 and Alt+Down open its list on the cell's value, as on any
// list; Down and Enter take the next item, and the delivery address follows
// it as it does after a pick with the mouse.
TEST_F(OpenListsMainWindow, F4AndAltDownOpenTheSelectionGridsDestinationList)
{
    Abrir();
    TeclearUnaFactura();
    if (HasFatalFailure())
        return;
    QTableView *grilla = window->cxGridDBTableView2;
    platform::db::TDataSet *registro = dm->cmdSeleccionComprobantes;
    QModelIndex celda;
    for (int c = 0; c < window->ModeloSeleccion->columnCount(); ++c)
        if (window->ModeloSeleccion->FieldAt(c)->FieldName() == QLatin1String("Destino"))
            celda = window->ModeloSeleccion->index(0, c);
    ASSERT_TRUE(celda.isValid());
    const auto lista = [&] { return qobject_cast<QComboBox *>(grilla->indexWidget(celda)); };
    const auto domicilio = [&] {
        QStringList d;
        for (const char16_t *campo : {u"Cod_Postal", u"Localidad_T", u"Dom_Trans"})
            d << registro->FieldByName(campo)->AsString();
        return d;
    };
    dm->ModificarDatosEnGrilla(QStringLiteral("T"));
    const QStringList delTransportista = domicilio();
    dm->ModificarDatosEnGrilla(QStringLiteral("C"));
    const QStringList delCliente = domicilio();
    ASSERT_NE(delTransportista, delCliente);

    for (const desktop::Key &key : {desktop::Key(Qt::Key_F4), desktop::Key(Qt::Key_Down, Qt::AltModifier)}) {
        SCOPED_TRACE(key.modifiers ? "Alt+Down" : "F4");
        dm->ModificarDatosEnGrilla(QStringLiteral("C"));
        desktop::click(window->txtNroComp);
        grilla->scrollTo(celda);
        desktop::click(grilla->viewport(), grilla->visualRect(celda).center());
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == grilla && grilla->currentIndex() == celda; }));
        ASSERT_EQ(lista(), nullptr);

        desktop::press(key);

        const bool abierta = desktop::waitUntil([&] { return lista() && lista()->view()->isVisible(); }, 3000);
        EXPECT_TRUE(abierta);
        if (!abierta)
            continue;
        EXPECT_EQ(lista()->currentText(), QStringLiteral("Cliente"));
        EXPECT_EQ(grilla->currentIndex(), celda);
        desktop::press(Qt::Key_Down);
        desktop::press(Qt::Key_Return);
        EXPECT_TRUE(desktop::waitUntil([&] { return !lista() || !lista()->view()->isVisible(); }));
        desktop::sync();
        EXPECT_EQ(grilla->currentIndex(), celda);
        EXPECT_EQ(registro->FieldByName(u"Destino")->AsString(), QStringLiteral("Transportista"));
        EXPECT_EQ(domicilio(), delTransportista);
    }
}

// Typing that opens a lookup's list and Alt+F4 in one burst, every key in
// the X server before the program read the first: the list does not hold the
// keyboard yet, so the window manager takes Alt+F4, and its close comes
// while the list is open. The list takes its row, then the window closes as
// with the list closed: typing that begins no row is refused once, and the
// window stays; a row begun is taken, then the main window asks to leave and
// the selection dialog closes.
TEST_F(OpenListsMainWindow, AltF4TypedWithTheKeysThatOpenALookupsListActsOnceTheListCloses)
{
    Abrir();
    const QString refusal = QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista.");
    const QString leave = QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?");
    const desktop::Key altF4(Qt::Key_F4, Qt::AltModifier);
    const QList<desktop::Key> twenty{desktop::Key(Qt::Key_2), desktop::Key(Qt::Key_0)};
    const QList<desktop::Key> tra{desktop::Key(Qt::Key_T, Qt::ShiftModifier), desktop::Key(Qt::Key_R),
                                  desktop::Key(Qt::Key_A)};
    const QString sur = QStringLiteral("Transportes del Sur S.A.");
    const struct
    {
        const char *name;
        bool dialog; // the selection dialog's carrier, else the main window's
        QList<desktop::Key> typed;
        QList<desktop::ModalAnswer::Answer> answers;
        QStringList texts; // the messages and questions that came
        QString shown;     // the lookup's text and key then
        QString key;
        bool closes; // the window is gone
    } cases[] = {
        {"main window, no row begins with it", false, twenty, {{desktop::Key(Qt::Key_Return)}}, {refusal},
         QStringLiteral("20"), QStringLiteral("T02"), false},
        {"main window, a row begins with it", false, tra, {{desktop::Key(Qt::Key_N, Qt::AltModifier)}}, {leave}, sur,
         QStringLiteral("T01"), false},
        {"selection dialog, no row begins with it", true, twenty, {{desktop::Key(Qt::Key_Return)}}, {refusal},
         QStringLiteral("20"), QString(), false},
        {"selection dialog, a row begins with it", true, tra, {}, {}, sur, QStringLiteral("T01"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfrmSeleccionComprobante> dialog;
        TDBLookupComboBoxMv *lookup = window->DBLookupTransporte;
        QWidget *shell = window.get();
        ASSERT_TRUE(window->isVisible());
        if (c.dialog) {
            dialog = std::make_unique<TfrmSeleccionComprobante>(window.get(), dm.get());
            ASSERT_TRUE(desktop::showAndActivate(dialog.get()));
            lookup = dialog->DBLookupTransporte;
            shell = dialog.get();
        } else {
            window->cxPageControl1->setCurrentWidget(window->cxTabSheet1);
            ASSERT_TRUE(desktop::waitForInputFocus(window.get()));
            lookup->SetKeyValue(platform::db::DbValue(QStringLiteral("T02")));
        }
        desktop::click(lookup);
        ASSERT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lookup; }));
        ASSERT_FALSE(lookup->ListVisible());
        desktop::ModalAnswer answer(c.answers);

        desktop::pressAhead(QList<desktop::Key>(c.typed) << altF4);
        const bool acted = desktop::waitUntil([&] {
            return answer.answered() == c.texts.size() && shell->isVisible() != c.closes;
        });
        EXPECT_TRUE(acted) << "the close was lost; messages: " << answer.texts().join(u'\n').toStdString();
        if (!acted)
            continue;
        desktop::sync();
        ASSERT_TRUE(desktop::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));

        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(u'\n').toStdString();
        EXPECT_EQ(answer.texts(), c.texts);
        EXPECT_EQ(answer.unexpected(), 0);
        EXPECT_EQ(shell->isVisible(), !c.closes);
        EXPECT_FALSE(lookup->ListVisible());
        EXPECT_EQ(lookup->text(), c.shown);
        EXPECT_EQ(lookup->KeyValue().toString(), c.key);
        if (!c.closes) {
            EXPECT_TRUE(desktop::waitUntil([&] { return desktop::focused() == lookup; }));
        }
    }
}
