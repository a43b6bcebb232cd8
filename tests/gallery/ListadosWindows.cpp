// The listings' windows: the "Enviar a" dialog as the main window offers it
// on a machine with a printer, and the print preview of the accepted
// documents' listing.
#include "Gallery.h"

#include "forms/UFrmDestinosExportacion.h"
#include "forms/uPrintingSystemReportMV.h"

#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <vector>

GENCOT_GALLERY_WINDOW(galleryFrmDestinosExportacion, "FrmDestinosExportacion")
{
    auto *form = new TFrmDestinosExportacion(nullptr, {});
    form->setWindowTitle(QStringLiteral("¿Dónde quiere enviar la información?"));
    for (TDestinoExportacion d : {deScreen, dePrint, deFileTxt, deSelectPrinter, deMsExcel, deFileXml})
        form->AddDestino(d);
    return form;
}

GENCOT_GALLERY_WINDOW(galleryPrintPreview, "PrintPreview-aceptados")
{
    // The printer outlives every window of the gallery.
    static std::vector<std::unique_ptr<QPrinter>> printers;
    printers.push_back(std::make_unique<QPrinter>(QPrinter::HighResolution));
    QPrinter &printer = *printers.back();
    printer.setOutputFormat(QPrinter::PdfFormat);

    auto *model = new QStandardItemModel(0, 5);
    model->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Nro. Comprobante"),
                                      QStringLiteral("Fecha Emisión"), QStringLiteral("Domicilio"),
                                      QStringLiteral("Localidad")});
    const struct {
        const char *tipo, *nro, *dom, *loc;
    } rows[] = {{"FAC", "A000100000101", "Av. Mitre 1500", "Avellaneda"},
                {"FAC", "A000100000102", "Belgrano 320", "Quilmes"},
                {"REM", "R000100000021", "Sarmiento 45", "Lanús"}};
    int day = 10;
    for (const auto &r : rows)
        model->appendRow({new QStandardItem(QString::fromUtf8(r.tipo)), new QStandardItem(QString::fromUtf8(r.nro)),
                          new QStandardItem(QDate(2026, 12, day++).toString(QStringLiteral("dd/MM/yyyy"))),
                          new QStandardItem(QString::fromUtf8(r.dom)), new QStandardItem(QString::fromUtf8(r.loc))});
    auto *grid = new QTableView;
    grid->setModel(model);
    model->setParent(grid);

    auto *report = new TPrintingSystemReportMV(nullptr, QStringLiteral("Empresa de Demostración S.A."),
                                               QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."),
                                               QString());
    report->ReportSubTitles = {
        QStringLiteral("Transportista: Transportes del Sur S.A. - Patente : AB123CD - Patente Acoplado: XYZ987"),
        QStringLiteral("Fecha de salida : 12/12/2026 - Hora de salida: 08:30"),
        QStringLiteral("Nro. comp. de Rentas : 104857361 - Cód. de integridad: 9c4e1a7b2f6d")};
    report->SetComponentToPrint(grid);
    report->OrientationPortrait = false;
    report->PreparePage();
    QPrintPreviewDialog *preview = report->CreatePreviewDialog(printer, nullptr);
    preview->resize(1000, 720);
    report->setParent(preview);
    grid->setParent(preview);
    grid->hide();
    return preview;
}
