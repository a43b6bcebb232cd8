/*
 * Samples one pixel of a label's picture as its background colour; a picture under 2 by 2 pixels
 * has no pixel (1, 1).
 */
#include "uQvResourceUtils.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

QColor TPictureUtils::GetBackgroundColorFromPicture(const QLabel *APicture)
{
    if (!APicture)
        return QColor();
    const QPixmap picture = APicture->pixmap();
    if (picture.isNull() || picture.width() < 2 || picture.height() < 2)
        return QColor();
    // This format has no alpha channel, so the colour comes back opaque.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB888);
    return image.pixelColor(1, 1);
}
