/*
 * Supplies the program's pictures, either rendered on request or taken from image lists by size.
 * RenderPicture asks themePicture for a file of the icon theme, scaled and tinted, and falls back
 * on drawnPicture when none loads; the theme's folders are scanned once, on first use. TDmImages
 * chooses a list by size in GetIcon and GetBitmap and reads it at the position IndexOf gives.
 * IndexOf and the list getters throw in this class, so those two calls need a derived class that
 * supplies them.
 */
#include "UDmImages.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QScreen>

namespace {

// The table of these is indexed by TImageEnum, so its rows must keep the enum's order. An empty
// themeName means no theme picture; an empty tint means kIconColor. Neither pointer may be null.
struct IconSource {
    const char *themeName;
    const char *tint;
};

#include "UDmImagesIcons.inc"

// The repository's tint for monochrome theme pictures.
const QColor kIconColor(89, 122, 164);

// Icons come from one fixed theme below a fixed folder, never from the
// desktop's own settings, so every machine shows the same pictures.
QString themeRoot()
{
    // The variable replaces only the parent folder; the theme's own folder name is still appended
    // to it.
    const QString env = qEnvironmentVariable("GENCOT_ICON_THEME_DIR");
    return (env.isEmpty() ? QStringLiteral("/usr/share/icons") : env) + QStringLiteral("/Adwaita");
}

// name -> (pixel size -> file)
using ThemeIndex = QHash<QString, QMap<int, QString>>;

const ThemeIndex &themeIndex()
{
    // Built at the first call and kept until the program ends, so later changes to the folder or
    // the environment variable are not seen.
    static const ThemeIndex index = [] {
        ThemeIndex idx;
        QDir root(themeRoot());
        for (const QString &sizeDir : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QStringList wh = sizeDir.split(QLatin1Char('x'));
            bool ok = false;
            const int px = wh.value(0).toInt(&ok);
            // "16x16" gives 16. "scalable" has no second part and "32x32@2x" splits into three, so
            // both are skipped.
            if (wh.size() != 2 || !ok)
                continue;
            QDir sized(root.filePath(sizeDir));
            for (const QString &context : sized.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QDir ctx(sized.filePath(context));
                for (const QString &file : ctx.entryList({QStringLiteral("*.png")}, QDir::Files)) {
                    QString name = file;
                    // The ending ".symbolic.png" has 13 characters:
                    // "edit-copy-symbolic.symbolic.png" becomes "edit-copy-symbolic", which keeps
                    // the "-symbolic" that themePicture tests for.
                    if (name.endsWith(QStringLiteral(".symbolic.png")))
                        name.chop(13);
                    else
                        name.chop(4);
                    // When two context folders hold the same name at one size, the one read last
                    // stays.
                    idx[name].insert(px, ctx.filePath(file));
                }
            }
        }
        return idx;
    }();
    return index;
}

// The theme's file nearest above the size, so that scaling only shrinks.
QString nearestFile(const QString &name, int pixels)
{
    const auto it = themeIndex().constFind(name);
    if (it == themeIndex().constEnd() || it->isEmpty())
        return QString();
    // With sizes 16, 24 and 32, a request for 20 gives 24; a request for 48 finds nothing above
    // and takes 32, which is then enlarged.
    const auto above = it->lowerBound(pixels);
    return above != it->constEnd() ? above.value() : it->last();
}

QImage themePicture(TImageEnum value, int pixels)
{
    const IconSource &src = kIconSources[value];
    const QString name = QString::fromLatin1(src.themeName);
    if (name.isEmpty())
        return QImage();
    const QString file = nearestFile(name, pixels);
    QImage image(file);
    if (image.isNull())
        return QImage();
    // The aspect ratio is kept, so a picture that is not square comes out smaller on one side:
    // 32x16 scaled to 16 gives 16x8.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (name.endsWith(QStringLiteral("-symbolic"))) {
        const QColor tint = *src.tint ? QColor(QString::fromLatin1(src.tint)) : kIconColor;
        QPainter p(&image);
        // SourceIn keeps the picture's own alpha and replaces its colour, so the shape and its
        // soft edges stay while the tint fills them.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    return image;
}

// Drawn when the theme is not there: the picture still exists at its size.
QImage drawnPicture(TImageEnum value, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kIconColor);
    // The margin is also the corner radius: at 32 pixels it is 4, leaving a 24x24 tile.
    const qreal m = pixels / 8.0;
    p.drawRoundedRect(QRectF(m, m, pixels - 2 * m, pixels - 2 * m), m, m);
    const QString name = ImageEnumName(value);
    // Skips a two-character prefix, so "ieEmpty" would show "E".
    const QString letter = name.size() > 2 ? name.mid(2, 1) : QStringLiteral("?");
    QFont f = p.font();
    f.setPixelSize(std::max(6, pixels / 2));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, letter);
    return image;
}

} // namespace

TImageList::TImageList(int width, int height, QObject *owner) : QObject(owner), FWidth(width), FHeight(height) {}

int TImageList::Add(const QPixmap &picture)
{
    FImages.append(picture);
    // The returned position is what Replace expects; appending does not move earlier pictures.
    return FImages.size() - 1;
}

void TImageList::Replace(int index, const QPixmap &picture)
{
    if (index >= 0 && index < FImages.size())
        FImages[index] = picture;
}

int ImageSizePixels(TImageSize size)
{
    switch (size) {
    case is11p:
        return 11;
    case is16p:
        return 16;
    case is32p:
        return 32;
    case is48p:
        return 48;
    case isBig:
        break;
    }
    // isBig has no fixed pixel size, so it gives -1 like an unknown value; test for it before
    // using the result as a size.
    return -1;
}

QString ThemeIconName(TImageEnum value)
{
    const int i = static_cast<int>(value);
    return i >= 0 && i < ImageEnumCount ? QString::fromLatin1(kIconSources[i].themeName) : QString();
}

QString ThemeIconPath(const QString &name, int pixels)
{
    const auto it = themeIndex().constFind(name);
    // Exact sizes only, unlike nearestFile: a size the theme lacks gives an empty string.
    return it == themeIndex().constEnd() ? QString() : it->value(pixels);
}

QPixmap RenderPicture(TImageEnum value, int width, int height, bool transparent)
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
    if (value != ieEmpty) {
        // A square canvas is filled; otherwise the picture takes four fifths of the shorter side,
        // at least 8. 40x20 gives 16, drawn at (12, 2).
        const int side = width == height ? width : std::max(8, std::min(width, height) * 4 / 5);
        QImage picture = themePicture(value, side);
        if (picture.isNull())
            picture = drawnPicture(value, side);
        QPainter p(&canvas);
        p.drawImage((width - picture.width()) / 2, (height - picture.height()) / 2, picture);
    }
    return QPixmap::fromImage(canvas);
}

TDmImages::TDmImages(QObject *AOwner, int colorDepth) : QObject(AOwner), FColorDepth(colorDepth)
{
    // A negative depth means ask the screen, with 32 when there is none. A depth passed in is kept
    // as given, even 24.
    if (FColorDepth < 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        FColorDepth = screen ? screen->depth() : 32;
        // A 24-bit display composes transparent pictures as well; only
        // displays with fewer colours take the white-background lists.
        if (FColorDepth == 24)
            FColorDepth = 32;
    }
}

namespace {
// Being noreturn, it lets the methods below end without a return value.
[[noreturn]] void abstractError()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}
} // namespace

int TDmImages::IndexOf(TImageEnum)
{
    abstractError();
}
TImageList *TDmImages::ImageList11Png()
{
    abstractError();
}
TImageList *TDmImages::ImageList11Bmp()
{
    abstractError();
}
TImageList *TDmImages::ImageList16Png()
{
    abstractError();
}
TImageList *TDmImages::ImageList16Bmp()
{
    abstractError();
}
TImageList *TDmImages::ImageList32Png()
{
    abstractError();
}
TImageList *TDmImages::ImageList32Bmp()
{
    abstractError();
}
TImageList *TDmImages::ImageList48Png()
{
    abstractError();
}
TImageList *TDmImages::ImageList48Bmp()
{
    abstractError();
}
TImageList *TDmImages::ImageListBigBmp()
{
    abstractError();
}
TImageList *TDmImages::ImageListBigPng()
{
    abstractError();
}

void TDmImages::GetIcon(TImageEnum AImageEnum, TImageSize AImageSize, QIcon &AIcon)
{
    const bool png = UsesPngLists();
    TImageList *list = nullptr;
    switch (AImageSize) {
    case is11p:
        list = png ? ImageList11Png() : ImageList11Bmp();
        break;
    case is16p:
        list = png ? ImageList16Png() : ImageList16Bmp();
        break;
    case is32p:
        list = png ? ImageList32Png() : ImageList32Bmp();
        break;
    case is48p:
        list = png ? ImageList48Png() : ImageList48Bmp();
        break;
    case isBig:
        list = png ? ImageListBigPng() : ImageListBigBmp();
        break;
    default:
        // An unknown size throws here, while GetBitmap returns and leaves the caller's pixmap as
        // it was.
        throw E_QvRepositoryImages_Exception(QStringLiteral("TDmImages.GetIcon"));
    }
    AIcon = list->Icon(IndexOf(AImageEnum));
}

// Reads the Bmp lists whatever UsesPngLists says, unlike GetIcon.
void TDmImages::GetBitmap(TImageEnum AImageEnum, TImageSize AImageSize, QPixmap &ABitMap)
{
    TImageList *list = nullptr;
    switch (AImageSize) {
    case is11p:
        list = ImageList11Bmp();
        break;
    case is16p:
        list = ImageList16Bmp();
        break;
    case is32p:
        list = ImageList32Bmp();
        break;
    case is48p:
        list = ImageList48Bmp();
        break;
    case isBig:
        list = ImageListBigBmp();
        break;
    default:
        return;
    }
    // One IndexOf serves every list, so all of them must hold their pictures in the same order.
    ABitMap = list->Pixmap(IndexOf(AImageEnum));
}
