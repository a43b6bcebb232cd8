// An open drop-down list owns Enter, Esc and Tab on a real desktop: each key
// accepts once, by the control's own rules, with the item the clerk sees,
// and then moves on as the key says.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/InputFixture.h"

#include "controls/UCWCombo.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractItemView>
#include <QLineEdit>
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
