#include "UCWDBGridMv.h"

#include "UQvControlPrompts.h"
#include "UQvControlStylers.h"
#include "UQvStyler.h"
#include "uGridPaintersHelper.h"

#include "data/uFieldsMV.h"
#include "foundation/UEQuarvControl.h"
#include "platform/db/FormatSettings.h"
#include "uQvEditButton.h"

#include "platform/ui/ApplicationShell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QToolTip>
#include <QVBoxLayout>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {

const QString kTipoDatawareInvalido = QStringLiteral("Tipo dataware invalido");
const QString kConfirmOne = QStringLiteral("El registro será borrado, ¿confirma?");
const QString kConfirmMany = QStringLiteral("¿Los registros seleccionados serán borrados ¿Confirma?");
const QString kConfirmCaption = QStringLiteral("Confirmación");
const QString kNotNumeric = QStringLiteral("El valor ingresado %s no es de tipo numérico");
const int kMaxSearch = 32;

QChar decimalSeparator()
{
    return formatSettings().DecimalSeparator;
}

bool isNumericField(const TField *f)
{
    if (!f)
        return false;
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

bool isFloatField(const TField *f)
{
    switch (f->DataType()) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return dynamic_cast<const TDecimalFieldMV *>(f) != nullptr;
    }
}

// A character a numeric field can hold.
bool validNumericChar(const TField *f, QChar c)
{
    if (!f->ValidChars.isEmpty())
        return f->IsValidChar(c);
    if (c.isDigit() || c == u'+' || c == u'-')
        return true;
    return isFloatField(f) && (c == decimalSeparator() || c == u'E' || c == u'e');
}

// The key fields of a lookup field in its own dataset.
TField *lookupKeyField(const TField *f)
{
    if (!f || f->FieldKind() != fkLookup || !f->DataSet())
        return nullptr;
    return f->DataSet()->FindField(f->KeyFields.section(u';', 0, 0).trimmed());
}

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
        FGrid->SetCellDrawingStyle(true);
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
            const int L = rect.left(), T = rect.top(), B = rect.bottom() + 1;
            const int w = fontMetrics().horizontalAdvance(caption) + 6;
            p->save();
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
    QSize sizeHint() const override { return QSize(12, QHeaderView::sizeHint().height()); }
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logical;
        opt.text.clear();
        style()->drawControl(QStyle::CE_Header, &opt, p, this);
        if (TDBGridMvCustomDraw::IsPatched(FGrid) || !FGrid->currentIndex().isValid() ||
            FGrid->currentIndex().row() != logical)
            return;
        // A small black triangle pointing at the row (the header's style may leave a clip behind).
        p->save();
        p->setClipRect(rect);
        const QPoint c = rect.center();
        for (int i = 0; i <= 3; ++i)
            p->fillRect(QRect(c.x() - 2 + i, c.y() - 3 + i, 1, 7 - 2 * i), Qt::black);
        p->restore();
    }

private:
    TDBGridMv *FGrid;
};

} // namespace

// The cell editor of every column.
class TDBGridMvDelegate : public QStyledItemDelegate
{
public:
    explicit TDBGridMvDelegate(TDBGridMv *AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *editor = new TDBGridInplaceEditMV(parent, FGrid, index.column());
        FGrid->EditorCreated(editor);
        return editor;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor)) {
            if (!e->isModified())
                e->setText(index.data(Qt::EditRole).toString());
        }
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<TDBGridInplaceEditMV *>(editor);
        if (!e || !e->isModified() || e->isReadOnly())
            return;
        // A lookup takes its value through its key field when the list closes.
        if (TField *f = FGrid->ColumnField(index.column()); f && f->FieldKind() == fkLookup)
            return;
        ApplicationShell::Guard(FGrid, [&] { model->setData(index, e->text(), Qt::EditRole); });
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
        if (f && isNumericField(f) && f->DisplayFormat.isEmpty() &&
            textToDecimal(index.data(Qt::EditRole).toString(), &value))
            option->text = formatFloat(FGrid->DisplayFormat(), value);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *e = qobject_cast<TDBGridInplaceEditMV *>(object);
            if (e && e->WantsKey(static_cast<QKeyEvent *>(event)))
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
    setHorizontalHeader(new TDBGridMvHeader(this));
    setVerticalHeader(new TDBGridMvIndicator(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setMinimumSectionSize(8);
    FModel->AttachView(this);
    FLink->SetDataSource(FModel->DataSource());
    setItemDelegate(new TDBGridMvDelegate(this));
    setMouseTracking(true);
    setHorizontalScrollMode(ScrollPerPixel);
    setTabKeyNavigation(true);
    FThemedAtCreation = style()->objectName().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;

    // The frozen columns: a second view over the same model and selection.
    FFrozen->setObjectName(QStringLiteral("FrozenView"));
    FFrozen->setModel(FModel);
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
    FFrozen->viewport()->installEventFilter(this);
    FFrozen->horizontalHeader()->viewport()->installEventFilter(this);
    FFrozen->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozen->verticalScrollBar(), &QScrollBar::setValue);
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
    SetOptions(FOptions);
}

TDBGridMv::~TDBGridMv()
{
    // Whoever listens may be going away too.
    OnLinkActive = nullptr;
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
    setShowGrid(FOptions & (dgColLines | dgRowLines));
    FFrozen->setShowGrid(showGrid());
    setSelectionBehavior((FOptions & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((FOptions & dgMultiSelect) ? ExtendedSelection : SingleSelection);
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

void TDBGridMv::ApplyFixedCols()
{
    TDataSet *ds = DataSet();
    const int count = FModel->columnCount();
    if (ds && ds->Active() && count > 0) {
        // At least one column scrolls.
        FFixedCols = qMin(FFixedCols, count - 1);
        const QModelIndex cur = currentIndex();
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

void TDBGridMv::UpdateFrozenGeometry()
{
    const bool show = FFixedCols > 0 && FModel->columnCount() > FFixedCols;
    FFrozen->setVisible(show);
    if (!show)
        return;
    int width = 0;
    for (int c = 0; c < FFixedCols; ++c)
        width += columnWidth(c);
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    FFrozen->horizontalHeader()->setFixedHeight(headerHeight);
    FFrozen->setGeometry(left, frameWidth(), width, viewport()->height() + headerHeight);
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
    for (int c = 0; c < ColumnCount(); ++c)
        if (const TField *f = ColumnField(c); f && isNumericField(f) && f->DisplayFormat.isEmpty())
            resizeColumnToContents(c);
    LayoutChanged();
    viewport()->update();
}

void TDBGridMv::LayoutChanged()
{
    for (int r = 0; r < FModel->rowCount(); ++r)
        FFrozen->setRowHeight(r, rowHeight(r));
    ApplyFixedCols();
    FFrozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
}

QModelIndex TDBGridMv::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // The frozen columns are out of the way of the keys.
    if (next.isValid() && FFixedCols > 0 && next.column() < FFixedCols && !(FOptions & dgRowSelect)) {
        const QModelIndex cur = currentIndex();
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
    verticalHeader()->viewport()->update();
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
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void TDBGridMv::SetSelectedIndex(int ACol)
{
    const int row = currentIndex().isValid() ? currentIndex().row() : qMax(0, FModel->CurrentRow());
    if (ACol >= 0 && ACol < ColumnCount() && row < FModel->rowCount())
        setCurrentIndex(FModel->index(row, ACol));
}

TField *TDBGridMv::SelectedField() const { return ColumnField(SelectedIndex()); }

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
    const QString hint = toolTip();
    if (hint.isEmpty())
        return;
    QString text = hint;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    FColHints = text.split(u'\n');
}

QColor TDBGridMv::UnOrderTitleColor() const
{
    return FUnOrderTitleColorAssigned ? FUnOrderTitleColor : QApplication::palette().color(QPalette::Button);
}

void TDBGridMv::SetUnOrderTitleColor(const QColor &AValue)
{
    FUnOrderTitleColor = AValue;
    FUnOrderTitleColorAssigned = true;
    horizontalHeader()->viewport()->update();
}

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
    return EditorShown();
}

void TDBGridMv::HideEditor()
{
    if (EditorShown())
        closeEditor(FEditor, QAbstractItemDelegate::NoHint);
}

void TDBGridMv::EditorCreated(TDBGridInplaceEditMV *AEditor)
{
    FEditor = AEditor;
    emit editorOpened();
}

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

void TDBGridMv::DeleteRows()
{
    TDataSet *ds = DataSet();
    if (!CanDelete || FReadOnly || !ds || !ds->Active() || ds->IsEmpty() || !ds->CanModify())
        return;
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
    HideEditor();
    if (selected.isEmpty()) {
        ds->Delete();
        return;
    }
    ds->DisableControls();
    try {
        for (TBookmark b : selected) {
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
    TField *f = ColumnField(AColMv - 1);
    if (!ds || !ds->Active() || !f || f->FieldKind() != fkData || f->IsBlob())
        return false;
    QvControlPrompts::ShowMessage(kTipoDatawareInvalido);
    return false;
}

void TDBGridMv::TitleClick(int ACol)
{
    if (TitleSort) {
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
    if (ACol >= FFixedCols)
        SetSelectedIndex(ACol);
    if (OnTitleClick)
        OnTitleClick(this, ACol);
}

TDBGridMv *TDBGridMv::ShowPopupEditor(const QString &AFieldName, int X, int Y)
{
    TDataSet *ds = DataSet();
    auto *field = ds ? dynamic_cast<TDataSetField *>(ds->FindField(AFieldName)) : nullptr;
    TDataSet *nested = field ? field->NestedDataSet() : nullptr;
    if (!nested)
        return nullptr;
    const QList<TDBGridMv *> popups = findChildren<TDBGridMv *>();
    for (TDBGridMv *g : popups) {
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
        nested->CheckBrowseMode();
        grid->SetDataSet(nested);
        grid->setPalette(palette());
        grid->setFont(font());
        grid->setCursor(cursor());
        grid->setEnabled(isEnabled());
        grid->SetOptions(FOptions);
        for (QWidget *w = this; w; w = w->parentWidget()) {
            if (w->contextMenuPolicy() == Qt::ActionsContextMenu || !w->actions().isEmpty()) {
                grid->addActions(w->actions());
                grid->setContextMenuPolicy(w->contextMenuPolicy());
                break;
            }
        }
        QPoint at(X, Y);
        if (X == DefaultPopupPos || Y == DefaultPopupPos)
            at = viewport()->mapToGlobal(visualRect(currentIndex()).bottomRight());
        if (const QScreen *s = screen(); s && at.x() + width() > s->availableGeometry().right())
            at.rx() -= width();
        const int firstRow = grid->rowHeight(0) > 0 ? grid->rowHeight(0) : verticalHeader()->defaultSectionSize();
        dock->setGeometry(at.x(), at.y(), width(), firstRow * qMin(int(nested->VisibleRows().size()), 10) + 70);
    } catch (...) {
        delete dock;
        throw;
    }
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

bool TDBGridMv::LeftBlocked() const
{
    return FFixedCols > 0 && !(FOptions & dgRowSelect) && SelectedIndex() <= FFixedCols;
}

bool TDBGridMv::KeyDown(int &AKey, Qt::KeyboardModifiers &AShift)
{
    if (FReadOnly || !(FOptions & dgEditing))
        return true;
    if (OnKeyDown) {
        OnKeyDown(this, AKey, AShift);
        if (AKey == 0)
            return false;
    }
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active()) {
        AKey = 0;
        return false;
    }
    if (ReadOnlyPickList && EditorShown()) {
        TColumn *c = Column(SelectedIndex());
        static const QList<int> allowed = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                           Qt::Key_Escape, Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_End,
                                           Qt::Key_Home,   Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,
                                           Qt::Key_Down};
        if (c && !c->PickList.join(QString()).isEmpty() && !allowed.contains(AKey)) {
            AKey = 0;
            return false;
        }
    }
    const bool ctrl = AShift & Qt::ControlModifier;
    switch (AKey) {
    case Qt::Key_Home:
        if (ctrl) {
            AKey = 0;
        } else if (ColumnCount() > 1 && !(FOptions & dgRowSelect)) {
            SetSelectedIndex(FFixedCols);
            AKey = 0;
        }
        break;
    case Qt::Key_End:
        if (ctrl)
            AKey = 0;
        break;
    case Qt::Key_Up:
        if (ctrl) {
            ds->First();
            AKey = 0;
        } else if (OnArrowUp) {
            OnArrowUp(this);
            AKey = 0;
        }
        break;
    case Qt::Key_Down:
        if (ctrl) {
            ds->Last();
            AKey = 0;
        } else if (OnArrowDown) {
            OnArrowDown(this);
            AKey = 0;
        } else if (!CanInsert) {
            // Down on the last row never starts a new one.
            ds->MoveBy(1);
            if (ds->Eof())
                AKey = 0;
            else
                ds->MoveBy(-1);
        }
        break;
    case Qt::Key_Left:
        if (LeftBlocked())
            AKey = 0;
        break;
    case Qt::Key_Insert:
        if (ctrl && CanInsert)
            AShift &= ~Qt::ControlModifier;
        else
            AKey = 0;
        break;
    case Qt::Key_Delete:
        DeleteRows();
        AKey = 0;
        break;
    case Qt::Key_F7:
        if (!ctrl && !EditorShown()) {
            if (ShowEditor()) {
                if (FEditor->EditStyle() == esEllipsis)
                    FEditor->ClickButton();
                else
                    HideEditor();
            }
            AKey = 0;
        }
        break;
    default:
        break;
    }
    return AKey != 0;
}

bool TDBGridMv::KeyPress(QChar &AKey, bool APaste)
{
    if (FReadOnly || !(FOptions & dgEditing))
        return true;
    if (ReadOnlyPickList && EditorShown()) {
        TColumn *c = Column(SelectedIndex());
        if (c && !c->PickList.join(QString()).isEmpty())
            AKey = QChar();
    }
    if (!AKey.isNull() && APaste) {
        if (!EditorShown())
            ShowEditor();
        if (EditorShown() && !FEditor->hasSelectedText() && FEditor->cursorPosition() == 0)
            FEditor->selectAll();
    }
    if (!AKey.isNull() && isNumericField(SelectedField()) && !NumericKeyAllowed(AKey, APaste))
        AKey = QChar();
    if (AKey.isNull()) {
        QvControlPrompts::Beep();
        return false;
    }
    if (APaste) {
        if (EditorShown()) {
            FEditor->paste();
            FEditor->setCursorPosition(0);
            FEditor->deselect();
            // As Enter: the cell takes the text and the editor goes.
            commitData(FEditor);
            HideEditor();
        }
        return false;
    }
    return true;
}

bool NumericCellKeyAllowed(TField *AField, QLineEdit *AEditor, QChar &AKey, bool APaste,
                           const std::function<bool()> &AStartEdit)
{
    TField *f = AField;
    const QString format = !f->EditFormat.trimmed().isEmpty() && f->EditMask.isEmpty() ? f->EditFormat : QString();
    const QString text = AEditor ? AEditor->text() : QString();
    const int selStart = AEditor && AEditor->hasSelectedText() ? AEditor->selectionStart()
                                                               : (AEditor ? AEditor->cursorPosition() : 0);
    const int selLength = AEditor ? int(AEditor->selectedText().size()) : 0;
    auto withInput = [&](const QString &input) { return text.left(selStart) + input + text.mid(selStart + selLength); };
    const QChar sep = decimalSeparator();
    auto fits = [&](const QString &t) {
        if (format.isEmpty())
            return true;
        // A sign takes no position.
        QString digits = t;
        const qsizetype sign = digits.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        if (sign >= 0)
            digits.remove(sign, 1);
        return QvEditButton::FitsDigits(digits, format, sep);
    };

    if (APaste) {
        const QString clip = QGuiApplication::clipboard()->text();
        if (clip.isEmpty())
            return true;
        const QString t = withInput(clip);
        for (QChar c : t) {
            if (!validNumericChar(f, c))
                throw EQuarvControl(qcNotNumeric, FillQuarvText(kNotNumeric, {t}), t);
        }
        return fits(t);
    }
    if (AKey.isDigit())
        return fits(withInput(AKey));
    if (AKey == u'-' || AKey == u'+') {
        if (!text.isEmpty() && selLength == text.size())
            return true;
        // The sign only: a sign there goes away, else the typed one goes in front.
        const qsizetype sign = text.indexOf(QRegularExpression(QStringLiteral("[+-]")));
        const QString changed = sign >= 0 ? QString(text).remove(sign, 1) : AKey + text;
        // Read-only is read-only: a cell that cannot be written shows no sign of its own.
        if (fits(changed) && AEditor && !AEditor->isReadOnly() && AStartEdit()) {
            const int caret = AEditor->cursorPosition() == 0 && sign < 0 ? 1 : int(changed.size());
            AEditor->setText(changed);
            AEditor->setModified(true);
            AEditor->setCursorPosition(caret);
        }
        return false;
    }
    if (AKey == sep) {
        // Without a format a whole-number field takes no separator, a fractional one takes one.
        const TFieldType t = f->DataType();
        const bool fractional = t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
        return (format.isEmpty() ? fractional : format.contains(u'.')) && !text.contains(sep);
    }
    return true;
}

bool TDBGridMv::NumericKeyAllowed(QChar &AKey, bool APaste)
{
    TField *f = SelectedField();
    return NumericCellKeyAllowed(f, FEditor.data(), AKey, APaste, [&] {
        if (FReadOnly || !f->CanModify() || !DataSource())
            return false;
        DataSource()->Edit();
        TDataSet *ds = DataSource()->DataSet();
        return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    });
}

void TDBGridMv::keyPressEvent(QKeyEvent *e)
{
    ApplicationShell::Guard(this, [&] { HandleKey(e); });
    e->accept();
}

void TDBGridMv::HandleKey(QKeyEvent *e)
{
    // A shortcut of the column's own menu wins.
    if (TColumn *c = Column(SelectedIndex()); c && c->PopupMenu) {
        const QKeySequence pressed(e->keyCombination());
        for (QAction *a : c->PopupMenu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                a->trigger();
                return;
            }
        }
    }
    int key = e->key();
    Qt::KeyboardModifiers shift = e->modifiers();
    if (!KeyDown(key, shift))
        return;
    const bool paste = e->matches(QKeySequence::Paste);
    if (paste) {
        QChar v(u'\x16');
        ApplicationShell::Guard(this, [&] { KeyPress(v, true); });
        return;
    }
    BaseKey(key, shift, e);
}

void TDBGridMv::BaseKey(int AKey, Qt::KeyboardModifiers AShift, QKeyEvent *e)
{
    TDataSet *ds = DataSet();
    const bool editing = !FReadOnly && (FOptions & dgEditing) && ds && ds->Active() && ds->CanModify();
    if (AKey == Qt::Key_Insert && !(AShift & Qt::ControlModifier)) {
        if (editing)
            ds->Insert();
        return;
    }
    if (AKey == Qt::Key_Escape && ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        ds->Cancel();
        return;
    }
    if (AKey == Qt::Key_Down && !(AShift & Qt::ControlModifier) && editing && ds->State() != dsInsert &&
        currentIndex().row() == FModel->rowCount() - 1) {
        ds->Append();
        return;
    }
    if (AKey == e->key() && AShift == e->modifiers()) {
        QTableView::keyPressEvent(e);
        return;
    }
    QKeyEvent changed(QEvent::KeyPress, AKey, AShift, e->text());
    QTableView::keyPressEvent(&changed);
}

void TDBGridMv::mousePressEvent(QMouseEvent *e)
{
    viewport()->update();
    QTableView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && OnMouseDown)
        OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint());
}

void TDBGridMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        const int col = columnAt(e->position().toPoint().x());
        if (col >= FFixedCols && col >= 0)
            SetSelectedIndex(col);
    }
    QTableView::mouseReleaseEvent(e);
}

void TDBGridMv::mouseMoveEvent(QMouseEvent *e)
{
    if (FViewColHint) {
        const int col = columnAt(e->position().toPoint().x());
        if (col >= 0 && col != FHintCol) {
            FHintCol = col;
            QToolTip::hideText();
            setToolTip(FColHints.value(col));
        }
    }
    QTableView::mouseMoveEvent(e);
}

void TDBGridMv::contextMenuEvent(QContextMenuEvent *e)
{
    // The column under the mouse shows its own menu.
    const int col = columnAt(e->pos().x());
    TColumn *c = col >= 0 ? Column(col) : nullptr;
    if (c && c->PopupMenu) {
        c->PopupMenu->popup(e->globalPos());
        e->accept();
        return;
    }
    QTableView::contextMenuEvent(e);
}

bool TDBGridMv::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == FFrozen->viewport() &&
        (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick)) {
        // A press on a frozen column is a press on the row's indicator.
        auto *m = static_cast<QMouseEvent *>(AEvent);
        const int row = FFrozen->rowAt(m->position().toPoint().y());
        if (row >= 0) {
            setFocus(Qt::MouseFocusReason);
            const int col = qMax(SelectedIndex(), FFixedCols);
            if ((FOptions & dgMultiSelect) && (m->modifiers() & Qt::ControlModifier))
                selectionModel()->select(FModel->index(row, 0),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            else
                setCurrentIndex(FModel->index(row, col));
        }
        return true;
    }
    if (AObject == FFrozen->viewport() && AEvent->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(viewport(), AEvent);
        return true;
    }
    return QTableView::eventFilter(AObject, AEvent);
}

// --- TDBGridInplaceEditMV --------------------------------------------------------------------

TDBGridInplaceEditMV::TDBGridInplaceEditMV(QWidget *AParent, TInplaceEditHost *AHost, int AColumn)
    : QLineEdit(AParent), FHost(AHost), FColumn(AColumn),
      FButtonWidth(AHost->EditHostWidget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, AHost->EditHostWidget())),
      FLookupSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("InplaceEditor"));
    setFrame(false);
    setMouseTracking(true);
    FEditStyle = FHost->EditStyleFor(FColumn);
    TColumn *c = FHost->EditColumn(FColumn);
    TField *f = FHost->EditField(FColumn);
    setReadOnly((c && c->ReadOnly) || (f && !f->CanModify() && f->FieldKind() != fkLookup) || FHost->EditReadOnly());
    setFont(FHost->EditHostWidget()->font());
    if (FEditStyle != esSimple)
        setTextMargins(0, 0, FButtonWidth + 2, 0);
    if (f && isNumericField(f))
        setAlignment(Qt::AlignRight);
}

TDBGridInplaceEditMV::~TDBGridInplaceEditMV()
{
    if (FDataList)
        FDataList->SetListSource(nullptr, QString(), QString());
}

QRect TDBGridInplaceEditMV::ButtonRect() const
{
    if (FEditStyle == esSimple)
        return {};
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(0, 0, FButtonWidth, height());
    return QRect(width() - FButtonWidth, 0, FButtonWidth, height());
}

QWidget *TDBGridInplaceEditMV::ActiveList() const
{
    if (FEditStyle == esPickList)
        return FPickList.get();
    if (FEditStyle == esDataList)
        return FDataList.get();
    return nullptr;
}

bool TDBGridInplaceEditMV::CanModifyLookupKey() const
{
    TField *f = FHost->EditField(FColumn);
    TField *key = lookupKeyField(f);
    TDataSet *ds = FHost->EditDataSource()->DataSet();
    return key && key->CanModify() && ds && ds->CanModify() && !FHost->EditReadOnly();
}

void TDBGridInplaceEditMV::DropDown()
{
    if (FListVisible || (FEditStyle != esPickList && FEditStyle != esDataList))
        return;
    TColumn *c = FHost->EditColumn(FColumn);
    TField *f = FHost->EditField(FColumn);
    if (!c || !f)
        return;
    QWidget *list = nullptr;
    if (FEditStyle == esPickList) {
        if (!FPickList) {
            FPickList = std::make_unique<TPopupListbox>();
            FPickList->OnCloseUp = [this](bool inside) { CloseUp(inside); };
        }
        FPickList->clear();
        FPickList->addItems(c->PickList);
        FPickList->setFont(FHost->EditHostWidget()->font());
        const int rows = qMin(int(c->PickList.size()), c->DropDownRows);
        const int itemHeight = qMax(11, FPickList->sizeHintForRow(0));
        int widest = width();
        for (int i = 0; i < FPickList->count(); ++i)
            widest = qMax(widest, FPickList->sizeHintForColumn(0) + 2 * FPickList->frameWidth() + 4);
        FPickList->resize(widest, qMax(1, rows) * itemHeight + 4);
        FPickList->setCurrentRow(-1);
        FPickList->clearSelection();
        if (!f->IsNull()) {
            const QList<QListWidgetItem *> same = FPickList->findItems(f->Text(false), Qt::MatchExactly);
            if (!same.isEmpty())
                FPickList->setCurrentItem(same.first());
        }
        list = FPickList.get();
    } else {
        if (!FDataList) {
            FDataList = std::make_unique<TPopupDataListMv>();
            FDataList->OnCloseUp = [this](bool inside) { CloseUp(inside); };
        }
        FSavedText = f->DisplayText();
        FDataList->RowCount = c->DropDownRows;
        FHost->EditLookupDropDown(f->LookupDataSet, f->LookupResultField);
        FLookupSource->SetDataSet(f->LookupDataSet);
        const QString listFields = c->PickList.isEmpty() ? f->LookupResultField : c->PickList.join(u';');
        FDataList->SetListSource(f->LookupDataSet, f->LookupKeyFields.section(u';', 0, 0), listFields);
        FDataList->setFont(FHost->EditHostWidget()->font());
        int listWidth = width();
        FDataList->ListFieldIndex = 0;
        if (c->PickList.size() >= 2) {
            listWidth = 0;
            const int a = QFontMetrics(FHost->EditHostWidget()->font()).horizontalAdvance(u'a');
            for (int i = 0; i < c->PickList.size(); ++i) {
                TField *lf = f->LookupDataSet ? f->LookupDataSet->FindField(c->PickList.at(i)) : nullptr;
                const int w = (lf ? qMax(lf->DisplayWidth, lf->Size()) : 10) * a;
                FDataList->setColumnWidth(i, w);
                listWidth += w;
                if (c->PickList.at(i).compare(f->LookupResultField, Qt::CaseInsensitive) == 0 &&
                    FDataList->ListFieldIndex == 0)
                    FDataList->ListFieldIndex = i;
            }
            listWidth += 2 * FDataList->frameWidth();
        } else {
            FDataList->setColumnWidth(0, listWidth - 2 * FDataList->frameWidth());
        }
        const int rowHeight = FDataList->verticalHeader()->defaultSectionSize();
        FDataList->resize(listWidth, c->DropDownRows * rowHeight + 2 * FDataList->frameWidth());
        if (TField *key = lookupKeyField(f))
            FDataList->SetKeyValue(key->Value());
        list = FDataList.get();
    }
    PlaceList(list);
    list->show();
    FListVisible = true;
    // The list follows the window when it moves.
    window()->installEventFilter(this);
    update();
}

void TDBGridInplaceEditMV::PlaceList(QWidget *list)
{
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen(); s && at.y() + list->height() > s->availableGeometry().bottom())
        at = mapToGlobal(QPoint(0, -list->height()));
    list->move(at);
}

bool TDBGridInplaceEditMV::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == window() && FListVisible && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        if (QWidget *list = ActiveList())
            PlaceList(list);
    return QLineEdit::eventFilter(watched, e);
}

bool TDBGridInplaceEditMV::event(QEvent *e)
{
    // A press anywhere but on the editor and its list closes the list, not accepting.
    if (e->type() == platform::ui::CancelModeEvent::type()) {
        QWidget *sender = static_cast<platform::ui::CancelModeEvent *>(e)->Sender();
        QWidget *list = ActiveList();
        if (FListVisible && sender != this && !(list && (sender == list || list->isAncestorOf(sender))))
            CloseUp(false);
        return true;
    }
    return QLineEdit::event(e);
}

void TDBGridInplaceEditMV::CloseUp(bool AAccept)
{
    if (!FListVisible)
        return;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    TField *f = FHost->EditField(FColumn);
    TDataSet *ds = FHost->EditDataSource()->DataSet();
    if (FEditStyle == esDataList && FDataList) {
        const DbValue value = FDataList->KeyValue();
        FDataList->hide();
        FDataList->SetListSource(nullptr, QString(), QString());
        FDataList->ClearSearch();
        FLookupSource->SetDataSet(nullptr);
        FListVisible = false;
        if (AAccept && !value.isEmptyOrNull() && CanModifyLookupKey()) {
            ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                FHost->EditDataSource()->Edit();
                lookupKeyField(f)->SetValue(value);
                setText(f->DisplayText());
            });
        } else if (!AAccept) {
            setText(FSavedText);
        }
    } else if (FPickList) {
        QListWidgetItem *chosen = FPickList->currentItem();
        const bool selected = chosen && chosen->isSelected();
        const QString value = selected ? chosen->text() : QString();
        FPickList->hide();
        FListVisible = false;
        // Without a chosen item the cell keeps what it had.
        if (AAccept && selected && !isReadOnly() && f && f->CanModify() && ds && ds->CanModify()) {
            ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                FHost->EditDataSource()->Edit();
                f->SetText(value);
                setText(value);
                setModified(false);
            });
        }
    }
    FListVisible = false;
    window()->removeEventFilter(this);
    update();
}

void TDBGridInplaceEditMV::ClickButton()
{
    FHost->EditButtonClick();
}

bool TDBGridInplaceEditMV::WantsKey(const QKeyEvent *e) const
{
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (FListVisible && (enter || key == Qt::Key_Escape) && !(e->modifiers() & Qt::AltModifier))
        return true;
    if (FEditStyle == esEllipsis && enter && e->modifiers() == Qt::ControlModifier)
        return true;
    return false;
}

void TDBGridInplaceEditMV::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // A shortcut of the column's own menu wins.
    if (TColumn *c = FHost->EditColumn(FColumn); c && c->PopupMenu) {
        const QKeySequence pressed(e->keyCombination());
        for (QAction *a : c->PopupMenu->actions()) {
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed) {
                a->trigger();
                return;
            }
        }
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl+Del is the grid's: it deletes the row, not a word of the cell.
    if (key == Qt::Key_Delete && (mods & Qt::ControlModifier)) {
        QKeyEvent copy(QEvent::KeyPress, key, mods, e->text());
        FHost->EditKeyToHost(&copy);
        return;
    }
    // A read-only pick list: the value comes from the list only.
    if (FHost->EditReadOnlyPickList() && FHost->EditColumn(FColumn) &&
        !FHost->EditColumn(FColumn)->PickList.join(QString()).isEmpty()) {
        static const QList<int> allowed = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                           Qt::Key_Escape, Qt::Key_PageUp,  Qt::Key_PageDown, Qt::Key_End,
                                           Qt::Key_Home,   Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,
                                           Qt::Key_Down};
        if (!allowed.contains(key)) {
            if (!e->text().isEmpty())
                QvControlPrompts::Beep();
            return;
        }
    }
    if (FEditStyle == esPickList || FEditStyle == esDataList) {
        if ((enter || key == Qt::Key_Escape) && !alt && FListVisible) {
            CloseUp(enter);
            return;
        }
        if (alt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (FListVisible)
                CloseUp(true);
            else
                DropDown();
            return;
        }
        if (key == Qt::Key_Delete && FEditStyle == esDataList) {
            if (CanModifyLookupKey()) {
                ApplicationShell::Guard(FHost->EditHostWidget(), [&] {
                    FHost->EditDataSource()->Edit();
                    lookupKeyField(FHost->EditField(FColumn))->Clear();
                    clear();
                    setModified(false);
                });
            }
            return;
        }
        const bool letterOrDigit = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
        if (letterOrDigit && !(mods & (Qt::AltModifier | Qt::ControlModifier)))
            DropDown();
        if (FListVisible) {
            if (FEditStyle == esPickList) {
                FPickList->HandleKey(e);
            } else {
                FDataList->HandleKey(e);
                setText(FDataList->SearchText());
                end(false);
            }
            return;
        }
    }
    auto toGrid = [&] {
        QKeyEvent copy(QEvent::KeyPress, key, mods, e->text());
        FHost->EditKeyToHost(&copy);
    };
    const bool ctrl = mods & Qt::ControlModifier;
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = int(selectedText().size());
    if (key == Qt::Key_Left &&
        (ctrl || (selStart == 0 && (selLength == 0 || selLength == text().size())))) {
        toGrid();
        return;
    }
    if (key == Qt::Key_Right &&
        (ctrl || (selStart + selLength == text().size() && (selLength == 0 || selStart == 0)))) {
        toGrid();
        return;
    }
    if (FEditStyle == esEllipsis && ((enter && mods == Qt::ControlModifier) || key == Qt::Key_F7)) {
        ClickButton();
        return;
    }
    if ((mods & Qt::KeypadModifier) && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        toGrid();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        toGrid();
        return;
    }
    const bool paste = e->matches(QKeySequence::Paste);
    const QString typed = e->text();
    if (paste || (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(mods & (Qt::ControlModifier | Qt::AltModifier)))) {
        QChar ch = paste ? QChar(u'\x16') : typed.at(0);
        bool go = false;
        QPointer<TDBGridInplaceEditMV> self(this);
        ApplicationShell::Guard(FHost->EditHostWidget(), [&] { go = FHost->EditKeyPress(ch, paste); });
        if (!go || !self)
            return;
    }
    QLineEdit::keyPressEvent(e);
}

void TDBGridInplaceEditMV::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && ButtonRect().contains(e->position().toPoint())) {
        if (FListVisible) {
            CloseUp(false);
        } else if (FEditStyle == esEllipsis) {
            FPressed = true;
            update();
        } else {
            FTracking = true;
            DropDown();
        }
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TDBGridInplaceEditMV::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(ButtonRect().contains(e->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (FTracking && FListVisible) {
        // Onto the open list: the list takes over the press.
        QWidget *list = ActiveList();
        const QPoint g = mapToGlobal(e->position().toPoint());
        if (list && list->geometry().contains(g)) {
            FTracking = false;
            releaseMouse();
            QMouseEvent press(QEvent::MouseButtonPress, list->mapFromGlobal(g), g, Qt::LeftButton, Qt::LeftButton,
                              e->modifiers());
            QCoreApplication::sendEvent(FEditStyle == esDataList ? FDataList->viewport() : FPickList->viewport(),
                                        &press);
        }
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void TDBGridInplaceEditMV::mouseReleaseEvent(QMouseEvent *e)
{
    FTracking = false;
    if (FPressed) {
        FPressed = false;
        update();
        if (ButtonRect().contains(e->position().toPoint()))
            ClickButton();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TDBGridInplaceEditMV::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (ButtonRect().contains(e->position().toPoint()))
        return;
    QLineEdit::mouseDoubleClickEvent(e);
}

void TDBGridInplaceEditMV::focusOutEvent(QFocusEvent *e)
{
    CloseUp(false);
    QLineEdit::focusOutEvent(e);
}

void TDBGridInplaceEditMV::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    if (FEditStyle == esSimple)
        return;
    QPainter p(this);
    const QRect r = ButtonRect();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = r;
    opt.state |= (FPressed || FListVisible) ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    if (FEditStyle == esEllipsis) {
        const int side = qMax(1, FButtonWidth / 8);
        const int shift = FPressed ? 1 : 0;
        const QPoint c = r.center() + QPoint(shift, shift);
        for (int i = -1; i <= 1; ++i)
            p.fillRect(c.x() - side / 2 + i * 2 * side, c.y() - side / 2, side, side, palette().color(QPalette::ButtonText));
    } else {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = r.adjusted(3, 3, -3, -3);
        if (!ActiveList() && FEditStyle == esDataList && !FHost->EditField(FColumn)->LookupDataSet)
            arrow.state &= ~QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}

// --- TDBLookupListBoxMv ------------------------------------------------------------------------

class TDBLookupListBoxMv::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Set(TDataSet *ds, const QList<TField *> &fields)
    {
        beginResetModel();
        FDataSet = ds;
        FFields = fields;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() || !FDataSet || !FDataSet->Active() ? 0 : int(FDataSet->VisibleRows().size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(FFields.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !FDataSet || index.column() >= FFields.size())
            return {};
        return FDataSet->FieldTextAt(index.row(), FFields.at(index.column()));
    }
    TDataSet *FDataSet = nullptr;
    QList<TField *> FFields;
};

TDBLookupListBoxMv::TDBLookupListBoxMv(QWidget *AOwner)
    : QTableView(AOwner), FModel(new Model(this)), FSource(new TDataSource(this))
{
    setModel(FModel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    horizontalHeader()->setStretchLastSection(true);
    setShowGrid(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&FScrollTimer, &QTimer::timeout, this, [this] {
        const int row = qBound(0, currentIndex().row() + FScrollStep, FModel->rowCount() - 1);
        if (FModel->rowCount() > 0)
            setCurrentIndex(FModel->index(row, 0));
    });
}

TDBLookupListBoxMv::~TDBLookupListBoxMv() = default;

void TDBLookupListBoxMv::SetListSource(TDataSet *ADataSet, const QString &AKeyField, const QString &AListFields)
{
    FSource->SetDataSet(ADataSet);
    FKeyField = AKeyField;
    FListFields.clear();
    QList<TField *> fields;
    if (ADataSet && ADataSet->Active()) {
        for (const QString &name : AListFields.split(u';', Qt::SkipEmptyParts)) {
            if (TField *f = ADataSet->FindField(name.trimmed())) {
                FListFields.append(f->FieldName());
                fields.append(f);
            }
        }
    }
    FModel->Set(ADataSet, fields);
    horizontalHeader()->setStretchLastSection(fields.size() <= 1);
}

TDataSet *TDBLookupListBoxMv::ListDataSet() const { return FModel->FDataSet; }

int TDBLookupListBoxMv::RowOfKey(const DbValue &AValue) const
{
    TDataSet *ds = ListDataSet();
    TField *key = ds ? ds->FindField(FKeyField) : nullptr;
    if (!key || AValue.isEmptyOrNull())
        return -1;
    for (int r = 0; r < FModel->rowCount(); ++r) {
        if (ds->FieldValueAt(r, key).toString() == AValue.toString())
            return r;
    }
    return -1;
}

DbValue TDBLookupListBoxMv::KeyValue() const
{
    TDataSet *ds = ListDataSet();
    TField *key = ds ? ds->FindField(FKeyField) : nullptr;
    const QModelIndex cur = currentIndex();
    if (!key || !cur.isValid() || !selectionModel()->isRowSelected(cur.row(), QModelIndex()))
        return DbValue();
    return ds->FieldValueAt(cur.row(), key);
}

void TDBLookupListBoxMv::SetKeyValue(const DbValue &AValue)
{
    const int row = RowOfKey(AValue);
    if (FModel->rowCount() > 0)
        setCurrentIndex(FModel->index(row >= 0 ? row : 0, 0));
}

void TDBLookupListBoxMv::KeyPress(QChar AKey)
{
    if (OnKeyPress) {
        OnKeyPress(this, AKey);
        if (AKey.isNull())
            return;
    }
    const ushort c = AKey.unicode();
    if (c == 8 || c == 0x16)
        FSearchText.chop(1);
    else if (c == 27)
        FSearchText.clear();
    else if (c >= 32 && FSearchText.size() < kMaxSearch)
        FSearchText.append(AKey);
    else
        return;
    Search();
    update();
}

void TDBLookupListBoxMv::Search()
{
    TDataSet *ds = ListDataSet();
    if (!CanChange || !ds || FSearchText.isEmpty() || FListFields.isEmpty())
        return;
    TField *f = ds->FindField(FListFields.value(ListFieldIndex, FListFields.first()));
    if (!f)
        return;
    const int rows = FModel->rowCount();
    const DbType type = columnTypeOf(f->DataType());
    if (type == DbType::String || f->DataType() == ftString || f->DataType() == ftWideString ||
        f->DataType() == ftFixedChar || f->DataType() == ftMemo) {
        for (int r = 0; r < rows; ++r) {
            if (ds->FieldTextAt(r, f).startsWith(FSearchText, Qt::CaseInsensitive)) {
                setCurrentIndex(FModel->index(r, 0));
                return;
            }
        }
        return;
    }
    if (!isIntegerType(type) && !isFloatType(type))
        return;
    // Numbers: when nothing begins with what was typed, the last character goes, and so on.
    QString text = FSearchText;
    int found = -1;
    const int passes = int(text.size());
    for (int pass = 0; pass < passes && found < 0; ++pass) {
        for (int r = 0; r < rows; ++r) {
            const QString value = QString::number(ds->FieldValueAt(r, f).toInt64());
            if (value.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                found = r;
                break;
            }
        }
        if (found < 0 && text.size() >= 2)
            text.chop(1);
    }
    FSearchText = text;
    if (rows > 0)
        setCurrentIndex(FModel->index(found >= 0 ? found : rows - 1, 0));
}

void TDBLookupListBoxMv::HandleKey(QKeyEvent *e)
{
    keyPressEvent(e);
}

void TDBLookupListBoxMv::keyPressEvent(QKeyEvent *e)
{
    const QString typed = e->text();
    if (e->key() == Qt::Key_Backspace) {
        KeyPress(QChar(8));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        KeyPress(QChar(27));
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        KeyPress(QChar(0x16));
        return;
    }
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        KeyPress(typed.at(0));
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDBLookupListBoxMv::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        const int row = rowAt(e->position().toPoint().y());
        if (row >= 0)
            setCurrentIndex(FModel->index(row, 0));
        FTracking = true;
        return;
    }
    QTableView::mousePressEvent(e);
}

void TDBLookupListBoxMv::mouseMoveEvent(QMouseEvent *e)
{
    if (!FTracking) {
        QTableView::mouseMoveEvent(e);
        return;
    }
    const int y = e->position().toPoint().y();
    const QRect area = viewport()->rect();
    if (y < area.top() || y > area.bottom()) {
        const int distance = y < area.top() ? area.top() - y : y - area.bottom();
        FScrollStep = y < area.top() ? -1 : 1;
        FScrollTimer.start(ScrollInterval(distance));
    } else {
        FScrollTimer.stop();
        const int row = rowAt(y);
        if (row >= 0)
            setCurrentIndex(FModel->index(row, 0));
    }
}

void TDBLookupListBoxMv::mouseReleaseEvent(QMouseEvent *e)
{
    FScrollTimer.stop();
    const bool tracking = FTracking;
    FTracking = false;
    if (e->button() == Qt::LeftButton && tracking && OnCloseUp) {
        OnCloseUp(viewport()->rect().contains(e->position().toPoint()));
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

TPopupDataListMv::TPopupDataListMv(QWidget *AOwner) : TDBLookupListBoxMv(AOwner)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
}

// --- TPopupListbox ---------------------------------------------------------------------------

TPopupListbox::TPopupListbox() : QListWidget(nullptr)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setSelectionMode(SingleSelection);
    TickCount = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

void TPopupListbox::KeyPress(QChar AKey)
{
    const ushort c = AKey.unicode();
    if (c == 8 || c == 27) {
        FSearchText.clear();
        return;
    }
    if (c < 32)
        return;
    const qint64 now = TickCount ? TickCount() : 0;
    if (now - FSearchTickCount > 2000)
        FSearchText.clear();
    FSearchTickCount = now;
    if (FSearchText.size() < kMaxSearch)
        FSearchText.append(AKey);
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(FSearchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            break;
        }
    }
}

void TPopupListbox::HandleKey(QKeyEvent *e)
{
    keyPressEvent(e);
}

void TPopupListbox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape) {
        FSearchText.clear();
        return;
    }
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        KeyPress(typed.at(0));
        return;
    }
    QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    if (OnCloseUp)
        OnCloseUp(rect().contains(e->position().toPoint()));
}
