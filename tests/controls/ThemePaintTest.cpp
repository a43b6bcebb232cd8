// What the flat theme paints, read back from offscreen grabs.
#include "controls/URadPureThemeStyler.h"
#include "controls/cxPcQvPureFlatPainter.h"
#include "controls/uGridPaintersHelper.h"
#include "foundation/LogFixture.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Styles small widget trees with one theme object, grabs them into images and compares single
// pixels with the three colours below. A paint test builds its controls first, hands them to the
// styler, shows them and only then takes the grab. The points to read come from the widgets' own
// geometry, so they follow the tabs and headers wherever the layout puts them. The other tests
// cover the cursor, the font names and a widget the theme leaves alone.
const QColor kIcon(89, 122, 164);
const QColor kHeader(0xF7, 0xF7, 0xF7);
const QColor kFrame(0x80, 0x80, 0x80);

QImage shot(QWidget *w)
{
    // RGB32 has no alpha channel, so pixels and whole images are compared by colour alone.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor at(const QImage &img, int x, int y)
{
    return QColor(img.pixel(x, y));
}

// A pixel of the widget's image, at the widget-relative point.
QColor at(QWidget *top, const QImage &img, QWidget *w, QPoint p)
{
    // The image is in device pixels and the point in widget units: at a ratio of 2, point (10, 5)
    // is read at pixel (20, 10). mapTo needs top to be w itself or one of its ancestors.
    const QPoint q = w->mapTo(top, p) * img.devicePixelRatio();
    return at(img, q.x(), q.y());
}

// The registry logs its creation: into a temporary folder.
class ThemePaintTest : public testsupport::LogFixture
{
protected:
    // A member of the derived class, so it is built after the LogFixture base and destroyed before
    // it.
    TRadPureThemeStyler theme;
};

TEST_F(ThemePaintTest, TabStripAndPages)
{
    QTabWidget tabs;
    tabs.resize(320, 200);
    auto *first = new QWidget;
    new QLineEdit(first);
    tabs.addTab(first, QStringLiteral("Datos"));
    tabs.addTab(new QWidget, QStringLiteral("Resultados"));
    theme.SetStyleToControlAndDescendants(&tabs);
    tabs.show();
    const QImage img = shot(&tabs);
    QTabBar *bar = tabs.tabBar();
    // The strip beyond the tabs and the active tab's body take the icon colour.
    const QRect active = bar->tabRect(0);
    // Three pixels in from the corner, to read the tab's background and not its caption.
    EXPECT_EQ(at(&tabs, img, bar, QPoint(active.left() + 3, active.top() + 3)), kIcon);
    // The right end of the widget, past both tabs. The height is in the bar's coordinates, which
    // match the widget's because the bar sits at the top.
    EXPECT_EQ(at(img, tabs.width() - 3, active.center().y()), kIcon);
    // The inactive tab is not in the icon colour.
    const QRect other = bar->tabRect(1);
    EXPECT_NE(at(&tabs, img, bar, QPoint(other.left() + 4, other.center().y())), kIcon);
    // White page, grey line between strip and page.
    EXPECT_EQ(at(&tabs, img, first, QPoint(first->width() - 5, first->height() - 5)), QColor(Qt::white));
    // QRect::bottom() is the last row inside the rectangle: a bar 30 high at y 0 gives 29, and row
    // 30 is the first one below it.
    const int lineY = bar->geometry().bottom() + 1;
    EXPECT_EQ(at(img, tabs.width() - 10, lineY), kFrame);
}

TEST_F(ThemePaintTest, ActiveTabCaptionIsWhite)
{
    QTabWidget tabs;
    tabs.resize(320, 120);
    tabs.addTab(new QWidget, QStringLiteral("MMMMMMMM"));
    tabs.addTab(new QWidget, QStringLiteral("Otra"));
    theme.SetStyleToControlAndDescendants(&tabs);
    tabs.show();
    const QImage img = shot(&tabs);
    const QRect r = tabs.tabBar()->tabRect(0);
    // Only exactly white pixels count. Smoothed edges of the letters blend with the background, so
    // the caption is eight wide letters and the limit is low.
    int white = 0;
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            white += at(&tabs, img, tabs.tabBar(), QPoint(x, y)) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 10);
}

TEST_F(ThemePaintTest, GridHeadersAreFlatF7)
{
    QTableView grid;
    // setModel takes no ownership. The model is destroyed before the grid, and a Qt view lets go
    // of a model that is destroyed.
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    grid.setModel(&model);
    grid.resize(300, 160);
    theme.SetStyleToControlAndDescendants(&grid);
    grid.show();
    // Nothing here patches the grid directly, so the styling call must have done it.
    EXPECT_TRUE(TDbGridCustomDraw::IsPatched(&grid));
    const QImage img = shot(&grid);
    QHeaderView *h = grid.horizontalHeader();
    EXPECT_EQ(at(&grid, img, h, QPoint(h->sectionPosition(1) + h->sectionSize(1) - 4, h->height() - 4)), kHeader);
    // The indicator column: flat, no row number drawn.
    QHeaderView *v = grid.verticalHeader();
    // Reads the middle row of the first section from side to side, where the strokes of a row
    // number would cross it. Two pixels at each end are left out for the borders.
    for (int x = 2; x < v->width() - 2; ++x)
        EXPECT_EQ(at(&grid, img, v, QPoint(x, v->sectionViewportPosition(0) + v->sectionSize(0) / 2)), kHeader)
            << x;
    // The thin grey frame.
    EXPECT_EQ(at(img, 0, grid.height() / 2), kFrame);
}

TEST_F(ThemePaintTest, EditorsGetAThinGreyFrame)
{
    QLineEdit edit(QStringLiteral("x"));
    edit.resize(120, 24);
    theme.SetStyleToControlAndDescendants(&edit);
    edit.show();
    const QImage img = shot(&edit);
    EXPECT_EQ(at(img, 0, 12), kFrame);
    EXPECT_EQ(at(img, 60, 0), kFrame);
    // The widget is 120 wide, so its columns run from 0 to 119. White at column 1 below shows that
    // the frame is one pixel thick.
    EXPECT_EQ(at(img, 119, 12), kFrame);
    EXPECT_EQ(at(img, 1, 12), QColor(Qt::white));
}

TEST_F(ThemePaintTest, StatusBarPanelsHaveNoFramesAndTheMenuBarIsF7)
{
    QMainWindow window;
    window.resize(400, 200);
    window.menuBar()->addMenu(QStringLiteral("&Archivo"));
    auto *panel = new QLabel(QStringLiteral("Usuario"));
    window.statusBar()->addWidget(panel, 1);
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Empresa")), 1);
    theme.SetStyleToMenuMain(window.menuBar());
    theme.SetStyleToStatusBar(window.statusBar());
    theme.SetStyleToForm(&window);
    window.show();
    const QImage img = shot(&window);
    QStatusBar *bar = window.statusBar();
    // Every pixel around a panel is the bar's own colour: no panel border.
    const QRect g = panel->geometry().adjusted(-3, -2, 3, 1).intersected(bar->rect());
    // Walks the top and bottom rows of the widened rectangle. It was clipped to the bar so that no
    // point falls outside it.
    for (int x = g.left(); x <= g.right(); ++x) {
        EXPECT_EQ(at(&window, img, bar, QPoint(x, g.top())), kIcon) << x;
        EXPECT_EQ(at(&window, img, bar, QPoint(x, g.bottom())), kIcon) << x;
    }
    EXPECT_FALSE(bar->isSizeGripEnabled());
    EXPECT_EQ(bar->font().bold(), true);
    // QFont::family() gives the name that was asked for, even where another installed font is
    // drawn in its place.
    EXPECT_EQ(bar->font().family(), QStringLiteral("Segoe UI"));
    QMenuBar *menu = window.menuBar();
    EXPECT_EQ(at(&window, img, menu, QPoint(menu->width() - 5, menu->height() / 2)), kHeader);
}

TEST_F(ThemePaintTest, LeavingTheStatusBarDropsTheBusyCursor)
{
    QStatusBar bar;
    theme.SetStyleToStatusBar(&bar);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Two cursors are stacked, so restoring once would uncover the wait cursor. The null below
    // requires the whole stack to be emptied.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ThemePaintTest, TheSystemsFontNamesMapToInstalledFonts)
{
    const struct {
        const char *asked;
        const char *got;
    } cases[] = {{"Segoe UI", "Liberation Sans"}, {"Tahoma", "Liberation Sans"}, {"Arial", "Liberation Sans"},
                 {"Courier New", "Liberation Mono"}};
    // QFontInfo tells which font was really matched, where QFont would only repeat the requested
    // name.
    for (const auto &c : cases)
        EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.asked))).family(), QString::fromLatin1(c.got)) << c.asked;
}

TEST_F(ThemePaintTest, AnUnregisteredWidgetRendersAsPlainFusion)
{
    // A slider has no row: styling its window leaves it to the application's Fusion.
    QWidget holder;
    auto *slider = new QSlider(Qt::Horizontal, &holder);
    slider->setGeometry(0, 0, 120, 24);
    slider->setValue(40);
    QSlider reference(Qt::Horizontal);
    reference.resize(120, 24);
    reference.setValue(40);
    // The precondition of the comparison: both sliders are drawn by the application's style, and
    // that style must be Fusion.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
    theme.SetStyleToAllDescendants(&holder);
    holder.show();
    reference.show();
    EXPECT_EQ(slider->style(), QApplication::style());
    // Same size and same value, so a difference between the images could only come from the
    // styling.
    EXPECT_EQ(shot(slider), shot(&reference));
}

} // namespace
