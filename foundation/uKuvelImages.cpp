/*
 * Draws the logos at run time instead of loading images: LogoResource looks the name up in a fixed
 * table and paints a badge and a text, and the TKuvelImages methods put the result on the caller's
 * label.
 */
#include "uKuvelImages.h"

#include <QColor>
#include <QLabel>
#include <QPainter>

QPixmap LogoResource(const QString &name)
{
    struct Logo {
        const char *resource;
        const char *text;
        QColor colour;
    };
    static const Logo logos[] = {
        {"KUVELSOLO", "Kuvel", QColor(0x0b, 0x55, 0x63)},
        {"PELNOSOLO", "Pelno", QColor(0x7a, 0x1f, 0x2b)},
        {"MIRVASOLO", "Mirva", QColor(0x1f, 0x4e, 0x79)},
    };
    // The comparison is exact, letter case included; a name that matches no entry falls through to
    // the throw.
    for (const Logo &l : logos) {
        if (name != QLatin1String(l.resource))
            continue;
        QPixmap pixmap(160, 48);
        // A new pixmap's contents are undefined until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes are filled by the brush and get no outline; text is drawn with the pen, which
        // is therefore set again below.
        p.setPen(Qt::NoPen);
        p.setBrush(l.colour);
        p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 14, 20, 20));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(26);
        f.setBold(true);
        p.setFont(f);
        p.setPen(l.colour);
        p.drawText(QRect(52, 0, 106, 48), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(l.text));
        return pixmap;
    }
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
}

void TKuvelImages::GetKuvelImage(QLabel *anImage)
{
    anImage->setPixmap(LogoResource(QStringLiteral("KUVELSOLO")));
}

void TKuvelImages::GetPelnoImage(QLabel *anImage)
{
    anImage->setPixmap(LogoResource(QStringLiteral("PELNOSOLO")));
}

void TKuvelImages::GetMirvaImage(QLabel *anImage)
{
    anImage->setPixmap(LogoResource(QStringLiteral("MIRVASOLO")));
}
