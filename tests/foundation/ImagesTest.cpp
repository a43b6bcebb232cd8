/*
 * Checks the picture store from the bottom up: the modules that hold the image lists, the
 * repository that picks a module for a value and falls back when none fits, and the ready-made
 * lists, icons and logos for windows. Pictures are compared pixel by pixel after conversion to one
 * common format. Positions inside the lists are checked as well, since a list is read by number
 * and a shifted entry would show the wrong picture.
 */
#include "foundation/UDmImagesModules.h"
#include "foundation/UQvRepositoryImages.h"
#include "foundation/uKuvelImages.h"
#include "foundation/uRadRepositoryImages.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage image(const QPixmap &p)
{
    // QImage comparison also looks at the format, so both sides are brought to the same one first.
    return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage iconImage(TImageEnum value, TImageSize size)
{
    const QIcon icon = RepositoryImages().CreateIcon(value, size);
    // An icon without sizes yields an invalid size here instead of an out-of-range access, and so
    // an empty image.
    return image(icon.pixmap(icon.availableSizes().value(0)));
}

TEST(ImageModules, EveryValueHasOneModuleAndEveryListEverySize)
{
    QSet<int> held;
    // Pointers to member functions let one table of sizes be run against each module.
    struct SizedList {
        TImageSize size;
        TImageList *(TDmImages::*png)();
        TImageList *(TDmImages::*bmp)();
    };
    const SizedList lists[] = {
        {is11p, &TDmImages::ImageList11Png, &TDmImages::ImageList11Bmp},
        {is16p, &TDmImages::ImageList16Png, &TDmImages::ImageList16Bmp},
        {is32p, &TDmImages::ImageList32Png, &TDmImages::ImageList32Bmp},
        {is48p, &TDmImages::ImageList48Png, &TDmImages::ImageList48Bmp},
        {isBig, &TDmImages::ImageListBigPng, &TDmImages::ImageListBigBmp},
    };
    for (const QString &cls : ImageModuleClasses()) {
        // The logo module is left out of the walk; its two values are added by hand in the sum at
        // the end.
        if (cls == QStringLiteral("TDmImagesLogo"))
            continue;
        auto module = CreateImageModule(cls);
        ASSERT_TRUE(module) << cls.toStdString();
        // The expected length is the highest position plus one: a last position of 14 means 15
        // pictures. A module that holds no value keeps -1, which no list can match.
        int count = -1;
        for (int v = 0; v < ImageEnumCount; ++v) {
            const auto value = static_cast<TImageEnum>(v);
            if (ImageModuleClassFor(value) != cls)
                continue;
            // A value maps to a single class name, so meeting it twice means that the class list
            // names a module twice.
            EXPECT_FALSE(held.contains(v)) << ImageEnumName(value).toStdString();
            held.insert(v);
            count = std::max(count, module->IndexOf(value) + 1);
        }
        int offered = 0;
        for (const SizedList &l : lists) {
            for (auto accessor : {l.png, l.bmp}) {
                TImageList *list = nullptr;
                try {
                    list = (module.get()->*accessor)();
                } catch (const EAbstractError &) {
                    // A module need not have each size; one it lacks throws and is skipped. The
                    // check after the loop still asks for at least one list.
                    continue;
                }
                ++offered;
                // Lists of the same module must be equally long, because one position serves for
                // all its sizes.
                EXPECT_EQ(list->Count(), count) << cls.toStdString();
                for (int i = 0; i < list->Count(); ++i) {
                    EXPECT_EQ(list->Pixmap(i).size(), QSize(list->Width(), list->Height())) << cls.toStdString();
                }
            }
        }
        EXPECT_GE(offered, 1) << cls.toStdString();
    }
    for (TImageEnum orphan : {ieNone, ieActHabilitarPrecio, ieContableClienteProveedor})
        EXPECT_EQ(ImageModuleClassFor(orphan), QString()) << ImageEnumName(orphan).toStdString();
    // The sum has to cover the whole enumeration, so a new value that is given no module fails
    // here.
    EXPECT_EQ(held.size() + 3 + 2, ImageEnumCount); // three orphans, two logos
}

TEST(ImageModules, ThemeHoldsEveryPictureNamed)
{
    for (int v = 0; v < ImageEnumCount; ++v) {
        const QString name = ThemeIconName(static_cast<TImageEnum>(v));
        // A value may have no theme name, but once it has one, files for both 16 and 32 pixels
        // must exist.
        if (name.isEmpty())
            continue;
        for (int px : {16, 32})
            EXPECT_TRUE(QFileInfo::exists(ThemeIconPath(name, px)))
                << ImageEnumName(static_cast<TImageEnum>(v)).toStdString() << " " << name.toStdString() << " " << px;
    }
}

TEST(ImageModules, PositionsAndErrors)
{
    TDmImagesNav nav;
    EXPECT_EQ(nav.IndexOf(ieNavAccept), 0);
    EXPECT_EQ(nav.IndexOf(ieNavSearch), 14);
    EXPECT_EQ(nav.IndexOf(ieNavFilter), 13);
    try {
        // A value of another module is an error here, and the exception's message names the class
        // and method that refused it.
        nav.IndexOf(ieAlignTop);
        FAIL() << "no exception";
    } catch (const E_QvRepositoryImages_Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("TDmImagesNav.IndexOf"));
    }
    TDmImagesStatusBar status;
    EXPECT_EQ(status.IndexOf(ieStatusBarUser), 2);
    TDmImagesEmpty empty;
    EXPECT_EQ(empty.IndexOf(ieEmpty), 0);
    // This module answers 0 even for a value that belongs to another module, where the navigation
    // module would throw.
    EXPECT_EQ(empty.IndexOf(ieNavAccept), 0);

    TDmImagesQuickFinder finder;
    QIcon icon;
    // The quick finder has 16-pixel lists but no 32-pixel ones, so the same value throws or
    // succeeds by size alone.
    EXPECT_THROW(finder.GetIcon(ieQuickFinderSearch, is32p, icon), EAbstractError);
    EXPECT_NO_THROW(finder.GetIcon(ieQuickFinderSearch, is16p, icon));
    TDmImagesChart chart(nullptr, 32);
    // The chart module has its big pictures only as Bmp, so the Png accessor throws while the
    // other gives a list 80 pixels wide.
    EXPECT_THROW(chart.ImageListBigPng(), EAbstractError);
    EXPECT_EQ(chart.ImageListBigBmp()->Width(), 80);
}

TEST(ImageModules, DisplayDepthChoosesTheIconLists)
{
    // Png lists are transparent around the picture, Bmp lists white.
    TDmImagesNav full(nullptr, 32);
    // The second argument is the display depth. At 32 the icon comes from the Png list, so its
    // corner has alpha 0; at 16 it comes from the Bmp list and the corner is white.
    TDmImagesNav reduced(nullptr, 16);
    QIcon a, b;
    full.GetIcon(ieNavSearch, is16p, a);
    reduced.GetIcon(ieNavSearch, is16p, b);
    EXPECT_EQ(qAlpha(image(a.pixmap(16, 16)).pixel(0, 0)), 0);
    EXPECT_EQ(image(b.pixmap(16, 16)).pixel(0, 0), qRgb(255, 255, 255));
    QPixmap bmp;
    // A bitmap has the white background even at depth 32, where the icon was transparent.
    full.GetBitmap(ieNavSearch, is16p, bmp);
    EXPECT_EQ(image(bmp).pixel(0, 0), qRgb(255, 255, 255));

    TDmImagesLogo logo;
    QPixmap pelno;
    logo.GetBitmap(ieLogoPelno, is48p, pelno);
    EXPECT_EQ(pelno.size(), QSize(179, 39));
    // The odd 3 by 3 size is a marker: if it is still there after the call, the logo module left
    // the output alone for a value it does not hold.
    QPixmap untouched(3, 3);
    logo.GetBitmap(ieNavAccept, is16p, untouched);
    EXPECT_EQ(untouched.size(), QSize(3, 3));
}

TEST(ImageRepository, ServesEveryRequestWithAPicture)
{
    TQvRepositoryImages repo;
    // Two values of one module must yield the same module object, not two copies.
    EXPECT_EQ(repo.DataModule(ieNavAccept), repo.DataModule(ieNavReemplazo));
    EXPECT_NE(repo.DataModule(ieNavAccept), repo.DataModule(ieMathCalcular));

    const QImage kuvel16 = iconImage(ieProductoKuvel, is16p);
    const QImage kuvel32 = iconImage(ieProductoKuvel, is32p);
    struct Case {
        const char *name;
        std::function<QImage()> get;
        QImage expected;
    };
    const Case cases[] = {
        {"icon of a value no module holds", [&] { return image(repo.CreateIcon(ieNone, is32p).pixmap(32, 32)); }, kuvel32},
        {"bitmap of a value no module holds",
         [&] { return image(repo.CreateBitmap(ieActHabilitarPrecio, is32p)); },
         image(repo.CreateBitmap(ieProductoKuvel, is16p))},
        {"size the module lacks", [&] { return image(repo.CreateIcon(ieQuickFinderSearch, is32p).pixmap(32, 32)); }, kuvel32},
        {"size no product has", [&] { return image(repo.CreateIcon(ieNavAccept, is48p).pixmap(48, 48)); },
         image(QPixmap::fromImage(kuvel16).scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))},
    };
    for (const Case &c : cases) {
        QImage got;
        // If the call throws, got stays a null image, so the comparison below fails as well and
        // the loop goes on.
        EXPECT_NO_THROW(got = c.get()) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
    const QIcon icon = repo.CreateIcon(ieNavAccept, is32p);
    // The icon holds only the requested size, although its module has others.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
}

TEST(ImageRepository, ListsOfTheWindows)
{
    struct Case {
        const char *name;
        std::function<TImageList *(QObject *)> build;
        int size;
        int count;
        std::vector<std::pair<int, TImageEnum>> positions;
    };
    // Counts and positions are fixed because windows refer to pictures by number. Lists of two
    // sizes can share an order: position 22 is ieKuvelAdicionista in both 117-picture lists. The
    // width is what counts, not the name: ImgLstClientes64 is 32 pixels wide.
    const Case cases[] = {
        {"ImgStatusBar", [](QObject *o) { return RepositoryImages().ImgStatusBar(o); }, 16, 4,
         {{0, ieStatusBarUser}, {3, ieStatusBarKey}}},
        {"Image16x16", &TRadRepositoryImages::Image16x16, 16, 48, {{29, ieProductoVexa}, {47, ieEmpty}}},
        {"Image32x32", &TRadRepositoryImages::Image32x32, 32, 50, {{24, ieActClasificador}, {9, ieActSearch}}},
        {"ImageList1", &TRadRepositoryImages::ImageList1, 16, 117,
         {{22, ieKuvelAdicionista}, {116, ieAdmReporte}, {0, ieActSearch}}},
        {"ImgLstTbLargeIcon", &TRadRepositoryImages::ImgLstTbLargeIcon, 32, 117, {{22, ieKuvelAdicionista}}},
        {"ImgLst16", &TRadRepositoryImages::ImgLst16, 16, 28, {{13, ieProductoPelno}, {27, ieActPrint}}},
        {"ImgLst32", &TRadRepositoryImages::ImgLst32, 32, 24, {{21, ieActPrint}}},
        {"ImageList16x16", &TRadRepositoryImages::ImageList16x16, 16, 38, {{33, ieActPrinterSetup}}},
        {"ImageList32x32", &TRadRepositoryImages::ImageList32x32, 32, 38, {{33, ieActPrinterSetup}}},
        {"ImageListAcciones", &TRadRepositoryImages::ImageListAcciones, 16, 5, {{4, ieActUndo}}},
        {"ImgLstTree", &TRadRepositoryImages::ImgLstTree, 16, 4, {}},
        {"ImgAdvancedSearch", &TRadRepositoryImages::ImgAdvancedSearch, 16, 2, {}},
        {"ImgListBuscarToCarpeta", &TRadRepositoryImages::ImgListBuscarToCarpeta, 16, 2, {{1, ieActOpenFolder}}},
        {"ImgListFrameListItems", &TRadRepositoryImages::ImgListFrameListItems, 16, 2, {{1, ieNavAdd}}},
        {"ImgLstArtic32", &TRadRepositoryImages::ImgLstArtic32, 32, 2, {{1, ieVentasArticulos}}},
        {"ImgLstCtas16", &TRadRepositoryImages::ImgLstCtas16, 16, 2, {}},
        {"ImgLstClientes64", &TRadRepositoryImages::ImgLstClientes64, 32, 2, {{1, ieGralDireccion}}},
    };
    QObject owner;
    for (const Case &c : cases) {
        TImageList *list = c.build(&owner);
        // The list belongs to the object passed in, which deletes it; callers must not delete it
        // themselves.
        EXPECT_EQ(list->parent(), &owner) << c.name;
        EXPECT_EQ(list->Count(), c.count) << c.name;
        EXPECT_EQ(list->Width(), c.size) << c.name;
        // The reference icon is taken in the list's own size, otherwise equal pictures would
        // differ in their dimensions.
        const TImageSize size = c.size == 16 ? is16p : is32p;
        for (const auto &[pos, value] : c.positions)
            EXPECT_EQ(image(list->Pixmap(pos)), iconImage(value, size)) << c.name << " at " << pos;
    }
}

TEST(ImageRepository, WindowIconButtonAndLogos)
{
    QWidget form;
    TRadRepositoryImages::SetIcon(&form);
    EXPECT_FALSE(form.windowIcon().isNull());
    QPushButton button;
    TRadRepositoryImages::SetImageToCxButton(&button, ieNavAccept, is32p);
    EXPECT_EQ(button.iconSize(), QSize(32, 32));

    QLabel label;
    for (auto get : {&TKuvelImages::GetKuvelImage, &TKuvelImages::GetPelnoImage, &TKuvelImages::GetMirvaImage}) {
        // Clearing first keeps a picture set by the previous getter from passing the check for
        // this one.
        label.clear();
        get(&label);
        EXPECT_FALSE(label.pixmap().isNull());
    }
    // An unknown logo name throws; unlike the repository, this call has no substitute picture.
    EXPECT_THROW(LogoResource(QStringLiteral("OTROSOLO")), EResNotFound);
}

} // namespace
