/*
 * Turns a glyph grey pixel by pixel and can set it beside its grey copy in one strip.
 */
#include "uBitmapHelper.h"

#include <QPainter>

void TBitmapHelper::DisabledImage(QImage &ABitmap)
{
    // The conversion gives 32-bit pixels, which lets the loop treat a scan line as QRgb values.
    QImage grey = ABitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    ABitmap = grey;
}

void TBitmapHelper::MergeDisabledImage(QImage &ABitmap)
{
    const QImage image = ABitmap.convertToFormat(QImage::Format_ARGB32);
    QImage disabled = image;
    DisabledImage(disabled);
    QImage strip(image.width() * 2, image.height(), QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // Source mode copies the pixels with their alpha instead of blending them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image);
    p.drawImage(image.width(), 0, disabled);
    p.end();
    ABitmap = strip;
}
