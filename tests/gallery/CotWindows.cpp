// The program's own windows on the demo company: the main window's three
// pages (demo documents in the grid, demo rows in each result level), the
// document-detail dialog and the agency settings dialog.
#include "Gallery.h"

#include "app/MessageBoxPresenter.h"
#include "app/ModalRunner.h"
#include "cot/UFrmConfiguracion.h"
#include "cot/UFrmDetalleCot.h"
#include "cot/UFrmGeneracionCot.h"
#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"
#include "app/uInicializacion.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTabWidget>

namespace {

using namespace platform::db;

// Shown by the gallery, never waiting for an answer.
TRecordingMessageBox &quietBoxes()
{
    // Built on the first call and kept until the process ends, so the same box serves every window
    // that is opened afterwards.
    static TRecordingMessageBox box;
    return box;
}

// The data module on the demo company, through the program's context (its
// connection and the company's masks), owned by the window it serves.
TdmGenCOT *demoModule(TGalleryEnv &env, QObject *owner)
{
    // Called for its effect alone: the box must exist before the module or a window can raise a
    // message, which would otherwise wait for an answer.
    quietBoxes();
    TInicializacion *context = env.DemoContext();
    TdmGenCOT *dm = platform::ui::TDataModule::Create<TdmGenCOT>();
    // Ownership passes to the given object, so the module goes when that object is deleted.
    dm->setParent(owner);
    dm->PathFile = context->SystemDir();
    return dm;
}

void loadDocuments(TdmGenCOT *dm)
{
    // The load type is set before the documents are added, so that the three calls run under it.
    dm->Tipo_Carga = 3;
    dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    dm->CargarManualEnGrilla(QStringLiteral("FAC"), QStringLiteral("B000100000045"));
    dm->CargarManualEnGrilla(QStringLiteral("REM"), QStringLiteral("R000100000021"));
}

void row(TDataSet *t, const QList<QPair<const char *, DbValue>> &values)
{
    // Opened just when it is closed, so a dataset the program has already opened is used as it is.
    // A value whose name matches no field is a mistake in the caller's list.
    if (!t->Active())
        t->Open();
    t->Append();
    for (const auto &v : values)
        t->FieldByName(QString::fromLatin1(v.first))->SetValue(v.second);
    t->Post();
}

void fillResults(TdmGenCOT *dm)
{
    // A fixed date keeps the picture the same from one run to the next. The accepted and rejected
    // rows reuse the numbers of two documents from loadDocuments, so the result pages agree with
    // the grid.
    const QDate fecha(2026, 12, 10);
    row(dm->cmdAceptados, {{"T_Comp", DbValue(QStringLiteral("FAC"))}, {"N_Comp", DbValue(QStringLiteral("A000100000101"))},
                           {"Fecha_Emis", DbValue::fromDate(fecha)}, {"Cod_Integ", DbValue(QStringLiteral("9c4e1a7b2f6d8e03a5b1c7d9e2f4a6b8"))},
                           {"NComp_Rent", DbValue(104857361.0)}, {"Localidad", DbValue(QStringLiteral("Avellaneda"))},
                           {"Domicilio", DbValue(QStringLiteral("Av. Mitre 1500"))}});
    row(dm->cmdErrores, {{"T_comp", DbValue(QStringLiteral("FAC"))}, {"n_comp", DbValue(QStringLiteral("B000100000045"))},
                         {"fecha_emis", DbValue::fromDate(fecha)}, {"cod_error", DbValue(QStringLiteral("12"))},
                         {"descripcionerror", DbValue(QStringLiteral("CUIT del destinatario inválido"))}});
    row(dm->cmdTBError, {{"Tipo", DbValue(QStringLiteral("DATO"))}, {"Codigo", DbValue(QStringLiteral("07"))},
                         {"Descripcion", DbValue(QStringLiteral("El CUIT del usuario no coincide con el de la empresa del archivo."))}});
}

// The level picks the result grid to show. Its default of -1 means no results: the result rows are
// not filled and the third tab is not enabled here.
TfrmMain *mainWindow(TGalleryEnv &env, int page, int level = -1)
{
    // The window is made after its module, as the start-up makes them.
    auto *holder = new QObject;
    // The module needs an owner before the window exists, so a plain QObject holds it for now.
    // Once that holder is parented to the window, deleting the window deletes the holder and then
    // the module.
    TdmGenCOT *dm = demoModule(env, holder);
    auto *w = TfrmMain::Create<TfrmMain>(nullptr, dm);
    holder->setParent(w);
    w->show();
    // Lets the events caused by show() run before documents are loaded, so the window has finished
    // opening when its data changes.
    QCoreApplication::processEvents();
    loadDocuments(dm);
    if (level >= 0) {
        fillResults(dm);
        // No sending takes place here, so the results tab is enabled by hand before the page is
        // switched to it.
        w->cxPageControl1->setTabEnabled(2, true);
    }
    w->cxPageControl1->setCurrentIndex(page);
    if (level >= 0)
        w->cxGridAcept->setCurrentIndex(level);
    // Runs last because the state of the actions depends on the data and page chosen above.
    w->ActualizarAcciones();
    return w;
}

} // namespace

GENCOT_GALLERY_WINDOW(galleryFrmMainDatos, "frmMain-datos")
{
    return mainWindow(env, 0);
}

GENCOT_GALLERY_WINDOW(galleryFrmMainSeleccion, "frmMain-seleccion")
{
    return mainWindow(env, 1);
}

GENCOT_GALLERY_WINDOW(galleryFrmMainAceptados, "frmMain-resultados-aceptados")
{
    // Page 2 with a level; this and the next two factories differ only in the result level they
    // show.
    return mainWindow(env, 2, TfrmMain::NivelAceptados);
}

GENCOT_GALLERY_WINDOW(galleryFrmMainRechazados, "frmMain-resultados-rechazados")
{
    return mainWindow(env, 2, TfrmMain::NivelRechazados);
}

GENCOT_GALLERY_WINDOW(galleryFrmMainErrores, "frmMain-resultados-errores")
{
    return mainWindow(env, 2, TfrmMain::NivelErroresEnvio);
}

GENCOT_GALLERY_WINDOW(galleryFrmDetalleCot, "frmDetalleCot")
{
    auto *holder = new QObject;
    TdmGenCOT *dm = demoModule(env, holder);
    // The detail is fetched into the module before the dialog is built on it, for the first of the
    // documents that loadDocuments uses.
    dm->ObtenerDetalleGrilla(QStringLiteral("FAC"), QStringLiteral("A000100000101"), QStringLiteral("FR"),
                             QStringLiteral("00000101"));
    auto *d = new TfrmDetalleCot(nullptr, dm);
    holder->setParent(d);
    return d;
}

GENCOT_GALLERY_WINDOW(galleryFrmConfiguracion, "frmConfiguracion")
{
    auto *holder = new QObject;
    TdmGenCOT *dm = demoModule(env, holder);
    auto *d = new TfrmConfiguracion(nullptr, dm);
    holder->setParent(d);
    return d;
}

GENCOT_GALLERY_WINDOW(galleryFrmConfiguracionProxy, "frmConfiguracion-proxy")
{
    auto *holder = new QObject;
    TdmGenCOT *dm = demoModule(env, holder);
    auto *d = new TfrmConfiguracion(nullptr, dm);
    holder->setParent(d);
    d->show();
    // Index 1 is the second page of the settings; the factory above leaves the dialog on its
    // initial page.
    d->cxPageControl1->setCurrentIndex(1);
    return d;
}
