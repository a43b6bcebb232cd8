// The function bar: where its buttons stand, how it scrolls, their colours
// and captions; the scroll wrapper's controls and repetition; the letter bar.
#include "AppTestSupport.h"

#include "app/uAlphaNumericScrollbar.h"
#include "app/uContextualActions.h"
#include "app/uContextualFunctionBar.h"
#include "app/uGraphics.h"
#include "app/uGridScrollWrapper.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A function bar in a window 200 high, filled with numbered actions and already laid out. Buttons
// are 84 wide with a gap of 10, so they stand 94 apart; the expected positions in the tests follow
// from that.
struct Bar
{
    explicit Bar(int width, int buttons, TAlign align = alLeft)
    {
        window.resize(width, 200);
        bar = new TContextualFunctionBar(&window);
        bar->SetParent(&window);
        bar->SetHeight(54);
        bar->SetButtonWidth(84);
        bar->SetAlign(alBottom);
        bar->SetStretchButtons(false);
        for (int i = 0; i < buttons; ++i) {
            auto *a = new QAction(QStringLiteral("Acción %1").arg(i), &window);
            a->setObjectName(QStringLiteral("act%1").arg(i));
            actions.Add(a, align, 0xAB9082u, i, true, QStringLiteral("Segoe UI"), 0, false);
        }
        bar->CreateContextualActions(actions);
        // Qt reports child widgets as not visible until their window is shown, so the isVisible()
        // checks on the scroll buttons depend on this.
        window.show();
        bar->ArrangeControls();
    }
    // Declared before the action list and so destroyed after it: the QActions the list refers to
    // are children of this window.
    QWidget window;
    TContextualFunctionBar *bar = nullptr;
    TContextualActions actions;
};

// The positions are relative to the button's parent, which is why the first is 0 although the
// panel itself starts at 12.
QList<int> lefts(const TContextualFunctionBar &bar)
{
    QList<int> out;
    for (const TSmartButton2 *b : bar.Buttons())
        out << b->x();
    return out;
}

TEST(FunctionBar, ButtonsStandAtTheirEndsWithoutScrollsWhenTheyFit)
{
    // Five buttons end at 376 + 84 = 460, well inside the 976 left between the margins, so no
    // scrolling is needed.
    Bar wide(1000, 5);
    EXPECT_EQ(lefts(*wide.bar), (QList<int>{0, 94, 188, 282, 376}));
    EXPECT_FALSE(wide.bar->LeftScrollButton()->isVisible());
    EXPECT_EQ(wide.bar->Scroller()->width(), wide.bar->Container()->width());
    EXPECT_EQ(wide.bar->Panel()->geometry(), QRect(12, 200 - 1 - 54, 1000 - 24, 54)) << "aligned bottom with margins";

    Bar right(1000, 3, alRight);
    const int strip = right.bar->Scroller()->width();
    // The last one added stands rightmost.
    EXPECT_EQ(lefts(*right.bar), (QList<int>{strip - 3 * 84 - 20, strip - 2 * 84 - 10, strip - 84}));

    // A hidden action's button keeps its place but no longer counts.
    wide.actions.GetItem(1)->Action->setVisible(false);
    wide.bar->ArrangeControls();
    EXPECT_EQ(wide.bar->VisibleButtonCount(), 4);
    // Index 2 still means the third button, but it moves up from 188 to 94, into the spot of the
    // hidden one.
    EXPECT_EQ(wide.bar->getButtons(2)->x(), 94);
}

TEST(FunctionBar, HoldingTheRightScrollMovesTheStripFasterUntilItsEnd)
{
    // Has to exist before the bar, so that the bar's timers come from the fake factory.
    apptest::FakeTicks ticks;
    Bar narrow(400, 8);
    ASSERT_TRUE(narrow.bar->RightScrollButton()->isVisible());
    const int container = narrow.bar->Container()->width();
    const int strip = narrow.bar->Scroller()->width();
    // Eight buttons at 94 each make 752, more than the 400 wide window can show. The strip counts
    // a gap after the last button as well.
    ASSERT_EQ(strip, 8 * 94);
    QTest::mousePress(narrow.bar->RightScrollButton(), Qt::LeftButton);
    EXPECT_EQ(ticks.LastInterval(), 25);
    QList<int> positions;
    for (int i = 0; i < 4; ++i) {
        ticks.Tick();
        positions << narrow.bar->Scroller()->x();
    }
    // The step grows by one with each tick: 1, 2, 3 and 4 pixels add up to 1, 3, 6 and 10.
    EXPECT_EQ(positions, (QList<int>{-1, -3, -6, -10}));
    // Ends only because the bar stops its own timer at the end of the strip, with the button still
    // held down.
    while (narrow.bar->ScrollTimerActive())
        ticks.Tick();
    EXPECT_EQ(narrow.bar->Scroller()->x(), container - strip) << "stops with its right end in view";
    QTest::mouseRelease(narrow.bar->RightScrollButton(), Qt::LeftButton);
    QTest::mousePress(narrow.bar->LeftScrollButton(), Qt::LeftButton);
    ticks.Tick();
    // One pixel back: a new press starts again with the smallest step instead of keeping the speed
    // reached before.
    EXPECT_EQ(narrow.bar->Scroller()->x(), container - strip + 1);
    QTest::mouseRelease(narrow.bar->LeftScrollButton(), Qt::LeftButton);
    EXPECT_FALSE(narrow.bar->ScrollTimerActive());
}

TEST(FunctionBar, ColoursTabStopsAndShortcutCaptions)
{
    QWidget window;
    TContextualFunctionBar bar(&window);
    bar.SetParent(&window);
    // The action called none is never added to the bar, so GetButton must return null for it.
    QAction grey(QStringLiteral("é"), &window), back(QStringLiteral("Atrás"), &window), exit(&window),
        plus(QStringLiteral("Más"), &window), none(QStringLiteral("Nada"), &window);
    back.setShortcut(QKeySequence(Qt::Key_Backspace));
    exit.setText(QStringLiteral("Salir\r\n(Esc)"));
    plus.setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    // A pressed colour of 0 means that it is derived from the button's colour. Grey 0x808080 is
    // replaced by 0x757575 and the other two follow from the replacement: per channel 117 gives 58
    // when halved (0x3A) and 140 at 1.2 times (0x8C), both cut to whole numbers.
    const struct
    {
        const char *name;
        QAction *action;
        quint32 colour, pressed;
        bool tabStop;
        quint32 expDefault, expPressed, expHot;
        QString caption;
    } cases[] = {
        {"grey item", &grey, 0x808080u, 0, false, 0x757575u, 0x3A3A3Au, 0x8C8C8Cu, QStringLiteral("é")},
        {"shortcut on a second line", &back, 0x7D8D9Au, 0, true, 0x7D8D9Au, TGraphics::LightenUp(0x7D8D9Au, -0.5),
         TGraphics::LightenUp(0x7D8D9Au, 0.2), QStringLiteral("Atrás\r\n(BkSp)")},
        {"caption with its own two lines", &exit, 0x51518Du, 0, true, 0x51518Du, TGraphics::LightenUp(0x51518Du, -0.5),
         TGraphics::LightenUp(0x51518Du, 0.2), QStringLiteral("Salir\r\n(Esc)")},
        {"keypad plus and a pressed colour", &plus, 0x00FF00u, 0x000080u, true, 0x00FF00u, 0x000080u,
         TGraphics::LightenUp(0x00FF00u, 0.2), QStringLiteral("Más\r\n(+)")},
    };
    int order = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TItemAction item;
        item.Action = c.action;
        item.Color = c.colour;
        item.PressedColor = c.pressed;
        item.DoTabStop = c.tabStop;
        item.Order = order++;
        item.FontName = QStringLiteral("Segoe UI");
        TSmartButton2 *b = bar.AddAction(item);
        EXPECT_EQ(b->DefaultColor(), c.expDefault);
        EXPECT_EQ(b->PressedColor(), c.expPressed);
        EXPECT_EQ(b->HotColor(), c.expHot);
        EXPECT_EQ(b->Caption(), c.caption);
        EXPECT_EQ(b->focusPolicy() != Qt::NoFocus, c.tabStop);
        EXPECT_EQ(bar.GetButton(c.action), b);
    }
    EXPECT_EQ(bar.GetButton(&none), nullptr);
    // Turning the keyboard off must also change buttons that already exist: the shortcut line
    // disappears from the caption.
    bar.SetUseKeyboard(false);
    EXPECT_EQ(bar.GetButton(&back)->Caption(), QStringLiteral("Atrás"));

    // A shortcut label under the caption instead.
    bar.SetUseKeyboard(true);
    // The same action is added a second time, so the test works with the button AddAction returns.
    // The keyboard has to be on again, and the shortcut then goes to a child label instead of the
    // caption's second line.
    TItemAction labelled;
    labelled.Action = &back;
    labelled.CreateShortcutLabel = true;
    TSmartButton2 *b = bar.AddAction(labelled);
    ASSERT_NE(b->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(b->findChild<QLabel *>()->text(), QStringLiteral("(BkSp)"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Atrás\r"));
}

// A list of fixed-height rows in a view that shows some of them.
struct ScrolledList
{
    explicit ScrolledList(int rows)
    {
        QStringList texts;
        for (int i = 0; i < rows; ++i)
            texts << QStringLiteral("Fila %1").arg(i);
        model.setStringList(texts);
        view.setModel(&model);
        view.setUniformItemSizes(true);
        view.resize(200, 100);
        // The view has to be shown to lay out its rows; the scroll bar has no useful range before
        // that.
        view.show();
        up.setObjectName(QStringLiteral("up"));
        down.setObjectName(QStringLiteral("down"));
    }
    QStringListModel model;
    QListView view;
    QAction up, down;
};

// The wrapper looks at the grid on each tick, not at once, so every change below is followed by a
// Tick before its effect is checked.
TEST(GridScrollWrapper, ControlsFollowWhatTheGridShows)
{
    apptest::FakeTicks ticks;
    {
        ScrolledList fits(2);
        TCustomGridScrollWrapper wrapper(&fits.view, &fits.up, &fits.down);
        int visibleChanges = 0;
        // Attached after construction, so hiding the controls in the constructor is not counted.
        wrapper.OnVisibleChange = [&](QObject *) { ++visibleChanges; };
        EXPECT_FALSE(fits.up.isVisible());
        // Shown against the wrapper's will, to give the next tick something to hide. Both controls
        // changing together raise the event once.
        fits.up.setVisible(true);
        fits.down.setVisible(true);
        ticks.Tick();
        EXPECT_FALSE(wrapper.MustShowControls());
        EXPECT_FALSE(fits.down.isVisible());
        EXPECT_EQ(visibleChanges, 1);
        ticks.Tick();
        EXPECT_EQ(visibleChanges, 1) << "raised once";
    }
    ScrolledList many(60);
    TCustomGridScrollWrapper wrapper(&many.view, &many.up, &many.down);
    ticks.Tick();
    EXPECT_TRUE(wrapper.MustShowControls());
    EXPECT_TRUE(many.up.isVisible());
    EXPECT_FALSE(many.up.isEnabled()) << "at the top";
    EXPECT_TRUE(many.down.isEnabled());
    // Scrolling away from the top is what enables the up control, but only with the next tick.
    many.down.trigger();
    ticks.Tick();
    EXPECT_GT(many.view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(many.up.isEnabled());
}

TEST(GridScrollWrapper, HeldButtonRepeatsAfter150Then90ThenEvery30)
{
    apptest::FakeTicks ticks;
    ScrolledList many(200);
    QPushButton up, down;
    TCustomGridScrollWrapper wrapper(&many.view, &up, &down);
    // Holding a button must still repeat after this call.
    wrapper.Deactivate();
    QTest::mousePress(&down, Qt::LeftButton);
    // The first wait is taken from the timer started by the press; later ones are read after each
    // tick, when the wrapper has already chosen the next wait. That gives 150, then 90, then 30
    // for good.
    QList<int> intervals{ticks.LastInterval()};
    QList<int> positions;
    for (int i = 0; i < 4; ++i) {
        ticks.Tick();
        intervals << wrapper.RepeatInterval();
        positions << many.view.verticalScrollBar()->value();
    }
    EXPECT_EQ(intervals, (QList<int>{150, 90, 30, 30, 30}));
    // Equal neighbours pass as sorted, so this only rules out moving back; the next check makes
    // sure the list has moved by the first tick.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(positions.first(), 0);
    QTest::mouseRelease(&down, Qt::LeftButton);
    EXPECT_FALSE(wrapper.RepeatActive());
}

// Each letter takes 20 pixels, so the index is y / 20: 45 gives 2, which is C, and 500 to 519 give
// 25, which is Z. Anything above or below the 26 letters is held at A or Z.
TEST(AlphaNumericBar, LettersByHeightNeverBeyondZ)
{
    TAlphaNumericScrollbar::SetScreenSize(QSize(1024, 768));
    TAlphaNumericScrollbar bar;
    EXPECT_EQ(bar.OuterContainer()->width(), 70);
    EXPECT_EQ(bar.ItemSeparation(), 20);
    const struct
    {
        int y;
        char letter;
    } cases[] = {{0, 'A'}, {19, 'A'}, {45, 'C'}, {500, 'Z'}, {519, 'Z'}, {2000, 'Z'}, {-30, 'A'}};
    for (const auto &c : cases)
        EXPECT_EQ(bar.LetterAt(c.y), QLatin1Char(c.letter)) << c.y;

    QStringList clicked;
    bar.SetOnItemClick([&](const QString &t) { clicked << t; });
    // 45 and 50 both fall on C and raise one click; 70 is index 3, D, and raises the second.
    bar.SelectAt(45);
    bar.SelectAt(50);
    bar.SelectAt(70);
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("C"), QStringLiteral("D")})) << "the same letter once";
    bar.ClearFilter();
    EXPECT_EQ(bar.Selected(), QLatin1Char('1'));
    // The screen size belongs to the class, not to the bar, so it is reset here to keep it from
    // reaching other tests.
    TAlphaNumericScrollbar::SetScreenSize(QSize());
}

} // namespace
