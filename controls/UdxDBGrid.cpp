/*
 * Shows a dataset as a tree of group rows, data rows and footers, with columns that can be
 * grouped, sorted, summed and typed in. Rebuild makes the tree anew from the dataset's visible
 * rows; Link calls it, or a cheaper refresh, when the dataset reports a change. In the other
 * direction, a new current item moves the dataset, or first settles the record being typed in.
 * FSyncing marks the grid's own moves, so that the two directions do not set each other off. Tree
 * column 0 belongs to the group rows, so grid column c is tree column c + 1 throughout.
 */
#include "UdxDBGrid.h"

#include "UQvControlPrompts.h"

#include "platform/db/Decimal.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/ApplicationShell.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

using namespace platform::db;

namespace {
// A record being inserted shows as a row of its own until it is posted.
enum TRowKind { rkGroup = 0, rkData = 1, rkFooter = 2, rkNew = 3 };
// Both roles are kept on column 0 of each item, where the rest of the grid reads them to tell the
// rows apart.
constexpr int KindRole = Qt::UserRole;
// For a data row this is its index in VisibleRows(); a group row or group footer holds the index
// of its group's first row, and the row being inserted holds -1.
constexpr int RowRole = Qt::UserRole + 1;

bool isDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime;
}

// The group panel's boxes, one per group column, left to right.
QRect groupBoxRect(int AIndex)
{
    // Painting, hit testing and the drop position share this geometry. The step of 116 is a box of
    // 108 and a gap of 8, so box 0 covers x 8 to 115 and box 1 covers 124 to 231.
    return QRect(8 + AIndex * 116, 6, 108, 20);
}

// Splits a number format at ';' outside quotes and takes the section for the value.
QString sectionFor(const QString &AFormat, const Decimal &AValue, bool *ANegativeOwn)
{
    // The sections are positive, negative and zero, in that order. With "0.00;(0.00);-", the value
    // 5 takes "0.00", -5 takes "(0.00)" and 0 takes "-". A missing or empty section falls back to
    // the first one. Quotes stay in the text here, because formatNumber still needs them.
    QStringList sections{QString()};
    bool quoted = false;
    for (QChar c : AFormat) {
        if (c == u'\'' || c == u'"')
            quoted = !quoted;
        if (c == u';' && !quoted)
            sections.append(QString());
        else
            sections.last() += c;
    }
    *ANegativeOwn = false;
    // The caller learns that the negative section was used, as that section shows the sign in its
    // own way.
    if (AValue.isNegative() && sections.size() > 1 && !sections[1].isEmpty()) {
        *ANegativeOwn = true;
        return sections[1];
    }
    if (AValue.isZero() && sections.size() > 2 && !sections[2].isEmpty())
        return sections[2];
    return sections[0];
}

// A number in a format whose literal text may hold quoted parts.
QString formatNumber(const QString &AFormat, const Decimal &AValue, bool *ALiteral = nullptr)
{
    // Cuts the section into a prefix, one run of digit characters and a suffix, and formats just
    // the run. For "Sum "#,##0.00" kg" with its texts quoted, the prefix is "Sum ", the body
    // "#,##0.00" and the suffix " kg".
    bool negativeOwn = false;
    const QString section = sectionFor(AFormat, AValue, &negativeOwn);
    QString prefix, body, suffix;
    bool quoted = false;
    int stage = 0; // 0 before the digits, 1 in them, 2 after
    for (QChar c : section) {
        if (c == u'\'' || c == u'"') {
            quoted = !quoted;
            continue;
        }
        const bool digit = !quoted && (c == u'#' || c == u'0' || c == u'.' || c == u',');
        // After the first run has ended, later digit characters count as text: "0 x 0" has the
        // body "0" and the suffix " x 0".
        if (digit && stage != 2) {
            stage = 1;
            body += c;
        } else if (stage == 0) {
            prefix += c;
        } else {
            if (stage == 1)
                stage = 2;
            suffix += c;
        }
    }
    // Tells FormatSummary that the format is a bare label, so it can add a date behind it.
    if (ALiteral)
        *ALiteral = body.isEmpty();
    if (body.isEmpty())
        return prefix + suffix;
    // The minus is taken off when the section marks negatives itself: -5 in "0;(0)" is formatted
    // as 5 between the section's parentheses, without a second sign.
    const Decimal v = negativeOwn ? Decimal::fromDouble(-AValue.toDouble()) : AValue;
    return prefix + formatFloat(body, v) + suffix;
}
} // namespace

// --- Columns ----------------------------------------------------------------------

TdxDBGridColumn::TdxDBGridColumn(TdxDBGrid *AGrid, const QString &AFieldName)
    : FieldName(AFieldName), FGrid(AGrid)
{
}

// Found by identity in the grid's list, so the result follows the order of definition; -1 when the
// grid does not hold this column.
int TdxDBGridColumn::Index() const
{
    for (int i = 0; i < FGrid->ColumnCount(); ++i)
        if (FGrid->Columns(i) == this)
            return i;
    return -1;
}

TField *TdxDBGridColumn::Field() const
{
    // Looked up by name on each call, so a column goes on working after the grid gets another
    // dataset. Callers must expect null, for no dataset or an unknown name.
    TDataSet *ds = FGrid->DataSet();
    return ds ? ds->FindField(FieldName) : nullptr;
}

int TdxDBGridColumn::GroupIndex() const
{
    // The position is also the column's group level, 0 being the outermost; -1 means not grouped.
    // The cast is there for the list's element type and changes nothing.
    return int(FGrid->GroupColumns().indexOf(const_cast<TdxDBGridColumn *>(this)));
}

// --- The link -----------------------------------------------------------------------

class TdxDBGrid::Link : public TDataLink
{
public:
    // Turns dataset notifications into the smallest refresh that will do. A rebuild clears the
    // tree and would take an open cell editor with it, so the two change handlers first look
    // whether something is being edited.
    explicit Link(TdxDBGrid *AGrid) : FGrid(AGrid) {}

protected:
    void ActiveChanged() override { FGrid->FullRefresh(); }
    // The grid moving the dataset to its focused row changes nothing it shows;
    // while a cell is typed in, only that row changes.
    void DataSetChanged() override
    {
        if (FGrid->FSyncing)
            return;
        // The test here is for a visible editor, while RecordChanged tests the dataset's state. A
        // dataset in edit state without an open editor therefore gets a full refresh from this
        // one.
        if (FGrid->InplaceEditor())
            FGrid->RefreshFocusedRow();
        else
            FGrid->FullRefresh();
    }
    // A scroll changes no cell, so moving the focus is enough.
    void DataSetScrolled(int) override { FGrid->SyncCurrent(); }
    void RecordChanged(TField *) override
    {
        if (FGrid->FSyncing)
            return;
        if (FGrid->Editing())
            FGrid->RefreshFocusedRow();
        else
            FGrid->FullRefresh();
    }

private:
    TdxDBGrid *FGrid;
};

// --- The footer row ----------------------------------------------------------------

namespace {
class TFooterRow : public QWidget
{
public:
    // Draws the summary boxes under the tree's columns. It stores no values: FooterText is asked
    // at each paint, so an update() is all it takes to bring the row up to date.
    explicit TFooterRow(TdxDBGrid *AGrid) : QWidget(AGrid), FGrid(AGrid) { setFixedHeight(20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF7, 0xF7, 0xF7));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, 0, width(), 0);
        QHeaderView *h = FGrid->View()->header();
        // Header positions count from the tree's viewport; this turns them into the footer's own
        // coordinates, so the boxes follow the columns when the tree scrolls sideways.
        const int offset = FGrid->View()->viewport()->mapTo(FGrid, QPoint(0, 0)).x() - x();
        for (int c = 0; c < FGrid->ColumnCount(); ++c) {
            const TdxDBGridColumn *col = FGrid->Columns(c);
            if (col->SummaryFooterType == cstNone || h->isSectionHidden(c + 1))
                continue;
            // Inset by 2 pixels on each side of the column: a section 100 wide gets a box 96 wide.
            const QRect r(offset + h->sectionViewportPosition(c + 1) + 2, 3, h->sectionSize(c + 1) - 4, height() - 6);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(r);
            p.setPen(Qt::black);
            const QString text = p.fontMetrics().elidedText(FGrid->FooterText(col), Qt::ElideRight, r.width() - 4);
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    }

private:
    TdxDBGrid *FGrid;
};

class TGroupPanel : public QFrame
{
public:
    // Paints one box per grouped column, or the prompt when there is none. Mouse handling sits in
    // the grid's eventFilter and HitTest, which use the same groupBoxRect.
    explicit TGroupPanel(TdxDBGrid *AGrid) : QFrame(AGrid), FGrid(AGrid) { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        if (FGrid->GroupColumns().isEmpty()) {
            p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       TdxDBGrid::GroupPanelPrompt());
            return;
        }
        for (int i = 0; i < FGrid->GroupColumnCount(); ++i) {
            const QRect r = groupBoxRect(i);
            p.fillRect(r, Qt::white);
            p.setPen(QColor(0x80, 0x80, 0x80));
            // drawRect() puts its right and bottom lines one pixel outside the rectangle, hence
            // the -1 to keep the frame on the filled box.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(Qt::black);
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(FGrid->GroupColumns().at(i)->Caption, Qt::ElideRight, r.width() - 8));
        }
    }

private:
    TdxDBGrid *FGrid;
};
} // namespace

// --- The cell editor -------------------------------------------------------------------

// The cells of data rows and of the row being inserted are typed in with the
// data-aware grid's cell editor; what is typed goes into the record's field.
class TdxDBGridDelegate : public QStyledItemDelegate
{
public:
    // The tree asks this delegate for an editor, and the texts typed go to the dataset's fields
    // instead of the tree's model. RefreshFocusedRow then copies the display texts back into the
    // row.
    explicit TdxDBGridDelegate(TdxDBGrid *AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Tree column 0 gives -1 here and is refused below, as it belongs to the group rows.
        const int c = index.column() - 1;
        QTreeWidgetItem *item = FGrid->FTree->itemFromIndex(index);
        const int kind = item ? item->data(0, KindRole).toInt() : rkGroup;
        // A grouped or hidden column is not typed in: its value would change unseen.
        if (c < 0 || c >= FGrid->ColumnCount() || !FGrid->ColumnShown(c) || (kind != rkData && kind != rkNew) ||
            FGrid->EditReadOnly() || !FGrid->EditField(c))
            return nullptr;
        auto *editor = new TDBGridInplaceEditMV(parent, FGrid, c);
        // The grid keeps track of the editor here; InplaceEditor, and through it Link, rely on it
        // to know that a cell is open.
        FGrid->FEditor = editor;
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor);
        TField *f = FGrid->EditField(index.column() - 1);
        // The view calls this again when the item's text changes while the editor is open, as
        // RefreshFocusedRow makes it do. A modified text is left alone then, or typing would be
        // overwritten.
        if (e && f && !e->isModified())
            e->setText(f->FieldKind() == fkLookup ? f->DisplayText() : f->Text(false));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor);
        TField *f = FGrid->EditField(index.column() - 1);
        // A lookup takes its value through its key field when its list closes.
        if (!e || !f || !e->isModified() || e->isReadOnly() || f->FieldKind() == fkLookup)
            return;
        // The order matters: the dataset must be in edit state before SetText, and the text is
        // checked before it reaches the field. An exception on the way skips the lines below it,
        // so the editor still counts as modified.
        platform::ui::ApplicationShell::Guard(FGrid, [&] {
            TDataSet *ds = FGrid->DataSet();
            if (ds->State() == dsBrowse)
                ds->Edit();
            CheckNumericCellText(f, e->text());
            f->SetText(e->text());
            e->setModified(false);
            FGrid->RefreshFocusedRow();
        });
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *e = qobject_cast<TDBGridInplaceEditMV *>(object);
            auto *k = static_cast<QKeyEvent *>(event);
            // Keys of an open list are the editor's own.
            if (e && e->WantsKey(k))
                return false;
            // Esc closes the editor without its text; a pick from the list
            // was written at once, and goes too.
            if (e && k->matches(QKeySequence::Cancel))
                e->PutBackEntryValue();
            // A text the cell cannot take keeps the editor, as typed.
            if (e && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return ||
                      k->key() == Qt::Key_Enter) &&
                !(k->modifiers() & Qt::AltModifier) && e->RefusesText())
                return true;
            // Tab takes the cell's text and goes on to the next column, as in the grid.
            if (e && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
                // Commit comes first, while the editor still holds its text. The fresh Tab event
                // then goes to the tree, where the grid's own filter turns it into TabToColumn.
                emit commitData(e);
                emit closeEditor(e, QAbstractItemDelegate::NoHint);
                QKeyEvent tab(QEvent::KeyPress, k->key(), k->modifiers());
                QCoreApplication::sendEvent(FGrid->FTree, &tab);
                return true;
            }
        }
        // A message or a menu over the window is not leaving the cell.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Returning here bypasses the base class, which would otherwise commit and close the
            // editor on losing focus.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TdxDBGrid *FGrid;
};

// --- The grid ------------------------------------------------------------------------

QString &TdxDBGrid::GroupPanelPrompt()
{
    // One text shared by the grids of the process and returned by reference, so an assignment
    // through it replaces the prompt; panels show it at their next paint.
    static QString prompt = QStringLiteral("Drag a column header here to group by that column");
    return prompt;
}

// Builds the group panel, tree and footer from top to bottom and wires them up. The signal
// handlers are connected in a deliberate order, and the data link is attached last, when the
// widgets it refreshes already exist.
TdxDBGrid::TdxDBGrid(QWidget *AOwner)
    : QFrame(AOwner), FDataSource(new TDataSource(this)), FLink(std::make_unique<Link>(this)),
      FGroupPanel(new TGroupPanel(this)), FTree(new QTreeWidget(this)), FFooter(new TFooterRow(this))
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    FGroupPanel->setObjectName(QStringLiteral("GroupPanel"));
    FGroupPanel->setAutoFillBackground(true);
    FTree->setObjectName(QStringLiteral("View"));
    FTree->setRootIsDecorated(true);
    FTree->setIndentation(16);
    FTree->setUniformRowHeights(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setFrameShape(QFrame::NoFrame);
    FTree->header()->setSectionsClickable(true);
    // Columns keep their order: Tab and Enter walk them as defined, and a
    // header dragged short of the group panel must not reorder them.
    FTree->header()->setSectionsMovable(false);
    FTree->header()->setStretchLastSection(false);
    layout->addWidget(FGroupPanel);
    layout->addWidget(FTree, 1);
    layout->addWidget(FFooter);
    FTree->setItemDelegate(new TdxDBGridDelegate(this));
    // Keys arrive at the tree, but mouse events arrive at the viewports of the tree and its
    // header, so each of them needs the filter.
    FTree->installEventFilter(this);
    FTree->viewport()->installEventFilter(this);
    FTree->header()->viewport()->installEventFilter(this);
    FGroupPanel->installEventFilter(this);
    connect(FTree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Section 0 gives -1 and is ignored: the group rows' column cannot be sorted.
        const int c = section - 1;
        if (c >= 0 && c < ColumnCount())
            ClickColumnHeader(Columns(c));
    });
    // The footer boxes take their widths from the header, so a resized section must repaint them.
    connect(FTree->header(), &QHeaderView::sectionResized, FFooter, qOverload<>(&QWidget::update));
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *previous) {
        // During the grid's own moves and rebuilds the dataset must not be moved in answer; an
        // emptied tree reports a null item.
        if (FSyncing || !item || !DataSet())
            return;
        const int kind = item->data(0, KindRole).toInt();
        TDataSet *ds = DataSet();
        if (Editing() && !FSettling) {
            // Another column of the same row: the record is still being typed
            // in, and is posted only when the row is left.
            if (item == previous)
                return;
            // Leaving the record being typed in: it is posted (or, untouched,
            // cancelled) once the view is done moving, then the row chosen focused.
            TBookmark target = 0;
            // The row index is turned into a bookmark now, because posting can change which record
            // stands at that index before SettleRecord runs. Group rows leave the target at 0,
            // meaning no move afterwards.
            const int row = item->data(0, RowRole).toInt();
            if (kind == rkData && row >= 0 && row < int(ds->VisibleRows().size()))
                target = ds->VisibleRows()[size_t(row)]->id;
            // Moving onto the row being inserted, with the insert still going on, is not leaving
            // the record, so nothing is settled.
            if (kind != rkNew || ds->State() != dsInsert)
                QTimer::singleShot(0, this, [this, target] { SettleRecord(target); });
            return;
        }
        if (kind != rkData)
            return;
        // Link sees the flag and does not rebuild the tree in the middle of its own signal.
        FSyncing = true;
        ds->MoveToIndex(item->data(0, RowRole).toInt());
        FSyncing = false;
    });
    // Connected after the handler above and so called after it: when OnChangeColumn runs, the
    // dataset already stands on the new row, unless a record is still waiting to be settled.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this] {
        const int now = FocusedColumn();
        if (now != FLastColumn && OnChangeColumn)
            OnChangeColumn(this, FLastColumn, now);
        FLastColumn = now;
    });
    connect(FTree->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &now) {
                // Tree columns 0 and 1 both count as grid column 0. FLastColumn is shared with the
                // handler above, so whichever signal comes first reports the change and the other
                // finds nothing new.
                const int column = std::max(0, now.column() - 1);
                if (column != FLastColumn && OnChangeColumn)
                    OnChangeColumn(this, FLastColumn, column);
                FLastColumn = column;
            });
    FLink->SetDataSource(FDataSource);
    UpdateChrome();
}

TdxDBGrid::~TdxDBGrid()
{
    // Detached while the grid is still whole, since Link calls back into its widgets and lists.
    FLink->SetDataSource(nullptr);
}

void TdxDBGrid::SetDataSet(TDataSet *ADataSet)
{
    // The link hears of the new dataset through the data source; the refresh after it also covers
    // a null dataset, which leaves an empty tree.
    FDataSource->SetDataSet(ADataSet);
    FullRefresh();
}

TDataSet *TdxDBGrid::DataSet() const
{
    return FDataSource->DataSet();
}

TdxDBGridColumn *TdxDBGrid::AddColumn(const QString &AFieldName, const QString &ACaption)
{
    // Columns are held by pointer, so the address returned stays good as more are added; group
    // columns and drag state keep such addresses.
    FColumns.push_back(std::make_unique<TdxDBGridColumn>(this, AFieldName));
    TdxDBGridColumn *c = FColumns.back().get();
    // Group footer summaries find their column by this name, so the grid's object name should be
    // set before columns are added.
    c->Name = objectName() + AFieldName;
    c->Caption = ACaption.isEmpty() ? AFieldName : ACaption;
    // Each column added rebuilds the tree unless updates are held back; adding many is cheaper
    // inside an update block closed by EndUpdate.
    FullRefresh();
    return c;
}

TdxDBGridColumn *TdxDBGrid::ColumnByFieldName(const QString &AFieldName) const
{
    // The first match wins when two columns show the same field; letter case is ignored.
    for (const auto &c : FColumns)
        if (c->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

int TdxDBGrid::FocusedColumn() const
{
    const QModelIndex i = FTree->currentIndex();
    // Column 0 is also the answer when no cell is current, so callers that need a real cell must
    // check the current item as well.
    return i.isValid() ? std::max(0, i.column() - 1) : 0;
}

void TdxDBGrid::SetFocusedColumn(int AIndex)
{
    QTreeWidgetItem *item = FTree->currentItem();
    // A hidden or grouped column cannot take the focus, so the nearest shown one is used. Nothing
    // happens without a current row or a shown column.
    const int column = ShownColumnNear(AIndex);
    if (item && column >= 0)
        FTree->setCurrentItem(item, column + 1);
}

bool TdxDBGrid::ColumnShown(int AIndex) const
{
    return AIndex >= 0 && AIndex < ColumnCount() && Columns(AIndex)->Visible && Columns(AIndex)->GroupIndex() < 0;
}

int TdxDBGrid::ShownColumnNear(int AIndex) const
{
    // Looks to the right first, then to the left. With columns 0 to 2 and column 1 grouped, index
    // 1 gives 2; if 2 is hidden too, it gives 0. The result is -1 when no column is shown.
    if (ColumnShown(AIndex))
        return AIndex;
    for (int c = std::max(0, AIndex + 1); c < ColumnCount(); ++c)
        if (ColumnShown(c))
            return c;
    // The clamp lets an index past the end start at the last column: 9 with three columns begins
    // at 2.
    for (int c = std::min(AIndex, ColumnCount()) - 1; c >= 0; --c)
        if (ColumnShown(c))
            return c;
    return -1;
}

void TdxDBGrid::AddGroupColumn(TdxDBGridColumn *AColumn, int APos)
{
    if (!AColumn || FGroupColumns.contains(AColumn))
        return;
    // An out-of-range position, such as -1, means after the last group.
    if (APos < 0 || APos > FGroupColumns.size())
        APos = int(FGroupColumns.size());
    FGroupColumns.insert(APos, AColumn);
    // Called when the column is already in the group list but before the rebuild, so what a
    // handler changes in the columns or summaries shows up at once.
    if (OnAddGroupColumn)
        OnAddGroupColumn(this, AColumn);
    FullRefresh();
    if (OnDragEndHeader)
        OnDragEndHeader(this, AColumn);
}

void TdxDBGrid::RemoveGroupColumn(TdxDBGridColumn *AColumn)
{
    // A column that was not grouped causes neither a rebuild nor an event.
    if (FGroupColumns.removeAll(AColumn) == 0)
        return;
    FullRefresh();
    if (OnDragEndHeader)
        OnDragEndHeader(this, AColumn);
}

void TdxDBGrid::FullExpand()
{
    FTree->expandAll();
}

void TdxDBGrid::ClickColumnHeader(TdxDBGridColumn *AColumn)
{
    // The handler runs before the direction flips, so it still sees the old Sorted value.
    if (OnColumnClick)
        OnColumnClick(this, AColumn);
    // An unsorted column starts upwards, then each click swaps the direction: none, up, down, up.
    AColumn->Sorted = AColumn->Sorted == TdxDBGridColumn::csUp ? TdxDBGridColumn::csDown : TdxDBGridColumn::csUp;
    FullRefresh();
}

void TdxDBGrid::EndUpdate()
{
    // Blocks may be nested, and the outermost end rebuilds once. A call without an open block does
    // nothing, so the counter cannot drop below zero.
    if (FUpdating > 0 && --FUpdating == 0)
        FullRefresh();
}

// Runs one pass over the given row indexes, leaving out empty values. For 10, empty and 20 the sum
// is 30, the average 15 and the count 2. An unknown field or no summary type gives null.
DbValue TdxDBGrid::SummaryValue(TDataSet *ADataSet, const QList<int> &ARows, const QString &AFieldName,
                                TdxSummaryType AKind)
{
    TField *f = ADataSet ? ADataSet->FindField(AFieldName) : nullptr;
    if (!f || AKind == cstNone)
        return DbValue::null();
    int count = 0;
    double sum = 0, lo = 0, hi = 0;
    for (int r : ARows) {
        const DbValue v = ADataSet->FieldValueAt(r, f);
        if (v.isEmptyOrNull())
            continue;
        // Counting comes before the conversion to a number, so it does not depend on the field
        // holding one.
        if (AKind == cstCount) {
            ++count;
            continue;
        }
        // Dates and times are handled as a number of days, which lets minimum and maximum work on
        // them; FormatSummary turns them back.
        const double d = isDateType(f->DataType()) ? v.toDays() : v.toDouble();
        // The first value sets both bounds. Starting from 0 instead would make 0 the minimum of 5
        // and 8.
        lo = count == 0 ? d : std::min(lo, d);
        hi = count == 0 ? d : std::max(hi, d);
        sum += d;
        ++count;
    }
    // With no values a count is a real 0, while the other kinds give null because they have no
    // result.
    if (AKind == cstCount)
        return DbValue(count);
    if (count == 0)
        return DbValue::null();
    switch (AKind) {
    case cstSum: return DbValue(sum);
    case cstMin: return DbValue(lo);
    case cstMax: return DbValue(hi);
    case cstAvg: return DbValue(sum / count);
    default: return DbValue::null();
    }
}

QString TdxDBGrid::FormatSummary(const QString &AFormat, TdxSummaryType AKind, const TField *AField,
                                 const DbValue &AValue)
{
    if (AKind == cstNone)
        return QString();
    // A null summary is formatted as 0, so an empty group still shows its label and digits.
    const double d = AValue.isEmptyOrNull() ? 0 : AValue.toDouble();
    bool literal = false;
    const QString text = formatNumber(AFormat, Decimal::fromDouble(d), &literal);
    // Numbers, counts and formats with digit characters end here. What goes on is a minimum,
    // maximum or other non-null result of a date field whose format is a plain label.
    if (!literal || !AField || !isDateType(AField->DataType()) || AKind == cstCount || AValue.isEmptyOrNull())
        return text;
    // A format without digits is only a label: the date follows in its own text.
    const qint64 ms = std::llround(d * double(DbValue::MSecsPerDay));
    QString pattern;
    if (AField->DataType() == ftDate)
        pattern = formatSettings().ShortDateFormat;
    else if (AField->DataType() == ftTime)
        pattern = formatSettings().LongTimeFormat;
    return text + formatDateTime(pattern, ms);
}

DbValue TdxDBGrid::FooterValue(const TdxDBGridColumn *AColumn) const
{
    // Covers each visible row of the dataset, whatever its group, and is worked out again on each
    // call.
    QList<int> rows;
    if (DataSet() && DataSet()->Active())
        for (int i = 0; i < int(DataSet()->VisibleRows().size()); ++i)
            rows.append(i);
    return SummaryValue(DataSet(), rows, AColumn->SummaryFooterField, AColumn->SummaryFooterType);
}

QString TdxDBGrid::FooterText(const TdxDBGridColumn *AColumn) const
{
    if (AColumn->SummaryFooterType == cstNone || !DataSet())
        return QString();
    return FormatSummary(AColumn->SummaryFooterFormat, AColumn->SummaryFooterType,
                         DataSet()->FindField(AColumn->SummaryFooterField), FooterValue(AColumn));
}

void TdxDBGrid::FullRefresh()
{
    // Inside an update block the request is dropped, not queued; EndUpdate rebuilds in any case.
    if (FUpdating == 0)
        Rebuild();
}

bool TdxDBGrid::Editing() const
{
    TDataSet *ds = DataSet();
    // An insert counts as editing too: both states hold values that are not yet posted.
    return ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert);
}

TColumn *TdxDBGrid::EditColumn(int ACol)
{
    if (ACol < 0 || ACol >= ColumnCount())
        return nullptr;
    TdxDBGridColumn *c = Columns(ACol);
    // The field name is copied on each call, so the editor's column description follows a
    // FieldName changed after the column was added.
    c->Properties.FieldName = c->FieldName;
    return &c->Properties;
}

TField *TdxDBGrid::EditField(int ACol) const
{
    return ACol >= 0 && ACol < ColumnCount() ? Columns(ACol)->Field() : nullptr;
}

TEditStyle TdxDBGrid::EditStyleFor(int ACol) const
{
    // The cast is needed because EditColumn writes the field name into the column's Properties.
    // The last argument says whether the cell can be written to: grid not read-only, link active
    // and not read-only itself.
    return CellEditStyle(const_cast<TdxDBGrid *>(this)->EditColumn(ACol), EditField(ACol),
                         !EditReadOnly() && FLink->Active() && !FLink->ReadOnly);
}

bool TdxDBGrid::EditKeyPress(QChar &AKey, bool APaste)
{
    // True lets the key through to the editor. Just numeric fields stored in the record are
    // checked; text, dates and lookups pass at once.
    TField *f = EditField(FocusedColumn());
    const TFieldType t = f ? f->DataType() : ftUnknown;
    const bool numeric = t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency ||
                         t == ftBCD || t == ftAutoInc || t == ftLargeint;
    // A null field has type ftUnknown and so is not numeric, which makes the f-> in the second
    // half of the test valid.
    if (!numeric || f->FieldKind() != fkData)
        return true;
    // The callback is handed over so that the edit state is entered on request, not for each key
    // tried. It returns false when the grid or field is read-only, or when the dataset did not
    // enter an editing state.
    if (NumericCellKeyAllowed(f, FEditor.data(), AKey, APaste, [this, f] {
            if (EditReadOnly() || !f->CanModify())
                return false;
            if (DataSet()->State() == dsBrowse)
                DataSet()->Edit();
            return Editing();
        }))
        return true;
    QvControlPrompts::Beep();
    return false;
}

void TdxDBGrid::EditKeyToHost(QKeyEvent *e)
{
    // A copy is sent because the original event is still being delivered to the editor. The grid's
    // filter on the tree sees it like a key typed there.
    QKeyEvent copy(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
    QCoreApplication::sendEvent(FTree, &copy);
}

void TdxDBGrid::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

TDBGridInplaceEditMV *TdxDBGrid::InplaceEditor() const
{
    // An editor that has been put away but not yet destroyed is hidden, and must not be taken for
    // an open one.
    return FEditor && FEditor->isVisible() ? FEditor.data() : nullptr;
}

bool TdxDBGrid::ShowEditor()
{
    // The option is tested here because a direct edit() call does not look at the edit triggers
    // set in UpdateChrome.
    if (!(Options & egoEditing) || !FTree->currentIndex().isValid())
        return false;
    FTree->edit(FTree->currentIndex());
    // The delegate can still refuse the cell, so success is read from whether an editor is
    // showing.
    return InplaceEditor() != nullptr;
}

bool TdxDBGrid::TabToColumn(bool AForward)
{
    // The stops are collected anew on each call, since columns can be hidden or grouped in
    // between. False tells the key filter that there is nowhere left to go.
    QList<int> columns;
    for (int c = 0; c < ColumnCount(); ++c)
        if (Columns(c)->Visible && Columns(c)->TabStop && Columns(c)->GroupIndex() < 0)
            columns.append(c);
    QTreeWidgetItem *item = FTree->currentItem();
    if (columns.isEmpty() || !item)
        return false;
    const int at = int(columns.indexOf(FocusedColumn()));
    // With stops 0, 2 and 3, Tab goes from 2 to 3, and from 3 past the end to the row search
    // below. From a column that is no stop, both directions go to the first one.
    const int next = at < 0 ? 0 : at + (AForward ? 1 : -1);
    if (next >= 0 && next < columns.size()) {
        SetFocusedColumn(columns.at(next));
        return true;
    }
    // Past the row's ends: the next (or previous) row that is not a group row.
    QTreeWidgetItem *row = AForward ? FTree->itemBelow(item) : FTree->itemAbove(item);
    // Group footers are passed over as well; the row being inserted is a valid target.
    while (row && row->data(0, KindRole).toInt() != rkData && row->data(0, KindRole).toInt() != rkNew)
        row = AForward ? FTree->itemBelow(row) : FTree->itemAbove(row);
    if (!row)
        return false;
    // Tab enters the new row at its first stop and Shift+Tab at its last, so the walk reads on
    // without a gap.
    FTree->setCurrentItem(row, (AForward ? columns.first() : columns.last()) + 1);
    return true;
}

// Rewrites the texts of the current row and keeps the item itself, so an open editor survives.
// Group rows and group footers keep their old summaries until the next rebuild; the grid's footer
// is repainted here.
void TdxDBGrid::RefreshFocusedRow()
{
    QTreeWidgetItem *item = FTree->currentItem();
    const int kind = item ? item->data(0, KindRole).toInt() : rkGroup;
    if (kind == rkData || kind == rkNew) {
        // The old value is put back instead of false, because this can run inside another
        // operation that set the flag.
        const bool was = FSyncing;
        FSyncing = true;
        for (int c = 0; c < ColumnCount(); ++c)
            if (TField *f = Columns(c)->Field())
                item->setText(c + 1, f->DisplayText());
        FSyncing = was;
    }
    FFooter->update();
}

void TdxDBGrid::SettleRecord(TBookmark ATarget)
{
    // This runs from a timer, so the dataset may have been closed or taken away since it was
    // queued.
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Tells the current-item handler that focus moves now belong to the settling, or it would
    // queue another one while the dataset is still editing.
    FSettling = true;
    platform::ui::ApplicationShell::Guard(this, [&] {
        // The pending record is dealt with before the move. If that throws, the jump to the target
        // row is skipped.
        ds->CheckBrowseMode();
        if (ATarget && ds->BookmarkValid(ATarget))
            ds->GotoBookmark(ATarget);
    });
    FSettling = false;
    // Both outcomes need it: the posted record may belong to another group, and a failed one needs
    // its row focused again.
    FullRefresh();
}

void TdxDBGrid::UpdateChrome()
{
    // The Show flags and Options are applied here, at the end of each rebuild; changed by
    // themselves, they wait for the next refresh.
    FGroupPanel->setVisible(ShowGroupPanel);
    FFooter->setVisible(ShowFooter);
    FGroupPanel->update();
    FFooter->update();
    FTree->setSelectionMode((Options & egoMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
    FTree->setEditTriggers((Options & egoEditing) ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                        QAbstractItemView::AnyKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
}

void TdxDBGrid::Rebuild()
{
    // Builds the tree from scratch in a fixed order: headers, row indexes, sorting, groups, the
    // row being inserted, then focus. Expansion and selection are not carried over; the groups
    // come back expanded.
    const bool wasSyncing = FSyncing;
    FSyncing = true;
    // Read before clear(), which takes the current cell away with the items.
    const int focusedColumn = FocusedColumn();
    FTree->clear();
    // Column 0 holds the group rows' text and the tree's indentation.
    FTree->setColumnCount(ColumnCount() + 1);
    QStringList captions{QString()};
    for (const auto &c : FColumns)
        captions << c->Caption;
    FTree->setHeaderLabels(captions);
    // Column 0 is a narrow strip of 8 pixels without groups and 20 per level with them, so two
    // levels give 40.
    FTree->header()->resizeSection(0, FGroupColumns.isEmpty() ? 8 : 20 * int(FGroupColumns.size()));
    for (int c = 0; c < ColumnCount(); ++c) {
        FTree->header()->resizeSection(c + 1, Columns(c)->Width);
        // Grouped columns show in the group rows, not as columns.
        FTree->header()->setSectionHidden(c + 1, !Columns(c)->Visible || Columns(c)->GroupIndex() >= 0);
    }
    TDataSet *ds = DataSet();
    if (ds && ds->Active()) {
        // Sorting and grouping work on these row indexes, so the dataset's own order is not
        // touched.
        QList<int> rows;
        for (int i = 0; i < int(ds->VisibleRows().size()); ++i)
            rows.append(i);
        // One sorted column orders the rows inside their groups.
        for (const auto &c : FColumns) {
            TField *f = c->Field();
            // The first sorted column in order of definition decides; the break below leaves later
            // ones out.
            if (c->Sorted == TdxDBGridColumn::csNone || !f)
                continue;
            const bool up = c->Sorted == TdxDBGridColumn::csUp;
            // Equal values keep the dataset's order in both directions, since downward tests for
            // greater instead of reversing the list.
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const DbValue va = ds->FieldValueAt(a, f), vb = ds->FieldValueAt(b, f);
                const int cmp = va.compare(vb);
                return up ? cmp < 0 : cmp > 0;
            });
            break;
        }
        AddGroupLevel(FTree->invisibleRootItem(), rows, 0);
        if (ds->State() == dsInsert) {
            // Added at top level after the groups, because it has no index in VisibleRows() yet
            // and its group value may still change.
            auto *item = new QTreeWidgetItem(FTree);
            item->setData(0, KindRole, rkNew);
            item->setData(0, RowRole, -1);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            for (int c = 0; c < ColumnCount(); ++c)
                if (TField *f = Columns(c)->Field())
                    item->setText(c + 1, f->DisplayText());
        }
        FTree->expandAll();
    }
    // Restored before SyncCurrent, which returns at once while the flag is set.
    FSyncing = wasSyncing;
    SyncCurrent();
    // A column just grouped is no longer shown: the focus goes on to a shown one.
    const int column = ShownColumnNear(std::min(focusedColumn, std::max(0, ColumnCount() - 1)));
    // SyncCurrent kept the column that was focused after clear(), so the remembered one is applied
    // here on the same row.
    if (QTreeWidgetItem *item = FTree->currentItem())
        FTree->setCurrentItem(item, std::max(0, column) + 1);
    UpdateChrome();
}

void TdxDBGrid::AddGroupLevel(QTreeWidgetItem *AParent, const QList<int> &ARows, int ALevel)
{
    // Calls itself once per group level. With two group columns, levels 0 and 1 make group rows
    // and level 2 reaches the end of the list and makes the data rows.
    TDataSet *ds = DataSet();
    if (ALevel >= FGroupColumns.size()) {
        for (int r : ARows) {
            auto *item = new QTreeWidgetItem(AParent);
            item->setData(0, KindRole, rkData);
            item->setData(0, RowRole, r);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            for (int c = 0; c < ColumnCount(); ++c)
                if (TField *f = Columns(c)->Field())
                    item->setText(c + 1, ds->FieldTextAt(r, f));
        }
        return;
    }
    TdxDBGridColumn *groupColumn = FGroupColumns.at(ALevel);
    // A group column without a field gives null for each row, so its rows fall into a single
    // group.
    TField *f = groupColumn->Field();
    // Groups in ascending order of their value; rows keep their order inside.
    std::vector<std::pair<DbValue, QList<int>>> groups;
    for (int r : ARows) {
        const DbValue v = f ? ds->FieldValueAt(r, f) : DbValue::null();
        // Rows join a group by equal value, not by being neighbours, so the dataset need not be
        // sorted by the group column. Each row is compared with the groups found so far, which
        // grows slow with many different values.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto &g) { return g.first.compare(v) == 0; });
        if (it == groups.end())
            groups.push_back({v, {r}});
        else
            it->second.append(r);
    }
    // The group order does not depend on the Sorted setting, which affects the rows inside the
    // groups.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (const auto &[value, rows] : groups) {
        auto *groupItem = new QTreeWidgetItem(AParent);
        groupItem->setData(0, KindRole, rkGroup);
        // Groups are created together with their first row, so the list is not empty and first()
        // is valid.
        groupItem->setData(0, RowRole, rows.first());
        groupItem->setFirstColumnSpanned(true);
        groupItem->setText(0, GroupRowText(groupColumn, rows.first(), rows));
        QFont bold = groupItem->font(0);
        bold.setBold(true);
        groupItem->setFont(0, bold);
        // The nested rows go in before the footer, which places the footer below them as the
        // group's last child.
        AddGroupLevel(groupItem, rows, ALevel + 1);
        if (ShowGroupFooter) {
            auto *footer = new QTreeWidgetItem(groupItem);
            footer->setData(0, KindRole, rkFooter);
            footer->setData(0, RowRole, rows.first());
            // Not enabled, so that neither keys nor clicks focus it (it holds no record);
            // its text keeps the colour of an enabled row.
            footer->setFlags(Qt::NoItemFlags);
            for (int c = 0; c < ColumnCount(); ++c) {
                // The summary covers the rows of the whole group, including those of its
                // subgroups.
                footer->setText(c + 1, GroupFooterText(Columns(c), rows));
                footer->setBackground(c + 1, QColor(0xF7, 0xF7, 0xF7));
                footer->setForeground(c + 1, QColor(Qt::black));
            }
        }
    }
}

// Gives the caption, " : " and the group's value, then the summaries, as in "City : Rome" followed
// by its total. The value's text comes from the first row, as the rows of a group compare equal.
QString TdxDBGrid::GroupRowText(const TdxDBGridColumn *AColumn, int AFirstRow, const QList<int> &ARows) const
{
    TDataSet *ds = DataSet();
    TField *f = AColumn->Field();
    QString text = AColumn->Caption + QStringLiteral(" : ") + (f ? ds->FieldTextAt(AFirstRow, f) : QString());
    QStringList parts;
    if (!SummaryGroups.isEmpty())
        for (const TdxDBGridSummaryItem &s : SummaryGroups.first().SummaryItems) {
            // Just the first summary group is used. Its items without a column name belong in this
            // text; the others go to GroupFooterText.
            if (!s.ColumnName.isEmpty())
                continue;
            parts << FormatSummary(s.SummaryFormat, s.SummaryType, ds->FindField(s.SummaryField),
                                   SummaryValue(ds, ARows, s.SummaryField, s.SummaryType));
        }
    if (!parts.isEmpty())
        text += QStringLiteral(" ") + parts.join(SummarySeparator);
    return text;
}

QString TdxDBGrid::GroupFooterText(const TdxDBGridColumn *AColumn, const QList<int> &ARows) const
{
    if (SummaryGroups.isEmpty())
        return QString();
    TDataSet *ds = DataSet();
    QStringList parts;
    // Several items can name the same column; their texts are joined in the order of the list. The
    // comparison is exact, including letter case.
    for (const TdxDBGridSummaryItem &s : SummaryGroups.first().SummaryItems)
        if (!s.ColumnName.isEmpty() && s.ColumnName == AColumn->Name)
            parts << FormatSummary(s.SummaryFormat, s.SummaryType, ds->FindField(s.SummaryField),
                                   SummaryValue(ds, ARows, s.SummaryField, s.SummaryType));
    return parts.join(SummarySeparator);
}

void TdxDBGrid::SyncCurrent()
{
    TDataSet *ds = DataSet();
    // While the grid itself moves, the focus is already where it should be.
    if (FSyncing || !ds || !ds->Active())
        return;
    if (ds->State() == dsInsert) {
        // The inserted record is looked up by kind, as it has no row index. If its row is not in
        // the tree yet, the code goes on to the dataset's current index.
        for (QTreeWidgetItemIterator it(FTree); *it; ++it)
            if ((*it)->data(0, KindRole).toInt() == rkNew) {
                const bool was = FSyncing;
                FSyncing = true;
                // The column is kept, so a move of the dataset changes the row alone.
                FTree->setCurrentItem(*it, FocusedColumn() + 1);
                FTree->scrollToItem(*it);
                FSyncing = was;
                return;
            }
    }
    FocusRecordRow(ds->CurrentIndex());
}

void TdxDBGrid::FocusRecordRow(int ARowIndex)
{
    // Group rows and footers carry row indexes too, so the kind must match as well. An index not
    // in the tree, such as -1, leaves the focus as it is.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->data(0, KindRole).toInt() == rkData && (*it)->data(0, RowRole).toInt() == ARowIndex) {
            // Guarded so that focusing the row does not move the dataset that asked for it.
            const bool was = FSyncing;
            FSyncing = true;
            // Following the data never takes away the user's selection of several rows.
            if (Options & egoMultiSelect)
                FTree->setCurrentItem(*it, FocusedColumn() + 1, QItemSelectionModel::NoUpdate);
            else
                FTree->setCurrentItem(*it, FocusedColumn() + 1);
            FSyncing = was;
            return;
        }
}

QTreeWidgetItem *TdxDBGrid::FocusedItem() const
{
    return FTree->currentItem();
}

QTreeWidgetItem *TdxDBGrid::RowBelow(QTreeWidgetItem *AItem) const
{
    // Skips footers but returns group rows, which can take the focus; this differs from
    // TabToColumn, which passes over both. Null after the last row or for a null item.
    QTreeWidgetItem *row = AItem ? FTree->itemBelow(AItem) : nullptr;
    while (row && row->data(0, KindRole).toInt() == rkFooter)
        row = FTree->itemBelow(row);
    return row;
}

QTreeWidgetItem *TdxDBGrid::RowAbove(QTreeWidgetItem *AItem) const
{
    QTreeWidgetItem *row = AItem ? FTree->itemAbove(AItem) : nullptr;
    while (row && row->data(0, KindRole).toInt() == rkFooter)
        row = FTree->itemAbove(row);
    return row;
}

QTreeWidgetItem *TdxDBGrid::LastRow() const
{
    // The last item shown: down the last children of expanded items.
    QTreeWidgetItem *last = FTree->topLevelItemCount() ? FTree->topLevelItem(FTree->topLevelItemCount() - 1) : nullptr;
    // A collapsed group ends the descent, since its children are not on show.
    while (last && last->isExpanded() && last->childCount() > 0)
        last = last->child(last->childCount() - 1);
    // With group footers on, the last item is a footer, so the answer is the nearest row above
    // that can be focused.
    if (last && last->data(0, KindRole).toInt() == rkFooter)
        return RowAbove(last);
    return last;
}

bool TdxDBGrid::FocusedIsDataRow() const
{
    // False without a current row, and also for the row being inserted, which has a kind of its
    // own.
    return FTree->currentItem() && FTree->currentItem()->data(0, KindRole).toInt() == rkData;
}

bool TdxDBGrid::FocusedIsGroupRow() const
{
    return FTree->currentItem() && FTree->currentItem()->data(0, KindRole).toInt() == rkGroup;
}

QList<TBookmark> TdxDBGrid::SelectedBookmarks() const
{
    QList<TBookmark> out;
    TDataSet *ds = DataSet();
    if (!ds)
        return out;
    QList<int> rows;
    // The indexes are collected before the dataset is moved: each move makes Link refocus the
    // tree, which could change the selection during the walk.
    for (QTreeWidgetItemIterator it(FTree); *it; ++it)
        if ((*it)->isSelected() && (*it)->data(0, KindRole).toInt() == rkData)
            rows.append((*it)->data(0, RowRole).toInt());
    const int keep = ds->CurrentIndex();
    for (int r : rows) {
        // A bookmark can be taken just for the current record, so the dataset visits each selected
        // row and then goes back to where it was.
        ds->MoveToIndex(r);
        out.append(ds->GetBookmark());
    }
    if (keep >= 0)
        ds->MoveToIndex(keep);
    return out;
}

// Describes the tree as text from top to bottom, collapsed rows included: "G0 City : Rome" for an
// outermost group, then "R ", "N " or "F " and the cells of the shown columns joined by '|'.
QStringList TdxDBGrid::ShownRows() const
{
    QStringList out;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        const int kind = item->data(0, KindRole).toInt();
        if (kind == rkGroup) {
            int level = 0;
            // The number of parents is the group's level, starting at 0.
            for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
                ++level;
            out << QStringLiteral("G%1 %2").arg(level).arg(item->text(0));
            continue;
        }
        QStringList cells;
        for (int c = 0; c < ColumnCount(); ++c)
            if (!FTree->header()->isSectionHidden(c + 1))
                cells << item->text(c + 1);
        const QString mark = kind == rkData ? QStringLiteral("R ") : kind == rkNew ? QStringLiteral("N ") : QStringLiteral("F ");
        out << mark + cells.join(u'|');
    }
    return out;
}

TdxDBGrid::THitType TdxDBGrid::HitTest(const QPoint &APos, TdxDBGridColumn **AColumn) const
{
    // Cleared first, so a caller can rely on null when no column was hit. The position is in the
    // grid's own coordinates.
    if (AColumn)
        *AColumn = nullptr;
    QWidget *at = childAt(APos);
    if (!at)
        return htNowhere;
    if (at == FGroupPanel) {
        const QPoint p = FGroupPanel->mapFrom(this, APos);
        for (int i = 0; i < GroupColumnCount(); ++i)
            if (groupBoxRect(i).contains(p)) {
                if (AColumn)
                    *AColumn = FGroupColumns.at(i);
                return htGroupPanel;
            }
        // Between the boxes it is still the panel, but without a column.
        return htGroupPanel;
    }
    QHeaderView *h = FTree->header();
    // childAt() returns the innermost widget, which for header and tree is normally the viewport.
    if (at == h->viewport() || at == h) {
        // The header counts the group rows' section as 0, hence the -1; that section and the empty
        // space after the last one give no column.
        const int c = h->logicalIndexAt(h->viewport()->mapFrom(this, APos)) - 1;
        if (AColumn && c >= 0 && c < ColumnCount())
            *AColumn = Columns(c);
        return htHeader;
    }
    if (at == FFooter)
        return htFooter;
    if (at == FTree->viewport())
        return htRow;
    return htNowhere;
}

void TdxDBGrid::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    // The boxes depend on where the tree's viewport lies, which a new size can shift.
    FFooter->update();
}

// Sees the keys of the tree and the mouse events of both viewports and the group panel. Returning
// true keeps the event from the widget; what is not used goes on to the base class.
bool TdxDBGrid::eventFilter(QObject *o, QEvent *e)
{
    if (o == FTree && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            if (OnDeleteKey)
                platform::ui::ApplicationShell::Guard(this, [this] { OnDeleteKey(this); });
            // Swallowed even without a handler, so Ctrl+Delete does not reach the tree.
            return true;
        }
        // Tab goes from column to column, then on to the next row; past the
        // last row the focus leaves the grid.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::ControlModifier))
            return TabToColumn(k->key() == Qt::Key_Tab);
        // Esc drops what was typed into the record; the window sees it only then.
        if (k->key() == Qt::Key_Escape && Editing()) {
            platform::ui::ApplicationShell::Guard(this, [this] { DataSet()->Cancel(); });
            // Cancel gives the old values back, and the full refresh also removes the row of a
            // cancelled insert.
            FullRefresh();
            return true;
        }
    }
    // Grouping by mouse: a header dropped on the group panel groups by its column; a group
    // box dropped outside the panel ungroups.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
        (o == FTree->header()->viewport() || o == FGroupPanel)) {
        // The watched widgets each have their own origin; mapped to the grid, positions from
        // header and panel can be compared.
        const QPoint pos = static_cast<QWidget *>(o)->mapTo(this, static_cast<QMouseEvent *>(e)->position().toPoint());
        TdxDBGridColumn *column = nullptr;
        HitTest(pos, &column);
        // A press on an empty place stores null, which also drops a drag left over from before.
        FDragColumn = column;
        FDragFromGroupPanel = o == FGroupPanel;
    }
    // Qt sends the release to the widget that got the press, so the position may well lie outside
    // it. That is how a drop from the header onto the panel is noticed.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
        FDragColumn) {
        TdxDBGridColumn *column = FDragColumn;
        // Cleared before the grouping below, whose events and rebuild may run other code.
        FDragColumn = nullptr;
        const QPoint pos = static_cast<QWidget *>(o)->mapTo(this, static_cast<QMouseEvent *>(e)->position().toPoint());
        const bool overPanel = FGroupPanel->isVisible() && FGroupPanel->geometry().contains(pos);
        if (!FDragFromGroupPanel && overPanel && column->GroupIndex() < 0) {
            // Counts the boxes that end to the left of the drop. Dropped at x = 130, box 0 ends at
            // 115 and is passed, box 1 ends at 231 and is not, so the column goes in at position
            // 1.
            int at = 0;
            while (at < GroupColumnCount() && groupBoxRect(at).right() < FGroupPanel->mapFrom(this, pos).x())
                ++at;
            AddGroupColumn(column, at);
            return true;
        }
        if (FDragFromGroupPanel && !overPanel) {
            // A header released away from the panel matches neither case and goes on to the
            // header, which can then report a click and sort.
            RemoveGroupColumn(column);
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress) {
        auto *w = static_cast<QWidget *>(o);
        auto *me = static_cast<QMouseEvent *>(e);
        // OnMouseDown gets the position in the grid's coordinates, whichever part was pressed, so
        // it can be given to HitTest directly.
        const QPoint pos = w->mapTo(this, me->position().toPoint());
        if (OnMouseDown)
            OnMouseDown(this, me->button(), pos);
        if (me->button() == Qt::RightButton && PopupMenu) {
            // The popup needs screen coordinates. The press ends here, so the tree does not handle
            // the right click as well.
            PopupMenu->popup(w->mapToGlobal(me->position().toPoint()));
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}
