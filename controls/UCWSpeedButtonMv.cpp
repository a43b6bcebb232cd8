/*
 * Draws a tool button whose look depends on states set by the program as well as on the mouse. The
 * setters and mouse events record state and ask for a repaint; paintEvent then gets the edge from
 * FrameToDraw and either leaves the drawing to Qt or paints frame and caption itself. Glyph
 * changes take a separate path through UpdateIcon, which cuts the image strip into the icon Qt
 * draws.
 */
#include "UCWSpeedButtonMv.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include <QEnterEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

TSpeedButtonMv::TSpeedButtonMv(QWidget *AOwner) : QToolButton(AOwner)
{
    TQvStyler::RegisterControlClass<TQvControlStylerGDIButton>(QStringLiteral("TSpeedButtonMv"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click must not take the keyboard focus away from the control being edited.
    setFocusPolicy(Qt::NoFocus);
}

void TSpeedButtonMv::SetPressedMV(bool AValue)
{
    if (AValue == FPressedMV)
        return;
    FPressedMV = AValue;
    if (AValue)
        FFocusedMV = false;
    update();
}

void TSpeedButtonMv::SetFocusedMV(bool AValue)
{
    if (AValue == FFocusedMV)
        return;
    FFocusedMV = AValue;
    if (!AValue) {
        // The made-up leave event clears FMouseInControl even if the pointer is still over the
        // button; the next enter event sets it again.
        QEvent leave(QEvent::Leave);
        leaveEvent(&leave);
    }
    repaint();
}

void TSpeedButtonMv::enterEvent(QEnterEvent *e)
{
    FMouseInControl = true;
    QToolButton::enterEvent(e);
    update();
}

void TSpeedButtonMv::leaveEvent(QEvent *e)
{
    FMouseInControl = false;
    QToolButton::leaveEvent(e);
    update();
}

void TSpeedButtonMv::SetGlyph(const QImage &AValue)
{
    FGlyph = AValue;
    UpdateIcon();
}

void TSpeedButtonMv::SetNumGlyphs(int AValue)
{
    // At least 1, since UpdateIcon divides by it.
    FNumGlyphs = qMax(1, AValue);
    UpdateIcon();
}

void TSpeedButtonMv::UpdateIcon()
{
    if (FGlyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    // Whole pixels per image: a strip 33 wide with two images gives 16 each, and the last column
    // is unused. Images after the second are not shown.
    const int w = FGlyph.width() / FNumGlyphs;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(FGlyph.copy(0, 0, w, FGlyph.height())), QIcon::Normal);
    // With a single image Qt derives the disabled look from the normal one.
    if (FNumGlyphs >= 2)
        icon.addPixmap(QPixmap::fromImage(FGlyph.copy(w, 0, w, FGlyph.height())), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(w, FGlyph.height()));
}

// The order of the tests sets the priority: a disabled or non-flat button is left to the platform,
// then pressed or opaque wins over down, and down over hot. A true Outer flag picks the Inner
// edge, so with the default fields a pressed flat button gets edSunkenInner and a hot one
// edRaisedOuter.
TSpeedButtonMv::TFrame TSpeedButtonMv::FrameToDraw() const
{
    if (!isEnabled() || !Flat())
        return {};
    const TEdge sunken = SunkenBorderOuter ? edSunkenInner : edSunkenOuter;
    const TEdge raised = RaisedBorderOuter ? edRaisedInner : edRaisedOuter;
    if (FPressedMV || !Transparent)
        return {sunken, !Transparent};
    // A button without a glyph is hot only when the program says so.
    const bool hot = FFocusedMV || (FMouseInControl && !FGlyph.isNull());
    if (Down())
        return {sunken, false};
    if (hot)
        return {raised, false};
    return {};
}

// Right-to-left swaps left and right but leaves top and bottom alone. The added 1 rounds an odd
// gap up: a 41 x 13 text in 80 x 24 with blGlyphLeft and margin -1 lands at (20, 6). With
// blGlyphRight and margin 4 its left is 80 - 4 - 41 = 35.
QRect TSpeedButtonMv::LayoutCaption(const QRect &APaintRect, const QSize &ATextSize, TButtonLayout ALayout,
                                    int AMargin, bool ARightToLeft)
{
    const int W = APaintRect.width();
    const int H = APaintRect.height();
    const int tw = ATextSize.width();
    const int th = ATextSize.height();
    TButtonLayout layout = ALayout;
    if (ARightToLeft && layout == blGlyphLeft)
        layout = blGlyphRight;
    else if (ARightToLeft && layout == blGlyphRight)
        layout = blGlyphLeft;
    const bool across = layout == blGlyphLeft || layout == blGlyphRight;
    int left = across ? 0 : (W - tw + 1) / 2;
    int top = across ? (H - th + 1) / 2 : 0;
    int margin = AMargin;
    if (margin == -1)
        margin = across ? (W - tw + 1) / 2 : (H - th + 1) / 2;
    switch (layout) {
    case blGlyphLeft: left = margin; break;
    case blGlyphRight: left = W - margin - tw; break;
    case blGlyphTop: top = margin; break;
    case blGlyphBottom: top = H - margin - th; break;
    }
    return QRect(APaintRect.left() + left, APaintRect.top() + top, tw, th);
}

namespace {
void drawEdge(QPainter &p, const QRect &r, TSpeedButtonMv::TEdge edge)
{
    QColor topLeft, bottomRight;
    switch (edge) {
    case TSpeedButtonMv::edSunkenOuter: topLeft = QColor(0xA0, 0xA0, 0xA0); bottomRight = Qt::white; break;
    case TSpeedButtonMv::edSunkenInner: topLeft = QColor(0x69, 0x69, 0x69); bottomRight = QColor(0xE3, 0xE3, 0xE3); break;
    case TSpeedButtonMv::edRaisedOuter: topLeft = QColor(0xE3, 0xE3, 0xE3); bottomRight = QColor(0x69, 0x69, 0x69); break;
    case TSpeedButtonMv::edRaisedInner: topLeft = Qt::white; bottomRight = QColor(0xA0, 0xA0, 0xA0); break;
    case TSpeedButtonMv::edPlatform: return;
    }
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the bottom-right colour takes the two corners that both pairs of lines
    // share.
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
} // namespace

void TSpeedButtonMv::paintEvent(QPaintEvent *e)
{
    const bool glyphPainted = !FGlyph.isNull();
    const TFrame frame = FrameToDraw();
    // Qt paints first when there is a glyph, as it draws the icon. With neither a glyph nor a
    // platform edge, Qt's painting is skipped and the code below draws everything.
    if (glyphPainted || frame.Edge == edPlatform) {
        QToolButton::paintEvent(e);
        if (!glyphPainted || frame.Edge == edPlatform)
            return;
    }
    QPainter p(this);
    QRect r = rect();
    if (glyphPainted) {
        // The platform's own frame is covered by the background.
        p.setPen(palette().color(QPalette::Button));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay inside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (frame.Fill)
        p.fillRect(r, palette().color(QPalette::Button));
    drawEdge(p, r, frame.Edge);
    if (!frame.Fill)
        r.adjust(1, 1, -1, -1);
    // Qt has already drawn the caption along with the icon.
    if (glyphPainted)
        return;
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    const QString caption = text();
    const QSize size = caption.isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, caption);
    const QRect bounds = LayoutCaption(r, size, Layout, Margin, layoutDirection() == Qt::RightToLeft);
    p.drawText(bounds, Qt::AlignCenter, caption);
}
