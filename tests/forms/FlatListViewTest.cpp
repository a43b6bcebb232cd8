// The flat list view driven as a user would: keys on its scroll box, the
// mouse on its lines, and the layout of a line with and without an icon.
#include "forms/UQvFlatListView.h"
#include "forms/uWindowLocker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A shown window holding one list, with the events it raises recorded as text in the order they
// arrive. The container is declared before the list, so the list is destroyed first, while the
// widget it was built on still exists.
struct ListFixture {
    explicit ListFixture(int lines, int height = 400)
    {
        container.resize(300, height);
        container.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        list = std::make_unique<TQvFlatListView<int>>(&container);
        list->SetOneLineWithSelectionStyle();
        for (int i = 0; i < lines; ++i)
            list->Add(i * 10, {QStringLiteral("Línea %1").arg(i)});
        list->SetOnPressEnterKey([this](int v) { events << QStringLiteral("enter %1").arg(v); });
        list->SetOnItemClick([this](int v) { events << QStringLiteral("click %1").arg(v); });
        list->SetOnItemDblClick([this](int v) { events << QStringLiteral("double %1").arg(v); });
        list->SetOnHoverChange([this](int v) { events << QStringLiteral("hover %1").arg(v); });
        list->SetOnHotKeyDown([this](int &k) { events << QStringLiteral("key %1").arg(k); });
        list->SetOnExit([this] { events << QStringLiteral("exit"); });
        container.show();
        // The layout and the scroll bar are settled only once the pending events have run.
        // Whatever the list raised meanwhile is dropped, so each test starts with an empty record.
        QApplication::processEvents();
        events.clear();
    }
    QWidget *box() const { return list->ScrollBox(); }
    // Asks each line whether it looks hovered, which is not the same as HoveredIndex: the list
    // keeps that index after the look is gone. Returning all matches also exposes two lines lit at
    // once.
    QList<int> hoveredLook() const
    {
        QList<int> r;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Item(i)->IsHovered())
                r << i;
        return r;
    }

    QWidget container;
    std::unique_ptr<TQvFlatListView<int>> list;
    QStringList events;
};

// One key press: the list before it, and the index, the order of values and the exact events after
// it. An empty events list demands that the key stays silent.
struct KeyCase {
    const char *name;
    int lines;
    int hoveredBefore; // -1: none
    bool canMove;
    int key;
    Qt::KeyboardModifiers mods;
    int hoveredAfter;
    QList<int> valuesAfter;
    std::vector<const char *> events;
};

class FlatListKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FlatListKeys, KeyMovesHoverOrRaisesItsEvent)
{
    const KeyCase &c = GetParam();
    ListFixture f(c.lines);
    f.list->SetCanMoveItem(c.canMove);
    // A case with -1 makes no hover call at all. The record is cleared afterwards, so that a hover
    // event raised by this preparation is not taken for the result of the key.
    if (c.hoveredBefore >= 0)
        f.list->HoverIndex(c.hoveredBefore);
    f.events.clear();
    QTest::keyClick(f.box(), Qt::Key(c.key), c.mods);
    EXPECT_EQ(f.list->HoveredIndex(), c.hoveredAfter);
    EXPECT_EQ(f.list->ValueList(), c.valuesAfter);
    QStringList expected;
    for (const char *e : c.events)
        expected << QString::fromUtf8(e);
    EXPECT_EQ(f.events, expected);
}

// Page keys in a short list hover the line next to the far end first, hence two events. Deleting
// index 1 of 0, 10, 20 leaves index 1 on value 20 and reports it, while deleting the last line
// falls back to index 1. Ctrl with an arrow carries the line along: value 10 goes from index 1 to
// 0 and the hover follows it without an event. Key 88 is the code of Qt::Key_X; with Shift the
// same letter raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FlatListKeys,
    ::testing::Values(
        KeyCase{"empty_down", 0, -1, false, Qt::Key_Down, Qt::NoModifier, -1, {}, {}},
        KeyCase{"empty_end", 0, -1, false, Qt::Key_End, Qt::NoModifier, -1, {}, {}},
        KeyCase{"empty_page_down", 0, -1, false, Qt::Key_PageDown, Qt::NoModifier, -1, {}, {}},
        KeyCase{"empty_enter", 0, -1, false, Qt::Key_Return, Qt::NoModifier, -1, {}, {}},
        KeyCase{"down", 3, 0, false, Qt::Key_Down, Qt::NoModifier, 1, {0, 10, 20}, {"hover 10"}},
        KeyCase{"down_on_last", 3, 2, false, Qt::Key_Down, Qt::NoModifier, 2, {0, 10, 20}, {}},
        KeyCase{"up_on_first", 3, 0, false, Qt::Key_Up, Qt::NoModifier, 0, {0, 10, 20}, {}},
        KeyCase{"up", 3, 2, false, Qt::Key_Up, Qt::NoModifier, 1, {0, 10, 20}, {"hover 10"}},
        KeyCase{"home", 3, 2, false, Qt::Key_Home, Qt::NoModifier, 0, {0, 10, 20}, {"hover 0"}},
        KeyCase{"end", 3, 0, false, Qt::Key_End, Qt::NoModifier, 2, {0, 10, 20}, {"hover 20"}},
        KeyCase{"page_down_short_list", 3, 0, false, Qt::Key_PageDown, Qt::NoModifier, 2, {0, 10, 20},
                {"hover 10", "hover 20"}},
        KeyCase{"page_up_short_list", 3, 2, false, Qt::Key_PageUp, Qt::NoModifier, 0, {0, 10, 20},
                {"hover 10", "hover 0"}},
        KeyCase{"page_up_on_first", 3, 0, false, Qt::Key_PageUp, Qt::NoModifier, 0, {0, 10, 20}, {}},
        KeyCase{"enter", 3, 1, false, Qt::Key_Return, Qt::NoModifier, 1, {0, 10, 20}, {"enter 10"}},
        KeyCase{"delete_not_movable", 3, 1, false, Qt::Key_Delete, Qt::NoModifier, 1, {0, 10, 20}, {}},
        KeyCase{"delete_movable", 3, 1, true, Qt::Key_Delete, Qt::NoModifier, 1, {0, 20}, {"hover 20"}},
        KeyCase{"delete_last_movable", 3, 2, true, Qt::Key_Delete, Qt::NoModifier, 1, {0, 10}, {"hover 10"}},
        KeyCase{"ctrl_up_not_movable", 3, 1, false, Qt::Key_Up, Qt::ControlModifier, 1, {0, 10, 20}, {}},
        KeyCase{"ctrl_up_movable", 3, 1, true, Qt::Key_Up, Qt::ControlModifier, 0, {10, 0, 20}, {}},
        KeyCase{"ctrl_down_movable", 3, 1, true, Qt::Key_Down, Qt::ControlModifier, 2, {0, 20, 10}, {}},
        KeyCase{"letter", 3, 0, false, Qt::Key_X, Qt::NoModifier, 0, {0, 10, 20},
                {"key 88"}},
        KeyCase{"alt_down", 3, 0, false, Qt::Key_Down, Qt::AltModifier, 0, {0, 10, 20}, {}},
        KeyCase{"shift_letter", 3, 0, false, Qt::Key_X, Qt::ShiftModifier, 0, {0, 10, 20}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlatListView, PageDownInALongListHoversTheFirstLineBelowTheVisibleArea)
{
    ListFixture f(30, 120);
    f.list->HoverIndex(0);
    QScrollBar *bar = f.list->ScrollBox()->verticalScrollBar();
    // Stops the test here if all lines fit, since the scrolling checks below would then prove
    // nothing.
    ASSERT_TRUE(bar->isVisible());
    QTest::keyClick(f.box(), Qt::Key_PageDown);
    const int h = f.list->HoveredIndex();
    // Together the two bounds show that the page key went further than one line but stopped short
    // of the last one, index 29.
    ASSERT_GT(h, 1);
    ASSERT_LT(h, 29);
    // The hovered line lies wholly in the visible area.
    const TQvFlatListViewItem *item = f.list->Item(h);
    // The y of a line counts from the top of the scrolled content, so the bar value is subtracted
    // to get its place in the viewport: a line at 130 with the bar at 40 appears at 90.
    EXPECT_GE(item->y() - bar->value(), 0);
    EXPECT_LE(item->y() - bar->value() + item->height(), f.list->ScrollBox()->viewport()->height());
    QTest::keyClick(f.box(), Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(f.box(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
}

TEST(FlatListView, FocusHoversTheRememberedLineAndLeavingDropsTheLook)
{
    ListFixture f(3);
    QWidget other(&f.container);
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    f.container.activateWindow();
    // Qt gives keyboard focus only to widgets of the active window, so without this the focus
    // changes below would not reach the list.
    QApplication::setActiveWindow(&f.container);
    f.list->SetFocus();
    EXPECT_EQ(f.hoveredLook(), QList<int>{0});
    QTest::keyClick(f.box(), Qt::Key_Down);
    other.setFocus();
    EXPECT_EQ(f.hoveredLook(), QList<int>{});
    EXPECT_EQ(f.list->HoveredIndex(), 1); // remembered
    EXPECT_TRUE(f.events.contains(QStringLiteral("exit")));
    f.list->SetFocus();
    EXPECT_EQ(f.hoveredLook(), QList<int>{1});
}

TEST(FlatListView, PressesOnLinesAndOnTheEmptyArea)
{
    ListFixture f(3);
    // Press and release are sent apart to show that the line is hovered on the press already,
    // before the release is sent; selection and click are checked after the release.
    QTest::mousePress(f.list->Item(2), Qt::LeftButton);
    EXPECT_EQ(f.hoveredLook(), QList<int>{2});
    QTest::mouseRelease(f.list->Item(2), Qt::LeftButton);
    EXPECT_EQ(f.list->SelectedIndex(), 2);
    EXPECT_TRUE(f.list->HasSelected());
    EXPECT_EQ(f.events.last(), QStringLiteral("click 20"));
    // Below the last line.
    QWidget *content = f.list->ScrollBox()->Content();
    // Three lines do not fill the 400 pixels of the container, so the list is unscrolled and a
    // content position can be used directly as a viewport position.
    const int below = f.list->Item(2)->geometry().bottom() + 5;
    QTest::mousePress(f.list->ScrollBox()->viewport(), Qt::LeftButton, {}, QPoint(10, below));
    Q_UNUSED(content);
    EXPECT_EQ(f.hoveredLook(), QList<int>{});
    EXPECT_EQ(f.list->HoveredIndex(), 2);
    // A disabled line raises no click.
    f.list->SetValueEnabled(0, false);
    f.events.clear();
    // SetValueEnabled takes a value and Item an index; both are 0 for the first line, so this
    // clicks the line just disabled.
    QTest::mouseClick(f.list->Item(0), Qt::LeftButton);
    EXPECT_FALSE(f.events.contains(QStringLiteral("click 0")));
    EXPECT_FALSE(f.list->ValueEnabled(0));
    EXPECT_FALSE(f.list->Item(0)->TextLines().first()->isEnabled());
}

TEST(FlatListView, DoubleClickRaisesItsEvent)
{
    ListFixture f(3);
    // QTest sends a full press and release before the double click itself, so other events may be
    // recorded too, and the test only looks for this one.
    QTest::mouseDClick(f.list->Item(1), Qt::LeftButton);
    EXPECT_TRUE(f.events.contains(QStringLiteral("double 10"))) << f.events.join(u',').toStdString();
}

// The focus is borrowed: entering a list that scrolls moves it to the scroll box, and leaving
// returns it to the widget that had it, here the line edit.
TEST(FlatListView, AScrollingListTakesTheFocusWhileTheMouseIsOverIt)
{
    ListFixture f(30, 120);
    QLineEdit edit(&f.container);
    edit.show();
    QApplication::setActiveWindow(&f.container);
    edit.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &edit);
    // The event is built by hand and sent directly, so the result does not depend on where the
    // real mouse pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f.list->ScrollBox(), &enter);
    EXPECT_EQ(QApplication::focusWidget(), f.list->ScrollBox());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.list->ScrollBox(), &leave);
    EXPECT_EQ(QApplication::focusWidget(), &edit);

    // A list without a scroll bar leaves the focus where it is.
    ListFixture g(2);
    QLineEdit other(&g.container);
    other.show();
    QApplication::setActiveWindow(&g.container);
    other.setFocus();
    QApplication::sendEvent(g.list->ScrollBox(), &enter);
    EXPECT_EQ(QApplication::focusWidget(), &other);
}

TEST(FlatListView, MouseEnteringALineHoversIt)
{
    ListFixture f(3);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f.list->Item(1), &enter);
    EXPECT_EQ(f.hoveredLook(), QList<int>{1});
    // Comparing the whole record also proves that entering raises the hover event once and no
    // click.
    EXPECT_EQ(f.events, QStringList{QStringLiteral("hover 10")});
}

TEST(FlatListView, SelectionWinsForFontsHoverWinsForColours)
{
    ListFixture f(2);
    f.list->SetFontStyle(0, istNormal, 10, fsBold);
    f.list->SetFontStyle(0, istSelected, 10, 0);
    f.list->SetHoveredColor(QColor(0xE1, 0xE1, 0xE1));
    // This list starts empty so that fonts and colours are set before its lines are added.
    ListFixture g(0);
    g.list->SetFontStyle(0, istNormal, 10, fsBold);
    g.list->SetFontStyle(0, istSelected, 10, 0);
    g.list->SetSelectedColor(QColor(0xEC, 0xEC, 0xEC));
    g.list->SetHoveredColor(QColor(0xE1, 0xE1, 0xE1));
    g.list->Add(1, {QStringLiteral("uno")});
    g.list->Add(2, {QStringLiteral("dos")});
    QLabel *l0 = g.list->Item(0)->TextLines().first();
    QLabel *l1 = g.list->Item(1)->TextLines().first();
    EXPECT_TRUE(l0->font().bold());
    g.list->HoverIndex(1);
    EXPECT_TRUE(l1->font().bold());
    g.list->SelectIndex(1);
    EXPECT_FALSE(l1->font().bold());
    EXPECT_EQ(l1->font().pointSize(), 10);
    // Hovered and selected: the hover colour.
    EXPECT_EQ(g.list->Item(1)->palette().color(QPalette::Window), QColor(0xE1, 0xE1, 0xE1));
    g.list->HoverIndex(0);
    EXPECT_EQ(g.list->Item(1)->palette().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_EQ(g.list->Item(0)->palette().color(QPalette::Window), QColor(0xE1, 0xE1, 0xE1));
}

struct LayoutCase {
    const char *name;
    int icon; // 0: none
    int lines;
};

class FlatListLayout : public ::testing::TestWithParam<LayoutCase> {};

// Adds two equal lines and compares the first with positions computed here; the second only shows
// that lines are stacked without a gap. Label height is measured from the real label, so the
// expected numbers follow the font in use.
TEST_P(FlatListLayout, LineIsStackedAndItsLabelsAndIconPlaced)
{
    const LayoutCase &c = GetParam();
    ListFixture f(0);
    QStringList texts;
    for (int i = 0; i < c.lines; ++i)
        texts << QStringLiteral("texto %1").arg(i);
    // A pixmap of size 0 would be null, so at least one pixel is made; the case without an icon
    // passes an empty QIcon instead.
    QPixmap pm(c.icon ? c.icon : 1, c.icon ? c.icon : 1);
    pm.fill(Qt::blue);
    const QIcon icon = c.icon ? QIcon(pm) : QIcon();
    f.list->Add(1, texts, icon);
    f.list->Add(2, texts, icon);
    const TQvFlatListViewItem *a = f.list->Item(0);
    const TQvFlatListViewItem *b = f.list->Item(1);
    const int h = a->TextLines().first()->height();
    // Without an icon a width of 4 stands in for it. Labels start at w + 2 * (w / 2): 8 without an
    // icon, 32 for a 16 pixel icon and 64 for a 32 pixel one.
    const int w = c.icon ? c.icon : 4;
    int lineHeight = 2 + c.lines * h + 4;
    int labelTop = 2;
    QRect iconRect(0, 0, 0, 0);
    if (c.icon) {
        // A smaller icon is centred in the text height. With labels 20 high, three lines give 66,
        // so a 16 pixel icon sits at 25 and the height stays.
        const int iconTop = c.icon < lineHeight ? (lineHeight - c.icon) / 2 : qMax(c.icon / 8, 2);
        iconRect = QRect(w / 2, iconTop, c.icon, c.icon);
        // An icon that does not fit makes the line grow and the labels are centred anew. With one
        // label 20 high the text height is 26; a 32 pixel icon sits at 4 and needs 36, so the line
        // becomes 40 and the label moves to (40 - 2 - 20) / 2 = 9.
        if (iconTop + c.icon > lineHeight) {
            lineHeight = 2 * iconTop + c.icon;
            labelTop = (lineHeight - 2 - c.lines * h) / 2;
        }
    }
    EXPECT_EQ(a->y(), 0);
    EXPECT_EQ(b->y(), a->height());
    EXPECT_EQ(a->height(), lineHeight);
    EXPECT_EQ(a->width(), f.list->ScrollBox()->viewport()->width());
    for (int i = 0; i < c.lines; ++i) {
        const QLabel *l = a->TextLines().at(i);
        EXPECT_EQ(l->x(), w + 2 * (w / 2)) << i;
        EXPECT_EQ(l->y(), labelTop + i * h) << i;
    }
    EXPECT_EQ(a->IconImage()->geometry(), iconRect.isNull() && !c.icon ? QRect(0, 0, 0, 0) : iconRect);
}

INSTANTIATE_TEST_SUITE_P(Table, FlatListLayout,
                         ::testing::Values(LayoutCase{"no_icon_one_line", 0, 1}, LayoutCase{"no_icon_two_lines", 0, 2},
                                           LayoutCase{"icon32_one_line", 32, 1},
                                           LayoutCase{"icon16_three_lines", 16, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FlatListView, WheelScrollsOneNotchUnlessCtrlIsHeld)
{
    ListFixture f(30, 120);
    QScrollBar *bar = f.list->ScrollBox()->verticalScrollBar();
    // An angle delta of -120 is one notch towards the user, and it is expected to move the bar by
    // 120. The event goes to the content widget, so the scrolling must work from there too.
    QWheelEvent plain(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.list->ScrollBox()->Content(), &plain);
    EXPECT_TRUE(plain.isAccepted());
    EXPECT_EQ(bar->value(), 120);
    QWheelEvent ctrl(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.list->ScrollBox()->Content(), &ctrl);
    // With Ctrl the event is left unaccepted, free for others to handle, and the bar keeps the 120
    // from the first notch.
    EXPECT_FALSE(ctrl.isAccepted());
    EXPECT_EQ(bar->value(), 120);
}

TEST(FlatListView, ValuesTheListDoesNotHoldAreOutOfRange)
{
    ListFixture f(2);
    EXPECT_FALSE(f.list->Contains(99));
    EXPECT_THROW(f.list->SelectValue(99), std::out_of_range);
    // This one takes an index, not a value: with two lines only 0 and 1 exist.
    EXPECT_THROW(f.list->HoverIndex(5), std::out_of_range);
}

// Locks are counted, so updates stay off while the count goes from 2 to 1 and return at 0. Each
// Lock needs its own UnLock, or the window stays frozen.
TEST(WindowLocker, NestedLocksUnlockOnlyAtTheOuterUnlock)
{
    QWidget w;
    TWindowLockerWithLockCount &locker = WindowLocker();
    locker.Lock(&w);
    locker.Lock(&w);
    EXPECT_FALSE(w.updatesEnabled());
    locker.UnLock();
    EXPECT_FALSE(w.updatesEnabled());
    EXPECT_TRUE(locker.IsLocked());
    locker.UnLock();
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_FALSE(locker.IsLocked());
    // The override cursor belongs to the whole application, so one left behind would outlast the
    // lock.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
