/*
 * Fills a panel with a gradient made of flat bands. paintEvent lets QFrame draw first and then
 * fills the rectangles that Bands works out afresh from the current size, colours and Percent.
 * SetNavBarViewInfo takes over both colours and repaints at once.
 */
#include "uGradientPanel.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

TGradientPanel::TGradientPanel(QWidget *AOwner)
    : QFrame(AOwner), FColor1(QApplication::palette().color(QPalette::Button))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGradientPanel>(QStringLiteral("TGradientPanel"));
    setAutoFillBackground(true);
}

QList<TGradientPanel::TBand> TGradientPanel::Bands() const
{
    if (FColor1.rgb() == FColor2.rgb())
        return {};
    const int bevel = frameWidth();
    const int W = width() - 2 * bevel;
    const int H = height() - 2 * bevel;
    // Channels in hundredths.
    const int start[3] = {FColor1.red() * 100, FColor1.green() * 100, FColor1.blue() * 100};
    const int diff[3] = {FColor2.red() * 100 - start[0], FColor2.green() * 100 - start[1],
                         FColor2.blue() * 100 - start[2]};
    const int steps = qMax(std::abs(diff[0]), qMax(std::abs(diff[1]), std::abs(diff[2])));
    QRect area;
    if (Percent == 100) {
        area = QRect(bevel, bevel, W, H);
    } else {
        // The leading Percent of the length gets no bands: with 30 and a width of 200 they start
        // 60 pixels in and cover 140.
        auto part = [this](int x) {
            const int v = x * Percent / 100;
            return v == 0 ? 1 : v;
        };
        area = Horizontal ? QRect(bevel + part(W), bevel, W - part(W), H)
                          : QRect(bevel, bevel + part(H), W, H - part(H));
    }
    const int L = Horizontal ? area.width() : area.height();
    if (L <= 0 || steps == 0)
        return {};
    // A channel difference of 50 gives 5000 steps; over 200 pixels the band is (50 + 199) * 100 /
    // 5000 = 4 pixels, and N is 50.
    const int band = steps >= L * 100 ? 1 : (steps / 100 + L - 1) * 100 / steps;
    const int N = L / band;
    QList<TBand> out;
    if (N <= 0)
        return out;
    for (int i = 0; i <= N; ++i) {
        const int from = i * band;
        // The extra round at i = N takes the pixels left by the division; with 200 and 4 none are
        // left, and PaintGradient skips the empty band.
        const int length = qMax(0, qMin(band, L - from));
        const QRect r = Horizontal ? QRect(area.left() + from, area.top(), length, area.height())
                                   : QRect(area.left(), area.top() + from, area.width(), length);
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = qBound(0, (start[k] + ((diff[k] * 100) / N * i) / 100) / 100, 255);
        out.append({r, QColor(c[0], c[1], c[2])});
    }
    return out;
}

void TGradientPanel::PaintGradient(QPainter &APainter) const
{
    for (const TBand &b : Bands()) {
        if (!b.Rect.isEmpty())
            APainter.fillRect(b.Rect, b.Color);
    }
}

void TGradientPanel::SetNavBarViewInfo(const TdxNavBarViewInfo *AValue)
{
    // The pointer is stored, not a copy; null leaves the colours as they are.
    FNavBarViewInfo = AValue;
    if (!AValue)
        return;
    FColor1 = AValue->HeaderBackColor;
    FColor2 = AValue->HeaderBackColor2;
    repaint();
}

void TGradientPanel::paintEvent(QPaintEvent *e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    PaintGradient(p);
}
