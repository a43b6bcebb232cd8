#pragma once
// The ready-made picture lists of the framework's windows. Each list has a
// fixed sequence of pictures whose positions the windows' actions and buttons
// refer to; ieEmpty keeps positions that hold no picture. Lists belong to the
// owner passed in. Main thread only.
#include "UQvRepositoryImages.h"

class QWidget;
class QAbstractButton;

class TRadRepositoryImages
{
public:
    TRadRepositoryImages() = delete;

    static void GetIcon(TImageEnum AImageEnum, QIcon &AIcon, TImageSize AImageSize);
    static void GetBitmap(TImageEnum AImageEnum, QPixmap &ABitMap, TImageSize AImageSize);
    static void ReplaceImageListIcon(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList, int AIndex);
    static void ReplaceImageListBitmap(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList,
                                       int AIndex);
    // The window's icon becomes the 16-pixel ieProductoPelno icon.
    static void SetIcon(QWidget *AForm);
    static void SetImageToCxButton(QAbstractButton *ACxButton, TImageEnum AImageEnum, TImageSize AImageSize);

    static TImageList *imgStatusBar(QObject *AOwner);
    static TImageList *Image16x16(QObject *AOwner);
    static TImageList *Image32x32(QObject *AOwner);
    static TImageList *ImageList1(QObject *AOwner);
    static TImageList *ImgLstTbLargeIcon(QObject *AOwner);
    static TImageList *ImgLst16(QObject *AOwner);
    static TImageList *ImgLst32(QObject *AOwner);
    static TImageList *ImageList16x16(QObject *AOwner);
    static TImageList *ImageList32x32(QObject *AOwner);
    static TImageList *ImageListAcciones(QObject *AOwner);
    static TImageList *ImgLstTree(QObject *AOwner);
    static TImageList *ImgAdvancedSearch(QObject *AOwner);
    static TImageList *ImgListBuscarToCarpeta(QObject *AOwner);
    static TImageList *ImgListFrameListItems(QObject *AOwner);
    static TImageList *ImgLstArtic16(QObject *AOwner);
    static TImageList *ImgLstArtic32(QObject *AOwner);
    static TImageList *ImgLstClientes16(QObject *AOwner);
    static TImageList *ImgLstClientes32(QObject *AOwner);
    static TImageList *ImgLstCtas16(QObject *AOwner);
    static TImageList *ImgLstCtas32(QObject *AOwner);
    static TImageList *ImgLstArtic64(QObject *AOwner);
    static TImageList *ImgLstClientes64(QObject *AOwner);
    static TImageList *ImgLstCtas64(QObject *AOwner);
};
