/*
 * Builds picture lists from constant tables, and passes requests for single icons and bitmaps on
 * to the shared repository that RepositoryImages() returns. A list method supplies its table, cell
 * size, repository size and picture kind, and build adds the pictures in table order; lists that
 * pair a bitmap with an icon go through bitmapThenIcon instead. Callers find a picture by its
 * position alone, so an entry put in or taken out shifts all those behind it. No list is kept
 * here: two calls of the same method give two separate lists.
 */
#include "uRadRepositoryImages.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

// One run of equal pictures in a table. {ieEmpty, 18} stands for eighteen positions in a row, so a
// row of a table is not a position: to find a picture's position, add up the times of the entries
// before it.
struct Entry {
    TImageEnum value;
    // Must be at least 1 for the entry to take up a position; with 0 the inner loop of build adds
    // nothing.
    int times;
};

// Selects the repository call that build uses. It holds for a whole table, so a list that needs
// both kinds cannot come from build.
enum class Kind { Icon, Bitmap };

// N is deduced from the array, so a table can grow or shrink without a separate count to keep in
// step. pixels sets the width and height of the list's cells while size selects the repository's
// picture; nothing compares the two, so callers must pair them, 16 with is16p and 32 with is32p.
template <std::size_t N>
TImageList *build(QObject *owner, int pixels, TImageSize size, Kind kind, const Entry (&entries)[N])
{
    auto *list = new TImageList(pixels, pixels, owner);
    TQvRepositoryImages &repo = RepositoryImages();
    for (const Entry &e : entries) {
        // Each repetition is a separate call to the repository, ieEmpty included, because the
        // blank positions keep the later pictures at their numbers.
        for (int i = 0; i < e.times; ++i) {
            if (kind == Kind::Icon)
                repo.AddIconToImageList(e.value, size, list);
            else
                repo.AddBmpToImageList(e.value, size, list);
        }
    }
    return list;
}

// Puts the same picture in twice: the bitmap at position 0, then the icon at position 1. The order
// of the two calls fixes these positions, so swapping them would exchange the pictures for every
// user of the list.
TImageList *bitmapThenIcon(QObject *owner, int pixels, TImageSize size, TImageEnum value)
{
    auto *list = new TImageList(pixels, pixels, owner);
    RepositoryImages().AddBmpToImageList(value, size, list);
    RepositoryImages().AddIconToImageList(value, size, list);
    return list;
}

} // namespace

void TRadRepositoryImages::GetIcon(TImageEnum AImageEnum, QIcon &AIcon, TImageSize AImageSize)
{
    RepositoryImages().GetIcon(AImageEnum, AIcon, AImageSize);
}

void TRadRepositoryImages::GetBitmap(TImageEnum AImageEnum, QPixmap &ABitMap, TImageSize AImageSize)
{
    RepositoryImages().GetBitmap(AImageEnum, ABitMap, AImageSize);
}

// The list and the index are handed on as they come, with no null or range check at this level.
void TRadRepositoryImages::ReplaceImageListIcon(TImageEnum AImageEnum, TImageSize AImageSize, TImageList *AImageList,
                                                int AIndex)
{
    RepositoryImages().ReplaceImageListIcon(AImageEnum, AImageSize, AImageList, AIndex);
}

void TRadRepositoryImages::ReplaceImageListBitmap(TImageEnum AImageEnum, TImageSize AImageSize,
                                                  TImageList *AImageList, int AIndex)
{
    RepositoryImages().ReplaceImageListBitmap(AImageEnum, AImageSize, AImageList, AIndex);
}

void TRadRepositoryImages::SetIcon(QWidget *AForm)
{
    // A null window is ignored, so callers need not test for one.
    if (AForm)
        AForm->setWindowIcon(RepositoryImages().CreateIcon(ieProductoPelno, is16p));
}

// Sets the icon and then the button's icon size. The second step matters because a Qt button draws
// its icon at its own iconSize, whatever size the picture was requested in.
void TRadRepositoryImages::SetImageToCxButton(QAbstractButton *ACxButton, TImageEnum AImageEnum, TImageSize AImageSize)
{
    if (!ACxButton)
        return;
    ACxButton->setIcon(RepositoryImages().CreateIcon(AImageEnum, AImageSize));
    const int px = ImageSizePixels(AImageSize);
    // A size for which ImageSizePixels gives no positive number leaves the button's present icon
    // size alone.
    if (px > 0)
        ACxButton->setIconSize(QSize(px, px));
}

// Positions: 0 user, 1 company, 2 version, 3 key.
TImageList *TRadRepositoryImages::imgStatusBar(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieStatusBarUser, 1}, {ieStatusBarCompany, 1}, {ieStatusBarVersion, 1}, {ieStatusBarKey, 1},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Gives 48 positions. The first 26 entries fill 0 to 25, the three blanks take 26 to 28,
// ieProductoVexa therefore lies at 29, and the closing run of blanks fills 30 to 47.
TImageList *TRadRepositoryImages::Image16x16(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavAccept, 1}, {ieNavCancel, 1}, {ieNavAdd, 1}, {ieNavDel, 1},
        {ieNavRefresh, 1}, {ieNavFirst, 1}, {ieNavPrev, 1}, {ieNavNext, 1},
        {ieNavLast, 1}, {ieNavSearch, 1}, {ieActPrint, 1}, {ieActHelp, 1},
        {ieActConfig, 1}, {ieGralContacto, 1}, {ieMathGrafico, 1}, {ieActSearch, 1},
        {ieContableLockArbol, 1}, {ieContableConsultarSaldos, 1}, {ieVertNavExpand, 1}, {ieVertNavContract, 1},
        {ieActSave, 1}, {ieGralKeyboard, 1}, {ieControlCheckAllUnChecked, 1}, {ieActClean, 1},
        {ieActExit, 1}, {ieMsSendToExcel, 1}, {ieEmpty, 3}, {ieProductoVexa, 1},
        {ieEmpty, 18},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Not an exact twin of Image16x16. Many positions agree, such as ieActSave at 20 in both, but 9
// holds ieActSearch here and ieNavSearch there, 13 is blank here, and 24 is ieActClasificador
// instead of ieActExit. This list has 50 positions, the other 48, so check both tables before
// using one index for both sizes.
TImageList *TRadRepositoryImages::Image32x32(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavAccept, 1}, {ieNavCancel, 1}, {ieNavAdd, 1}, {ieNavDel, 1},
        {ieNavRefresh, 1}, {ieNavFirst, 1}, {ieNavPrev, 1}, {ieNavNext, 1},
        {ieNavLast, 1}, {ieActSearch, 1}, {ieActPrint, 1}, {ieActHelp, 1},
        {ieActConfig, 1}, {ieEmpty, 1}, {ieMathGrafico, 1}, {ieActSearch, 1},
        {ieEmpty, 4}, {ieActSave, 1}, {ieEmpty, 3}, {ieActClasificador, 1},
        {ieEmpty, 25},
    };
    return build(AOwner, 32, is32p, Kind::Icon, entries);
}

// Gives 117 positions, the same number as ImgLstTbLargeIcon, and the two tables run in parallel.
// After an edit, recount both: ieactMenu is at 51, ieActAsignarItems at 72, ieMsSendToExcel at 84
// and ieNavDel at 106 in each of them.
TImageList *TRadRepositoryImages::ImageList1(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActSearch, 1}, {ieEmpty, 2}, {ieActConfig, 1}, {ieActHelp, 1},
        {ieGralContacto, 1}, {ieEmpty, 1}, {ieActPreview, 1}, {ieNavAccept, 1},
        {ieNavCancel, 1}, {ieNavAdd, 1}, {ieNavRefresh, 1}, {ieNavSearch, 1},
        {ieNavDel, 1}, {ieNavFirst, 1}, {ieNavPrev, 1}, {ieNavNext, 1},
        {ieNavLast, 1}, {ieActPrint, 1}, {ieActHelp, 1}, {ieActPreview, 2},
        {ieKuvelAdicionista, 1}, {ieGralContacto, 1}, {ieActExit, 1}, {ieNavSearch, 1},
        {ieNavPhoto, 1}, {ieEmpty, 2}, {ieToolbarMenuShowFullKeyboard, 1}, {ieactMoverRubro, 1},
        {ieactNuevoRubro, 1}, {ieSemaphoreGreen, 1}, {ieEmpty, 18}, {ieactMenu, 1},
        {ieactTecladoNumerico, 1}, {ieEmpty, 4}, {ieactAsignarHorarios, 1}, {ieEmpty, 1},
        {ieControlCheckUnchecked, 1}, {ieControlCheckChecked, 1}, {ieEmpty, 11}, {ieActAsignarItems, 1},
        {ieactFavorito, 1}, {ieNavMod, 1}, {ieEmpty, 1}, {ieNavGridMode, 1},
        {ieEmpty, 2}, {ieNavFilter, 1}, {ieControlCheckAllUnChecked, 1}, {ieControlCheckAllChecked, 1},
        {ieActClean, 1}, {ieEmpty, 1}, {ieMsSendToExcel, 1}, {ieEmpty, 4},
        {ieactPeriodoAnterior, 1}, {ieactPeriodoSiguiente, 1}, {ieEmpty, 15}, {ieNavDel, 1},
        {ieVertNavMoveFirst, 1}, {ieVertNavMoveUp, 1}, {ieVertNavMoveDown, 1}, {ieVertNavMoveLast, 1},
        {ieNavAdd, 1}, {ieEmpty, 1}, {ieNavAccept, 1}, {ieEmpty, 2},
        {ieAdmReporte, 1},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// The 32-pixel counterpart of ImageList1, with its own picture at some positions: 13 is ieNavMod
// here and ieNavDel there, 32 is the yellow semaphore instead of the green one. The run of nine
// blanks covers 75 to 83, where ImageList1 has grid mode, filter, check and clean pictures; it
// keeps ieMsSendToExcel at 84 in both lists.
TImageList *TRadRepositoryImages::ImgLstTbLargeIcon(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActSearch, 1}, {ieNavAccept, 2}, {ieActConfig, 1}, {ieActHelp, 1},
        {ieGralContacto, 1}, {ieNavAccept, 1}, {ieActPreview, 1}, {ieNavAccept, 1},
        {ieNavCancel, 1}, {ieNavAdd, 1}, {ieNavRefresh, 1}, {ieNavSearch, 1},
        {ieNavMod, 1}, {ieNavFirst, 1}, {ieNavPrev, 1}, {ieNavNext, 1},
        {ieNavLast, 1}, {ieActPrint, 1}, {ieActHelp, 1}, {ieActSearch, 2},
        {ieKuvelAdicionista, 1}, {ieGralContacto, 1}, {ieActExit, 1}, {ieNavSearch, 1},
        {ieNavPhoto, 1}, {ieEmpty, 2}, {ieToolbarMenuShowFullKeyboard, 1}, {ieactMoverRubro, 1},
        {ieactNuevoRubro, 1}, {ieSemaphoreYellow, 1}, {ieEmpty, 18}, {ieactMenu, 1},
        {ieactTecladoNumerico, 1}, {ieEmpty, 4}, {ieactAsignarHorarios, 1}, {ieEmpty, 1},
        {ieControlCheckUnchecked, 1}, {ieControlCheckChecked, 1}, {ieEmpty, 11}, {ieActAsignarItems, 1},
        {ieactFavorito, 1}, {ieNavMod, 1}, {ieEmpty, 9}, {ieMsSendToExcel, 1},
        {ieEmpty, 4}, {ieactPeriodoAnterior, 1}, {ieactPeriodoSiguiente, 1}, {ieEmpty, 15},
        {ieNavDel, 1}, {ieVertNavFirst, 1}, {ieVertNavUp, 1}, {ieVertNavDown, 1},
        {ieVertNavLast, 1}, {ieNavAdd, 1}, {ieEmpty, 1}, {ieNavAccept, 1},
        {ieEmpty, 3},
    };
    return build(AOwner, 32, is32p, Kind::Icon, entries);
}

// Gives 28 positions. It matches ImgLst32 from 0 to 20 except at 2, which is ieStatusBarKey here
// and ieActExit there.
TImageList *TRadRepositoryImages::ImgLst16(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActSearch, 1}, {ieActHelp, 1}, {ieStatusBarKey, 1}, {ieActUndo, 1},
        {ieActRepeat, 1}, {ieActOpenFolder, 1}, {ieEmpty, 1}, {ieNavDel, 1},
        {ieNavAdd, 1}, {ieEmpty, 1}, {ieActOpenFolder, 1}, {ieActPreview, 1},
        {ieNavFilter, 1}, {ieProductoPelno, 1}, {ieActSearch, 1}, {ieActAsignarItems, 1},
        {ieActEstablecerRelaciones, 1}, {ieMsOffice, 1}, {ieMsExcel, 1}, {ieMsWord, 1},
        {ieMsOutlook, 1}, {ieContableConsultarSaldos, 1}, {ieControlCheckChecked, 1}, {ieControlCheckUnchecked, 1},
        {ieEmpty, 1}, {ieNavCancel, 1}, {ieNavAccept, 1}, {ieActPrint, 1},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Gives 24 positions, and from 21 on it parts from ImgLst16: ieActPrint is at 21 here but at 27
// there, and ieContableConsultarSaldos at 22 here but at 21 there. An index of 21 or more
// therefore cannot be carried over between the two sizes.
TImageList *TRadRepositoryImages::ImgLst32(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActSearch, 1}, {ieActHelp, 1}, {ieActExit, 1}, {ieActUndo, 1},
        {ieActRepeat, 1}, {ieActOpenFolder, 1}, {ieEmpty, 1}, {ieNavDel, 1},
        {ieNavAdd, 1}, {ieEmpty, 1}, {ieActOpenFolder, 1}, {ieActPreview, 1},
        {ieNavFilter, 1}, {ieProductoPelno, 1}, {ieActSearch, 1}, {ieActAsignarItems, 1},
        {ieActEstablecerRelaciones, 1}, {ieMsOffice, 1}, {ieMsExcel, 1}, {ieMsWord, 1},
        {ieMsOutlook, 1}, {ieActPrint, 1}, {ieContableConsultarSaldos, 1}, {ieEmpty, 1},
    };
    return build(AOwner, 32, is32p, Kind::Icon, entries);
}

// Its table equals that of ImageList32x32 entry for entry, so one index serves both sizes as long
// as edits are made in both. Positions 6 to 21 repeat positions 0 to 15 of Image16x16, shifted by
// six: ieNavAdd is at 2 there and at 8 here.
TImageList *TRadRepositoryImages::ImageList16x16(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavAccept, 1}, {ieNavCancel, 1}, {ieProductoPelno, 1}, {ieMessageInfo, 1},
        {ieMessageError, 1}, {ieProductoPelno, 1}, {ieNavAccept, 1}, {ieNavCancel, 1},
        {ieNavAdd, 1}, {ieNavDel, 1}, {ieNavRefresh, 1}, {ieNavFirst, 1},
        {ieNavPrev, 1}, {ieNavNext, 1}, {ieNavLast, 1}, {ieNavSearch, 1},
        {ieActPrint, 1}, {ieActHelp, 1}, {ieActConfig, 1}, {ieGralContacto, 1},
        {ieMathGrafico, 1}, {ieActSearch, 1}, {ieEmpty, 2}, {ieVertNavExpand, 1},
        {ieVertNavContract, 1}, {ieActSave, 1}, {ieEmpty, 4}, {ieActPrint, 1},
        {ieActConfig, 1}, {ieActPrinterSetup, 1}, {ieEmpty, 4},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Holds 38 positions, as ImageList16x16 does; the four closing blanks are 34 to 37 and count
// towards that length.
TImageList *TRadRepositoryImages::ImageList32x32(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavAccept, 1}, {ieNavCancel, 1}, {ieProductoPelno, 1}, {ieMessageInfo, 1},
        {ieMessageError, 1}, {ieProductoPelno, 1}, {ieNavAccept, 1}, {ieNavCancel, 1},
        {ieNavAdd, 1}, {ieNavDel, 1}, {ieNavRefresh, 1}, {ieNavFirst, 1},
        {ieNavPrev, 1}, {ieNavNext, 1}, {ieNavLast, 1}, {ieNavSearch, 1},
        {ieActPrint, 1}, {ieActHelp, 1}, {ieActConfig, 1}, {ieGralContacto, 1},
        {ieMathGrafico, 1}, {ieActSearch, 1}, {ieEmpty, 2}, {ieVertNavExpand, 1},
        {ieVertNavContract, 1}, {ieActSave, 1}, {ieEmpty, 4}, {ieActPrint, 1},
        {ieActConfig, 1}, {ieActPrinterSetup, 1}, {ieEmpty, 4},
    };
    return build(AOwner, 32, is32p, Kind::Icon, entries);
}

// Positions: 0 cancel, 1 warning, 2 information, 3 question, 4 undo.
TImageList *TRadRepositoryImages::ImageListAcciones(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavCancel, 1}, {ieMessageWarning, 1}, {ieDialogInfo, 1}, {ieDialogQuestion, 1},
        {ieActUndo, 1},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Takes bitmaps, not icons. Positions: 0 closed folder, 1 open folder, 2 search, 3 selected
// folder.
TImageList *TRadRepositoryImages::ImgLstTree(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActClosedFolder, 1}, {ieActOpenFolder, 1}, {ieActSearch, 1}, {ieActSelectedFolder, 1},
    };
    return build(AOwner, 16, is16p, Kind::Bitmap, entries);
}

// Bitmaps again: up at 0, down at 1.
TImageList *TRadRepositoryImages::ImgAdvancedSearch(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieVertNavUp, 1}, {ieVertNavDown, 1},
    };
    return build(AOwner, 16, is16p, Kind::Bitmap, entries);
}

// The same icon fills positions 0 and 1, so both indexes are valid and look alike.
TImageList *TRadRepositoryImages::ImgListBuscarToCarpeta(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieActOpenFolder, 2},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

TImageList *TRadRepositoryImages::ImgListFrameListItems(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieNavAccept, 1}, {ieNavAdd, 1},
    };
    return build(AOwner, 16, is16p, Kind::Icon, entries);
}

// Position 0 is the bitmap and position 1 the icon of the same picture, as in the other lists made
// by bitmapThenIcon.
TImageList *TRadRepositoryImages::ImgLstArtic16(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 16, is16p, ieVentasArticulos);
}

TImageList *TRadRepositoryImages::ImgLstArtic32(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 32, is32p, ieVentasArticulos);
}

TImageList *TRadRepositoryImages::ImgLstClientes16(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 16, is16p, ieGralDireccion);
}

TImageList *TRadRepositoryImages::ImgLstClientes32(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 32, is32p, ieGralDireccion);
}

// Both positions hold the same bitmap, unlike the article and customer lists, whose second
// position is an icon.
TImageList *TRadRepositoryImages::ImgLstCtas16(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieContableMoneda, 2},
    };
    return build(AOwner, 16, is16p, Kind::Bitmap, entries);
}

TImageList *TRadRepositoryImages::ImgLstCtas32(QObject *AOwner)
{
    static const Entry entries[] = {
        {ieContableMoneda, 2},
    };
    return build(AOwner, 32, is32p, Kind::Bitmap, entries);
}

// Has the same content as ImgLstArtic32, in cells of 32 pixels.
TImageList *TRadRepositoryImages::ImgLstArtic64(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 32, is32p, ieVentasArticulos);
}

TImageList *TRadRepositoryImages::ImgLstClientes64(QObject *AOwner)
{
    return bitmapThenIcon(AOwner, 32, is32p, ieGralDireccion);
}

// Delegates to ImgLstCtas32, so a change to that table shows here too.
TImageList *TRadRepositoryImages::ImgLstCtas64(QObject *AOwner)
{
    return ImgLstCtas32(AOwner);
}
