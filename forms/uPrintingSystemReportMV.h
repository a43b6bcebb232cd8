#pragma once
// Prints one grid (a QTableView over any table model) as a report with the
// framework's page layout: the company name at the top left of every page,
// a title, the visible columns with their captions and every row, and a
// footer with the date and time on the left and "Página n de m" on the
// right. A first pass paginates, so the page count is known when the first
// page is drawn.
//
//     TPrintingSystemReportMV report(this, companyName, title, QString());
//     report.ReportSubTitles = subtitles;
//     report.SetComponentToPrint(grid);        // a grid prints its subtitles as its title
//     report.OrientationPortrait = false;
//     report.Execute(tdPreview);               // or tdPrint, tdSelection
//
// Only grids can be printed; anything else raises "No es un componente
// valido.". One link at a time: assigning another grid replaces the link.
// Printers come from the printers source (uQvPrinters.h). Main thread only.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTableView>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

enum TTypeDestination { tdPreview, tdPrint, tdSelection };

// What is printed of the grid, and how; the page parts are filled when the
// page is prepared. "[Page #]" and "[Total Pages]" in a part stand for the
// page number and the page count.
struct TGridReportLink {
    QPointer<QTableView> Component;
    QString TitleText;
    QFont TitleFont;
    QColor TitleColor = Qt::black;
    Qt::Alignment TitleAlignment = Qt::AlignHCenter;
    bool FilterBar = true;
    // Header and footer parts: left, centre, right.
    QString Header[3], Footer[3];
    QFont HeaderFont, FooterFont;
    bool Portrait = false;
    bool FitToPage = false;
    bool CenterH = false, CenterV = false;
    QString JobName;
};

class TPrintingSystemReportMV : public QObject
{
    Q_OBJECT
public:
    // Landscape, no header, footer or title until the properties say so.
    explicit TPrintingSystemReportMV(QObject *AOwner = nullptr);
    // Portrait, with the company header, the footer and the title.
    TPrintingSystemReportMV(QObject *AOwner, const QString &Company, const QString &Title, const QString &SubTitles);

    QString CompanyName;
    QStringList ReportTitle;
    QStringList ReportSubTitles;
    QString PrintTitle;
    bool OrientationPortrait = false;
    bool CenterOnPageV = false;
    bool CenterOnPageH = false;
    bool AjustaAPagina = false;
    bool IncludeHeaderFooter = false;
    bool IncludeTitle = false;

    QObject *ComponentToPrint() const { return FComponentToPrint; }
    // Raises "No es un componente valido." for anything but a grid.
    void SetComponentToPrint(QObject *AComponent);
    TGridReportLink *CurrentLink() { return FLink.Component ? &FLink : nullptr; }

    void Execute(TTypeDestination Destino);
    void Execute(TTypeDestination Destino, const QString &PrinterName);

    // The parts below are what Execute uses; the gallery and tests call them.
    void PreparePage();
    // Paginates and draws every page of the current link on the device.
    int Print(QPagedPaintDevice &ADevice);
    QPrintPreviewDialog *CreatePreviewDialog(QPrinter &APrinter, QWidget *AParent);
    // The page placeholders.
    static QString PageNumberPlaceholder() { return QStringLiteral("[Page #]"); }
    static QString TotalPagesPlaceholder() { return QStringLiteral("[Total Pages]"); }

private:
    void Run(TTypeDestination Destino, bool AShowDialog);
    QPointer<QObject> FComponentToPrint;
    TGridReportLink FLink;
    QString FPrinterName;
};
