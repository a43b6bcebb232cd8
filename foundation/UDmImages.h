#pragma once
// Picture modules: each holds one group of the framework's pictures in a few
// sizes, as lists with the same pictures in the same order, so one position
// serves every size. "Png" lists keep transparency (icons on full-colour
// displays); "Bmp" lists have a white background (bitmaps, and icons on
// displays with fewer colours). Pictures come from the system's icon theme
// and are made the first time a list is asked for. Main thread only.
#include "Exceptions.h"
#include "UImageEnum.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

GENCOT_DECLARE_EXCEPTION(E_QvRepositoryImages_Exception, Exception)
// A module asked for a list it does not have.
GENCOT_DECLARE_EXCEPTION(EAbstractError, Exception)

// A fixed-size list of pictures; owned by its Qt parent.
class TImageList : public QObject
{
public:
    TImageList(int width, int height, QObject *owner = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Count() const { return FImages.size(); }
    QPixmap Pixmap(int index) const { return FImages.value(index); }
    QIcon Icon(int index) const { return QIcon(FImages.value(index)); }
    int Add(const QPixmap &picture);
    void Replace(int index, const QPixmap &picture);

private:
    int FWidth;
    int FHeight;
    QList<QPixmap> FImages;
};

class TDmImages : public QObject
{
public:
    // colorDepth -1 reads the screen's bits per pixel (32 when there is no screen).
    explicit TDmImages(QObject *AOwner = nullptr, int colorDepth = -1);

    virtual QString ClassName() const = 0;
    virtual int IndexOf(TImageEnum AImageEnum);
    virtual TImageList *ImageList11Png();
    virtual TImageList *ImageList11Bmp();
    virtual TImageList *ImageList16Png();
    virtual TImageList *ImageList16Bmp();
    virtual TImageList *ImageList32Png();
    virtual TImageList *ImageList32Bmp();
    virtual TImageList *ImageList48Png();
    virtual TImageList *ImageList48Bmp();
    virtual TImageList *ImageListBigBmp();
    virtual TImageList *ImageListBigPng();
    virtual void GetBitmap(TImageEnum AImageEnum, TImageSize AImageSize, QPixmap &ABitMap);
    void GetIcon(TImageEnum AImageEnum, TImageSize AImageSize, QIcon &AIcon);

    int ColorDepth() const { return FColorDepth; }
    // The Png lists serve icons only on full-colour displays.
    bool UsesPngLists() const { return FColorDepth == 32; }

protected:
    int FColorDepth;
};

// Pixel size of a fixed size; -1 for isBig.
int ImageSizePixels(TImageSize size);

// The theme picture behind a value ("" when it has none) and the file that
// holds it at a pixel size (empty when the theme lacks it).
QString ThemeIconName(TImageEnum value);
QString ThemeIconPath(const QString &name, int pixels);
// A value's picture drawn at a size, on a transparent or a white background.
QPixmap RenderPicture(TImageEnum value, int width, int height, bool transparent);
