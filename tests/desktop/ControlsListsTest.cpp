// The controls' drop-down lists on a real desktop: a pick from an open list
// is accepted once, and a click elsewhere closes the list and still reaches
// what was clicked.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "controls/GridFixture.h"
#include "controls/InputFixture.h"

#include "controls/UCWCombo.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWPeriod.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/SystemClock.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Opens a combo's list with a click on its arrow and picks a row with a click.
void pickWithTheMouse(QComboBox *combo, const QString &item)
{
    // Eight pixels in from the right edge and half way down lies on the arrow: a combo 120 wide
    // and 24 high is clicked at (112, 12). A failed ASSERT in this helper returns only to the
    // caller, which goes on to its own checks.
    desktop::click(combo, QPoint(combo->width() - 8, combo->height() / 2));
    ASSERT_TRUE(desktop::waitUntil([&] { return combo->view()->isVisible(); }));
    // findText gives -1 for an item that is not in the list, which makes the index invalid and
    // stops here instead of clicking at a meaningless spot.
    const QModelIndex index = combo->model()->index(combo->findText(item), combo->modelColumn());
    ASSERT_TRUE(index.isValid());
    // visualRect is in the viewport's coordinates, so the click has to go to the viewport and not
    // to the view around it.
    desktop::click(combo->view()->viewport(), combo->view()->visualRect(index).center());
    ASSERT_TRUE(desktop::waitUntil([&] { return !combo->view()->isVisible(); }));
    desktop::sync();
}

} // namespace

TEST(ControlsLists, APickFromTheOpenListIsAcceptedOnce)
{
    inputfixture::TripDb db;
    for (bool dataAware : {false, true}) {
        SCOPED_TRACE(dataAware ? "data-aware combo" : "combo");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        TComboBoxMv *combo;
        if (dataAware) {
            auto *dbCombo = new TDBComboBoxMv(&window);
            dbCombo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
            // Items and values match by position: "Este" is the third text and "E" the third
            // value, so picking the one must store the other in ZONA.
            dbCombo->SetValues({QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("E")});
            dbCombo->SetDataSource(&db.tripSource);
            dbCombo->SetDataField(QStringLiteral("ZONA"));
            combo = dbCombo;
        } else {
            combo = new TComboBoxMv(&window);
            combo->addItems({QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Este")});
        }
        layout->addWidget(combo);
        auto *other = new QPushButton(QStringLiteral("Otro"), &window);
        layout->addWidget(other);
        QStringList changes, clicks;
        // Set after the items are in, so filling the combo is not recorded. Each call adds an
        // entry, so a pick told twice, say on the mouse release and again as the list closes,
        // would make the one-entry comparisons fail.
        combo->OnChange = [&](TComboBoxMv *c) { changes << c->currentText(); };
        combo->OnClick = [&](TComboBoxMv *c) { clicks << c->currentText(); };
        window.resize(240, 90);
        ASSERT_TRUE(desktop::showAndActivate(&window));

        pickWithTheMouse(combo, QStringLiteral("Este"));

        EXPECT_EQ(changes, QStringList{QStringLiteral("Este")});
        EXPECT_EQ(clicks, QStringList{QStringLiteral("Este")});
        EXPECT_EQ(combo->currentText(), QStringLiteral("Este"));
        EXPECT_EQ(desktop::focused(), combo);
        if (dataAware) {
            // The field is read once Tab has left the combo, and the edit is cancelled afterwards
            // so that the record is not left changed.
            desktop::press(Qt::Key_Tab);
            EXPECT_EQ(db.trips->FieldByName(u"ZONA")->AsString(), QStringLiteral("E"));
            db.trips->Cancel();
        }
    }
}

TEST(ControlsLists, PickingAComputedPeriodWhileTheUsersOneShowsKeepsTheFocusOnTheCombo)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *period = new TPeriodMv(&window);
    auto *from = new TDateFromMv(&window);
    from->setObjectName(QStringLiteral("Desde"));
    auto *to = new TDateToMv(&window);
    period->SetFunctionPeriodSet({fpDefUser, fpHoy, fpAnioActual});
    period->SetDateFromControl(from);
    period->SetDateToControl(to);
    // The list's type is spelled out because the three pointers have different types, from which
    // none could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{period, from, to})
        layout->addWidget(w);
    int clicks = 0;
    period->OnClick = [&](TComboBoxMv *) { ++clicks; };
    window.resize(260, 120);
    ASSERT_TRUE(desktop::showAndActivate(&window));
    // The pick has to start from the user-defined period, since leaving that one is the case under
    // test. It is only asserted, not chosen, so it must be what the combo shows by itself.
    ASSERT_EQ(period->currentText(), QStringLiteral("Definido por el usuario"));

    pickWithTheMouse(period, QStringLiteral("Año actual"));

    // The expected dates follow the application's clock, so the test is not tied to a year: in
    // 2024 the edits must show 1 January 2024 and 31 December 2024.
    const int year = platform::win::SystemClock::now().date().year();
    EXPECT_EQ(period->currentText(), QStringLiteral("Año actual"));
    EXPECT_EQ(from->DateTime().toDate(), QDate(year, 1, 1));
    EXPECT_EQ(to->DateTime().toDate(), QDate(year, 12, 31));
    EXPECT_EQ(desktop::focused(), period);
    // The refresh of the computed period and the choice each tell once.
    EXPECT_EQ(clicks, 2);
}

TEST(ControlsLists, AClickElsewhereClosesTheOpenListAndReachesWhatWasClicked)
{
    platform::ui::ApplicationShell::Install();
    inputfixture::TripDb db;
    for (bool lookup : {false, true}) {
        SCOPED_TRACE(lookup ? "lookup combo" : "combo");
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *button = new QPushButton(QStringLiteral("Aceptar"), &window);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        layout->addWidget(button);
        auto *combo = new TComboBoxMv(&window);
        combo->addItems({QStringLiteral("Norte"), QStringLiteral("Sur")});
        auto *carrier = new TDBLookupComboBoxMv(&window);
        carrier->SetListSource(&db.carrierSource);
        carrier->SetKeyField(QStringLiteral("COD_TRANSP"));
        carrier->SetListField(QStringLiteral("NOMBRE"));
        layout->addWidget(combo);
        layout->addWidget(carrier);
        window.resize(260, 160);
        ASSERT_TRUE(desktop::showAndActivate(&window));
        // Hides the difference between the two controls: the lookup combo reports its own list,
        // the plain one is asked through its view. The waits before and after the click then read
        // the same for both.
        const auto listOpen = [&] { return lookup ? carrier->ListVisible() : combo->view()->isVisible(); };
        if (lookup) {
            desktop::click(carrier);
            desktop::press(Qt::Key_Down, Qt::AltModifier);
        } else {
            desktop::click(combo, QPoint(combo->width() - 8, combo->height() / 2));
        }
        ASSERT_TRUE(desktop::waitUntil(listOpen));

        // A single click has to do both jobs. If closing the list swallowed it, clicks would stay
        // 0; if the button got the press without the release, isDown() would still be true.
        desktop::click(button);

        EXPECT_TRUE(desktop::waitUntil([&] { return !listOpen(); }));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(button->isDown());
        EXPECT_EQ(desktop::focused(), button);
    }
}

namespace {

// The constructor leaves the first row's NOMBRE cell with its list opened by typing, so each test
// starts from there. ASSERT cannot be used in a constructor, which is why the tests themselves
// check that the editor exists and wait for its list.
class GridListOnDesktop : public testsupport::GridFixture
{
protected:
    GridListOnDesktop()
    {
        platform::ui::ApplicationShell::Install();
        // A tool button never takes the focus: only cancel mode tells the editor.
        tool = new QToolButton(&window);
        tool->setText(QStringLiteral("Primero"));
        tool->setFocusPolicy(Qt::NoFocus);
        window.layout()->addWidget(tool);
        QObject::connect(tool, &QToolButton::clicked, [this] { ++toolClicks; });
        // Has to be in place before the letter is typed, as it gives the cell a list to open.
        // "Otro" differs from the stored "Art 1", so taking it by mistake would show in the field.
        grid->ColumnByField(QStringLiteral("NOMBRE"))->PickList = {QStringLiteral("Art 1"), QStringLiteral("Otro")};
        EXPECT_TRUE(desktop::showAndActivate(&window));
        desktop::click(grid->viewport(), grid->visualRect(grid->Model()->index(0, col("NOMBRE"))).center());
        desktop::type(QStringLiteral("O")); // a letter opens the cell's list
        editor = grid->InplaceEditor();
    }
    QToolButton *tool = nullptr;
    int toolClicks = 0;
    TDBGridInplaceEditMV *editor = nullptr;
};

} // namespace

TEST_F(GridListOnDesktop, AClickOnAWidgetThatTakesNoFocusClosesTheCellsList)
{
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible(); }));

    desktop::click(tool);

    // The editor's own idea of its list and the list widget are checked apart: one could say
    // closed while the other stayed on screen.
    EXPECT_TRUE(desktop::waitUntil([&] { return !editor->ListVisible(); }));
    EXPECT_FALSE(editor->PickList()->isVisible());
    EXPECT_EQ(toolClicks, 1);
    // Not accepted: the field keeps its value.
    EXPECT_EQ(ds->FieldByName(u"NOMBRE")->AsString(), QStringLiteral("Art 1"));
}

TEST_F(GridListOnDesktop, TheCellsListFollowsTheWindowWhenItMoves)
{
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(desktop::waitUntil([&] { return editor->ListVisible(); }));
    // Both sides are screen positions: with the editor at (200, 300) and 20 high, the list must
    // start at (200, 320). The editor's place is worked out again on each call, so the same check
    // serves before and after the move.
    const auto underTheEditor = [&] {
        return editor->PickList()->geometry().topLeft() == editor->mapToGlobal(QPoint(0, editor->height()));
    };
    ASSERT_TRUE(underTheEditor());

    window.move(window.pos() + QPoint(60, 40));

    // The window system may carry out the move later, so the position is waited for. Moving by
    // (60, 40) must take the list from (200, 320) to (260, 360) in that example, still open.
    EXPECT_TRUE(desktop::waitUntil(underTheEditor));
    EXPECT_TRUE(editor->ListVisible());
}
