/*
 * Declares the modules that hand out picture lists by size and background. TDmImagesTable does the
 * work for all groups but the logos, and the classes made by the macro add only a constructor that
 * chooses its table row. TDmImagesLogo stands apart with two ready-drawn pictures. Callers can
 * create a class directly, or go from a picture value to a class name and from there to a module
 * through the functions at the end.
 */
#pragma once
// The picture modules, one class per group of pictures.
#include "UDmImages.h"

#include <memory>

// Only declared, as the header needs no more than a reference; rows can change without touching
// users of this header.
struct TDmImagesDescriptor;

// A module whose lists follow a fixed table.
class TDmImagesTable : public TDmImages
{
public:
    TDmImagesTable(const TDmImagesDescriptor &descriptor, QObject *AOwner, int colorDepth);

    QString ClassName() const override;
    int IndexOf(TImageEnum AImageEnum) override;
    TImageList *ImageList11Png() override;
    TImageList *ImageList11Bmp() override;
    TImageList *ImageList16Png() override;
    TImageList *ImageList16Bmp() override;
    TImageList *ImageList32Png() override;
    TImageList *ImageList32Bmp() override;
    TImageList *ImageList48Png() override;
    TImageList *ImageList48Bmp() override;
    TImageList *ImageListBigBmp() override;
    TImageList *ImageListBigPng() override;

private:
    // Throws EAbstractError when the row does not offer the list; otherwise never returns null.
    TImageList *list(TImageSize size, bool png);

    // A reference, so the row must live as long as the module.
    const TDmImagesDescriptor &FDescriptor;
    // First index is the size, second is 1 for transparent and 0 for white. An entry stays null
    // until that list is first asked for; the lists are Qt children of the module.
    TImageList *FLists[5][2] = {};
};

// A class made here also needs a constructor in the source file and a row in the table there.
#define GENCOT_IMAGE_MODULE(Name)                                            \
    class Name : public TDmImagesTable                                       \
    {                                                                        \
    public:                                                                  \
        explicit Name(QObject *AOwner = nullptr, int colorDepth = -1);       \
    };

GENCOT_IMAGE_MODULE(TDmImagesEmpty)
GENCOT_IMAGE_MODULE(TDmImagesStatusBar)
GENCOT_IMAGE_MODULE(TDmImagesToolbarMenu)
GENCOT_IMAGE_MODULE(TDmImagesAct)
GENCOT_IMAGE_MODULE(TDmImagesNotificaciones)
GENCOT_IMAGE_MODULE(TDmImagesQuickFinder)
GENCOT_IMAGE_MODULE(TDmImagesKuvel)
GENCOT_IMAGE_MODULE(TDmImagesNav)
GENCOT_IMAGE_MODULE(TDmImagesGridNav)
GENCOT_IMAGE_MODULE(TDmImagesVertNav)
GENCOT_IMAGE_MODULE(TDmImagesMs)
GENCOT_IMAGE_MODULE(TDmImagesModules)
GENCOT_IMAGE_MODULE(TDmImagesProduct)
GENCOT_IMAGE_MODULE(TDmImagesDatoAdjunto)
GENCOT_IMAGE_MODULE(TDmImagesDialog)
GENCOT_IMAGE_MODULE(TDmImagesMessage)
GENCOT_IMAGE_MODULE(TDmImagesGral)
GENCOT_IMAGE_MODULE(TDmImagesSemaphore)
GENCOT_IMAGE_MODULE(TDmImagesArrow)
GENCOT_IMAGE_MODULE(TDmImagesMath)
GENCOT_IMAGE_MODULE(TDmImagesDataBase)
GENCOT_IMAGE_MODULE(TDmImagesWizard)
GENCOT_IMAGE_MODULE(TDmImagesChart)
GENCOT_IMAGE_MODULE(TDmImagesControl)
GENCOT_IMAGE_MODULE(TDmImagesVentas)
GENCOT_IMAGE_MODULE(TDmImagesOtros)
GENCOT_IMAGE_MODULE(TDmImagesContable)
GENCOT_IMAGE_MODULE(TDmImagesControlCheck)
GENCOT_IMAGE_MODULE(TDmImagesFondos)
GENCOT_IMAGE_MODULE(TDmImagesCompras)
GENCOT_IMAGE_MODULE(TDmImagesDestImp)
GENCOT_IMAGE_MODULE(TDmImagesAdministrador)
GENCOT_IMAGE_MODULE(TDmImagesAdmEmpresas)
GENCOT_IMAGE_MODULE(TDmImagesEstados)
GENCOT_IMAGE_MODULE(TDmImagesMapaMesa)
GENCOT_IMAGE_MODULE(TDmImagesAlineacion)

#undef GENCOT_IMAGE_MODULE

// The two product logos on white, whatever the size asked; no icons.
class TDmImagesLogo : public TDmImages
{
public:
    explicit TDmImagesLogo(QObject *AOwner = nullptr, int colorDepth = -1);
    QString ClassName() const override { return QStringLiteral("TDmImagesLogo"); }
    void GetBitmap(TImageEnum AImageEnum, TImageSize AImageSize, QPixmap &ABitMap) override;

    // Each list holds a single picture, at position 0, and belongs to the module, so it must not
    // be deleted from outside.
    TImageList *ImgLogoPelno;
    TImageList *ImgLogoMirva;
};

// The module class that holds a value; empty for a value no module holds.
QString ImageModuleClassFor(TImageEnum value);
// A new module of the named class (null for an unknown name).
std::unique_ptr<TDmImages> CreateImageModule(const QString &className, int colorDepth = -1);
// Every module class, in table order.
QStringList ImageModuleClasses();
