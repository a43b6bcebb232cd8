// The data-aware grid TDBGridMv: its header, indicator and cell painting,
// creation, options, columns and frozen columns, the cell editor's hooks,
// deleting and sorting. Its keys and mouse, and the in-place editor with its
// drop-down lists, are in the UCWDBGridMv*.cpp files beside it.
#include "UCWDBGridMv.h"
#include "UCWDBGridMv_p.h"

#include "UQvControlPrompts.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uGridPaintersHelper.h"

#include "data/uFieldsMV.h"
#include "platform/db/FormatSettings.h"

#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;
using namespace DBGridMv;

namespace {

const QString kTipoDatawareInvalido = QStringLiteral("Tipo dataware invalido");
const QString kConfirmOne = QStringLiteral("El registro será borrado, ¿confirma?");
const QString kConfirmMany = QStringLiteral("¿Los registros seleccionados serán borrados ¿Confirma?");
const QString kConfirmCaption = QStringLiteral("Confirmación");

// Draws the titles for both the scrolling view and the frozen one, since the constructor gives
// each view its own instance built on the same grid. Whatever is painted here has to hold for
// either view.
class TDBGridMvHeader : public QHeaderView
{
public:
    explicit TDBGridMvHeader(TDBGridMv *AGrid) : QHeaderView(Qt::Horizontal, AGrid), FGrid(AGrid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setSortIndicatorShown(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        // Tells the grid that a title is being drawn. The delegate's paint() passes false for
        // ordinary cells, so FThemedDrawing follows the kind of cell painted last.
        FGrid->SetCellDrawingStyle(true);
        // The tests run in a fixed order. A patched grid leaves the background and caption to the
        // base header, a frozen title is drawn raised even when it cannot be sorted, and only then
        // does an unsortable title get its own colour.
        const bool patched = TDBGridMvCustomDraw::IsPatched(FGrid);
        const QString caption = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        if (!patched && logical < FGrid->FixedCols()) {
            // A frozen title stands raised.
            p->save();
            p->fillRect(rect, FGrid->palette().color(QPalette::Button));
            p->setPen(Qt::white);
            p->drawLine(rect.topLeft(), rect.topRight());
            p->drawLine(rect.topLeft(), rect.bottomLeft());
            p->setPen(QColor(0xA0, 0xA0, 0xA0));
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
            p->drawLine(rect.topRight(), rect.bottomRight());
            p->setPen(FGrid->palette().color(QPalette::ButtonText));
            p->drawText(rect.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignTop, caption);
            p->restore();
        } else if (!patched && !FGrid->IsColumnSortable(logical)) {
            p->save();
            p->fillRect(rect, FGrid->UnOrderTitleColor());
            p->setPen(QColor(0xA0, 0xA0, 0xA0));
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
            p->drawLine(rect.topRight(), rect.bottomRight());
            p->setPen(FGrid->palette().color(QPalette::ButtonText));
            p->drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
            p->restore();
        } else {
            QHeaderView::paintSection(p, rect, logical);
        }
        if ((FGrid->TitleSort || FGrid->ColSorted != -2) && logical == FGrid->ColSorted) {
            // The arrow stands just right of the caption, pointing down for descending and up for
            // ascending. A caption 40 pixels wide gives w = 46, so the arrow spans L+46 to L+54;
            // in a title 20 pixels high it runs from T+5 to T+13.
            const int L = rect.left(), T = rect.top(), B = rect.bottom() + 1;
            const int w = fontMetrics().horizontalAdvance(caption) + 6;
            p->save();
            // Without the clip, the arrow of a caption wider than its column would be drawn over
            // the next title.
            p->setClipRect(rect);
            if (FGrid->SortedDesc) {
                p->setPen(QColor(0x80, 0x80, 0x80));
                p->drawLine(L + w + 8, T + 5, L + w, T + 5);
                p->drawLine(L + w, T + 5, L + w + 4, B - 7);
                p->setPen(Qt::white);
                p->drawLine(L + w + 4, B - 7, L + w + 8, T + 5);
            } else {
                p->setPen(QColor(0x80, 0x80, 0x80));
                p->drawLine(L + w, B - 7, L + w + 4, T + 5);
                p->setPen(Qt::white);
                p->drawLine(L + w + 4, T + 5, L + w + 8, B - 7);
                p->drawLine(L + w + 8, B - 7, L + w, B - 7);
            }
            p->restore();
        }
    }

private:
    TDBGridMv *FGrid;
};

// The indicator column: the row's marker unless the flat painting took it over.
class TDBGridMvIndicator : public QHeaderView
{
public:
    explicit TDBGridMvIndicator(TDBGridMv *AGrid) : QHeaderView(Qt::Vertical, AGrid), FGrid(AGrid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(20);
    }

protected:
    // Keeps the indicator 12 pixels wide however many rows there are; the base width would grow
    // with the row numbers, which are not shown.
    QSize sizeHint() const override { return QSize(12, QHeaderView::sizeHint().height()); }
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        // The style would otherwise print the row number from the model's header data.
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        if (TDBGridMvCustomDraw::IsPatched(FGrid) || !FGrid->currentIndex().isValid() ||
            FGrid->currentIndex().row() != logical)
            return;
        // A small black triangle pointing at the row (the header's style may leave a clip behind).
        p->save();
        p->setClipRect(rect);
        const QPoint c = rect.center();
        // Four one-pixel columns, 7, 5, 3 and 1 pixels high from left to right and each starting
        // one pixel lower than the last, build the triangle with its tip on the right.
        for (int i = 0; i <= 3; ++i)
            p->fillRect(QRect(c.x() - 2 + i, c.y() - 3 + i, 1, 7 - 2 * i), Qt::black);
        p->restore();
    }

private:
    TDBGridMv *FGrid;
};

} // namespace

namespace DBGridMv {

// Decides which columns take the grid's own DisplayFormat, both in painting and in resizing. A
// null field is simply not numeric.
bool isNumericField(const TField *f)
{
    if (!f)
        return false;
    // The class is tested before the type, so such a field counts as numeric whatever DataType()
    // reports.
    if (dynamic_cast<const TDecimalFieldMV *>(f))
        return true;
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// Gives the field through which a lookup is written. With several key fields only the first
// counts, so "A; B" yields the field A. Null comes back for a field that is no lookup, has no
// dataset or whose key is not found, so callers must test the result.
TField *lookupKeyField(const TField *f)
{
    if (!f || f->FieldKind() != fkLookup || !f->DataSet())
        return nullptr;
    return f->DataSet()->FindField(f->KeyFields.section(u';', 0, 0).trimmed());
}

// Ctrl+Tab and Ctrl+Shift+Tab, the latter arriving as Backtab. The delegate must ask this before
// leavesCell(), which also accepts Tab with Ctrl held.
bool isPageKey(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (e->modifiers() & Qt::ControlModifier) &&
           !(e->modifiers() & Qt::AltModifier);
}

} // namespace DBGridMv

// Keys with which a cell editor's text leaves the cell.
static bool leavesCell(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return: case Qt::Key_Enter:
        return !(e->modifiers() & Qt::AltModifier);
    default:
        return false;
    }
}

// The cell editor of every column.
class TDBGridMvDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridMvDelegate(TDBGridMv *AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new TDBGridInplaceEditMV(parent, FGrid, index.column());
        // The grid learns of the editor, and emits editorOpened, before Qt has received it from
        // this method. At that moment the editor does not yet hold the cell's value.
        FGrid->EditorCreated(editor);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor)) {
            // Qt calls this again when the model reports changed data while the editor is open.
            // Filling a modified editor then would wipe out what the user has typed.
            if (!e->isModified())
                e->setText(index.data(Qt::EditRole).toString());
        }
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor);
        // An editor that was opened and left untouched writes nothing, so merely passing through a
        // cell does not change the record.
        if (!e || !e->isModified() || e->isReadOnly())
            return;
        // A lookup takes its value through its key field when the list closes.
        if (TField *f = FGrid->ColumnField(index.column()); f && f->FieldKind() == fkLookup)
            return;
        // The check comes first inside the guarded block, so when it throws, setData() is not
        // reached and the model keeps its old value.
        ApplicationShell::Guard(FGrid, [&] {
            CheckNumericCellText(FGrid->ColumnField(index.column()), e->text());
            model->setData(index, e->text(), Qt::EditRole);
        });
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        FGrid->SetCellDrawingStyle(false);
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (FGrid->DisplayFormat().isEmpty())
            return;
        const TField *f = FGrid->ColumnField(index.column());
        Decimal value;
        // The field's own DisplayFormat wins over the grid's. A text that does not convert to a
        // number keeps what the base class put there. Only the painted text changes; the editor
        // still receives the plain EditRole value.
        if (f && isNumericField(f) && f->DisplayFormat.isEmpty() &&
            textToDecimal(index.data(Qt::EditRole).toString(), &value))
            option->text = formatFloat(FGrid->DisplayFormat(), value);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // The order of these tests matters. The editor gets first claim on a key, Esc restores
            // the value before the base class closes the editor, and the page keys are settled
            // before the general leaving keys. Returning true swallows the key, while false lets
            // it go on to the editor.
            auto *e = qobject_cast<TDBGridInplaceEditMV *>(object);
            if (e && e->WantsKey(static_cast<QKeyEvent *>(event)))
                return false;
            // Esc closes the editor without its text; a pick from the list
            // was written at once, and goes too.
            if (e && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
                e->PutBackEntryValue();
            // The page switch leaves the cell as any road out does: a text
            // the cell refuses keeps the editor and the page; a good one is
            // taken when the page hides the editor.
            if (e && isPageKey(static_cast<QKeyEvent *>(event)))
                return e->RefusesText();
            // A text the cell cannot take keeps the editor, as typed.
            if (e && leavesCell(static_cast<QKeyEvent *>(event)) && e->RefusesText())
                return true;
        }
        // A message or a menu over the window is not leaving the cell.
        if (event->type() == QEvent::FocusOut) {
            // The base filter would take this loss of focus as the end of editing, and would
            // commit the text and close the editor while its own list or a message is in front.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TDBGridMv *FGrid;
};

// What the grid hears of its dataset besides the model.
class TDBGridMv::Link : public TDataLink
{
public:
    explicit Link(TDBGridMv *AGrid) : FGrid(AGrid) {}

protected:
    void ActiveChanged() override
    {
        // The frozen columns are brought up to date first, so a listener on OnLinkActive finds the
        // grid already laid out for the new state.
        FGrid->LayoutChanged();
        if (FGrid->OnLinkActive)
            FGrid->OnLinkActive(Active());
    }
    void LayoutChanged() override { FGrid->LayoutChanged(); }

private:
    TDBGridMv *FGrid;
};

// --- TDBGridMv ---------------------------------------------------------------------------------

TDBGridMv::TDBGridMv(QWidget *AOwner)
    : QTableView(AOwner), FModel(new TDataSetModel(this)), FLink(new Link(this)), FFrozen(new QTableView(this))
{
    TQvStyler::RegisterControlClass<TQvControlStylerGrid>(QStringLiteral("TDBGridMv"));
    // Both headers are replaced before anything is connected or configured, because the settings
    // and signals below belong to the header objects and would be lost with the old ones.
    setHorizontalHeader(new TDBGridMvHeader(this));
    setVerticalHeader(new TDBGridMvIndicator(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setMinimumSectionSize(8);
    FModel->AttachView(this);
    // The link listens on the data source that the model owns or hands out, so both follow the
    // same dataset. This also fixes the order in the destructor: the link is detached before the
    // model is deleted.
    FLink->SetDataSource(FModel->DataSource());
    setItemDelegate(new TDBGridMvDelegate(this));
    setMouseTracking(true);
    // Pixel scrolling is needed by scrollTo(), which moves the scroll bar by a distance measured
    // in pixels.
    setHorizontalScrollMode(ScrollPerPixel);
    setTabKeyNavigation(true);
    FThemedAtCreation = style()->objectName().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;

    // The frozen columns: a second view over the same model and selection.
    FFrozen->setObjectName(QStringLiteral("FrozenView"));
    FFrozen->setModel(FModel);
    // The order is binding: Qt accepts a selection model only if it belongs to the view's current
    // model. Sharing it keeps the current cell and the selection the same in both views. Giving
    // the grid another model later would create a new selection model and break the tie.
    FFrozen->setSelectionModel(selectionModel());
    FFrozen->setHorizontalHeader(new TDBGridMvHeader(this));
    FFrozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FFrozen->verticalHeader()->hide();
    FFrozen->setFocusPolicy(Qt::NoFocus);
    FFrozen->setFrameShape(QFrame::NoFrame);
    FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setEditTriggers(NoEditTriggers);
    FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // Events over the frozen cells and titles pass through the grid's event filter first, since
    // this second view takes no focus and starts no editing by itself.
    FFrozen->viewport()->installEventFilter(this);
    FFrozen->horizontalHeader()->viewport()->installEventFilter(this);
    FFrozen->hide();
    // Vertical scrolling goes one way, from the grid to the frozen view, whose own scroll bars
    // stay hidden.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozen->verticalScrollBar(), &QScrollBar::setValue);
    // The grid's header holds the true widths. A change in a frozen column is copied over and the
    // overlay resized, while the frozen header is Fixed and sends nothing back, so no loop arises.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical < FFixedCols) {
            FFrozen->setColumnWidth(logical, size);
            UpdateFrozenGeometry();
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { TitleClick(logical); });
    connect(FFrozen->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { TitleClick(logical); });
    for (QHeaderView *h : {horizontalHeader(), FFrozen->horizontalHeader()}) {
        connect(h, &QHeaderView::sectionDoubleClicked, this, [this](int logical) {
            if (OnDblClickTitle)
                OnDblClickTitle(this, logical + IndicatorOffset());
        });
    }
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { LayoutChanged(); });
    // Comes last, since it touches both headers, the frozen view and the edit triggers, all of
    // which must exist by now.
    SetOptions(FOptions);
}

TDBGridMv::~TDBGridMv()
{
    // Whoever listens may be going away too.
    OnLinkActive = nullptr;
    // Detaching can report a change of state, which is why the listener is cleared before this
    // line.
    FLink->SetDataSource(nullptr);
    delete FLink;
    // The model goes while the views are still whole.
    FModel->SetDataSet(nullptr);
    delete FModel;
}

TDataSource *TDBGridMv::DataSource() const { return FModel->DataSource(); }
TDataSet *TDBGridMv::DataSet() const { return FModel->DataSet(); }

void TDBGridMv::SetDataSet(TDataSet *ADataSet)
{
    FModel->SetDataSet(ADataSet);
    LayoutChanged();
}

void TDBGridMv::SetOptions(TDBGridOptions AValue)
{
    FOptions = AValue;
    horizontalHeader()->setVisible(FOptions & dgTitles);
    FFrozen->horizontalHeader()->setVisible(FOptions & dgTitles);
    verticalHeader()->setVisible(FOptions & dgIndicator);
    // The table view has a single switch for its lines, so asking for either column or row lines
    // shows both.
    setShowGrid(FOptions & (dgColLines | dgRowLines));
    FFrozen->setShowGrid(showGrid());
    setSelectionBehavior((FOptions & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((FOptions & dgMultiSelect) ? ExtendedSelection : SingleSelection);
    // Multiple selection always works on whole rows, even without dgRowSelect. SelectedRows()
    // depends on it, because Qt's selectedRows() reports only rows selected in full.
    if (FOptions & dgMultiSelect)
        setSelectionBehavior(SelectRows);
    horizontalHeader()->setSectionResizeMode((FOptions & dgColumnResize) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    ApplyEditTriggers();
    UpdateFrozenGeometry();
}

void TDBGridMv::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    ApplyEditTriggers();
}

void TDBGridMv::ApplyEditTriggers()
{
    // Both conditions are needed: read-only wins over dgEditing. Every change of either must come
    // through here to take effect.
    const bool editing = !FReadOnly && (FOptions & dgEditing);
    setEditTriggers(editing ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
}

int TDBGridMv::FixedCols() const
{
    return FFixedCols;
}

void TDBGridMv::SetFixedCols(int AValue)
{
    FFixedCols = qMax(AValue, 0);
    ApplyFixedCols();
}

// Fits the frozen count to the columns at hand and shows exactly those in the frozen view. It runs
// again after each layout change, because the number of columns can differ from one dataset to the
// next.
void TDBGridMv::ApplyFixedCols()
{
    TDataSet *ds = DataSet();
    const int count = FModel->columnCount();
    if (ds && ds->Active() && count > 0) {
        // At least one column scrolls.
        FFixedCols = qMin(FFixedCols, count - 1);
        const QModelIndex cur = currentIndex();
        // The current cell may not stay in a frozen column; it moves along its row to the first
        // column that scrolls.
        if (FFixedCols > 0 && cur.isValid() && cur.column() < FFixedCols)
            setCurrentIndex(FModel->index(cur.row(), qMin(FFixedCols, count - 1)));
    }
    for (int c = 0; c < count; ++c) {
        FFrozen->setColumnHidden(c, c >= FFixedCols);
        if (c < FFixedCols)
            FFrozen->setColumnWidth(c, columnWidth(c));
    }
    UpdateFrozenGeometry();
}

// Lays the frozen view over the left edge of the grid's cells and titles. It must be called after
// anything that changes widths, the headers or the size of the viewport.
void TDBGridMv::UpdateFrozenGeometry()
{
    const bool show = FFixedCols > 0 && FModel->columnCount() > FFixedCols;
    FFrozen->setVisible(show);
    if (!show)
        return;
    int width = 0;
    for (int c = 0; c < FFixedCols; ++c)
        width += columnWidth(c);
    // Starts the overlay where the cells start, to the right of the frame and the indicator. With
    // a frame of 1, an indicator of 12 and frozen columns of 60 and 40, it lies at x = 13 and is
    // 100 wide.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    FFrozen->horizontalHeader()->setFixedHeight(headerHeight);
    FFrozen->setGeometry(left, frameWidth(), width, viewport()->height() + headerHeight);
    // Set again here because a resize can change the scroll range, and the frozen rows must stay
    // level with the others.
    FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    FFrozen->raise();
}

void TDBGridMv::updateGeometries()
{
    QTableView::updateGeometries();
    UpdateFrozenGeometry();
}

void TDBGridMv::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    UpdateFrozenGeometry();
}

void TDBGridMv::SetDisplayFormat(const QString &AValue)
{
    if (AValue == FDisplayFormat)
        return;
    FDisplayFormat = AValue;
    // Only columns that really take the grid's format are resized, by the same test as in the
    // delegate; widths set on other columns are left alone.
    for (int c = 0; c < ColumnCount(); ++c)
        if (const TField *f = ColumnField(c); f && isNumericField(f) && f->DisplayFormat.isEmpty())
            resizeColumnToContents(c);
    LayoutChanged();
    viewport()->update();
}

void TDBGridMv::LayoutChanged()
{
    // Copies each row's height, so that a frozen cell lines up with the rest of its row.
    for (int r = 0; r < FModel->rowCount(); ++r)
        FFrozen->setRowHeight(r, rowHeight(r));
    ApplyFixedCols();
    FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
}

QModelIndex TDBGridMv::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Qt's choice is corrected afterwards. With two frozen columns, Tab at the end of row 4 would
    // land on row 5, column 0, and is sent to row 5, column 2. With row selection the column does
    // not matter, so nothing is changed.
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // The frozen columns are out of the way of the keys.
    if (next.isValid() && FFixedCols > 0 && next.column() < FFixedCols && !(FOptions & dgRowSelect)) {
        const QModelIndex cur = currentIndex();
        // Tab can come back to the start of the same row when the grid has a single row. The cell
        // then stays where it is instead of jumping back to the first scrolling column.
        if (cursorAction == MoveNext && cur.isValid() && next.row() == cur.row())
            return cur;
        return FModel->index(next.row(), FFixedCols);
    }
    return next;
}

void TDBGridMv::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Scrolling to a frozen column would only hide the columns behind it.
    const QModelIndex target =
        index.isValid() && index.column() < FFixedCols ? FModel->index(index.row(), FFixedCols) : index;
    QTableView::scrollTo(target, hint);
    if (!target.isValid() || FFixedCols <= 0 || !FFrozen->isVisible())
        return;
    // A column that went under the frozen ones comes out beside them.
    const int hidden = FFrozen->width() - visualRect(target).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

void TDBGridMv::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The triangle is drawn from currentIndex(), so the indicator has to be repainted for the old
    // row to lose it and the new one to get it.
    verticalHeader()->viewport()->update();
    // Moving up or down within a column does not fire the event. Coming from no current cell does,
    // because an invalid index has column -1.
    if (current.column() != previous.column() && OnColEnterEx)
        OnColEnterEx(this);
}

int TDBGridMv::ColumnCount() const { return FModel->columnCount(); }

TField *TDBGridMv::ColumnField(int ACol) const { return FModel->FieldAt(ACol); }

TColumn *TDBGridMv::Column(int ACol)
{
    TField *f = ColumnField(ACol);
    return f ? ColumnByField(f->FieldName()) : nullptr;
}

// Finds the settings of a column by field name, ignoring case, and creates them on first request,
// so the result is not null. The map keeps ownership; callers must not delete the pointer.
TColumn *TDBGridMv::ColumnByField(const QString &AFieldName)
{
    const QString key = AFieldName.toUpper();
    auto it = FColumns.find(key);
    if (it == FColumns.end()) {
        auto c = std::make_shared<TColumn>();
        c->FieldName = AFieldName;
        it = FColumns.insert(key, c);
    }
    return it->get();
}

int TDBGridMv::SelectedIndex() const
{
    // With no current cell the first column stands in, so SelectedField() then gives the first
    // column's field.
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void TDBGridMv::SetSelectedIndex(int ACol)
{
    // Keeps the current row, or falls back to the dataset's row and at least 0. In an empty grid
    // the row test below fails and nothing is selected.
    const int row = currentIndex().isValid() ? currentIndex().row() : qMax(0, FModel->CurrentRow());
    if (ACol >= 0 && ACol < ColumnCount() && row < FModel->rowCount())
        setCurrentIndex(FModel->index(row, ACol));
}

TField *TDBGridMv::SelectedField() const { return ColumnField(SelectedIndex()); }

// Empty without dgMultiSelect, even when a cell is current. DeleteRows() takes an empty list to
// mean the current record.
QList<TBookmark> TDBGridMv::SelectedRows() const
{
    QList<TBookmark> out;
    if (!(FOptions & dgMultiSelect) || !selectionModel())
        return out;
    for (const QModelIndex &i : selectionModel()->selectedRows()) {
        const QVariant b = i.data(TDataSetModel::BookmarkRole);
        if (b.isValid())
            out.append(b.value<TBookmark>());
    }
    return out;
}

void TDBGridMv::SetViewColHint(bool AValue)
{
    FViewColHint = AValue;
    if (AValue) {
        FHintCol = -1;
        LlenaColHint();
        setAttribute(Qt::WA_AlwaysShowToolTips, true);
    }
}

void TDBGridMv::LlenaColHint()
{
    // An empty tooltip leaves the earlier hints in place.
    const QString hint = toolTip();
    if (hint.isEmpty())
        return;
    QString text = hint;
    // Pairs are replaced before single returns; the other way round, each "\r\n" would become two
    // breaks and push the later hints down by one. Empty lines are kept, so a blank one still
    // holds its position.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    FColHints = text.split(u'\n');
}

QColor TDBGridMv::UnOrderTitleColor() const
{
    // Until a colour is assigned, the application's button colour is read afresh each time, so a
    // palette change shows.
    return FUnOrderTitleColorAssigned ? FUnOrderTitleColor : QApplication::palette().color(QPalette::Button);
}

void TDBGridMv::SetUnOrderTitleColor(const QColor &AValue)
{
    FUnOrderTitleColor = AValue;
    FUnOrderTitleColorAssigned = true;
    horizontalHeader()->viewport()->update();
}

// Asked by the header to choose the title's look. Calculated and lookup fields, blobs and columns
// without a field all count as not sortable.
bool TDBGridMv::IsColumnSortable(int ACol) const
{
    TField *f = ColumnField(ACol);
    return f && f->FieldKind() == fkData && !f->IsBlob();
}

QRect TDBGridMv::CellRect(int ACol, int ARow) const
{
    return visualRect(FModel->index(ARow, ACol));
}

void TDBGridMv::SetCellDrawingStyle(bool AFixed)
{
    // The flat painting keeps its own look.
    if (TDBGridMvCustomDraw::IsPatched(this))
        return;
    FThemedDrawing = AFixed && FThemedAtCreation;
}

QString TDBGridMv::FocusedCellText() const
{
    try {
        // The open editor comes first, since its text may not have reached the field yet. An
        // exception from either source gives an empty text.
        if (EditorShown())
            return FEditor->text();
        if (TField *f = SelectedField())
            return f->Text(false);
    } catch (...) {
    }
    return {};
}

bool TDBGridMv::ShowEditor()
{
    if (EditorShown())
        return true;
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return false;
    edit(i);
    // edit() returns nothing, so the editor itself is checked to learn whether the cell really
    // opened.
    return EditorShown();
}

void TDBGridMv::HideEditor()
{
    // Closing this way does not commit: text not yet written is dropped.
    if (EditorShown())
        closeEditor(FEditor, QAbstractItemDelegate::NoHint);
}

void TDBGridMv::EditorCreated(TDBGridInplaceEditMV *AEditor)
{
    FEditor = AEditor;
    emit editorOpened();
}

// Picks the editor's button, first match wins. The column's ButtonStyle overrides the field, and a
// lookup is settled before the pick list is looked at, so a PickList on a lookup column has no
// effect. AEditable is weighed only for lookups.
TEditStyle CellEditStyle(const TColumn *AColumn, TField *AField, bool AEditable)
{
    if (!AColumn || !AField)
        return esSimple;
    if (AColumn->ButtonStyle == cbsEllipsis)
        return esEllipsis;
    if (AColumn->ButtonStyle == cbsNone)
        return esSimple;
    if (AField->FieldKind() == fkLookup) {
        TField *key = lookupKeyField(AField);
        // A lookup is changed through its key, so it is the key field that must be modifiable;
        // otherwise the cell is shown without a list.
        return key && key->CanModify() && !AColumn->ReadOnly && AEditable ? esDataList : esSimple;
    }
    if (!AColumn->PickList.isEmpty() && !AColumn->ReadOnly)
        return esPickList;
    if (AField->DataType() == ftReference || AField->DataType() == ftDataSet)
        return esEllipsis;
    return esSimple;
}

TEditStyle TDBGridMv::EditStyleFor(int ACol) const
{
    TField *f = ColumnField(ACol);
    // The cast is needed because ColumnByField() may add an entry for a column not asked for
    // before.
    const TColumn *c = f ? const_cast<TDBGridMv *>(this)->ColumnByField(f->FieldName()) : nullptr;
    return CellEditStyle(c, f, !FReadOnly && FLink->Active() && !FLink->ReadOnly);
}

void TDBGridMv::EditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

void TDBGridMv::DoLookupDropDown(TDataSet *ADataSet, const QString &AFieldName)
{
    if (OnBeforeLookupDropDown)
        OnBeforeLookupDropDown(ADataSet, AFieldName);
    if (OnLookupDropDown)
        OnLookupDropDown(ADataSet, AFieldName);
}

// Deletes the selected rows, or the current record if none is selected. The user is asked first
// and OnDeleteRows second, and either can stop it before anything has changed.
void TDBGridMv::DeleteRows()
{
    TDataSet *ds = DataSet();
    if (!CanDelete || FReadOnly || !ds || !ds->Active() || ds->IsEmpty() || !ds->CanModify())
        return;
    // Taken before the prompt and the handler run, so the rows deleted are those that were
    // selected when the command was given.
    const QList<TBookmark> selected = SelectedRows();
    if (FOptions & dgConfirmDelete) {
        if (!QvControlPrompts::Confirm(selected.size() <= 1 ? kConfirmOne : kConfirmMany, kConfirmCaption))
            return;
    }
    bool go = true;
    if (OnDeleteRows)
        OnDeleteRows(this, go);
    if (!go)
        return;
    // An editor left open would stand over a row that is about to disappear.
    HideEditor();
    if (selected.isEmpty()) {
        ds->Delete();
        return;
    }
    // The controls are held still while the cursor jumps from bookmark to bookmark. Every way out
    // below must enable them again, hence the catch that rethrows.
    ds->DisableControls();
    try {
        for (TBookmark b : selected) {
            // A record may have gone in the meantime, for instance through an earlier deletion;
            // its bookmark is then passed over.
            if (ds->BookmarkValid(b)) {
                ds->GotoBookmark(b);
                ds->Delete();
            }
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    clearSelection();
}

bool TDBGridMv::SortByCol(int AColMv, bool)
{
    TDataSet *ds = DataSet();
    // AColMv counts from one: TitleClick() passes ACol + 1, so the first column arrives as 1 and
    // is looked up as 0.
    TField *f = ColumnField(AColMv - 1);
    if (!ds || !ds->Active() || !f || f->FieldKind() != fkData || f->IsBlob())
        return false;
    QvControlPrompts::ShowMessage(kTipoDatawareInvalido);
    return false;
}

void TDBGridMv::TitleClick(int ACol)
{
    if (TitleSort) {
        // The direction flips from the last successful sort, whichever column that was on. It is
        // stored only after success, so a failed attempt leads the next click to try the same
        // direction again.
        const bool desc = !SortedDesc;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bool sorted = false;
        try {
            sorted = SortByCol(ACol + 1, desc);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            ApplicationShell::HandleException(this, std::current_exception());
        }
        QApplication::restoreOverrideCursor();
        // Only a sort that took place shows as one.
        if (sorted) {
            SortedDesc = desc;
            ColSorted = ACol;
        }
        horizontalHeader()->viewport()->update();
        FFrozen->horizontalHeader()->viewport()->update();
    }
    // A click on a frozen title may sort, but does not move the current cell there, as frozen
    // columns do not hold it.
    if (ACol >= FFixedCols)
        SetSelectedIndex(ACol);
    if (OnTitleClick)
        OnTitleClick(this, ACol);
}

// Opens a tool window with a grid of its own for a nested dataset field. Null is returned if the
// field is missing, is not a dataset field or has no nested dataset. The window belongs to this
// grid and is destroyed with it.
TDBGridMv *TDBGridMv::ShowPopupEditor(const QString &AFieldName, int X, int Y)
{
    TDataSet *ds = DataSet();
    auto *field = ds ? dynamic_cast<TDataSetField *>(ds->FindField(AFieldName)) : nullptr;
    TDataSet *nested = field ? field->NestedDataSet() : nullptr;
    if (!nested)
        return nullptr;
    const QList<TDBGridMv *> popups = findChildren<TDBGridMv *>();
    for (TDBGridMv *g : popups) {
        // A popup already showing the same nested dataset is brought forward instead of opening a
        // second one. A disabled one is not reused.
        if (g->DataSet() == nested && g->isEnabled()) {
            g->window()->show();
            g->window()->raise();
            g->setFocus();
            return g;
        }
    }
    auto *dock = new QWidget(this, Qt::Tool);
    dock->setObjectName(QStringLiteral("PopupEditor%1").arg(field->FieldName()));
    TDBGridMv *grid = nullptr;
    try {
        grid = new TDBGridMv(dock);
        auto *box = new QVBoxLayout(dock);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(grid);
        // Pending edits in the nested dataset are settled before the new grid attaches to it.
        nested->CheckBrowseMode();
        grid->SetDataSet(nested);
        grid->setPalette(palette());
        grid->setFont(font());
        grid->setCursor(cursor());
        grid->setEnabled(isEnabled());
        grid->SetOptions(FOptions);
        // Walks outwards from this grid and takes the actions and menu policy of the first widget
        // that has any, so the popup offers the same context menu as the place it was opened from.
        for (QWidget *w = this; w; w = w->parentWidget()) {
            if (w->contextMenuPolicy() == Qt::ActionsContextMenu || !w->actions().isEmpty()) {
                grid->addActions(w->actions());
                grid->setContextMenuPolicy(w->contextMenuPolicy());
                break;
            }
        }
        QPoint at(X, Y);
        // One default coordinate is enough to drop both; the popup then opens at the lower right
        // corner of the current cell.
        if (X == DefaultPopupPos || Y == DefaultPopupPos)
            at = viewport()->mapToGlobal(visualRect(currentIndex()).bottomRight());
        // The popup is as wide as this grid. If it would pass the screen's right edge it is moved
        // left by its full width: at x = 1500 and 600 wide on a 1920 screen, it goes to 900.
        if (const QScreen *s = screen(); s && at.x() + width() > s->availableGeometry().right())
            at.rx() -= width();
        const int firstRow = grid->rowHeight(0) > 0 ? grid->rowHeight(0) : verticalHeader()->defaultSectionSize();
        // Room for at most ten rows plus 70 pixels. With rows of 22, three records give a height
        // of 136 and twenty-five give 290.
        dock->setGeometry(at.x(), at.y(), width(), firstRow * qMin(int(nested->VisibleRows().size()), 10) + 70);
    } catch (...) {
        delete dock;
        throw;
    }
    // Covers every grid below this one, not just the new one, so popups opened earlier also take
    // over the current settings.
    for (TDBGridMv *g : findChildren<TDBGridMv *>()) {
        g->SetReadOnly(FReadOnly);
        g->CanInsert = CanInsert;
        g->CanDelete = CanDelete;
        g->SetOptions(FOptions);
        g->ReadOnlyPickList = ReadOnlyPickList;
        g->OnTitleClick = OnTitleClick;
        if (FUnOrderTitleColorAssigned)
            g->SetUnOrderTitleColor(FUnOrderTitleColor);
        for (int c = 0; c < g->ColumnCount(); ++c)
            g->setColumnHidden(c, !g->ColumnField(c)->Visible);
        if (TField *f = SelectedField())
            g->window()->setWindowTitle(f->DisplayName());
    }
    dock->show();
    grid->setFocus();
    return grid;
}
