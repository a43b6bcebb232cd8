#include "uPrintingSystemReportMV.h"

#include "UCWDialogs.h"
#include "uQvPrinters.h"

#include "app/ModalRunner.h"
#include "controls/UdxDBGrid.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/win/SystemClock.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeView>
#include <QTreeWidget>
#include <QAbstractTextDocumentLayout>

#include <functional>
#include <memory>

namespace {

struct Column {
    QString Caption;
    int Width = 0; // natural, then as printed (device pixels at scale 1)
    Qt::Alignment Align = Qt::AlignLeft;
    int Least = 0; // the narrowest it may wrap to: its longest word
};

// Part of a row on one page: its text lines From to To (not included).
struct RowSlice {
    int Row = 0;
    int From = 0;
    int To = 0;
};

// What a grid, a tree or a list prints: rows of texts under captions.
struct TableContent {
    bool Captions = true;
    QList<Column> Columns;
    QList<QStringList> Rows;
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

// A grid's visible columns in the order shown, its visible rows, each
// column aligned as its first cell (numbers to the right).
TableContent contentOfTable(const QTableView *view)
{
    TableContent t;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return t;
    const QHeaderView *header = view->horizontalHeader();
    QList<int> rows, logical;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!view->isRowHidden(r))
            rows << r;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int l = header->logicalIndex(visual);
        if (l < 0 || view->isColumnHidden(l))
            continue;
        Column c{model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString(), 0, Qt::AlignLeft};
        bool numeric = !rows.isEmpty();
        for (int r : rows) {
            const QVariant edit = model->index(r, l).data(Qt::EditRole);
            if (edit.isValid() && !isNumber(edit))
                numeric = false;
        }
        const QVariant align = rows.isEmpty() ? QVariant() : model->index(rows.first(), l).data(Qt::TextAlignmentRole);
        if (align.isValid())
            c.Align = Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask;
        else if (numeric)
            c.Align = Qt::AlignRight;
        t.Columns << c;
        logical << l;
    }
    for (int r : rows) {
        QStringList cells;
        for (int l : logical)
            cells << model->index(r, l).data(Qt::DisplayRole).toString();
        t.Rows << cells;
    }
    return t;
}

// A tree's columns and every row in the order shown, all levels open, the
// first column indented by its level.
TableContent contentOfTree(const QTreeView *view)
{
    TableContent t;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return t;
    const QHeaderView *header = view->header();
    t.Captions = !view->isHeaderHidden();
    QList<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int l = header->logicalIndex(visual);
        if (l < 0 || view->isColumnHidden(l))
            continue;
        t.Columns << Column{model->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString(), 0, Qt::AlignLeft};
        logical << l;
    }
    const std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int level) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            if (view->isRowHidden(r, parent))
                continue;
            QStringList cells;
            for (int k = 0; k < logical.size(); ++k) {
                QString text = model->index(r, logical.at(k), parent).data(Qt::DisplayRole).toString();
                if (k == 0)
                    text.prepend(QString(level * 4, u' '));
                cells << text;
            }
            t.Rows << cells;
            walk(model->index(r, 0, parent), level + 1);
        }
    };
    walk(view->rootIndex(), 0);
    return t;
}

// A list's items, those that can be checked with their mark.
TableContent contentOfList(const QListView *view)
{
    TableContent t;
    t.Captions = false;
    t.Columns << Column{};
    const QAbstractItemModel *model = view->model();
    if (!model)
        return t;
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        if (view->isRowHidden(r))
            continue;
        const QModelIndex i = model->index(r, view->modelColumn(), view->rootIndex());
        QString text = i.data(Qt::DisplayRole).toString();
        const QVariant check = i.data(Qt::CheckStateRole);
        if (check.isValid())
            text.prepend(check.toInt() == Qt::Unchecked ? QStringLiteral("[ ] ") : QStringLiteral("[X] "));
        t.Rows << QStringList{text};
    }
    return t;
}

// Text broken into lines no wider than Width: at spaces where it can,
// anywhere within a word longer than the width.
QStringList linesOf(const QString &Text, const QFont &Font, QPaintDevice *Device, qreal Width)
{
    QStringList out;
    for (const QString &paragraph : Text.split(u'\n')) {
        QTextLayout layout(paragraph, Font, Device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int made = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax<qreal>(Width, 1));
            out << paragraph.mid(line.textStart(), line.textLength());
            ++made;
        }
        layout.endLayout();
        if (made == 0)
            out << QString();
    }
    return out;
}

// The pages of one link: measured once on the device, then drawn page by
// page. The header, footer and title are the report's; the body is a table
// (grid, tree, list), a rich text or an image.
class TReportPainter
{
public:
    TReportPainter(const TGridReportLink &ALink, QPagedPaintDevice &ADevice) : FLink(ALink), FDevice(ADevice)
    {
        const QRect page = PageRect();
        FHeaderHeight = HasParts(FLink.Header) ? QFontMetrics(FLink.HeaderFont, &FDevice).height() * 2 : 0;
        FFooterHeight = HasParts(FLink.Footer) ? QFontMetrics(FLink.FooterFont, &FDevice).height() * 2 : 0;
        MeasureTitle(page.width());
        QWidget *component = FLink.Component;
        if (auto *grid = qobject_cast<TdxDBGrid *>(component))
            component = grid->View();
        if (auto *table = qobject_cast<QTableView *>(component))
            LayoutTable(contentOfTable(table));
        else if (auto *tree = qobject_cast<QTreeView *>(component))
            LayoutTable(contentOfTree(tree));
        else if (auto *list = qobject_cast<QListView *>(component))
            LayoutTable(contentOfList(list));
        else if (auto *text = qobject_cast<QTextEdit *>(component))
            LayoutDocument(text->document());
        else if (auto *image = qobject_cast<QLabel *>(component))
            FImage = image->pixmap();
        if (FTitleSlices.isEmpty())
            SliceTitle(BodyHeight(), FImage.isNull() ? 0 : BodyHeight() / 4);
        if (FPageCount < 1)
            FPageCount = 1;
        FPageCount += TitlePages();
    }

    int PageCount() const { return FPageCount; }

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

    // Height between the header and the footer.
    int BodyHeight() const { return PageRect().height() - FHeaderHeight - FFooterHeight; }

    // ---- title ----

    void MeasureTitle(int Width)
    {
        if (FLink.TitleText.isEmpty())
            return;
        const QFontMetrics title(FLink.TitleFont, &FDevice);
        if (!FLink.CustomTitle) {
            // Line by line, so that a title taller than a page goes on over
            // the next ones; a blank line's room stays under it.
            const int h = title.height();
            int y = 0;
            for (const QString &line : linesOf(FLink.TitleText, FLink.TitleFont, &FDevice, Width)) {
                FTitleItems << TitleItem{line, false, y, h};
                y += h;
            }
            FTitleHeight = y + h;
            return;
        }
        // The title, then the subtitles in Arial at the title's size x 10 / its own size.
        FSubtitleFont = QFont(QStringLiteral("Arial"));
        const int size = qMax(1, FLink.TitleFont.pointSize());
        FSubtitleFont.setPointSizeF(FLink.TitleFont.pointSizeF() * 10.0 / size);
        FTitleLines = linesOf(FLink.TitleText, FLink.TitleFont, &FDevice, Width);
        for (const QString &sub : FLink.SubTitles)
            FSubtitleLines += linesOf(sub, FSubtitleFont, &FDevice, Width);
        FTitleHeight = TPrintingSystemReportMV::TitleHeight(int(FTitleLines.size()), title.height(),
                                                            int(FSubtitleLines.size()), size);
        const int h = title.height();
        const int sub = qRound(h * 10.0 / size);
        int y = 0;
        for (const QString &line : std::as_const(FTitleLines)) {
            FTitleItems << TitleItem{line, false, y, h};
            y += h;
        }
        y += sub; // a line between the title and the subtitles
        for (const QString &line : std::as_const(FSubtitleLines)) {
            FTitleItems << TitleItem{line, true, y, sub};
            y += sub;
        }
    }

    // The title's lines page by page, for a body of the given height, with
    // at least MinRoom left under it for what follows; a title taller than
    // that goes on over further pages, and what follows starts below where
    // it ends.
    void SliceTitle(int Body, int MinRoom)
    {
        FTitleSlices.clear();
        TitleSlice slice{0, 0, 0};
        for (int i = 0; i < FTitleItems.size(); ++i) {
            const TitleItem &t = FTitleItems.at(i);
            if (i > slice.First && t.Y + t.H - slice.Top > Body) {
                slice.Last = i;
                FTitleSlices << slice;
                slice = TitleSlice{i, i, t.Y};
            }
        }
        slice.Last = int(FTitleItems.size());
        FTitleSlices << slice;
        FTitleRest = qBound(0, FTitleHeight - slice.Top, Body);
        if (FTitleRest > 0 && Body - FTitleRest < MinRoom) {
            FTitleSlices << TitleSlice{slice.Last, slice.Last, FTitleHeight};
            FTitleRest = 0;
        }
    }

    // Pages that hold nothing but the title.
    int TitlePages() const { return qMax(0, int(FTitleSlices.size()) - 1); }

    // The title's part on the given page of it.
    void DrawTitle(QPainter &p, int y, int Width, int Slice) const
    {
        if (FTitleHeight <= 0 || Slice >= FTitleSlices.size())
            return;
        const TitleSlice &slice = FTitleSlices.at(Slice);
        for (int i = slice.First; i < slice.Last; ++i) {
            const TitleItem &t = FTitleItems.at(i);
            const QRect r(0, y + t.Y - slice.Top, Width, t.H);
            if (!FLink.CustomTitle) {
                p.setFont(FLink.TitleFont);
                p.setPen(FLink.TitleColor);
                p.drawText(r, int(FLink.TitleAlignment) | Qt::AlignTop, t.Text);
            } else {
                p.setFont(t.Subtitle ? FSubtitleFont : FLink.TitleFont);
                p.setPen(t.Subtitle ? QColor(Qt::black) : FLink.TitleColor);
                p.drawText(r, int(FLink.TitleAlignment) | Qt::AlignVCenter, t.Text);
            }
        }
    }

    // ---- tables ----

    void LayoutTable(TableContent content)
    {
        FTable = std::move(content);
        FCellFont = QFont(QStringLiteral("Arial"), 9);
        FCaptionFont = FCellFont;
        FCaptionFont.setBold(true);
        const QFontMetrics cell(FCellFont, &FDevice);
        const QFontMetrics caption(FCaptionFont, &FDevice);
        FPad = cell.horizontalAdvance(u'0');
        auto widest = [](const QFontMetrics &m, const QString &text) {
            int w = 0;
            for (const QString &line : text.split(u'\n'))
                w = qMax(w, m.horizontalAdvance(line));
            return w;
        };
        auto widestWord = [](const QFontMetrics &m, const QString &text) {
            int w = 0;
            qsizetype start = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && !text.at(i).isSpace())
                    continue;
                if (i > start)
                    w = qMax(w, m.horizontalAdvance(text.mid(start, i - start)));
                start = i + 1;
            }
            return w;
        };
        int total = 0;
        QList<int> words;
        for (int k = 0; k < FTable.Columns.size(); ++k) {
            Column &c = FTable.Columns[k];
            int width = FTable.Captions ? widest(caption, c.Caption) : 0;
            int word = FTable.Captions ? widestWord(caption, c.Caption) : 0;
            for (const QStringList &row : std::as_const(FTable.Rows)) {
                width = qMax(width, widest(cell, row.value(k)));
                word = qMax(word, widestWord(cell, row.value(k)));
            }
            // One more pad of slack: measured and drawn widths may round apart.
            c.Width = width + 3 * FPad;
            // Never narrower than ten digits, whatever its words.
            c.Least = qMin(c.Width, qMax(word, 10 * FPad) + 3 * FPad);
            words << word;
            total += c.Width;
        }
        const int pageWidth = PageRect().width();
        if (FLink.FitToPage && total > pageWidth && total > 0)
            FScale = double(pageWidth) / total;
        // At its normal scale a column is never wider than the page: its
        // texts wrap within it.
        // Fitted, the columns make one band whatever the rounding of the scale.
        const int width = FLink.FitToPage ? qMax(int(pageWidth / FScale), total) : int(pageWidth / FScale);
        for (int k = 0; k < FTable.Columns.size(); ++k) {
            Column &c = FTable.Columns[k];
            c.Width = qMin(c.Width, width);
            // A word wider than the page (an address) is broken wherever it
            // falls: it keeps no column wide.
            if (words.at(k) + 3 * FPad > width)
                c.Least = 10 * FPad + 3 * FPad;
            c.Least = qMin(c.Least, c.Width);
        }
        if (!FLink.FitToPage)
            ShareWidth(width);

        // Lines of every caption and cell, and the height of each row.
        const int lineHeight = cell.height();
        FLineHeight = lineHeight;
        const int captionLine = caption.height();
        int captionLines = 0;
        for (const Column &c : std::as_const(FTable.Columns)) {
            const QStringList lines = FTable.Captions ? linesOf(c.Caption, FCaptionFont, &FDevice, c.Width - 2 * FPad)
                                                      : QStringList();
            FCaptionLines << lines;
            captionLines = qMax(captionLines, int(lines.size()));
        }
        FCaptionHeight = FTable.Captions ? captionLines * captionLine + captionLine / 3 : 0;
        for (const QStringList &row : std::as_const(FTable.Rows)) {
            QList<QStringList> cells;
            int most = 1;
            for (int k = 0; k < FTable.Columns.size(); ++k) {
                cells << linesOf(row.value(k), FCellFont, &FDevice, FTable.Columns.at(k).Width - 2 * FPad);
                most = qMax(most, int(cells.last().size()));
            }
            FCellLines << cells;
            FRowLines << most;
        }

        // Columns side by side while they fit; the rest continue on further pages.
        int used = 0;
        for (int k = 0; k < FTable.Columns.size(); ++k) {
            const int w = FTable.Columns.at(k).Width;
            if (FBands.isEmpty() || used + w > width) {
                FBands << QList<int>();
                used = 0;
            }
            FBands.last() << k;
            used += w;
        }
        if (FBands.isEmpty())
            FBands << QList<int>();

        // Rows page by page; the title takes room on the first ones. A row
        // that fits on a page is kept whole; a taller one goes on from the
        // room left on its page over as many pages as it needs.
        const int area = int(BodyHeight() / FScale) - FCaptionHeight;
        const int pad = lineHeight / 3;
        SliceTitle(int(BodyHeight() / FScale), FCaptionHeight + lineHeight + pad);
        QList<RowSlice> page;
        int filled = 0;
        auto room = [&] { return qMax(lineHeight + pad, area - (FChunks.isEmpty() ? FTitleRest : 0)); };
        auto nextPage = [&] {
            FChunks << page;
            page.clear();
            filled = 0;
        };
        for (int r = 0; r < FRowLines.size(); ++r) {
            const int lines = FRowLines.at(r);
            const int whole = lines * lineHeight + pad;
            if (!page.isEmpty() && filled + whole > room() && whole <= area)
                nextPage();
            int from = 0;
            while (from < lines) {
                int fit = (room() - filled - pad) / lineHeight;
                if (fit < 1 && !page.isEmpty()) {
                    nextPage();
                    continue;
                }
                const int to = qMin(lines, from + qMax(1, fit));
                page << RowSlice{r, from, to};
                filled += (to - from) * lineHeight + pad;
                from = to;
                if (from < lines)
                    nextPage();
            }
        }
        if (!page.isEmpty() || FChunks.isEmpty())
            FChunks << page;
        FPageCount = int(FChunks.size() * FBands.size());
    }

    // Columns too wide to stand side by side on the page give up width, the
    // widest first and none below its longest word, so a long text wraps in
    // the room beside the others and stays on the line of its row. When even
    // that does not fit, the columns keep their widths and continue on
    // further pages.
    void ShareWidth(int Width)
    {
        int total = 0, least = 0, widest = 0;
        for (const Column &c : std::as_const(FTable.Columns)) {
            total += c.Width;
            least += c.Least;
            widest = qMax(widest, c.Width);
        }
        if (total <= Width || least > Width)
            return;
        auto widthUnder = [&](int cap) {
            int sum = 0;
            for (const Column &c : std::as_const(FTable.Columns))
                sum += qMax(c.Least, qMin(c.Width, cap));
            return sum;
        };
        // The widest cap that still fits.
        int lo = 0, hi = widest;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (widthUnder(mid) <= Width)
                lo = mid;
            else
                hi = mid - 1;
        }
        for (Column &c : FTable.Columns)
            c.Width = qMax(c.Least, qMin(c.Width, lo));
    }

    void DrawTablePage(QPainter &p, int n, int y)
    {
        const QList<RowSlice> &slices = FChunks.at(n / FBands.size());
        const QList<int> &band = FBands.at(n % FBands.size());
        const int width = int(PageRect().width() / FScale);
        int bandWidth = 0;
        for (int k : band)
            bandWidth += FTable.Columns.at(k).Width;
        const int pad = FLineHeight / 3;
        int tableHeight = FCaptionHeight;
        for (const RowSlice &s : slices)
            tableHeight += (s.To - s.From) * FLineHeight + pad;
        const int x0 = FLink.CenterH ? qMax(0, (width - bandWidth) / 2) : 0;
        if (FLink.CenterV)
            y += qMax(0, (int(BodyHeight() / FScale) - y - tableHeight) / 2);
        const QFontMetrics captionMetrics(FCaptionFont, p.device());
        // Captions on every page.
        if (FCaptionHeight > 0) {
            p.fillRect(QRect(x0, y, bandWidth, FCaptionHeight), QColor(0xF7, 0xF7, 0xF7));
            p.setFont(FCaptionFont);
            p.setPen(Qt::black);
            int x = x0;
            for (int k : band) {
                const Column &c = FTable.Columns.at(k);
                DrawLines(p, FCaptionLines.at(k), QRect(x + FPad, y + captionMetrics.height() / 6, c.Width - 2 * FPad, 0),
                          captionMetrics.height(), c.Align);
                x += c.Width;
            }
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawLine(x0, y + FCaptionHeight, x0 + bandWidth, y + FCaptionHeight);
            y += FCaptionHeight;
        }
        p.setFont(FCellFont);
        for (const RowSlice &s : slices) {
            int x = x0;
            p.setPen(Qt::black);
            for (int k : band) {
                const Column &c = FTable.Columns.at(k);
                DrawLines(p, FCellLines.at(s.Row).at(k).mid(s.From, s.To - s.From),
                          QRect(x + FPad, y + FLineHeight / 6, c.Width - 2 * FPad, 0), FLineHeight, c.Align);
                x += c.Width;
            }
            y += (s.To - s.From) * FLineHeight + pad;
            // The rule under a row, where the row ends.
            if (s.To == FRowLines.at(s.Row)) {
                p.setPen(QColor(0xE1, 0xE1, 0xE1));
                p.drawLine(x0, y, x0 + bandWidth, y);
            }
        }
    }

    static void DrawLines(QPainter &p, const QStringList &lines, QRect at, int lineHeight, Qt::Alignment align)
    {
        at.setHeight(lineHeight);
        for (const QString &line : lines) {
            p.drawText(at, int(align | Qt::AlignVCenter), line);
            at.translate(0, lineHeight);
        }
    }

    // ---- rich text ----

    void LayoutDocument(const QTextDocument *Source)
    {
        FDocument.reset(Source->clone());
        FDocument->documentLayout()->setPaintDevice(&FDevice);
        SliceTitle(BodyHeight(), 3 * QFontMetrics(FDocument->defaultFont(), &FDevice).height());
        const int room = qMax(1, BodyHeight() - FTitleRest);
        // The document's own pagination keeps every line whole on a page.
        FDocument->setPageSize(QSizeF(PageRect().width(), room));
        FPageCount = FDocument->pageCount();
    }

    // ---- the page ----

    QString Expand(QString text, int n) const
    {
        return text.replace(TPrintingSystemReportMV::PageNumberPlaceholder(), QString::number(n + 1))
            .replace(TPrintingSystemReportMV::TotalPagesPlaceholder(), QString::number(PageCount()));
    }

    void DrawParts(QPainter &p, const QString (&parts)[3], const QFont &font, const QRect &r, int n) const
    {
        p.setFont(font);
        p.setPen(Qt::black);
        const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        for (int k = 0; k < 3; ++k) {
            if (parts[k].isEmpty())
                continue;
            const QString text = Expand(parts[k], n);
            int flags = int(align[k] | Qt::AlignVCenter);
            QFont f = font;
            // Wider than the page (a long company name): it wraps within the
            // header's height, in a smaller font when that is not enough, so
            // no character is lost at the edge.
            if (QFontMetrics(f, p.device()).horizontalAdvance(text) > r.width()) {
                flags |= Qt::TextWordWrap;
                for (;;) {
                    const QFontMetrics m(f, p.device());
                    const QRect need = m.boundingRect(r, flags, text);
                    if (need.width() > r.width() && !(flags & Qt::TextWrapAnywhere)) {
                        // One word wider than the page is broken where it falls.
                        flags = (flags & ~Qt::TextWordWrap) | Qt::TextWrapAnywhere;
                        continue;
                    }
                    if (need.height() <= r.height() || f.pointSizeF() <= 4)
                        break;
                    f.setPointSizeF(f.pointSizeF() * 0.9);
                }
            }
            p.setFont(f);
            p.drawText(r, flags, text);
        }
    }

    void DrawPage(QPainter &p, int n)
    {
        const QRect page = PageRect();
        p.save();
        if (FHeaderHeight > 0)
            DrawParts(p, FLink.Header, FLink.HeaderFont, QRect(0, 0, page.width(), FHeaderHeight), n);
        if (FFooterHeight > 0)
            DrawParts(p, FLink.Footer, FLink.FooterFont,
                      QRect(0, page.height() - FFooterHeight, page.width(), FFooterHeight), n);
        p.translate(0, FHeaderHeight);
        const int lead = TitlePages();
        if (n < lead) {
            const bool table = !FDocument && FImage.isNull();
            if (table)
                p.scale(FScale, FScale);
            DrawTitle(p, 0, table ? int(page.width() / FScale) : page.width(), n);
            p.restore();
            return;
        }
        n -= lead;
        if (FDocument) {
            if (n == 0)
                DrawTitle(p, 0, page.width(), lead);
            const QSizeF size = FDocument->pageSize();
            p.translate(0, FTitleRest - n * size.height());
            FDocument->drawContents(&p, QRectF(0, n * size.height(), size.width(), size.height()));
        } else if (!FImage.isNull()) {
            DrawTitle(p, 0, page.width(), lead);
            // The picture at its size on the screen, smaller when the page is.
            const double dots = double(FDevice.logicalDpiX()) / 96.0;
            QSizeF size = QSizeF(FImage.size()) * dots;
            size.scale(size.boundedTo(QSizeF(page.width(), qMax(1, BodyHeight() - FTitleRest))), Qt::KeepAspectRatio);
            p.drawPixmap(QRectF(QPointF(0, FTitleRest), size), FImage, QRectF(FImage.rect()));
        } else {
            p.scale(FScale, FScale);
            const int width = int(page.width() / FScale);
            int y = 0;
            if (n == 0) {
                DrawTitle(p, 0, width, lead);
                y += FTitleRest;
            } else if (n < FBands.size()) {
                y += FTitleRest; // the first rows' pages keep the title's room
            }
            DrawTablePage(p, n, y);
        }
        p.restore();
    }

    const TGridReportLink &FLink;
    QPagedPaintDevice &FDevice;
    int FPageCount = 1;
    int FHeaderHeight = 0, FFooterHeight = 0, FTitleHeight = 0;
    QStringList FTitleLines, FSubtitleLines;
    struct TitleItem
    {
        QString Text;
        bool Subtitle;
        int Y, H; // from the title's top
    };
    QList<TitleItem> FTitleItems;
    struct TitleSlice
    {
        int First, Last; // the items on the page
        int Top;         // the title's offset at the page's top
    };
    QList<TitleSlice> FTitleSlices;
    int FTitleRest = 0; // the title's height on the page where the content starts
    QFont FSubtitleFont;
    // A table.
    TableContent FTable;
    QFont FCellFont, FCaptionFont;
    QList<QStringList> FCaptionLines;
    QList<QList<QStringList>> FCellLines;
    QList<int> FRowLines; // text lines of each row
    QList<QList<int>> FBands;
    QList<QList<RowSlice>> FChunks; // the rows of each page
    int FPad = 0, FCaptionHeight = 0, FLineHeight = 0;
    double FScale = 1.0;
    // A rich text or an image.
    std::unique_ptr<QTextDocument> FDocument;
    QPixmap FImage;
};

// The printable component behind an object; null when it cannot be printed.
QWidget *printable(QObject *AComponent)
{
    auto *w = qobject_cast<QWidget *>(AComponent);
    if (!w)
        return nullptr;
    if (qobject_cast<QTableView *>(w) || qobject_cast<QTreeView *>(w) || qobject_cast<QListView *>(w)
        || qobject_cast<QTextEdit *>(w) || qobject_cast<TdxDBGrid *>(w))
        return w;
    if (auto *label = qobject_cast<QLabel *>(w); label && !label->pixmap().isNull())
        return w;
    return nullptr;
}

} // namespace

int TPrintingSystemReportMV::TitleHeight(int Lines, int LineHeight, int Subtitles, int TitleSize)
{
    const int lines = qMax(1, Lines);
    return (Subtitles + 2) * qRound(LineHeight * 10.0 / qMax(1, TitleSize)) + lines * LineHeight;
}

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
    QWidget *component = printable(AComponent);
    if (!component) {
        FComponentToPrint = nullptr;
        throw Exception(QStringLiteral("No es un componente valido."));
    }
    try {
        // One link at a time: the new component's replaces the earlier one.
        FLink = TGridReportLink();
        FLink.Component = component;
        if (qobject_cast<QTableView *>(component)) {
            // A grid's title is its subtitles; the report's title is not printed.
            FLink.TitleAlignment = Qt::AlignLeft;
            FLink.TitleFont = QFont(QStringLiteral("Courier New"), 10);
            FLink.TitleText = ReportSubTitles.join(u'\n');
            IncludeTitle = false;
        } else {
            // The others: the report draws the title and the subtitles itself.
            FLink.CustomTitle = true;
            FLink.TitleText.clear();
        }
        FComponentToPrint = component;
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
        // The heavy weight the name says, also where another font stands in for it.
        FLink.HeaderFont.setWeight(QFont::Black);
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
    FLink.SubTitles = ReportSubTitles;
}

int TPrintingSystemReportMV::Print(QPagedPaintDevice &ADevice)
{
    if (!FLink.Component)
        return 0;
    ADevice.setPageOrientation(FLink.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    TReportPainter painter(FLink, ADevice);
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
