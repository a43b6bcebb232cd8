/*
 * Draws a captioned rectangle and turns pointer events into colour changes and callbacks. The
 * event handlers store the face and outline colours in FBrush and FPen and ask for a repaint;
 * paintEvent reads those two and picks another face only when the widget is disabled.
 */
#include "ShapeMv.h"

#include "uGraphics.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TShapeMv::TShapeMv(QWidget *AOwner) : QWidget(AOwner)
{
    resize(35, 35);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, true);
    FFont = font();
}

void TShapeMv::SetCaption(const QString &Value)
{
    FCaption = Value;
    update();
}

void TShapeMv::SetFont(const QFont &Value)
{
    FFont = Value;
    update();
}

void TShapeMv::SetTextColor(quint32 Value)
{
    FTextColor = Value;
    update();
}

quint32 TShapeMv::ColorNormal() const { return stored(FColorNormal, clBtnFace); }
quint32 TShapeMv::ColorHot() const { return stored(FColorHot, clBtnShadow); }
quint32 TShapeMv::ColorPressed() const { return stored(FColorPressed, clBtnHighlight); }
// An unset disabled colour comes out as 0xFFFFFF whatever the normal colour is: at 100 percent
// each channel reaches 255, and the marker's high byte is dropped.
quint32 TShapeMv::ColorDisable() const
{
    return FColorDisable == DefaultColor ? LightenColor(FColorNormal, 100) : FColorDisable;
}

void TShapeMv::SetColorNormal(quint32 Value)
{
    FColorNormal = Value;
    FBrush = ColorNormal();
    update();
}

void TShapeMv::SetPenColor(quint32 Value)
{
    FPen = Value;
    update();
}

// Works on the three low bytes and leaves the top one zero. LightenColor(0, 60) adds 255 * 60 /
// 100 = 153 to each channel and gives 0x999999, the outline of a held key.
quint32 TShapeMv::LightenColor(quint32 Color, int Percent)
{
    Percent = std::min(Percent, 100);
    quint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = int((Color >> shift) & 0xFF);
        out |= quint32(c + int(std::nearbyint((255 - c) * Percent / 100.0))) << shift;
    }
    return out;
}

void TShapeMv::enterEvent(QEnterEvent *)
{
    FIn = true;
    FBrush = (FDown ? ColorPressed() : ColorHot());
    update();
}

void TShapeMv::leaveEvent(QEvent *)
{
    FIn = false;
    FBrush = ColorNormal();
    update();
}

void TShapeMv::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    FDown = true;
    FBrush = ColorPressed();
    FPen = LightenColor(0, 60);
    update();
}

void TShapeMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        FDown = false;
        // Qt sends the release here even when the pointer was dragged off, so the position
        // decides: let go outside, there is no click.
        FIn = rect().contains(e->position().toPoint());
        FBrush = (FIn ? ColorHot() : ColorNormal());
        FPen = 0;
        update();
        if (FIn && OnClick)
            OnClick(this);
    }
    if (OnMouseUp && rect().contains(e->position().toPoint()))
        OnMouseUp(this, e->button());
}

void TShapeMv::wheelEvent(QWheelEvent *)
{
    FPen = 0;
    update();
}

void TShapeMv::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor brush = WinColor(FBrush);
    if (!isEnabled())
        brush = WinColor(ColorDisable());
    p.setPen(QPen(WinColor(FPen), 1));
    p.setBrush(brush);
    // The one-pixel outline falls on the right and bottom edges, so a 35-pixel widget draws a
    // rectangle of 34.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(FFont);
    p.setPen(WinColor(FTextColor));
    const QFontMetrics fm(FFont);
    const int tw = fm.horizontalAdvance(FCaption);
    const int th = fm.height();
    // drawText wants the baseline, hence the ascent added to the top of the centred line.
    p.drawText(width() / 2 - tw / 2, height() / 2 - th / 2 + fm.ascent(), FCaption);
    if (OnPaint)
        OnPaint(this, p);
}
