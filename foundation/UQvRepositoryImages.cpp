/*
 * Serves picture requests through two private paths, iconPixmap and bitmapPixmap; the Get, Create,
 * Add and Replace methods repackage what those return. Both ask DataModule for the module behind
 * the value, and modules stay cached until FinalizeRepositoryImages drops the shared repository. A
 * value or size the module rejects is logged and answered with ieProductoKuvel instead. Image
 * lists get bitmaps with white masked out, while GetBitmap hands them over unmasked.
 */
#include "UQvRepositoryImages.h"

#include "UDmImagesModules.h"
#include "uQvWriteToLog.h"

#include <QBitmap>

namespace {

std::unique_ptr<TQvRepositoryImages> g_repository;

// The fallback picture itself is served from its 16-pixel list, which every
// product module has, and scaled to what was asked.
QPixmap scaledTo(const QPixmap &p, TImageSize size)
{
    // A 16-pixel picture asked for at 32 is smoothly enlarged. One whose width already matches, a
    // null one, or a size without a positive pixel count comes back as it is.
    const int px = ImageSizePixels(size);
    if (px <= 0 || p.isNull() || p.width() == px)
        return p;
    return p.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void logUnserved(TImageEnum value)
{
    TManagedLogFile::Write(ltError, ImageEnumName(value));
}

} // namespace

// The cache key is the class name, so values served by the same class share one module. The map
// owns it: callers must not delete the pointer. If CreateImageModule raises, no entry is left
// behind and the next request tries again.
TDmImages *TQvRepositoryImages::DataModule(TImageEnum AImageEnum)
{
    const QString cls = ImageModuleClassFor(AImageEnum);
    if (cls.isEmpty())
        throw E_QvRepositoryImages_Exception(QStringLiteral("ImageEnum no definido en TQvRepositoryImages.DataModuleClass"));
    auto it = FDataModules.find(cls);
    if (it == FDataModules.end())
        it = FDataModules.emplace(cls, CreateImageModule(cls, FColorDepth)).first;
    return it->second.get();
}

QPixmap TQvRepositoryImages::iconPixmap(TImageEnum AImageEnum, TImageSize AImageSize)
{
    try {
        QIcon icon;
        DataModule(AImageEnum)->GetIcon(AImageEnum, AImageSize, icon);
        // For an icon with no pictures value(0) gives an invalid size instead of reading past the
        // list, and the result is a null pixmap.
        return icon.pixmap(icon.availableSizes().value(0));
    } catch (const E_QvRepositoryImages_Exception &) {
        logUnserved(AImageEnum);
    } catch (const EAbstractError &) {
        // A size the module has no list for is a fault of the caller's
        // design, but it must not take a window down.
        logUnserved(AImageEnum);
    }
    // The product picture is tried at the asked size first; only when that raises is the 16-pixel
    // one stretched.
    QIcon fallback;
    try {
        DataModule(ieProductoKuvel)->GetIcon(ieProductoKuvel, AImageSize, fallback);
        return fallback.pixmap(fallback.availableSizes().value(0));
    } catch (const Exception &) {
    }
    DataModule(ieProductoKuvel)->GetIcon(ieProductoKuvel, is16p, fallback);
    return scaledTo(fallback.pixmap(16, 16), AImageSize);
}

QPixmap TQvRepositoryImages::bitmapPixmap(TImageEnum AImageEnum, TImageSize AImageSize)
{
    try {
        QPixmap bmp;
        DataModule(AImageEnum)->GetBitmap(AImageEnum, AImageSize, bmp);
        return bmp;
    } catch (const E_QvRepositoryImages_Exception &) {
        logUnserved(AImageEnum);
    } catch (const EAbstractError &) {
        // A size the module has no list for is a fault of the caller's
        // design, but it must not take a window down.
        logUnserved(AImageEnum);
    }
    // Unlike the icon path, the substitute bitmap keeps its 16-pixel size whatever was asked.
    QPixmap fallback;
    DataModule(ieProductoKuvel)->GetBitmap(ieProductoKuvel, is16p, fallback);
    return fallback;
}

void TQvRepositoryImages::GetIcon(TImageEnum AImageEnum, QIcon &AIcon, TImageSize AImageSize)
{
    AIcon = QIcon(iconPixmap(AImageEnum, AImageSize));
}

void TQvRepositoryImages::GetBitmap(TImageEnum AImageEnum, QPixmap &ABitMap, TImageSize AImageSize)
{
    ABitMap = bitmapPixmap(AImageEnum, AImageSize);
}

QIcon TQvRepositoryImages::CreateIcon(TImageEnum AImageEnum, TImageSize AImageSize)
{
    QIcon icon;
    GetIcon(AImageEnum, icon, AImageSize);
    return icon;
}

QPixmap TQvRepositoryImages::CreateBitmap(TImageEnum AImageEnum, TImageSize AImageSize)
{
    QPixmap bmp;
    GetBitmap(AImageEnum, bmp, AImageSize);
    return bmp;
}

namespace {
// The white of a bitmap is its transparent part.
QPixmap masked(QPixmap bmp)
{
    // bmp is this function's own copy, so the mask does not reach the picture the module holds.
    if (!bmp.isNull())
        bmp.setMask(bmp.createMaskFromColor(Qt::white));
    return bmp;
}
} // namespace

void TQvRepositoryImages::AddIconToImageList(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList)
{
    AImageList->Add(iconPixmap(AImageEnum, AImageSize));
}

void TQvRepositoryImages::AddBmpToImageList(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList)
{
    AImageList->Add(masked(bitmapPixmap(AImageEnum, AImageSize)));
}

void TQvRepositoryImages::ReplaceImageListIcon(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList,
                                               int AIndex)
{
    AImageList->Replace(AIndex, iconPixmap(AImageEnum, AImageSize));
}

void TQvRepositoryImages::ReplaceImageListBitmap(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList,
                                                 int AIndex)
{
    AImageList->Replace(AIndex, masked(bitmapPixmap(AImageEnum, AImageSize)));
}

TImageList *TQvRepositoryImages::ImgToolBar(QObject *AOwner)
{
    return new TImageList(16, 16, AOwner);
}

TImageList *TQvRepositoryImages::ImgStatusBar(QObject *AOwner)
{
    auto *list = new TImageList(16, 16, AOwner);
    // The order here is the order in which the pictures are added. A value that cannot be served
    // still adds its substitute, so the later ones do not shift.
    for (TImageEnum v : {ieStatusBarUser, ieStatusBarCompany, ieStatusBarVersion, ieStatusBarKey})
        AddIconToImageList(v, is16p, list);
    return list;
}

TQvRepositoryImages &RepositoryImages()
{
    if (!g_repository)
        g_repository = std::make_unique<TQvRepositoryImages>();
    return *g_repository;
}

void FinalizeRepositoryImages()
{
    // References from RepositoryImages and pointers from DataModule are invalid after this. A
    // later RepositoryImages call builds a new repository with no modules and the default colour
    // depth.
    g_repository.reset();
}
