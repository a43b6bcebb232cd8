#pragma once
// Prints one on-screen component as a report with the framework's page
// layout: the company name at the top left of every page, a title, the
// component, and a footer with the date and time on the left and
// "Página n de m" on the right. A first pass paginates, so the page count is
// known when the first page is drawn.
//
//     TPrintingSystemReportMV report(this, companyName, title, QString());
//     report.ReportSubTitles = subtitles;
//     report.SetComponentToPrint(grid);        // a grid prints its subtitles as its title
//     report.OrientationPortrait = false;
//     report.Execute(tdPreview);               // or tdPrint, tdSelection
//
// What prints: grids (table views), trees and the legacy grouping grid,
// lists, rich texts and images; anything else raises "No es un componente
// valido.". No character is lost: a long column wraps its texts in the room
// the others leave beside it (never below its longest word), columns that
// still do not fit continue on further pages, captions included (unless the
// report is fitted to the page), and a row taller than a page goes on over
// the next pages. A grid's title is its subtitles; the others get
// the report's title with the subtitles below it. One link at a time:
// assigning another component replaces the link. Printers come from the
// printers source (uQvPrinters.h). Main thread only.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

enum TTypeDestination { tdPreview, tdPrint, tdSelection };

// What is printed of the grid, and how; the page parts are filled when the
// page is prepared. "[Page #]" and "[Total Pages]" in a part stand for the
// page number and the page count.
struct TGridReportLink {
    QPointer<QWidget> Component;
    // A grid's title is its own text; the others' title is drawn by the
    // report (the title, then the subtitles in a smaller font).
    bool CustomTitle = false;
    QStringList SubTitles;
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
    // Raises "No es un componente valido." for what cannot be printed.
    void SetComponentToPrint(QObject *AComponent);
    TGridReportLink *CurrentLink() { return FLink.Component ? &FLink : nullptr; }

    void Execute(TTypeDestination Destino);
    void Execute(TTypeDestination Destino, const QString &PrinterName);

    // The parts below are what Execute uses; the gallery and tests call them.
    void PreparePage();
    // Paginates and draws every page of the current link on the device.
    int Print(QPagedPaintDevice &ADevice);
    QPrintPreviewDialog *CreatePreviewDialog(QPrinter &APrinter, QWidget *AParent);
    // The height of a drawn title of Lines lines whose first font's line is
    // LineHeight high, with Subtitles subtitle lines below it in a font
    // scaled by 10 / TitleSize.
    static int TitleHeight(int Lines, int LineHeight, int Subtitles, int TitleSize);
    // The page placeholders.
    static QString PageNumberPlaceholder() { return QStringLiteral("[Page #]"); }
    static QString TotalPagesPlaceholder() { return QStringLiteral("[Total Pages]"); }

private:
    void Run(TTypeDestination Destino, bool AShowDialog);
    QPointer<QObject> FComponentToPrint;
    TGridReportLink FLink;
    QString FPrinterName;
};
