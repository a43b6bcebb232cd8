/*
 * Serves every picture group but the logos from one table: a row gives a module's class name, its
 * picture order and the sizes it offers. A call such as ImageList16Png() goes to list(), which
 * checks the row, draws the whole list on first use and keeps it for later calls. IndexOf searches
 * the same order, so its result is a position in each list of that module. The two logos are drawn
 * in code instead, by a class of their own. The free functions at the end go from a picture value
 * to a class name, and from a class name to a new module.
 */
#include "UDmImagesModules.h"

#include <QPainter>
#include <QStringList>

#include <array>
#include <iterator>

// One row of the module table. It sits outside the unnamed namespace because the header
// forward-declares it for the TDmImagesTable constructor. Rows are plain constant data: order
// points at a static array and count is its length, so nothing here is ever freed.
struct TDmImagesDescriptor {
    const char *className;
    const TImageEnum *order;
    int count;
    // Indexed by the TImageSize value itself, so is11p, is16p, is32p and is48p must have the
    // values 0 to 3 in that order. isBig is never looked up here, as it depends on bigWidth
    // instead.
    bool sizes[4]; // 11, 16, 32 and 48 pixels
    int bigWidth;  // 0: no big list
    int bigHeight;
    // Asking such a module for its transparent big list throws EAbstractError, while the white one
    // is built as usual.
    bool bmpOnly;  // the big list exists only with a white background
    // Makes IndexOf skip its search, so it never throws for this module. Only the TDmImagesEmpty
    // row sets it.
    bool anyValue; // every value answers position 0
};

namespace {

// Picture order of each module; IndexOf follows it.
const TImageEnum kEmptyOrder[] = {ieEmpty};
// The place in the array is the picture's position in the lists, here 0 for ieStatusBarCompany and
// 3 for ieStatusBarVersion. A value put in the middle moves all later ones up by one. Lists and
// IndexOf stay in step because both read the array, but a position number written down elsewhere
// would then point at another picture.
const TImageEnum kStatusBarOrder[] = {ieStatusBarCompany, ieStatusBarKey, ieStatusBarUser, ieStatusBarVersion};
const TImageEnum kToolbarMenuOrder[] = {ieToolbarMenuFavoritos, ieToolbarMenuTablero, ieToolbarMenuShowKeyboard, ieToolbarMenuShowFullKeyboard, ieToolbarMenuShowNumKeyboard};
// The prefix of a value does not tell its module: ieMsExcelInsertRow and ieToolbarMenuSaveAs
// belong here, not to the Ms or ToolbarMenu arrays. Use ImageModuleClassFor to find the module of
// a value.
const TImageEnum kActOrder[] = {ieActMantenerDatos, ieActCut, ieActCopy, ieActPaste, ieActUndo, ieActUndoAll, ieActRepeat, ieActPrint, ieActPrinterSetup, ieActPreview, ieActHelp, ieActSearch, ieActCancel, ieActNextId, ieActConfig, ieActRefresh, ieActSave, ieActExit, ieActOpenFolder, ieActComparar, ieActIgualar, ieActIgualarTodo, ieActCorreccion, ieActReferencias, ieActAprobar, ieActDesaprobar, ieActRechazar, ieActClean, ieActVencimientosCalendario, ieActArbol, ieActSeleccionarComprobantes, ieActTraerComprobanteAutomatico, ieActInvertir, ieActNotaComprobante, ieActClosedFolder, ieActSelectedFolder, ieActPaint, ieActExport, ieactABMCertificados, ieactAdministradorFolios, ieActAsignarItems, ieActBuscarRelaciones, ieActClasificador, ieActEstablecerRelaciones, ieactLibrosDespacho, ieactLibrosElectronicosVentas, ieactPeriodoAnterior, ieactPeriodoSiguiente, ieactFavorito, ieactNuevoRubro, ieactMoverRubro, ieactAsignarHorarios, ieactMenu, ieactTecladoNumerico, ieactImport, ieActPrinterSelect, ieActFiltroArticulos, ieActUndoColumna, ieActUndoFila, ieActCambiarVista, ieActVisualizarColumnas, ieMsExcelInsertRow, ieMsExcelInsertRowViaCopy, ieMsExcelDeleteRow, ieToolbarMenuColorear, ieToolbarMenuGraficarLinea, ieToolbarMenuReprocesar, ieToolbarMenuSaveAs, ieActAgregarCodigoBarra, ieActAgregarLinea, ieActAgregarRectangulo, ieActAgregarTexto, ieActAgregarImagen, ieActAgregarVariable, ieActGuardarVista, ieActBorrarVista, ieActNuevaVista, ieActRestaurarVista};
const TImageEnum kNotificacionesOrder[] = {ieNotificacionesSin, ieNotificacionesCon};
const TImageEnum kQuickFinderOrder[] = {ieQuickFinderSearch, ieQuickFinderNotFound, ieQuickFinderCancel};
const TImageEnum kKuvelOrder[] = {ieKuvelAdicionista, ieKuvelDelivery, ieKuvelMostrador, ieKuvelMozo, ieKuvelExtraerAPK, ieKuvelConfigurarTeclas, ieKuvelTecladoAlfanumerico};
const TImageEnum kNavOrder[] = {ieNavAccept, ieNavCancel, ieNavAdd, ieNavAddDefault, ieNavAddCont, ieNavDel, ieNavMod, ieNavCopy, ieNavRefresh, ieNavFirst, ieNavPrev, ieNavNext, ieNavLast, ieNavFilter, ieNavSearch, ieNavGridMode, ieNavOrder, ieNavPhoto, ieNavActivarCargaSolic, ieNavAsignarCombinaciones, ieNavPerfiles, ieNavProveedoresArticulos, ieNavReemplazo};
const TImageEnum kGridNavOrder[] = {ieGridNavFirst, ieGridNavPrev, ieGridNavNext, ieGridNavLast, ieGridNavAdd, ieGridNavDel, ieGridNavInsertColumn, ieGridNavInsertRow, ieGridAgregarColumna};
const TImageEnum kVertNavOrder[] = {ieVertNavContract, ieVertNavDown, ieVertNavExpand, ieVertNavFirst, ieVertNavLast, ieVertNavMoveDown, ieVertNavMoveFirst, ieVertNavMoveLast, ieVertNavMoveLevelDown, ieVertNavMoveLevelUp, ieVertNavMoveUp, ieVertNavUp};
const TImageEnum kMsOrder[] = {ieMsOffice, ieMsExcel, ieMsWord, ieMsOutlook, ieMsSendToExcel, ieMsSendToWord, ieMsSendToOutlook, ieMsImportFromExcel, ieMsExcelTemplate, ieMsAccess};
const TImageEnum kModulesOrder[] = {ieModActivoFijo, ieModCashFlow, ieModCentral, ieModCompras, ieModContabilidad, ieModControlPersonal, ieModEstadosContables, ieModIva, ieModProcesosGenerales, ieModStock, ieModSueldos, ieModTesoreria, ieModVentas, ieModFacturadorPos};
const TImageEnum kProductOrder[] = {ieProductoPelno, ieProductoVexa, ieProductoKuvel, ieProductoVindo, ieProductoDumo};
const TImageEnum kDatoAdjuntoOrder[] = {ieDatoAdjuntoCon, ieDatoAdjuntoSin};
const TImageEnum kDialogOrder[] = {ieDialogError, ieDialogInfo, ieDialogQuestion, ieDialogWarning};
const TImageEnum kMessageOrder[] = {ieMessageError, ieMessageInfo, ieMessageQuestion, ieMessageWarning, ieMessageInfoError};
const TImageEnum kGralOrder[] = {ieGralDireccion, ieGralContacto, ieGralTelefono, ieGralCorreoE, ieGralPaginaWeb, ieGralCalendario, ieGralReloj, ieGralCalendarReloj, ieGralCircle, ieGralGoogleMapsMarkerBlue, ieGralGoogleMapsMarkerGreen, ieGralGoogleMapsMarkerRed, ieGralGoogleMapsMarker, ieGralActEnviarComprobante, ieGralKeyboard, ieGralIniciar, ieGralDetener, ieGralImpresoraFiscal, ieGralPdfCorreo, ieGralAuditoria};
const TImageEnum kSemaphoreOrder[] = {ieSemaphore, ieSemaphoreRed, ieSemaphoreYellow, ieSemaphoreGreen};
const TImageEnum kArrowOrder[] = {ieArrowRight, ieArrowLeft, ieArrowUp, ieArrowDown};
const TImageEnum kMathOrder[] = {ieMathCalcular, ieMathFormula, ieMathGrafico, ieMathCheckSintax, ieMathReferenciaGrafico};
const TImageEnum kDataBaseOrder[] = {ieDatabase, ieDatabaseServer, ieDatabaseError, ieDatabaseReport, ieDatabaseDiccionario};
const TImageEnum kWizardOrder[] = {ieWizAct, ieWizConfig, ieWizExport, ieWizFileGen, ieWizImport, ieWizGeneric};
const TImageEnum kChartOrder[] = {ieChartArea, ieChartBar, ieChartBarCir, ieChartColumn, ieChartLine, ieChartLineMarker, ieChartCaracteristicas};
const TImageEnum kControlOrder[] = {ieControlCheckBox, ieControlComboBox, ieControlDateTime, ieControlNumBox, ieControlOptionBox, ieControlTextBox};
// ieActActualizarLista and ieActActualizarPrecios are held here and not in kActOrder, so IndexOf
// on a TDmImagesAct throws for them.
const TImageEnum kVentasOrder[] = {ieVentasPromocionDescuentoGeneral, ieVentasPromocionDescuentoArticulo, ieVentasSucursal, ieVentasPromocion, ieVentasPromocionEstado, ieVentasPromocionTipo, ieVentasArticulos, ieActActualizarLista, ieActActualizarPrecios, ieVentasPromocionSuperpuestos, ieVentasCambiarFormulario, ieVentasListaPrecios, ieVentasConsultaIntegralPreciosYStock, ieVentasFormasHabitualesPagos, ieVentasClienteGrupo};
const TImageEnum kOtrosOrder[] = {ieVentasFormasHabitualesPagosBig};
const TImageEnum kContableOrder[] = {ieContableAsiento, ieContableAsignarDiferencia, ieContableInvertirImporte, ieContableMoneda, ieContableConsultarSaldos, ieContableLockArbol};
const TImageEnum kControlCheckOrder[] = {ieControlCheckChecked, ieControlCheckCheckedGrayed, ieControlCheckUnchecked, ieControlCheckUncheckedGrayed, ieControlCheckAllChecked, ieControlCheckAllUnChecked};
const TImageEnum kFondosOrder[] = {ieFondosActPOSTarjetas, ieFondosPOSIntegrado, ieFondosActDepositarCheques, ieFondosGuardarPlantilla, ieFondosExtracto, ieFondosConciliarRelacion, ieFondosAsignarDiferencia, ieFondosActChequesTerceros, ieFondosActIngresoManual};
const TImageEnum kComprasOrder[] = {ieComprasConfirmar, ieComprasMostrar, ieComprasDetalleSolic, ieComprasIgualar, ieComprasCancelar, ieComprasCerrar, ieComprasConfirmado};
const TImageEnum kDestImpOrder[] = {ieDestPdf, ieDestTxt, ieDestXml, ieDestBdf};
const TImageEnum kAdministradorOrder[] = {ieAdmCandadoLocked, ieAdmCandadoUnlocked, ieAdmUser, ieAdmRol, ieAdmReporte, ieAdmNetwork, ieAdmTerminal};
const TImageEnum kAdmEmpresasOrder[] = {ieAdmEmpresa, ieAdmCamposAdicionales, ieAdmAutomatizacion, ieAdmUtilidades};
const TImageEnum kEstadosOrder[] = {ieEstadoOK, ieEstadoError, ieEstadoDisabled, ieEstadoWarning};
const TImageEnum kMapaMesaOrder[] = {ieConjuntoMesas, ieMapaMesaAllChecked, ieEliminarMesa, ieEliminarFondo, ieFijarMesa, ieAjustarFondo, ieAjustarProporcional, ieFijarFondo, ieMapaMesaPanel, ieSeleccionarColor, ieSeleccionarImagen, ieAgregarMesaCircular, ieAgregarMesaRectangular, ieMapaMesaDibujar, ieMapaMesaInvertir};
const TImageEnum kAlineacionOrder[] = {ieAlignTop, ieAlignCenterVertical, ieAlignBottom, ieAlignLeft, ieAlignCenterHorizontal, ieAlignRight};

// Row order matters: the constructors below pick their row by number, from 0 for TDmImagesEmpty to
// 35 for TDmImagesAlineacion, so a row added before the end means renumbering those after it. The
// columns are name, order, count, the four fixed sizes, big width, big height, bmpOnly and
// anyValue. The count comes from std::size, so it follows the array when values are added.
const TDmImagesDescriptor kDescriptors[] = {
    {"TDmImagesEmpty", kEmptyOrder, int(std::size(kEmptyOrder)), {false, true, true, true}, 0, 0, false, true},
    {"TDmImagesStatusBar", kStatusBarOrder, int(std::size(kStatusBarOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesToolbarMenu", kToolbarMenuOrder, int(std::size(kToolbarMenuOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesAct", kActOrder, int(std::size(kActOrder)), {true, true, true, false}, 0, 0, false, false},
    {"TDmImagesNotificaciones", kNotificacionesOrder, int(std::size(kNotificacionesOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesQuickFinder", kQuickFinderOrder, int(std::size(kQuickFinderOrder)), {false, true, false, false}, 0, 0, false, false},
    {"TDmImagesKuvel", kKuvelOrder, int(std::size(kKuvelOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesNav", kNavOrder, int(std::size(kNavOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesGridNav", kGridNavOrder, int(std::size(kGridNavOrder)), {true, true, true, false}, 0, 0, false, false},
    {"TDmImagesVertNav", kVertNavOrder, int(std::size(kVertNavOrder)), {true, true, true, false}, 0, 0, false, false},
    {"TDmImagesMs", kMsOrder, int(std::size(kMsOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesModules", kModulesOrder, int(std::size(kModulesOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesProduct", kProductOrder, int(std::size(kProductOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesDatoAdjunto", kDatoAdjuntoOrder, int(std::size(kDatoAdjuntoOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesDialog", kDialogOrder, int(std::size(kDialogOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesMessage", kMessageOrder, int(std::size(kMessageOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesGral", kGralOrder, int(std::size(kGralOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesSemaphore", kSemaphoreOrder, int(std::size(kSemaphoreOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesArrow", kArrowOrder, int(std::size(kArrowOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesMath", kMathOrder, int(std::size(kMathOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesDataBase", kDataBaseOrder, int(std::size(kDataBaseOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesWizard", kWizardOrder, int(std::size(kWizardOrder)), {false, true, true, true}, 145, 100, false, false},
    {"TDmImagesChart", kChartOrder, int(std::size(kChartOrder)), {false, false, false, false}, 80, 80, true, false},
    {"TDmImagesControl", kControlOrder, int(std::size(kControlOrder)), {false, false, false, false}, 123, 80, true, false},
    {"TDmImagesVentas", kVentasOrder, int(std::size(kVentasOrder)), {false, true, true, false}, 108, 45, false, false},
    {"TDmImagesOtros", kOtrosOrder, int(std::size(kOtrosOrder)), {false, false, false, false}, 130, 130, true, false},
    {"TDmImagesContable", kContableOrder, int(std::size(kContableOrder)), {true, true, true, false}, 0, 0, false, false},
    {"TDmImagesControlCheck", kControlCheckOrder, int(std::size(kControlCheckOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesFondos", kFondosOrder, int(std::size(kFondosOrder)), {false, true, true, false}, 188, 256, false, false},
    {"TDmImagesCompras", kComprasOrder, int(std::size(kComprasOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesDestImp", kDestImpOrder, int(std::size(kDestImpOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesAdministrador", kAdministradorOrder, int(std::size(kAdministradorOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesAdmEmpresas", kAdmEmpresasOrder, int(std::size(kAdmEmpresasOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesEstados", kEstadosOrder, int(std::size(kEstadosOrder)), {false, true, true, false}, 0, 0, false, false},
    {"TDmImagesMapaMesa", kMapaMesaOrder, int(std::size(kMapaMesaOrder)), {false, true, true, false}, 108, 32, false, false},
    {"TDmImagesAlineacion", kAlineacionOrder, int(std::size(kAlineacionOrder)), {false, true, true, false}, 0, 0, false, false},
};

} // namespace

// Keeps a reference to the row and draws nothing yet, so a module costs little until a list is
// asked for. The row has to outlive the module, which holds for rows of the static table.
TDmImagesTable::TDmImagesTable(const TDmImagesDescriptor &descriptor, QObject *AOwner, int colorDepth)
    : TDmImages(AOwner, colorDepth), FDescriptor(descriptor)
{
}

// Read from the row, so the classes that differ only by row need no override, and a module made by
// CreateImageModule reports the name it was asked for.
QString TDmImagesTable::ClassName() const
{
    return QString::fromLatin1(FDescriptor.className);
}

// Linear search of the row's order. In TDmImagesArrow, ieArrowUp gives 2, the position of that
// picture at each size the module offers. A value of another module throws rather than returning
// -1, so callers need no check of the result but must be ready for the exception.
int TDmImagesTable::IndexOf(TImageEnum AImageEnum)
{
    // The empty module has a single picture at position 0 and gives it for whatever value is
    // asked.
    if (FDescriptor.anyValue)
        return 0;
    for (int i = 0; i < FDescriptor.count; ++i) {
        if (FDescriptor.order[i] == AImageEnum)
            return i;
    }
    // The message names the module, for example TDmImagesArrow.IndexOf, which tells which group
    // was asked for a value it does not hold.
    throw E_QvRepositoryImages_Exception(ClassName() + QStringLiteral(".IndexOf"));
}

// Common path of the ten public accessors: check that the row offers the list, then build it once
// or return the one already built. The pointer stays the property of the module, so callers must
// not delete it or use it after the module is gone.
TImageList *TDmImagesTable::list(TImageSize size, bool png)
{
    // The value is used directly as an index, into sizes for a fixed size and into FLists for each
    // size, so isBig must stay below 5.
    const int s = static_cast<int>(size);
    // A big list needs a width above 0 and, when the transparent one is wanted, bmpOnly unset.
    // TDmImagesChart with its 80 by 80 pictures passes for png false and fails for png true. The
    // isBig test comes first so that sizes is not read past its four entries.
    const bool offered = size == isBig ? FDescriptor.bigWidth > 0 && !(png && FDescriptor.bmpOnly)
                                       : FDescriptor.sizes[s];
    // Checked before the slot is touched, so a refused request creates nothing and the same
    // request throws again next time.
    if (!offered)
        throw EAbstractError(QStringLiteral("Abstract Error"));
    // A reference into FLists, not a copy of the pointer: assigning to slot below is what stores
    // the new list for the next call.
    TImageList *&slot = FLists[s][png ? 1 : 0];
    if (!slot) {
        // Big pictures take both measures from the row and need not be square: TDmImagesWizard
        // gives 145 by 100. ImageSizePixels returns -1 for isBig, so it is asked only for the
        // fixed sizes, where one number serves as width and height.
        const int w = size == isBig ? FDescriptor.bigWidth : ImageSizePixels(size);
        const int h = size == isBig ? FDescriptor.bigHeight : ImageSizePixels(size);
        // Parented to the module, so Qt deletes the list together with it and no destructor is
        // needed here.
        slot = new TImageList(w, h, this);
        // Draws the whole group at once, in row order, so that positions match IndexOf. The first
        // request for a size therefore costs one rendering per picture; later requests cost none.
        for (int i = 0; i < FDescriptor.count; ++i)
            slot->Add(RenderPicture(FDescriptor.order[i], w, h, png));
    }
    return slot;
}

// Like the nine accessors after it, this fixes a size and a background and leaves the rest to
// list(). Only the Act, GridNav, VertNav and Contable modules offer 11 pixels; the others throw
// EAbstractError.
TImageList *TDmImagesTable::ImageList11Png()
{
    return list(is11p, true);
}
TImageList *TDmImagesTable::ImageList11Bmp()
{
    return list(is11p, false);
}
// Offered by all table modules except Chart, Control and Otros, which have nothing but a big list.
TImageList *TDmImagesTable::ImageList16Png()
{
    return list(is16p, true);
}
TImageList *TDmImagesTable::ImageList16Bmp()
{
    return list(is16p, false);
}
// The modules with 16 pixels offer this size too, except TDmImagesQuickFinder.
TImageList *TDmImagesTable::ImageList32Png()
{
    return list(is32p, true);
}
TImageList *TDmImagesTable::ImageList32Bmp()
{
    return list(is32p, false);
}
// Only TDmImagesEmpty and TDmImagesWizard offer 48 pixels.
TImageList *TDmImagesTable::ImageList48Png()
{
    return list(is48p, true);
}
TImageList *TDmImagesTable::ImageList48Bmp()
{
    return list(is48p, false);
}
// Offered by Wizard, Chart, Control, Ventas, Otros, Fondos and MapaMesa, each with its own width
// and height.
TImageList *TDmImagesTable::ImageListBigBmp()
{
    return list(isBig, false);
}
// Narrower than the white version: Chart, Control and Otros are bmpOnly and throw here, which
// leaves Wizard, Ventas, Fondos and MapaMesa.
TImageList *TDmImagesTable::ImageListBigPng()
{
    return list(isBig, true);
}

// In this run of constructors the number must match the row whose className equals the class. The
// compiler does not check this: a wrong number gives a module that works but holds another group's
// pictures and reports that group's name.
TDmImagesEmpty::TDmImagesEmpty(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[0], AOwner, colorDepth) {}
TDmImagesStatusBar::TDmImagesStatusBar(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[1], AOwner, colorDepth) {}
TDmImagesToolbarMenu::TDmImagesToolbarMenu(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[2], AOwner, colorDepth) {}
TDmImagesAct::TDmImagesAct(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[3], AOwner, colorDepth) {}
TDmImagesNotificaciones::TDmImagesNotificaciones(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[4], AOwner, colorDepth) {}
TDmImagesQuickFinder::TDmImagesQuickFinder(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[5], AOwner, colorDepth) {}
TDmImagesKuvel::TDmImagesKuvel(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[6], AOwner, colorDepth) {}
TDmImagesNav::TDmImagesNav(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[7], AOwner, colorDepth) {}
TDmImagesGridNav::TDmImagesGridNav(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[8], AOwner, colorDepth) {}
TDmImagesVertNav::TDmImagesVertNav(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[9], AOwner, colorDepth) {}
TDmImagesMs::TDmImagesMs(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[10], AOwner, colorDepth) {}
TDmImagesModules::TDmImagesModules(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[11], AOwner, colorDepth) {}
TDmImagesProduct::TDmImagesProduct(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[12], AOwner, colorDepth) {}
TDmImagesDatoAdjunto::TDmImagesDatoAdjunto(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[13], AOwner, colorDepth) {}
TDmImagesDialog::TDmImagesDialog(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[14], AOwner, colorDepth) {}
TDmImagesMessage::TDmImagesMessage(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[15], AOwner, colorDepth) {}
TDmImagesGral::TDmImagesGral(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[16], AOwner, colorDepth) {}
TDmImagesSemaphore::TDmImagesSemaphore(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[17], AOwner, colorDepth) {}
TDmImagesArrow::TDmImagesArrow(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[18], AOwner, colorDepth) {}
TDmImagesMath::TDmImagesMath(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[19], AOwner, colorDepth) {}
TDmImagesDataBase::TDmImagesDataBase(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[20], AOwner, colorDepth) {}
TDmImagesWizard::TDmImagesWizard(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[21], AOwner, colorDepth) {}
TDmImagesChart::TDmImagesChart(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[22], AOwner, colorDepth) {}
TDmImagesControl::TDmImagesControl(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[23], AOwner, colorDepth) {}
TDmImagesVentas::TDmImagesVentas(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[24], AOwner, colorDepth) {}
TDmImagesOtros::TDmImagesOtros(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[25], AOwner, colorDepth) {}
TDmImagesContable::TDmImagesContable(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[26], AOwner, colorDepth) {}
TDmImagesControlCheck::TDmImagesControlCheck(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[27], AOwner, colorDepth) {}
TDmImagesFondos::TDmImagesFondos(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[28], AOwner, colorDepth) {}
TDmImagesCompras::TDmImagesCompras(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[29], AOwner, colorDepth) {}
TDmImagesDestImp::TDmImagesDestImp(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[30], AOwner, colorDepth) {}
TDmImagesAdministrador::TDmImagesAdministrador(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[31], AOwner, colorDepth) {}
TDmImagesAdmEmpresas::TDmImagesAdmEmpresas(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[32], AOwner, colorDepth) {}
TDmImagesEstados::TDmImagesEstados(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[33], AOwner, colorDepth) {}
TDmImagesMapaMesa::TDmImagesMapaMesa(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[34], AOwner, colorDepth) {}
TDmImagesAlineacion::TDmImagesAlineacion(QObject *AOwner, int colorDepth) : TDmImagesTable(kDescriptors[35], AOwner, colorDepth) {}

namespace {

// Draws a logo as a coloured ring on the left with the name beside it, on white. All measures
// derive from the height except the 4 pixel margin and the 10 pixel hole. At 179 by 39 the disc is
// 31 pixels wide and the text starts at x 41.
QPixmap drawLogo(const QString &name, int width, int height, const QColor &colour)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // No outline on the circles, so they keep exactly the size given.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, height - 8, height - 8));
    p.setBrush(Qt::white);
    // Painting a white disc over the coloured one makes the ring. Both share a centre: for height
    // 39 the hole starts at 14.5 and is 10 wide, so its middle is 19.5, the same as 4 plus half of
    // 31.
    p.drawEllipse(QRectF(height / 2.0 - 5, height / 2.0 - 5, 10, 10));
    QFont f(QStringLiteral("DejaVu Sans"));
    // Integer arithmetic: 39 * 3 / 5 is 23 pixels. Multiplying first matters, as 3 / 5 alone would
    // be 0.
    f.setPixelSize(height * 3 / 5);
    f.setBold(true);
    p.setFont(f);
    // Text is drawn with the pen, not the brush, so the pen switched off for the circles has to be
    // set again.
    p.setPen(colour);
    // The rectangle ends 2 pixels before the right edge: for width 179 it starts at 41 and is 136
    // wide, ending at 177.
    p.drawText(QRect(height + 2, 0, width - height - 4, height), Qt::AlignLeft | Qt::AlignVCenter, name);
    return pixmap;
}

} // namespace

// Unlike the table modules, this one draws its pictures at once, so both lists exist for as long
// as the module does and GetBitmap needs no null check. Pixmaps require a running QGuiApplication,
// so the module cannot be made before that.
TDmImagesLogo::TDmImagesLogo(QObject *AOwner, int colorDepth) : TDmImages(AOwner, colorDepth)
{
    ImgLogoPelno = new TImageList(179, 39, this);
    ImgLogoPelno->Add(drawLogo(QStringLiteral("Pelno"), 179, 39, QColor(0x7a, 0x1f, 0x2b)));
    ImgLogoMirva = new TImageList(195, 39, this);
    ImgLogoMirva->Add(drawLogo(QStringLiteral("Mirva"), 195, 39, QColor(0x1f, 0x4e, 0x79)));
}

// The size parameter is unnamed because it is ignored: the result is always 179 by 39 or 195 by
// 39. For any other value ABitMap keeps what the caller had in it, and nothing is thrown.
void TDmImagesLogo::GetBitmap(TImageEnum AImageEnum, TImageSize, QPixmap &ABitMap)
{
    if (AImageEnum == ieLogoPelno)
        ABitMap = ImgLogoPelno->Pixmap(0);
    else if (AImageEnum == ieLogoMirva)
        ABitMap = ImgLogoMirva->Pixmap(0);
}

// Looks the value up in an array built from the module table, so a value added to an order array
// is found without a change here. For example ieArrowUp gives TDmImagesArrow.
QString ImageModuleClassFor(TImageEnum value)
{
    // Built on the first call and kept, so later calls only index it. Values in no row keep the
    // empty string they start with.
    static const std::array<QString, ImageEnumCount> owners = [] {
        std::array<QString, ImageEnumCount> o;
        for (const TDmImagesDescriptor &d : kDescriptors) {
            // Each value in a row must lie from 0 to ImageEnumCount - 1, since it is used as an
            // index unchecked. If two rows listed the same value, the later row would win.
            for (int i = 0; i < d.count; ++i)
                o[d.order[i]] = QString::fromLatin1(d.className);
        }
        // The logos have no row in the table, so their owner is entered by hand.
        o[ieLogoPelno] = o[ieLogoMirva] = QStringLiteral("TDmImagesLogo");
        return o;
    }();
    // Tested as an int because a value cast from a number may lie outside the enum; such a value
    // gives an empty name instead of a read outside the array.
    const int i = static_cast<int>(value);
    return i >= 0 && i < ImageEnumCount ? owners[i] : QString();
}

// The module gets no Qt parent, so the returned pointer is its only owner. Giving it a parent
// later without releasing the pointer would have it deleted twice.
std::unique_ptr<TDmImages> CreateImageModule(const QString &className, int colorDepth)
{
    // Handled apart from the loop, as this class has no row and is not a TDmImagesTable.
    if (className == QStringLiteral("TDmImagesLogo"))
        return std::make_unique<TDmImagesLogo>(nullptr, colorDepth);
    for (const TDmImagesDescriptor &d : kDescriptors) {
        // The match is exact, including case. The object made is a plain TDmImagesTable on the
        // matching row, not the subclass of that name, so a dynamic_cast to TDmImagesNav, for
        // example, gives null; compare ClassName() instead.
        if (className == QLatin1String(d.className))
            return std::make_unique<TDmImagesTable>(d, nullptr, colorDepth);
    }
    return nullptr;
}

// Gives 37 names, the 36 rows and then the logo class, and CreateImageModule accepts each of them.
QStringList ImageModuleClasses()
{
    QStringList names;
    for (const TDmImagesDescriptor &d : kDescriptors)
        names << QString::fromLatin1(d.className);
    names << QStringLiteral("TDmImagesLogo");
    return names;
}
