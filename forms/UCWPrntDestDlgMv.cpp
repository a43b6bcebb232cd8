/*
 * Offers the lines the window requests, subject for some of them to the modes detected at
 * creation, and turns the chosen line into a printing mode. Execute builds the form on the stack,
 * gives it a callback and runs it modally. The callback stores the line in FDestino, closes the
 * form and sets FResult, which Execute then returns. FDialog points at the form only during that
 * run.
 */
#include "UCWPrntDestDlgMv.h"

#include "UFrmDestinosExportacion.h"
#include "uQvPrinters.h"

#include "app/ModalRunner.h"
#include "foundation/uQvWriteToLog.h"

#include <QFileInfo>
#include <QIcon>

TPrntDestDlgMv::TPrntDestDlgMv(QObject *AOwner) : TPrntDestDlg(AOwner)
{
    SaveDialog()->Filter = QStringLiteral("Archivos de texto (*.txt)|*.TXT");
    DetectAvailableDestinations();
}

TFrmDestinosExportacion *TPrntDestDlgMv::Dialog() const
{
    return FDialog;
}

void TPrntDestDlgMv::SetImageSource(const QString &AValue)
{
    if (QFileInfo::exists(AValue))
        FImageSource = AValue;
}

void TPrntDestDlgMv::DetectAvailableDestinations()
{
    FAvailable.clear();
    if (!PrinterNames().isEmpty())
        FAvailable.insert(pmPrinter);
    // The program writes .xlsx itself; no office program is needed.
    FAvailable.insert(pmExcel);
    FAvailable.insert(pmImpFiscal);
}

QList<TDestinoExportacion> TPrntDestDlgMv::OfferedDestinos() const
{
    auto requested = [this](TPrintingMode m) { return Destinations.count(m) > 0; };
    auto available = [this](TPrintingMode m) { return FAvailable.count(m) > 0; };
    // The row order is the order on screen. Preview and printer selection depend on pmPrinter
    // being available, not on their own modes, while text, HTML, XML, PDF, mail and fiscal lines
    // need only the request. With pmScreen, pmTxtFile and pmWord requested and no printer, just
    // deFileTxt remains.
    const std::pair<TDestinoExportacion, bool> lines[] = {
        {deScreen, requested(pmScreen) && available(pmPrinter)},
        {dePrint, requested(pmPrinter) && available(pmPrinter)},
        {deFileTxt, requested(pmTxtFile)},
        {deMsWord, requested(pmWord) && available(pmWord)},
        {deSelectPrinter, requested(pmSelection) && available(pmPrinter)},
        {deMsAccess, requested(pmAccess) && available(pmAccess)},
        {deFileHtml, requested(pmWeb)},
        {deMsExcel, requested(pmExcel) && available(pmExcel)},
        {deMsOutlook, requested(pmOutLook) && available(pmOutLook)},
        {deFileXml, requested(pmXML)},
        {deControladorFiscal, requested(pmImpFiscal)},
        {deFilePdf, requested(pmPDF)},
        {dePDFMail, requested(pmMail)},
    };
    QList<TDestinoExportacion> r;
    for (const auto &[d, offered] : lines)
        if (offered)
            r.append(d);
    return r;
}

bool TPrntDestDlgMv::Execute()
{
    return Execute(nullptr);
}

bool TPrntDestDlgMv::Execute(QWidget *AParent)
{
    const QList<TDestinoExportacion> lines = OfferedDestinos();
    // A dialog with nothing to offer would have nothing to choose.
    if (lines.isEmpty()) {
        TManagedLogFile::Write(ltMsg, QStringLiteral("TPrntDestDlgMv.Execute: ningún destino para ofrecer"));
        return false;
    }
    TFrmDestinosExportacion form(AParent, [this](TDestinoExportacion d) { DestinoSeleccionado(d); });
    FDialog = &form;
    // An icon that fails to load with a standard exception is logged, and the dialog still opens
    // without it.
    try {
        form.setWindowTitle(Titulo);
        QIcon icon;
        if (Instance != 0 && !ResName.isEmpty())
            icon = QIcon(platform::win::ResourceModule::picturePath(Instance, ResName));
        else if (QFileInfo::exists(FImageSource))
            icon = QIcon(FImageSource);
        if (!icon.isNull())
            form.setWindowIcon(icon);
    } catch (const std::exception &e) {
        TManagedLogFile::Write(ltError, QStringLiteral("TPrntDestDlgMv.Execute: ícono del diálogo"), e);
    }
    if (!WrkDir.isEmpty())
        form.SetWrkDir(WrkDir);
    // The form reads the remembered choice when it is shown, so folder, user and section must be
    // set before RunModal.
    form.SetUserName(UserName);
    form.SetProcessFormName(ProcessFormName);
    for (TDestinoExportacion d : lines)
        form.AddDestino(d);
    SaveDialog1 = SaveDialog();
    PrintDialog1 = PrintDialog();
    FResult = false;
    RunModal(form);
    // This runs after a cancel too, when FDestino still holds the earlier choice, or deNone, which
    // maps to pmScreen. The returned flag tells whether a line was chosen.
    FPrintingDestination = DestinoToPrintingMode(FDestino);
    FDialog = nullptr;
    return FResult;
}

void TPrntDestDlgMv::DestinoSeleccionado(TDestinoExportacion ADestino)
{
    FDestino = ADestino;
    // Execute resumes only after this callback has returned, so FResult is already true when it is
    // read there.
    if (FDialog)
        FDialog->done(QDialog::Accepted);
    FResult = true;
}
