#pragma once
// The one repository of the framework's pictures: finds the module that holds
// a value, creates each module on first use, and hands out icons and bitmaps.
// A value or size that cannot be served is logged and replaced by the
// ieProductoKuvel picture; window code never sees an error. Main thread only.
#include "UDmImages.h"

#include <QColor>

#include <map>
#include <memory>

class TQvRepositoryImages
{
public:
    TQvRepositoryImages() = default;

    void GetIcon(TImageEnum AImageEnum, QIcon &AIcon, TImageSize AImageSize);
    void GetBitmap(TImageEnum AImageEnum, QPixmap &ABitMap, TImageSize AImageSize);
    QIcon CreateIcon(TImageEnum AImageEnum, TImageSize AImageSize);
    QPixmap CreateBitmap(TImageEnum AImageEnum, TImageSize AImageSize);
    void AddIconToImageList(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList);
    void AddBmpToImageList(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList);
    void ReplaceImageListIcon(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList, int AIndex);
    void ReplaceImageListBitmap(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList, int AIndex);

    static TImageList *ImgToolBar(QObject *AOwner);
    TImageList *ImgStatusBar(QObject *AOwner);

    static QColor IconColor() { return QColor(89, 122, 164); }

    // The module that serves the value, created on first use.
    TDmImages *DataModule(TImageEnum AImageEnum);
    // Screen depth given to new modules (-1: the screen's).
    void SetColorDepth(int depth) { FColorDepth = depth; }

private:
    QPixmap iconPixmap(TImageEnum AImageEnum, TImageSize AImageSize);
    QPixmap bitmapPixmap(TImageEnum AImageEnum, TImageSize AImageSize);

    std::map<QString, std::unique_ptr<TDmImages>> FDataModules;
    int FColorDepth = -1;
};

TQvRepositoryImages &RepositoryImages();
void FinalizeRepositoryImages();
