/*
 * Replaces Fusion's drawing of frames, tabs, headers, bars and plain group boxes with flat shapes
 * and hands the rest on to Fusion. In drawPrimitive and drawControl a case that returns has
 * finished its element, while one that breaks goes on to the base class. Spin boxes and combos
 * work the other way round: Fusion draws them first and the thin frame goes on top. The drawing
 * code takes its geometry from the overridden subControlRect and pixelMetric, so layout and
 * painting agree. The drawing methods keep nothing between calls, which lets one instance serve
 * many widgets.
 */
#include "cxPcQvPureFlatPainter.h"

#include "uGridPaintersHelper.h"

#include "foundation/UQvRepositoryImages.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

// Asked of the repository on each call and not kept here, so a repaint uses what it answers at
// that moment.
QColor QvThemeColors::IconColor()
{
    return TQvRepositoryImages::IconColor();
}

// QProxyStyle takes ownership of the Fusion style given to it, so nothing here deletes it.
TcxPCQvPureFlatPainter::TcxPCQvPureFlatPainter() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(GetStyleName());
}

TcxPCQvPureFlatPainter *TcxPCQvPureFlatPainter::Instance()
{
    // Widgets hold it until the end of the process, so it is never freed.
    static TcxPCQvPureFlatPainter *instance = new TcxPCQvPureFlatPainter();
    return instance;
}

// Compares pointers, so another style built on Fusion does not count; no widget gives false.
bool TcxPCQvPureFlatPainter::Paints(const QWidget *AWidget)
{
    return AWidget && AWidget->style() == Instance();
}

namespace {

void drawThinFrame(QPainter *painter, const QRect &r)
{
    painter->save();
    painter->setPen(QvThemeColors::Frame());
    // Without this the caller's brush would fill the rectangle over what is already drawn, such as
    // the finished combo.
    painter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's size, so right and bottom are
    // pulled in: for 100 x 20 at the origin the lines end on pixels 99 and 19, still inside.
    painter->drawRect(r.adjusted(0, 0, -1, -1));
    painter->restore();
}

// The line between the tab strip and the page, on the strip's side.
QLine stripLine(const QRect &pane, QTabWidget::TabPosition pos)
{
    // North leaves the switch for the last return, which also serves a value outside the enum, so
    // each path yields a line.
    switch (pos) {
    case QTabWidget::South:
        return QLine(pane.bottomLeft(), pane.bottomRight());
    case QTabWidget::West:
        return QLine(pane.topLeft(), pane.bottomLeft());
    case QTabWidget::East:
        return QLine(pane.topRight(), pane.bottomRight());
    case QTabWidget::North:
        break;
    }
    return QLine(pane.topLeft(), pane.topRight());
}

} // namespace

void TcxPCQvPureFlatPainter::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                           const QWidget *widget) const
{
    switch (element) {
    case PE_FrameLineEdit:
    case PE_FrameGroupBox:
        drawThinFrame(painter, option->rect);
        return;
    case PE_PanelLineEdit: {
        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // A line edit without a frame arrives with line width 0, as the one inside a combo does;
        // it gets its background but no second frame within the outer one.
        if (frame && frame->lineWidth > 0)
            drawThinFrame(painter, option->rect);
        return;
    }
    case PE_Frame: {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        // Here an option of another type does get a frame; only a frame option without line width
        // goes without.
        if (!frame || frame->lineWidth > 0)
            drawThinFrame(painter, option->rect);
        return;
    }
    case PE_FrameTabWidget: {
        // The strip behind the tabs in the icon colour, the page white, a grey
        // line between them.
        const auto *tabs = qobject_cast<const QTabWidget *>(widget);
        // Covers the whole tab widget, pane included, so it has to come before the white fill,
        // which then leaves the icon colour only around the page.
        if (tabs)
            painter->fillRect(widget->rect(), QvThemeColors::IconColor());
        painter->fillRect(option->rect, QvThemeColors::White());
        painter->save();
        painter->setPen(QvThemeColors::Frame());
        // Without a QTabWidget the tab position is not known, and the line goes along the top.
        painter->drawLine(stripLine(option->rect.adjusted(0, 0, -1, -1),
                                    tabs ? tabs->tabPosition() : QTabWidget::North));
        painter->restore();
        return;
    }
    case PE_FrameTabBarBase:
        painter->fillRect(option->rect, QvThemeColors::IconColor());
        return;
    // Returns without drawing, so an item has no frame whatever the base style would do.
    case PE_FrameStatusBarItem:
        return;
    // The colour comes from the option's palette and not from QvThemeColors, so a widget with its
    // own palette keeps its colour.
    case PE_PanelStatusBar:
    case PE_PanelMenuBar:
    case PE_PanelToolBar:
        painter->fillRect(option->rect, option->palette.brush(QPalette::Window));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TcxPCQvPureFlatPainter::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                         const QWidget *widget) const
{
    switch (element) {
    case CE_TabBarTabShape: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (!tab)
            break;
        // The active tab in the icon colour (its border too), the others flat.
        if (tab->state & State_Selected) {
            painter->fillRect(option->rect, QvThemeColors::IconColor());
        } else {
            const QColor body = (tab->state & State_MouseOver) ? QColor(0xDD, 0xE6, 0xF0) : QColor(0xEE, 0xEE, 0xEE);
            QRect r = option->rect;
            const bool vertical = tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::RoundedEast ||
                                  tab->shape == QTabBar::TriangularWest || tab->shape == QTabBar::TriangularEast;
            // Inactive tabs are smaller than their cell, so the active one stands out by filling
            // its own. A horizontal cell of 80 x 24 gives a body of 79 x 20, a vertical one of 24
            // x 80 gives 20 x 79; the single pixel separates neighbours.
            r = vertical ? r.adjusted(2, 0, -2, -1) : r.adjusted(0, 2, -1, -2);
            painter->fillRect(r, body);
        }
        return;
    }
    case CE_TabBarTabLabel: {
        const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
        if (tab && (tab->state & State_Selected)) {
            // The option is const and belongs to the caller, so the palette is changed on a copy.
            QStyleOptionTab white(*tab);
            // With all three text roles set, the caption is white whichever of them the base style
            // draws with.
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
                white.palette.setColor(role, QvThemeColors::White());
            // Straight to the base class: through this override the selected tab would be caught
            // again without end.
            QProxyStyle::drawControl(element, &white, painter, widget);
            return;
        }
        break;
    }
    // The base style would split a header into section, label and sort arrow. This case returns
    // instead, so it has to draw the arrow itself.
    case CE_Header: {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (!header)
            break;
        // The indicator column shows only its flat background, no row marker.
        const bool indicator = header->orientation == Qt::Vertical;
        TGridCustomDrawHelper::DrawTitleCell(painter, option->rect, indicator ? QString() : header->text,
                                             header->textAlignment, (option->state & State_Sunken) != 0, true,
                                             option->direction == Qt::RightToLeft);
        if (header->sortIndicator != QStyleOptionHeader::None && !indicator) {
            QStyleOptionHeader arrow(*header);
            const int w = pixelMetric(PM_HeaderMarkSize, option, widget);
            // For a section spanning 0 to 99 and a mark size of 12, the arrow starts at 99 - 12 -
            // 4 = 83 and ends at 94.
            arrow.rect = QRect(option->rect.right() - w - 4, option->rect.top(), w, option->rect.height());
            proxy()->drawPrimitive(PE_IndicatorHeaderArrow, &arrow, painter, widget);
        }
        return;
    }
    case CE_HeaderEmptyArea:
        painter->fillRect(option->rect, QvThemeColors::GridHeader());
        return;
    case CE_MenuBarEmptyArea:
    case CE_ToolBar:
        painter->fillRect(option->rect, option->palette.brush(QPalette::Window));
        return;
    case CE_MenuBarItem:
        // An idle title gets only its background here and then breaks on to Fusion for the text. A
        // selected one on a focused bar is drawn as pressed, and the others go to Fusion
        // unchanged.
        if (!(option->state & (State_Selected | State_Sunken))) {
            painter->fillRect(option->rect, option->palette.brush(QPalette::Window));
        } else if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
                   item && !(option->state & State_Sunken) && widget && widget->hasFocus()) {
            // The title the bar holds the keyboard on shows as an open one:
            // Fusion marks only the title of an open menu.
            QStyleOptionMenuItem held(*item);
            held.state |= State_Sunken;
            QProxyStyle::drawControl(element, &held, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// A group box with a check box is left to the base class, which draws the box as well.
void TcxPCQvPureFlatPainter::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                QPainter *painter, const QWidget *widget) const
{
    const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control == CC_GroupBox && group && !(group->subControls & SC_GroupBoxCheckBox)) {
        // A thin frame whose top line runs through the caption, with a gap for it.
        const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
        const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
        const bool titled = !group->text.isEmpty() && label.isValid();
        const int top = titled ? label.center().y() : frame.top();
        painter->save();
        // The label, widened by 3 on each side, is cut out of the clip so that the top line stops
        // short of the text. The save inside drawThinFrame keeps this clip in force.
        if (titled)
            painter->setClipRegion(QRegion(option->rect).subtracted(label.adjusted(-3, 0, 3, 0)));
        // The height makes up for the lowered top: with the frame's bottom at 99 and the top at 8
        // it is 92, so the lower edge stays at 99.
        drawThinFrame(painter, QRect(frame.left(), top, frame.width(), frame.bottom() + 1 - top));
        // Must come before the caption, which lies in the part cut out of the clip and would not
        // show.
        painter->restore();
        if (titled)
            drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, group->palette,
                         (group->state & State_Enabled) != 0, group->text, QPalette::WindowText);
        return;
    }
    // Fusion goes first, since it would otherwise paint over the thin frame.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    switch (control) {
    case CC_SpinBox: {
        const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option);
        if (spin && spin->frame)
            drawThinFrame(painter, option->rect);
        break;
    }
    case CC_ComboBox: {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (combo && combo->frame)
            drawThinFrame(painter, option->rect);
        break;
    }
    default:
        break;
    }
}

QRect TcxPCQvPureFlatPainter::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                             SubControl subControl, const QWidget *widget) const
{
    QRect r = QProxyStyle::subControlRect(control, option, subControl, widget);
    // The caption stands clear of the frame's left edge.
    if (control == CC_GroupBox && subControl == SC_GroupBoxLabel && r.isValid())
        r.translate(8, 0);
    return r;
}

int TcxPCQvPureFlatPainter::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Without shift the selected tab stays level with the others, and without overlap the tab bar
    // does not reach into the page; drawControl marks the active tab by size and colour instead.
    switch (metric) {
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
    case PM_TabBarBaseOverlap:
        return 0;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
