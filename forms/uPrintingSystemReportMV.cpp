#include "uPrintingSystemReportMV.h"

#include "UCWDialogs.h"
#include "uQvPrinters.h"

#include "app/ModalRunner.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/win/SystemClock.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableView>

#include <cmath>
#include <memory>

namespace {

struct Column {
    int Logical;
    QString Caption;
    int Width;
    Qt::Alignment Align;
};

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The grid's page layout, measured once on the device and then drawn page
// by page.
class TGridPainter
{
public:
    TGridPainter(const TGridReportLink &ALink, QPagedPaintDevice &ADevice) : FLink(ALink), FDevice(ADevice)
    {
        QTableView *view = FLink.Component;
        const QAbstractItemModel *model = view->model();
        const QHeaderView *header = view->horizontalHeader();
        FCellFont = QFont(QStringLiteral("Arial"), 9);
        FCaptionFont = FCellFont;
        FCaptionFont.setBold(true);
        const QFontMetrics cell(FCellFont, &FDevice);
        const QFontMetrics caption(FCaptionFont, &FDevice);
        FPad = cell.horizontalAdvance(u'0');
        for (int r = 0; r < model->rowCount(); ++r)
            if (!view->isRowHidden(r))
                FRows.append(r);
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical < 0 || view->isColumnHidden(logical))
                continue;
            Column c{logical, model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString(), 0,
                     Qt::AlignLeft | Qt::AlignVCenter};
            int width = caption.horizontalAdvance(c.Caption);
            bool numeric = !FRows.isEmpty();
            for (int r : FRows) {
                const QModelIndex i = model->index(r, logical);
                width = qMax(width, cell.horizontalAdvance(i.data(Qt::DisplayRole).toString()));
                const QVariant edit = i.data(Qt::EditRole);
                if (edit.isValid() && !isNumber(edit))
                    numeric = false;
            }
            const QVariant align =
                FRows.isEmpty() ? QVariant() : model->index(FRows.first(), logical).data(Qt::TextAlignmentRole);
            if (align.isValid())
                c.Align = Qt::Alignment(align.toInt()) | Qt::AlignVCenter;
            else if (numeric)
                c.Align = Qt::AlignRight | Qt::AlignVCenter;
            // One more pad of slack: measured and drawn widths may round apart.
            c.Width = width + 3 * FPad;
            FColumns.append(c);
        }
        FRowHeight = cell.height() + cell.height() / 3;
        FCaptionHeight = caption.height() + caption.height() / 3;
        const QRect page = PageRect();
        FHeaderHeight = HasParts(FLink.Header) ? QFontMetrics(FLink.HeaderFont, &FDevice).height() * 2 : 0;
        FFooterHeight = HasParts(FLink.Footer) ? QFontMetrics(FLink.FooterFont, &FDevice).height() * 2 : 0;
        if (!FLink.TitleText.isEmpty()) {
            const QFontMetrics title(FLink.TitleFont, &FDevice);
            FTitleHeight = title.boundingRect(page, int(FLink.TitleAlignment) | Qt::TextWordWrap, FLink.TitleText).height() +
                           title.height();
        }
        int total = 0;
        for (const Column &c : FColumns)
            total += c.Width;
        FTableWidth = total;
        // Wider than the page: fit to the page scales the whole report,
        // otherwise the columns are narrowed and their texts cut.
        if (total > page.width() && total > 0) {
            if (FLink.FitToPage) {
                FScale = double(page.width()) / total;
            } else {
                for (Column &c : FColumns)
                    c.Width = int(std::floor(double(c.Width) * page.width() / total));
                FTableWidth = page.width();
            }
        }
        Paginate();
    }

    int PageCount() const { return int(FPages.size()); }

    void Draw()
    {
        QPainter p(&FDevice);
        for (int n = 0; n < PageCount(); ++n) {
            if (n > 0)
                FDevice.newPage();
            DrawPage(p, n);
        }
    }

private:
    static bool HasParts(const QString (&parts)[3])
    {
        return !parts[0].isEmpty() || !parts[1].isEmpty() || !parts[2].isEmpty();
    }

    QRect PageRect() const
    {
        const QPageLayout layout = FDevice.pageLayout();
        const QRect r = layout.paintRectPixels(FDevice.logicalDpiX());
        return QRect(0, 0, r.width(), r.height());
    }

    // Height left for rows on a page, in device pixels at scale 1.
    int RowsArea(bool first) const
    {
        const int h = int(PageRect().height() / FScale);
        return h - int(FHeaderHeight / FScale) - int(FFooterHeight / FScale) - (first ? FTitleHeight : 0) -
               FCaptionHeight;
    }

    void Paginate()
    {
        FPages.clear();
        int i = 0;
        bool first = true;
        do {
            const int fits = qMax(1, RowsArea(first) / FRowHeight);
            const int count = qMin(fits, int(FRows.size()) - i);
            FPages.push_back({i, count});
            i += count;
            first = false;
        } while (i < FRows.size());
    }

    QString Expand(QString text, int n) const
    {
        return text.replace(TGridReportLink_Page(), QString::number(n + 1))
            .replace(TGridReportLink_Total(), QString::number(PageCount()));
    }
    static QString TGridReportLink_Page() { return TPrintingSystemReportMV::PageNumberPlaceholder(); }
    static QString TGridReportLink_Total() { return TPrintingSystemReportMV::TotalPagesPlaceholder(); }

    void DrawParts(QPainter &p, const QString (&parts)[3], const QFont &font, const QRect &r, int n) const
    {
        p.setFont(font);
        p.setPen(Qt::black);
        const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int k = 0; k < 3; ++k)
            if (!parts[k].isEmpty())
                p.drawText(r, int(align[k] | Qt::AlignVCenter), Expand(parts[k], n));
    }

    void DrawPage(QPainter &p, int n)
    {
        const QRect page = PageRect();
        const QAbstractItemModel *model = FLink.Component->model();
        p.save();
        if (FHeaderHeight > 0)
            DrawParts(p, FLink.Header, FLink.HeaderFont, QRect(0, 0, page.width(), FHeaderHeight), n);
        if (FFooterHeight > 0)
            DrawParts(p, FLink.Footer, FLink.FooterFont,
                      QRect(0, page.height() - FFooterHeight, page.width(), FFooterHeight), n);
        p.translate(0, FHeaderHeight);
        p.scale(FScale, FScale);
        const int width = int(page.width() / FScale);
        const auto [firstRow, count] = FPages[size_t(n)];
        int tableHeight = FCaptionHeight + count * FRowHeight + (n == 0 ? FTitleHeight : 0);
        int x0 = FLink.CenterH ? qMax(0, (width - FTableWidth) / 2) : 0;
        int y = 0;
        if (FLink.CenterV)
            y = qMax(0, (int(RowsArea(n == 0) + FCaptionHeight + (n == 0 ? FTitleHeight : 0)) - tableHeight) / 2);
        if (n == 0 && FTitleHeight > 0) {
            p.setFont(FLink.TitleFont);
            p.setPen(FLink.TitleColor);
            p.drawText(QRect(0, y, width, FTitleHeight), int(FLink.TitleAlignment) | Qt::AlignTop | Qt::TextWordWrap,
                       FLink.TitleText);
            y += FTitleHeight;
        }
        // Captions on every page.
        p.setFont(FCaptionFont);
        p.setPen(Qt::black);
        int x = x0;
        p.fillRect(QRect(x0, y, FTableWidth, FCaptionHeight), QColor(0xF7, 0xF7, 0xF7));
        for (const Column &c : FColumns) {
            p.drawText(QRect(x + FPad, y, c.Width - 2 * FPad, FCaptionHeight), int(c.Align),
                       QFontMetrics(FCaptionFont, p.device()).elidedText(c.Caption, Qt::ElideRight, c.Width - 2 * FPad));
            x += c.Width;
        }
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(x0, y + FCaptionHeight, x0 + FTableWidth, y + FCaptionHeight);
        y += FCaptionHeight;
        p.setFont(FCellFont);
        const QFontMetrics cellMetrics(FCellFont, p.device());
        for (int k = 0; k < count; ++k) {
            const int r = FRows[firstRow + k];
            x = x0;
            p.setPen(Qt::black);
            for (const Column &c : FColumns) {
                const QString text = model->index(r, c.Logical).data(Qt::DisplayRole).toString();
                p.drawText(QRect(x + FPad, y, c.Width - 2 * FPad, FRowHeight), int(c.Align),
                           cellMetrics.elidedText(text, Qt::ElideRight, c.Width - 2 * FPad));
                x += c.Width;
            }
            p.setPen(QColor(0xE1, 0xE1, 0xE1));
            p.drawLine(x0, y + FRowHeight, x0 + FTableWidth, y + FRowHeight);
            y += FRowHeight;
        }
        p.restore();
    }

    const TGridReportLink &FLink;
    QPagedPaintDevice &FDevice;
    QFont FCellFont, FCaptionFont;
    QList<int> FRows;
    QList<Column> FColumns;
    int FPad = 0, FRowHeight = 0, FCaptionHeight = 0, FHeaderHeight = 0, FFooterHeight = 0, FTitleHeight = 0;
    int FTableWidth = 0;
    double FScale = 1.0;
    std::vector<std::pair<int, int>> FPages;
};

} // namespace

TPrintingSystemReportMV::TPrintingSystemReportMV(QObject *AOwner) : QObject(AOwner) {}

TPrintingSystemReportMV::TPrintingSystemReportMV(QObject *AOwner, const QString &Company, const QString &Title,
                                                 const QString &SubTitles)
    : TPrintingSystemReportMV(AOwner)
{
    OrientationPortrait = true;
    CompanyName = Company;
    ReportTitle = Title.isEmpty() ? QStringList() : Title.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    ReportSubTitles =
        SubTitles.isEmpty() ? QStringList() : SubTitles.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    IncludeHeaderFooter = true;
    IncludeTitle = true;
}

void TPrintingSystemReportMV::SetComponentToPrint(QObject *AComponent)
{
    auto *grid = qobject_cast<QTableView *>(AComponent);
    if (!grid) {
        FComponentToPrint = nullptr;
        throw Exception(QStringLiteral("No es un componente valido."));
    }
    try {
        // One link at a time: the new grid's replaces the earlier one.
        FLink = TGridReportLink();
        FLink.Component = grid;
        FLink.TitleAlignment = Qt::AlignLeft;
        FLink.TitleFont = QFont(QStringLiteral("Courier New"), 10);
        FLink.TitleText = ReportSubTitles.join(u'\n');
        IncludeTitle = false;
        FComponentToPrint = grid;
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("Error en la impresión (") + QString::fromUtf8(e.what()) + u')');
    }
}

void TPrintingSystemReportMV::PreparePage()
{
    FLink.JobName = PrintTitle;
    FLink.Portrait = OrientationPortrait;
    FLink.FitToPage = AjustaAPagina;
    FLink.CenterH = CenterOnPageH;
    FLink.CenterV = CenterOnPageV;
    for (int k = 0; k < 3; ++k) {
        FLink.Header[k].clear();
        FLink.Footer[k].clear();
    }
    if (IncludeHeaderFooter) {
        FLink.Header[0] = CompanyName;
        FLink.HeaderFont = QFont(QStringLiteral("Arial Black"), 12);
        FLink.HeaderFont.setItalic(true);
        FLink.Footer[2] = QStringLiteral("Página ") + PageNumberPlaceholder() + QStringLiteral(" de ") +
                          TotalPagesPlaceholder();
        const QDateTime now = platform::win::SystemClock::now();
        FLink.Footer[0] = now.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + now.toString(QStringLiteral("HH:mm"));
        FLink.FooterFont = QFont(QStringLiteral("Arial"), 10);
    }
    if (IncludeTitle) {
        FLink.TitleText = ReportTitle.join(u'\n');
        FLink.TitleFont = QFont(QStringLiteral("Arial"), 20);
        FLink.TitleFont.setBold(true);
        FLink.TitleColor = QColor(0x00, 0x00, 0x80);
    }
}

int TPrintingSystemReportMV::Print(QPagedPaintDevice &ADevice)
{
    if (!FLink.Component || !FLink.Component->model())
        return 0;
    ADevice.setPageOrientation(FLink.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    TGridPainter painter(FLink, ADevice);
    painter.Draw();
    return painter.PageCount();
}

QPrintPreviewDialog *TPrintingSystemReportMV::CreatePreviewDialog(QPrinter &APrinter, QWidget *AParent)
{
    APrinter.setPageOrientation(FLink.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    auto *preview = new QPrintPreviewDialog(&APrinter, AParent);
    preview->setObjectName(QStringLiteral("PrintPreview"));
    preview->setWindowTitle(PrintTitle.isEmpty() ? QStringLiteral("Vista previa") : PrintTitle);
    connect(preview, &QPrintPreviewDialog::paintRequested, preview, [this](QPrinter *printer) { Print(*printer); });
    return preview;
}

void TPrintingSystemReportMV::Execute(TTypeDestination Destino)
{
    FPrinterName.clear();
    Run(Destino, Destino == tdSelection);
}

void TPrintingSystemReportMV::Execute(TTypeDestination Destino, const QString &PrinterName)
{
    const QString wanted = PrinterName.trimmed();
    QString found;
    if (!wanted.isEmpty())
        for (const QString &name : PrinterNames())
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                found = name; // the last match wins
    if (found.isEmpty()) {
        Execute(Destino);
        return;
    }
    FPrinterName = found;
    Run(Destino, false);
}

void TPrintingSystemReportMV::Run(TTypeDestination Destino, bool AShowDialog)
{
    if (!FLink.Component) {
        TManagedLogFile::Write(ltMsg, QStringLiteral("TPrintingSystemReportMV.Execute: no hay componente para imprimir"));
        return;
    }
    PreparePage();
    LoadQtSpanishTranslation();
    QPrinter printer(QPrinter::HighResolution);
    SelectPrinter(printer, FPrinterName);
    printer.setDocName(FLink.JobName);
    printer.setPageOrientation(FLink.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QWidget *parent = FLink.Component ? FLink.Component->window() : nullptr;
    if (Destino == tdPreview) {
        std::unique_ptr<QPrintPreviewDialog> preview(CreatePreviewDialog(printer, parent));
        RunModal(*preview);
        return;
    }
    if (AShowDialog) {
        TPrintDialogMv dialog;
        if (!dialog.Execute(printer, parent))
            return;
    }
    Print(printer);
}
