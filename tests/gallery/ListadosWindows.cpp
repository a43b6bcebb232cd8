// The listings' windows: the "Enviar a" dialog as the main window offers it
// on a machine with a printer, the print preview of the accepted documents'
// listing, and the previews of a printed tree and of a printed rich text.
#include "Gallery.h"

#include "forms/UFrmDestinosExportacion.h"
#include "forms/uPrintingSystemReportMV.h"

#include <QDate>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>
#include <vector>

// Adds the destinations one by one instead of taking them from the machine, so the dialog offers
// the same six whether or not a printer is installed. It is returned without being shown.
GENCOT_GALLERY_WINDOW(galleryFrmDestinosExportacion, "FrmDestinosExportacion")
{
    auto *form = new TFrmDestinosExportacion(nullptr, {});
    form->setWindowTitle(QStringLiteral("¿Dónde quiere enviar la información?"));
    for (TDestinoExportacion d : {deScreen, dePrint, deFileTxt, deSelectPrinter, deMsExcel, deFileXml})
        form->AddDestino(d);
    return form;
}

// Puts three documents in a table, wraps the table in a landscape report and returns the report's
// preview. Report and table end up as children of the preview, so closing it frees them too.
GENCOT_GALLERY_WINDOW(galleryPrintPreview, "PrintPreview-aceptados")
{
    // The printer outlives every window of the gallery.
    static std::vector<std::unique_ptr<QPrinter>> printers;
    // Each call adds a printer and none is removed. The vector may move its elements as it grows,
    // but it holds pointers, so the reference taken next stays valid for earlier previews.
    printers.push_back(std::make_unique<QPrinter>(QPrinter::HighResolution));
    QPrinter &printer = *printers.back();
    // PDF output lets the pages be laid out without a physical printer.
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
    // The day advances with each row, so the dates run from 10 to 12 December. The texts are read
    // as UTF-8 because some carry accents.
    for (const auto &r : rows)
        model->appendRow({new QStandardItem(QString::fromUtf8(r.tipo)), new QStandardItem(QString::fromUtf8(r.nro)),
                          new QStandardItem(QDate(2026, 12, day++).toString(QStringLiteral("dd/MM/yyyy"))),
                          new QStandardItem(QString::fromUtf8(r.dom)), new QStandardItem(QString::fromUtf8(r.loc))});
    auto *grid = new QTableView;
    grid->setModel(model);
    // setModel does not take ownership, so the model is made a child of the table and goes with
    // it.
    model->setParent(grid);

    auto *report = new TPrintingSystemReportMV(nullptr, QStringLiteral("Empresa de Demostración S.A."),
                                               QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."),
                                               QString());
    report->ReportSubTitles = {
        QStringLiteral("Transportista: Transportes del Sur S.A. - Patente : AB123CD - Patente Acoplado: XYZ987"),
        QStringLiteral("Fecha de salida : 12/12/2026 - Hora de salida: 08:30"),
        QStringLiteral("Nro. comp. de Rentas : 104857361 - Cód. de integridad: 9c4e1a7b2f6d")};
    report->SetComponentToPrint(grid);
    // Set before PreparePage, so that the page is prepared with the landscape orientation already
    // chosen.
    report->OrientationPortrait = false;
    report->PreparePage();
    QPrintPreviewDialog *preview = report->CreatePreviewDialog(printer, nullptr);
    preview->resize(1000, 720);
    // The preview asks for its pages again whenever it is redrawn, so the report and the component
    // it prints must live as long as the dialog.
    report->setParent(preview);
    grid->setParent(preview);
    // As a child of the dialog the table would appear on top of the preview when the dialog is
    // shown; an explicit hide keeps it out of sight while it can still be printed.
    grid->hide();
    return preview;
}

namespace {

// The preview of a report of one component, as the framework opens it.
QPrintPreviewDialog *previewOf(QWidget *component, const QString &title, const QStringList &subtitles)
{
    // Separate from the list in galleryPrintPreview but kept the same way: one printer per call,
    // held until the process ends.
    static std::vector<std::unique_ptr<QPrinter>> printers;
    printers.push_back(std::make_unique<QPrinter>(QPrinter::HighResolution));
    QPrinter &printer = *printers.back();
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto *report = new TPrintingSystemReportMV(nullptr, QStringLiteral("Empresa de Demostración S.A."),
                                               title, QString());
    report->ReportSubTitles = subtitles;
    report->SetComponentToPrint(component);
    // The component and subtitles must be in place by now, and the preview is created only after
    // this step. Orientation is left at the report's default.
    report->PreparePage();
    QPrintPreviewDialog *preview = report->CreatePreviewDialog(printer, nullptr);
    preview->resize(1000, 720);
    report->setParent(preview);
    // The preview takes over the component, so callers must pass a widget created with new and
    // must not delete it themselves.
    component->setParent(preview);
    component->hide();
    return preview;
}

} // namespace

// Fills a two-level tree, depots with their shelves, and hands it to previewOf, which becomes
// responsible for it.
GENCOT_GALLERY_WINDOW(galleryPrintPreviewTree, "PrintPreview-arbol")
{
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Ubicación"), QStringLiteral("Artículos"), QStringLiteral("Responsable")});
    const struct {
        const char *deposito, *responsable;
        int articulos;
        std::vector<std::pair<const char *, int>> estantes;
    } depositos[] = {{"Depósito Central - Avellaneda", "Marta Quiroga", 420, {{"Estante 1", 120}, {"Estante 2", 180}, {"Playa de carga", 120}}},
                     {"Depósito Sur - Quilmes", "Julián Ferreyra", 95, {{"Estante 1", 60}, {"Estante 2", 35}}}};
    // The depot totals are written by hand, not added up: 120 + 180 + 120 makes 420, and 60 + 35
    // makes 95. Changing a shelf means changing its depot as well.
    for (const auto &d : depositos) {
        // Passing the tree as parent adds the item to it. The columns are place, count and person,
        // while the struct lists the person before the count.
        auto *item = new QTreeWidgetItem(tree, {QString::fromUtf8(d.deposito), QString::number(d.articulos),
                                                QString::fromUtf8(d.responsable)});
        // Shelves hang from their depot's item, which owns them; the empty last text leaves the
        // person column blank.
        for (const auto &[estante, n] : d.estantes)
            new QTreeWidgetItem(item, {QString::fromUtf8(estante), QString::number(n), QString()});
    }
    return previewOf(tree, QStringLiteral("Depósitos y ubicaciones"), {QStringLiteral("Inventario al 12/12/2026"), QStringLiteral("Todas las ubicaciones")});
}

// Prints formatted text through the same helper as the tree, with headings, bold, italics and a
// list to exercise the rich text path.
GENCOT_GALLERY_WINDOW(galleryPrintPreviewRichText, "PrintPreview-texto")
{
    auto *text = new QTextEdit;
    text->setHtml(QStringLiteral(
        "<h3>Aviso a los transportistas</h3>"
        "<p>A partir del <b>1 de enero</b> cada viaje debe llevar su <i>código de operación de traslado</i>, "
        "impreso o en el teléfono del chofer, junto con las patentes del vehículo y del acoplado.</p>"
        "<ul><li>Presentarse en la playa de carga con 30 minutos de anticipación.</li>"
        "<li>Verificar los remitos antes de firmar.</li><li>Informar cualquier faltante al encargado.</li></ul>"
        "<p>Ante cualquier duda comuníquese con la oficina de despacho.</p>"));
    return previewOf(text, QStringLiteral("Comunicados"), {QStringLiteral("Comunicado interno")});
}
