/*
 * Converts and adjusts colour values, tiles a picture, switches a window's repainting off and on,
 * and maps arrow letters to arrow characters. The functions keep no state of their own and can be
 * called in any order, except that ResumeRedraw has to follow SuspendRedraw.
 */
#include "uGraphics.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>

QColor WinColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 ToWinColor(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

quint32 TGraphics::GetColorContrast(quint32 AColor)
{
    const int r = int(AColor & 0xFF), g = int((AColor >> 8) & 0xFF), b = int((AColor >> 16) & 0xFF);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Lightness is the middle between strongest and weakest channel: $4C4C4C gives (76 + 76) / 2 =
    // 76, below 150, hence white.
    return (mx + mn) / 2 >= 150 ? 0u : 0xFFFFFFu;
}

quint32 TGraphics::LightenUp(quint32 MyColor, double Factor)
{
    quint32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c = double((MyColor >> shift) & 0xFF);
        // With Factor 0.5 a channel of 100 becomes 150, and 200 becomes 300, which the clamp cuts
        // to 255.
        const long v = long(std::nearbyint(c + c * Factor));
        out |= quint32(std::clamp<long>(v, 0, 255)) << shift;
    }
    return out;
}

void TGraphics::PaintTileImage(QPainter &Dest, const QPixmap &Ori, int DestW, int DestH)
{
    // A picture of zero width or height would leave the loops below without a step, and they would
    // not end.
    if (Ori.isNull() || Ori.width() <= 0 || Ori.height() <= 0)
        return;
    for (int y = 0; y < DestH; y += Ori.height())
        for (int x = 0; x < DestW; x += Ori.width())
            Dest.drawPixmap(x, y, Ori);
}

void SuspendRedraw(QWidget *window)
{
    if (window)
        window->setUpdatesEnabled(false);
}

void ResumeRedraw(QWidget *window, int mode)
{
    if (!window)
        return;
    // Updates are a flag, not a count: one resume undoes several suspends.
    window->setUpdatesEnabled(true);
    if (mode == 1)
        window->update();
    else if (mode == 2)
        window->repaint();
}

QString WingdingsText(const QString &text)
{
    QString out = text;
    // These are ordinary letters too, so pass only arrow captions; "é" in a word would become an
    // arrow.
    out.replace(QChar(0xE7), QChar(0x2190));
    out.replace(QChar(0xE8), QChar(0x2192));
    out.replace(QChar(0xE9), QChar(0x2191));
    out.replace(QChar(0xEA), QChar(0x2193));
    return out;
}
