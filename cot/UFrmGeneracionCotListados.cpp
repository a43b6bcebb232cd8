// The main window's listings: the accepted and rejected documents and the
// send errors to the screen, a printer, a text, Excel or XML file, and the
// selection grid to Excel.
#include "UFrmGeneracionCot.h"

#include "udmGeneracionCOT.h"

#include "app/UInitApplication.h"
#include "app/uInicializacion.h"
#include "app/uMirvaMessage.h"
#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "controls/UCWPeriod.h"
#include "app/MessageBoxFlags.h"
#include "foundation/Exceptions.h"
#include "app/uLogueoMV.h"
#include "forms/UCWDialogs.h"
#include "forms/UCWPrntDestDlgMv.h"
#include "forms/uGridExport.h"
#include "forms/uQvPrinters.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/DataSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <cmath>
#include <functional>

using namespace platform::db;

namespace {

// Used twice by GetPSReportMV: alone as the report's title argument, and after the system's name
// in PrintTitle.
const QString kTitulo = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");

// Gives the position of a field's column in the model, ignoring case, or -1 when the model is null
// or has no such field. Callers must test for -1 before using it as a column number.
int columna(const TDataSetModel *model, const QString &field)
{
    for (int c = 0; model && c < model->columnCount(); ++c)
        if (model->FieldAt(c)->FieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// A field the model lacks is passed over in silence, so a listing still works when its dataset
// does not bring that column.
void mostrar(QTableView *view, const TDataSetModel *model, const QString &field, bool visible)
{
    const int c = columna(model, field);
    if (c >= 0)
        view->setColumnHidden(c, !visible);
}

// Active is tested before IsEmpty so that a closed dataset counts as having no rows and is not
// asked for them. Null is accepted too.
bool tieneFilas(const TDataSet *t)
{
    return t && t->Active() && !t->IsEmpty();
}

// Runs its action when the scope is left, also by an exception.
struct Finalmente {
    // Must hold a callable that does not throw: the destructor is implicitly noexcept, so an
    // exception leaving it would end the program. Do not copy a guard either, since each copy
    // would run the action again.
    std::function<void()> Accion;
    ~Finalmente() { Accion(); }
};

// Null until Inicializacion exists, so callers test the result before reading from it.
TLogueoMv *logueo()
{
    return Inicializacion ? Inicializacion->Logueo() : nullptr;
}

} // namespace

// Must run before any listing, because PrepararDestino uses both dialogs without testing them.
// SaveDialog1 is a plain alias of the dialog FSaveDialog1 owns and must not be deleted through it.
void TfrmMain::CrearListados()
{
    PrntDestDlgMv1 = new TPrntDestDlgMv(this);
    PrntDestDlgMv1->setObjectName(QStringLiteral("PrntDestDlgMv1"));
    // Each destination offered here needs a case in Listar's switch; one without it would be
    // accepted in the dialog and then do nothing.
    PrntDestDlgMv1->Destinations = {pmScreen, pmPrinter, pmTxtFile, pmExcel, pmXML, pmSelection};
    FSaveDialog1 = std::make_unique<TSaveDialogMv>();
    SaveDialog1 = FSaveDialog1.get();
}

// The company and system names are read once, at the first call, and stay in the cached printer. A
// later change of the active company does not reach it.
TPrintingSystemReportMV *TfrmMain::GetPSReportMV()
{
    if (!FPSReportMV) {
        QString empresa, sistema;
        if (TLogueoMv *l = logueo()) {
            // A failed read is logged and the printer is still made, with whatever was obtained
            // before the failure: if SystemType throws, the company name is kept and the system
            // name stays empty.
            try {
                empresa = l->ActiveCompanyName();
                sistema = NombreSistema(l->SystemType(), l->CountryCode());
            } catch (const std::exception &e) {
                TManagedLogFile::Write(ltError, QStringLiteral("TfrmMain.GetPSReportMV"), e);
            }
        }
        FPSReportMV = new TPrintingSystemReportMV(this, empresa, kTitulo, QString());
        FPSReportMV->setObjectName(QStringLiteral("FPSReportMV"));
        FPSReportMV->PrintTitle = sistema + kTitulo;
    }
    return FPSReportMV;
}

void TfrmMain::PrepararDestino()
{
    // Assignment, not addition: it replaces the dialog's whole option set, leaving the overwrite
    // prompt as its single option.
    SaveDialog1->Options = ofOverwritePrompt;
    PrntDestDlgMv1->SaveDialog()->Options = ofOverwritePrompt;
    if (TLogueoMv *l = logueo()) {
        // The session data feeds Instance and ResName alone, so a failure here is logged and the
        // listing goes on.
        try {
            PrntDestDlgMv1->Instance = l->DllResource();
            PrntDestDlgMv1->ResName = l->ImageNameSplash();
        } catch (const std::exception &e) {
            TManagedLogFile::Write(ltError, QStringLiteral("TfrmMain.PrepararDestino"), e);
        }
    }
    PrntDestDlgMv1->Titulo = QStringLiteral("¿Dónde quiere enviar la información?");
}

TTypeDestination TfrmMain::DestinoImpresion(TPrintingMode Mode) const
{
    if (Mode == pmPrinter)
        return tdPrint;
    if (Mode == pmSelection)
        return tdSelection;
    // pmScreen ends here, as does any mode without a rule of its own.
    return tdPreview;
}

void TfrmMain::MostrarColumnasResultado(bool Visible)
{
    mostrar(cxGridDBTableView2, ModeloSeleccion, QStringLiteral("Detalle"), Visible);
    mostrar(cxGridAceptDBTableView1, ModeloAceptados, QStringLiteral("Cod_Integ"), Visible);
    mostrar(cxGridAceptDBTableView1, ModeloAceptados, QStringLiteral("NComp_Rent"), Visible);
}

// Prints one page of the tab widget with the internal columns hidden, then shows them again. The
// page index is the level index.
void TfrmMain::ImprimirGrilla(QTabWidget *Grid, int LevelIndex)
{
    if (Inicializacion)
        Inicializacion->EnterPorTab = false;
    // Set up before the columns are hidden, so they come back and EnterPorTab returns to true even
    // if the report throws.
    Finalmente fin{[this] {
        MostrarColumnasResultado(true);
        if (Inicializacion)
            Inicializacion->EnterPorTab = true;
    }};
    MostrarColumnasResultado(false);
    TPrintingSystemReportMV *report = GetPSReportMV();
    // The report object is reused between listings, so its subtitles and component are set again
    // each time.
    report->ReportSubTitles = FSubtitulos;
    // The level is the grid that prints.
    report->SetComponentToPrint(Grid->widget(LevelIndex));
    report->OrientationPortrait = false;
    report->CurrentLink()->FilterBar = false;
    const TPrintingMode modo = PrntDestDlgMv1->PrintingDestination();
    // With a default printer, pmPrinter names it explicitly. With none, the name is empty and the
    // call falls to DestinoImpresion, which still yields tdPrint but names no printer.
    const QString impresora = DefaultPrinterName();
    if (modo == pmPrinter && !impresora.isEmpty())
        report->Execute(tdPrint, impresora);
    else
        report->Execute(DestinoImpresion(modo));
}

namespace {

// A grid's listing is named by the tab of the page that holds it: "Selección
// de comprobantes", "Comprobantes Aceptados", ...
QString NombreListado(const QWidget *Grid)
{
    // QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is the tab
    // widget. A results view is itself a page and matches at the first step; a view nested deeper
    // climbs until an ancestor is a page. The nearest tab widget wins.
    for (const QWidget *w = Grid; w && w->parentWidget(); w = w->parentWidget())
        if (const auto *tabs = qobject_cast<const QTabWidget *>(w->parentWidget()->parentWidget()))
            if (const int i = tabs->indexOf(w); i >= 0)
                return tabs->tabText(i);
    return QString();
}

} // namespace

void TfrmMain::ExportarGrilla(TTipoExportacion Kind, QTableView *Grid)
{
    // The text file is asked for with the destination component's own
    // dialog, the others with SaveDialog1.
    TSaveDialogMv *dialogo = Kind == expTexto ? PrntDestDlgMv1->SaveDialog() : SaveDialog1;
    switch (Kind) {
    case expXML:
        dialogo->Filter = QStringLiteral("Archivos XML (*.xml)|*.XML");
        dialogo->DefaultExt = QStringLiteral("xml");
        break;
    case expTexto:
        dialogo->Filter = QStringLiteral("Archivos de texto (*.txt)|*.TXT");
        dialogo->DefaultExt = QStringLiteral("txt");
        break;
    case expExcel:
        // The workbook is a real .xlsx, so its name says so.
        dialogo->Filter = QStringLiteral("Archivos XLSX (*.xlsx)|*.XLSX");
        dialogo->DefaultExt = QStringLiteral("xlsx");
        break;
    }
    // The folder must be taken before the name is cleared: after saving "C:/datos/a.xlsx" the next
    // dialog starts in "C:/datos" with no name. The first time, InitialDir is left as it was.
    if (!dialogo->FileName.isEmpty())
        dialogo->InitialDir = QFileInfo(dialogo->FileName).absolutePath();
    dialogo->FileName.clear();
    if (!dialogo->Execute(this))
        return;
    // Failures of type Exception are logged and shown here; others pass to the caller, where
    // Listar's guard still restores the tabs.
    try {
        switch (Kind) {
        case expXML: ExportGridToXML(dialogo->FileName, *Grid); break;
        case expTexto: ExportGridToText(dialogo->FileName, *Grid); break;
        case expExcel: ExportGridToExcel(dialogo->FileName, *Grid, NombreListado(Grid)); break;
        }
    } catch (const Exception &e) {
        // Nothing was left under that name; the user hears why.
        TManagedLogFile::Write(ltError, QStringLiteral("TfrmMain.ExportarGrilla"), e);
        MirvaMessageBoxWnd(this, e.message(), TInitApp::ApplicationTitle(), MB_OK | MB_ICONERROR, 0);
    }
}

// Runs in order: destination dialog, subtitles, hiding of the sibling tab, output, restoration.
// Cancelling the dialog returns before FSubtitulos is cleared, so the previous listing's subtitles
// remain.
void TfrmMain::Listar(int Nivel)
{
    TdmGenCOT *dm = FModulo;
    if (!dm)
        return;
    PrepararDestino();
    if (!PrntDestDlgMv1->Execute(this))
        return;

    FSubtitulos.clear();
    // Accepted documents get three subtitle lines, rejected ones this single line, and send errors
    // one empty line.
    if (Nivel == NivelAceptados || Nivel == NivelRechazados) {
        QString linea = QStringLiteral("Transportista: ") + DBLookupTransporte->text() +
                        QStringLiteral(" - Patente : ") + txtPatente->text();
        if (!txtAcoplado->text().trimmed().isEmpty())
            linea += QStringLiteral(" - Patente Acoplado: ") + txtAcoplado->text();
        FSubtitulos << linea;
    }
    if (Nivel == NivelAceptados) {
        // The date as the process's regional format writes it.
        const QString fecha = txtFechaSalida->IsEmpty() ? QString()
                              : txtFechaSalida->DateTime().toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        FSubtitulos << QStringLiteral("Fecha de salida : ") + fecha +
                           QStringLiteral(" - Hora de salida: ") + txtHoraSalida->text();
        // From the focused row: its columns are not printed.
        const TField *ncomp = dm->cmdAceptados->FindField(QStringLiteral("NComp_Rent"));
        const TField *integ = dm->cmdAceptados->FindField(QStringLiteral("Cod_Integ"));
        // Rounded to an integer so that 12345.0 prints as "12345", without decimals or exponent. A
        // missing or null field gives 0. Whole numbers stay exact in a double up to
        // 9007199254740992.
        const qint64 numero = ncomp && !ncomp->IsNull() ? qint64(std::llround(ncomp->Value().toDouble())) : 0;
        FSubtitulos << QStringLiteral("Nro. comp. de Rentas : ") + QString::number(numero) +
                           QStringLiteral(" - Cód. de integridad: ") + (integ ? integ->AsString() : QString());
    }
    if (Nivel == NivelErroresEnvio)
        FSubtitulos << QString();

    // The agency's number and integrity code go in a printed report's
    // subtitles (ImprimirGrilla hides their columns); a file keeps them per row.
    if (Nivel == NivelAceptados) {
        cxGridAcept->setTabVisible(NivelRechazados, false);
    } else if (Nivel == NivelRechazados) {
        cxGridAcept->setTabVisible(NivelAceptados, false);
    }
    // Restores the tabs on every way out, including a cancelled file dialog. The sibling tab comes
    // back only if its dataset has rows, so an empty list is not brought into view.
    Finalmente despues{[this, dm, Nivel] {
        if (Nivel == NivelAceptados) {
            cxGridAcept->setTabVisible(NivelAceptados, true);
            if (tieneFilas(dm->cmdErrores))
                cxGridAcept->setTabVisible(NivelRechazados, true);
            MostrarColumnasResultado(true);
        } else if (Nivel == NivelRechazados) {
            cxGridAcept->setTabVisible(NivelRechazados, true);
            if (tieneFilas(dm->cmdAceptados))
                cxGridAcept->setTabVisible(NivelAceptados, true);
        } else {
            cxGridAcept->setTabVisible(NivelErroresEnvio, true);
        }
    }};

    // The pages of cxGridAcept must be the table views themselves: a wrapped view would make this
    // cast null, and ExportarGrilla dereferences it.
    auto *nivel = qobject_cast<QTableView *>(cxGridAcept->widget(Nivel));
    switch (PrntDestDlgMv1->PrintingDestination()) {
    case pmScreen:
    case pmPrinter:
    case pmSelection:
        ImprimirGrilla(cxGridAcept, Nivel);
        break;
    case pmTxtFile:
        ExportarGrilla(expTexto, nivel);
        break;
    case pmExcel:
        ExportarGrilla(expExcel, nivel);
        break;
    case pmXML:
        ExportarGrilla(expXML, nivel);
        break;
    default:
        break;
    }
}

void TfrmMain::actCompAceptadosExecute() { Listar(NivelAceptados); }
void TfrmMain::actCompRechazadosExecute() { Listar(NivelRechazados); }
void TfrmMain::actErroresdeenvioExecute() { Listar(NivelErroresEnvio); }
// The selection grid skips Listar: no destination is asked for and no subtitles are built.
void TfrmMain::actEnviarExcelExecute() { ExportarGrilla(expExcel, cxGridDBTableView2); }

void TfrmMain::actCompAceptadosUpdate(QAction *Action)
{
    Action->setEnabled(FModulo && tieneFilas(FModulo->cmdAceptados));
}

// Rejected documents live in cmdErrores, while the errors of the sending are in cmdTBError; the
// two are easily confused.
void TfrmMain::actCompRechazadosUpdate(QAction *Action)
{
    Action->setEnabled(FModulo && tieneFilas(FModulo->cmdErrores));
}

void TfrmMain::actErroresdeenvioUpdate(QAction *Action)
{
    Action->setEnabled(FModulo && tieneFilas(FModulo->cmdTBError));
}
