#pragma once
// The framework's print-destination component: Execute shows the "Enviar a"
// dialog with one line per mode that the window asks for and this machine
// can serve, in a fixed order, and reports the chosen line as a printing
// mode. Printers come from the printers source (uQvPrinters.h); Excel is
// always available (the program writes .xlsx itself); the word processor,
// database and mail programs never are.
//
//     PrntDestDlgMv1->Destinations = {pmScreen, pmPrinter, pmTxtFile, pmExcel, pmXML, pmSelection};
//     if (PrntDestDlgMv1->Execute())
//         ... act on PrntDestDlgMv1->PrintingDestination() ...
//
// The last choice is remembered only when the window names a working folder
// (SetWrkDir); otherwise the first line starts selected. Main thread only.
#include "UDestinoExportacion.h"
#include "uPrntDestDlg.h"

#include "platform/win/ResourceModule.h"

#include <QPointer>

#include <functional>

class TFrmDestinosExportacion;
class QWidget;

class TPrntDestDlgMv : public TPrntDestDlg
{
    Q_OBJECT
public:
    explicit TPrntDestDlgMv(QObject *AOwner = nullptr);

    TDestinoExportacion Destino() const { return FDestino; }
    QString ImageSource() const { return FImageSource; }
    // Keeps the new value only when a file of that name exists.
    void SetImageSource(const QString &AValue);
    QString Titulo;
    // The dialog's icon: picture ResName of resource module Instance when
    // both are set, else the file ImageSource.
    platform::win::HMODULE Instance = 0;
    QString ResName;
    // Where the last choice is remembered (none by default).
    QString WrkDir, UserName, ProcessFormName;

    using TSelecEvent = std::function<bool(QObject *Sender)>;
    TSelecEvent OnSeleccionar, OnImpresora;

    // The modes this machine can serve, detected once at creation.
    const TSetPrntMode &AvailableModes() const { return FAvailable; }
    // The lines Execute would offer, in order.
    QList<TDestinoExportacion> OfferedDestinos() const;

    bool Execute() override;
    bool Execute(QWidget *AParent);

    // Set while the dialog is shown, for tests and the gallery.
    TFrmDestinosExportacion *Dialog() const;

    TSaveDialogMv *SaveDialog1 = nullptr;
    TPrintDialogMv *PrintDialog1 = nullptr;

private:
    void DetectAvailableDestinations();
    void DestinoSeleccionado(TDestinoExportacion ADestino);

    TDestinoExportacion FDestino = deNone;
    QString FImageSource;
    TSetPrntMode FAvailable;
    QPointer<TFrmDestinosExportacion> FDialog;
    bool FResult = false;
};
