// Tab-aware focusing, and the grid painters' cell and text rules.
#include "controls/uFocusControlActivatingTabs.h"
#include "controls/uGridPaintersHelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with outer pages; the second holds inner pages.
class FocusTest : public ::testing::Test
{
protected:
    // Both tab widgets start on page 0, so hidden is one page switch away and nested is two. The
    // pages are created without a parent, and addTab hands them to their tab widget.
    FocusTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(outer);
        auto *first = new QWidget;
        front = new QLineEdit(first);
        outer->addTab(first, QStringLiteral("Uno"));
        auto *second = new QWidget;
        hidden = new QLineEdit(second);
        inner = new QTabWidget(second);
        // The second page has no layout, so the inner tabs are moved below the edit by hand.
        inner->move(0, 40);
        inner->addTab(new QWidget, QStringLiteral("A"));
        auto *innerPage = new QWidget;
        nested = new QLineEdit(innerPage);
        inner->addTab(innerPage, QStringLiteral("B"));
        outer->addTab(second, QStringLiteral("Dos"));
        window.resize(300, 240);
    }

    // A widget reports focus only while its window is active, so tests that check focus call this
    // first. The ASSERT returns from this helper alone; the calling test runs on after a failure.
    void showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    // Created without a parent; the layout set up in the constructor gives it to the window, which
    // then deletes it.
    QTabWidget *outer = new QTabWidget;
    QTabWidget *inner = nullptr;
    QLineEdit *front = nullptr;
    QLineEdit *hidden = nullptr;
    QLineEdit *nested = nullptr;
};

TEST_F(FocusTest, AControlOnAHiddenPageBringsItForward)
{
    showActive();
    EXPECT_TRUE(FocusControlActivatingTabs(hidden));
    EXPECT_EQ(outer->currentIndex(), 1);
    EXPECT_TRUE(hidden->hasFocus());
}

TEST_F(FocusTest, NestedPagesComeForwardTogether)
{
    showActive();
    // Switching only the inner tabs would leave the edit out of sight behind the outer page, and
    // it could not take the focus.
    EXPECT_TRUE(FocusControlActivatingTabs(nested));
    EXPECT_EQ(outer->currentIndex(), 1);
    EXPECT_EQ(inner->currentIndex(), 1);
    EXPECT_TRUE(nested->hasFocus());
}

TEST_F(FocusTest, ADisabledControlChangesNothing)
{
    showActive();
    front->setFocus();
    hidden->setEnabled(false);
    // The control has to be checked before any page is switched, since a refusal must leave the
    // front page and its focus as they were.
    EXPECT_FALSE(FocusControlActivatingTabs(hidden));
    EXPECT_EQ(outer->currentIndex(), 0);
    EXPECT_TRUE(front->hasFocus());
    EXPECT_FALSE(FocusControlActivatingTabs(nullptr));
}

TEST_F(FocusTest, AControlInAHiddenContainerThatIsNoPageChangesNothing)
{
    // A hidden panel on the front page and another on a page behind.
    auto *frontPanel = new QWidget(front->parentWidget());
    auto *inFront = new QLineEdit(frontPanel);
    auto *backPanel = new QWidget(hidden->parentWidget());
    auto *behind = new QLineEdit(backPanel);
    showActive();
    // A panel hidden explicitly stays hidden when its page comes forward. Switching pages could
    // not make the second edit visible, so the call must find this out beforehand and leave the
    // index at 0.
    frontPanel->hide();
    backPanel->hide();
    front->setFocus();
    // The focus has to be settled on front first, or finding it there after the call would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return front->hasFocus(); }));
    for (QLineEdit *control : {inFront, behind}) {
        SCOPED_TRACE(control == inFront ? "on the front page" : "on a page behind");
        EXPECT_FALSE(FocusControlActivatingTabs(control));
        EXPECT_EQ(outer->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), front);
    }
}

TEST_F(FocusTest, AWindowNotYetShownGivesFalse)
{
    EXPECT_FALSE(FocusControlActivatingTabs(hidden));
    EXPECT_EQ(outer->currentIndex(), 0);
}

TEST(DefaultWindowColor, IsTheApplicationsBaseColour)
{
    EXPECT_EQ(DefaultWindowColor(), QApplication::palette().color(QPalette::Base));
}

TEST(GridPainters, WhichCellsArePaintedFlat)
{
    using O = TGridCustomDrawHelper::TOptions;
    // Row 0 is the title row and column 0 the indicator, but only while the first and second
    // options are on. Without titles, cell (3, 0) is plain data, while (0, 0) is still flat
    // because of the indicator.
    const struct {
        const char *name;
        int col, row;
        O options;
        bool pure;
    } cases[] = {
        {"title", 3, 0, O{true, true, true, true}, true},
        {"title without titles", 3, 0, O{false, true, true, true}, false},
        {"corner with indicator only", 0, 0, O{false, true, true, true}, true},
        {"indicator cell", 0, 5, O{true, true, true, true}, true},
        {"indicator cell without indicator", 0, 5, O{true, false, true, true}, false},
        {"data cell", 2, 3, O{true, true, true, true}, false},
        {"no titles, no indicator", 0, 0, O{false, false, true, true}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TGridCustomDrawHelper::DrawCellPure(c.col, c.row, c.options), c.pure) << c.name;
}

TEST(GridPainters, CaptionPlacement)
{
    // With a margin of 2 and a text width of 30, left gives 10 + 2 = 12. Right gives 110 - 30 - 3
    // = 77, one more than the margin off the edge, and centre gives 45, where the margin plays no
    // part. Right-to-left swaps left and right.
    const QRect r(10, 0, 100, 20); // left 10, right 109
    const struct {
        const char *name;
        Qt::Alignment alignment;
        bool rtl;
        int left;
    } cases[] = {
        {"left", Qt::AlignLeft, false, 12},
        {"right", Qt::AlignRight, false, 110 - 30 - 3},
        {"centre", Qt::AlignHCenter, false, 10 + 50 - 15},
        {"left on right-to-left", Qt::AlignLeft, true, 110 - 30 - 3},
        {"right on right-to-left", Qt::AlignRight, true, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TGridCustomDrawHelper::TextLeft(r, 2, 30, c.alignment, c.rtl), c.left) << c.name;
    EXPECT_EQ(TGridCustomDrawHelper::TextOffset(1, false), 1);
    EXPECT_EQ(TGridCustomDrawHelper::TextOffset(1, true), 2);
}

TEST(GridPainters, PatchingTwiceKeepsTheDataGridVariant)
{
    QTableView grid;
    TDBGridMvCustomDraw::Patch(&grid);
    // The second call must leave the first variant in place. IsPatched answers for one variant
    // only, so the two checks together tell which painter the grid has.
    TDBGridMvCustomDraw::Patch(&grid);
    EXPECT_TRUE(TDBGridMvCustomDraw::IsPatched(&grid));
    EXPECT_FALSE(TDbGridCustomDraw::IsPatched(&grid));
}

} // namespace
