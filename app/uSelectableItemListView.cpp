/*
 * Runs a list of records that the user can tick, search, filter and step through, fed by a data
 * set. Init builds the grid and its model; SetDatabinding then attaches a source, rebuilds the
 * items and restores earlier selections. Data set events reach the model through its link, which
 * repaints, recounts the rows or moves the focus. Keys and clicks meet in SelectRecord, which asks
 * a handler, toggles the tick and reports the change. Ticks are held in FChecks by row position,
 * while the chosen keys are kept separately so that they can be ticked again after a new binding.
 */
#include "uSelectableItemListView.h"

#include "uAlphaNumericScrollbar.h"
#include "uControlAlign.h"
#include "uGraphics.h"
#include "uGridScrollWrapper.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

using platform::db::DbValue;
using platform::db::TDataLink;
using platform::db::TDataSet;
using platform::db::TDataSource;
using platform::db::TField;

// ---- the records as the grid sees them ----

class TItemListModel : public QAbstractListModel
{
public:
    explicit TItemListModel(TSelectableItemListView *view) : m_view(view), m_link(this) {}
    // Detaches while the whole model still exists, so the link cannot call Reload or FollowCursor
    // on a half-destroyed object.
    ~TItemListModel() override { m_link.SetDataSource(nullptr); }

    void SetSource(TDataSource *source)
    {
        m_link.SetDataSource(source);
        Reload();
    }
    TDataSource *Source() const { return m_link.DataSource(); }
    TDataSet *DataSet() const { return m_link.DataSource() ? m_link.DataSource()->DataSet() : nullptr; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Rows exist only under the invalid root index; a valid parent is itself a list entry and
        // has no children.
        return parent.isValid() ? 0 : m_rows;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows)
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            QStringList texts;
            // Items 0 and 1 are the tick and the row number, so the text starts at item 2. Two
            // visible fields holding "Red" and "Large" give "Red Large".
            for (int i = 2; i < int(m_view->Items().size()); ++i)
                if (m_view->Items()[size_t(i)].Visible)
                    texts << m_view->ItemText(index.row(), i);
            return texts.join(QLatin1Char(' '));
        }
        return QVariant();
    }

    // The row count is cached between the begin and end of the reset, so the view never sees it
    // change outside one. A reset makes the list forget its hidden rows and current index, which
    // is why DataChanged comes last and puts the filter and the focus back.
    void Reload()
    {
        beginResetModel();
        TDataSet *ds = DataSet();
        m_rows = ds && ds->Active() ? int(ds->VisibleRows().size()) : 0;
        endResetModel();
        m_view->DataChanged();
    }
    void FollowCursor() { m_view->FollowDataSet(); }

private:
    class Link : public TDataLink
    {
    public:
        explicit Link(TItemListModel *m) : m_model(m) {}

    protected:
        void ActiveChanged() override { m_model->Reload(); }
        void LayoutChanged() override { m_model->Reload(); }
        void DataSetChanged() override { m_model->Reload(); }
        void DataSetScrolled(int) override { m_model->FollowCursor(); }
        // An edit can make a record enter or leave the visible rows. If the count differs from the
        // cached one a full reload is needed; otherwise announcing changed data for the whole
        // range is enough and keeps the current index.
        void RecordChanged(TField *) override
        {
            if (m_model->DataSet() && int(m_model->DataSet()->VisibleRows().size()) != m_model->m_rows)
                m_model->Reload();
            else
                emit m_model->dataChanged(m_model->index(0), m_model->index(std::max(0, m_model->m_rows - 1)));
        }

    private:
        TItemListModel *m_model;
    };

    TSelectableItemListView *m_view;
    Link m_link;
    int m_rows = 0;
};

// ---- grid widget ----

TItemGridView::TItemGridView(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("grdItems"));
}

void TItemGridView::keyPressEvent(QKeyEvent *e)
{
    // The handler sees the key before the list does, and returning true swallows it: neither the
    // list's own navigation nor OnKeyPress then runs.
    if (OnKeyDown && OnKeyDown(e))
        return;
    QListView::keyPressEvent(e);
    // Keys that produce no text, such as the arrows, are not reported as key presses.
    if (OnKeyPress && !e->text().isEmpty())
        OnKeyPress(e);
}

// ---- list view ----

void TSelectableItemListView::Init(QWidget *Owner)
{
    // The order matters. The virtual CreateView supplies the grid, the model needs the grid as
    // parent, and ApplyStyles reads the styles that CreateStyles made. These calls sit outside the
    // constructor because virtual calls made there would not reach a derived class.
    FGrid = CreateView(Owner);
    FModel = new TItemListModel(this);
    FModel->setParent(FGrid);
    // Must come before SetupGrid, which connects to the selection model; a view has none until it
    // is given a model.
    FGrid->setModel(FModel);
    FItemsCellHeight.clear();
    CreateStyles();
    SetupGrid();
    ApplyStyles();
}

// The grid is not deleted here, so it may outlive this object. Every callback, event filter and
// connection that leads back here has to be cut first.
TSelectableItemListView::~TSelectableItemListView()
{
    if (FGrid) {
        FGrid->OnKeyDown = nullptr;
        FGrid->OnKeyPress = nullptr;
        FGrid->removeEventFilter(this);
        FGrid->viewport()->removeEventFilter(this);
        disconnect(FGrid, nullptr, this, nullptr);
        if (FGrid->selectionModel())
            disconnect(FGrid->selectionModel(), nullptr, this, nullptr);
        // Dropping the source leaves the model with zero rows, so a surviving grid has no record
        // whose text it could request from this view.
        if (FModel)
            FModel->SetSource(nullptr);
    }
    // The wrapper was given both actions, so it goes before they are deleted.
    FScrollWrapper.reset();
    delete FActScrollUp;
    delete FActScrollDown;
}

void TSelectableItemListView::CreateStyles()
{
    const auto style = [](quint32 colour) {
        auto s = std::make_shared<TGridStyle>();
        s->Color = WinColor(colour);
        return s;
    };
    FStyle1 = style(Style1Color);
    FStyle1->Font = QFont(QStringLiteral("Segoe UI"));
    FStyle1->HasFont = true;
    FStyle1->TextColor = Qt::white;
    FStyle1->HasTextColor = true;
    FStyle2 = style(Style2Color);
    FStyle3 = style(Style3Color);
    FStyle4 = style(Style4Color);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(18);
    FStyle4->Font = f;
    FStyle4->HasFont = true;
    FStyle4->TextColor = Qt::white;
    FStyle4->HasTextColor = true;
}

// Numbers outside 1 to 4 give the external style, which can be null; CellBrush checks for that
// before using it.
TGridStylePtr TSelectableItemListView::Style(int n) const
{
    switch (n) {
    case 1: return FStyle1;
    case 2: return FStyle2;
    case 3: return FStyle3;
    case 4: return FStyle4;
    default: return FStyleExternal;
    }
}

void TSelectableItemListView::ApplyStyles()
{
    // Content shares the FStyle4 object rather than copying it, so a font set later through
    // SetContentFont reaches both.
    FContentStyle = FStyle4;
    QPalette pal = FGrid->palette();
    pal.setColor(QPalette::Base, FStyle1->Color);
    pal.setColor(QPalette::Window, FStyle1->Color);
    FGrid->setPalette(pal);
    FGrid->viewport()->setAutoFillBackground(true);
}

void TSelectableItemListView::SetupGrid()
{
    FGrid->setFrameShape(QFrame::NoFrame);
    QFont f = FGrid->font();
    f.setPointSize(16);
    FGrid->setFont(f);
    // The grid's own selection is switched off because chosen records are tracked as ticks in
    // FChecks. The current index still works and serves as the focused record.
    FGrid->setSelectionMode(QAbstractItemView::NoSelection);
    // Without tracking, moves arrive only while a button is held, and the hint in HandleMouseMove
    // would not follow the pointer.
    FGrid->setMouseTracking(true);
    FGrid->installEventFilter(this);
    FGrid->viewport()->installEventFilter(this);
    // An outside key handler replaces HandleKeyDown entirely. Returning false afterwards lets the
    // list carry out its normal navigation as well.
    FGrid->OnKeyDown = [this](QKeyEvent *e) {
        if (FOnKeyDownEvent) {
            FOnKeyDownEvent(e);
            return false;
        }
        bool handled = false;
        HandleKeyDown(e, handled);
        return handled;
    };
    FGrid->OnKeyPress = [this](QKeyEvent *e) {
        if (FOnKeyPress)
            FOnKeyPress(e);
    };
    // In edit mode a click belongs to the editor, so it does not toggle the record.
    connect(FGrid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (!FEditFields && (QApplication::mouseButtons() & Qt::RightButton) == 0)
            HandleClick(index);
    });
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        if (FOnItemDlbClick)
            FOnItemDlbClick(FSelectedItemKeyValue);
    });
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // FInFocusChange stops recursion: a handler that moves the focus would otherwise
                // be called again from inside itself. Without a key item there is no key to
                // report.
                if (FInFocusChange || !FOnFocusedItemChange || !current.isValid() || KeyItemIndexChecked() < 0)
                    return;
                FInFocusChange = true;
                // Calls a copy, so the handler may replace FOnFocusedItemChange while it is
                // running.
                const TKeyValueEvent handler = FOnFocusedItemChange;
                handler(KeyText(current.row()));
                FInFocusChange = false;
            });
    SetupOptions();
}

void TSelectableItemListView::SetupOptions()
{
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setTextElideMode(Qt::ElideRight);
}

// Watches without consuming: the result is always false, so the grid and its viewport still
// process each event themselves.
bool TSelectableItemListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FGrid) {
        // Completes the scroll that SetFocusedRecordIndex leaves out while the grid is not
        // visible.
        if (event->type() == QEvent::Show && FGrid->currentIndex().isValid())
            FGrid->scrollTo(FGrid->currentIndex());
        else if (event->type() == QEvent::FocusIn)
            HandleFocus(true);
        else if (event->type() == QEvent::FocusOut)
            HandleFocus(false);
    } else if (FGrid && watched == FGrid->viewport() && event->type() == QEvent::MouseMove) {
        HandleMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
    }
    return false;
}

TDataSet *TSelectableItemListView::DataSet() const
{
    return FModel ? FModel->DataSet() : nullptr;
}

TDataSource *TSelectableItemListView::Databinding() const
{
    return FModel ? FModel->Source() : nullptr;
}

// Binds a source, or unbinds with null. Controls are disabled while the source and items are
// swapped and enabled again on both the normal and the failing path, since an exception would
// otherwise leave the data set muted for its other users too.
void TSelectableItemListView::SetDatabinding(TDataSource *Value)
{
    TDataSet *ds = Value ? Value->DataSet() : nullptr;
    if (ds)
        ds->DisableControls();
    // Ticks belong to row positions of the previous source and mean nothing in the new one. The
    // selected keys survive and are used below to tick the matching records.
    FChecks.clear();
    try {
        FModel->SetSource(Value);
        RebuildItems();
    } catch (...) {
        if (ds)
            ds->EnableControls();
        throw;
    }
    DefaultColumnsCreated = true;
    if (ds)
        ds->EnableControls();
    // Runs again now that the items exist and controls are enabled, so that the row count, filter
    // and focus are all worked out against the new items.
    FModel->Reload();
    AdjustTextWidth();
    if (FMultiSelect) {
        // Keys that are not found in the new source simply tick nothing; they stay in the list.
        if (FSelectedItems)
            for (const QString &key : QStringList(*FSelectedItems))
                SelectByKey(key);
    } else if (!FSelectedItemKeyValue.isEmpty()) {
        SelectByKey(FSelectedItemKeyValue);
    }
}

void TSelectableItemListView::Fields(const QStringList &Value)
{
    // Before a source is bound the names are only remembered; SetDatabinding applies them through
    // RebuildItems.
    FFields = Value;
    if (Databinding())
        RebuildItems();
}

// Recreates the items in a fixed order that the rest of the code relies on: 0 is the tick, 1 the
// row number, and from 2 on one item per data set field. With three fields there are five items,
// and the second field is item 3. Pointers into FItems do not survive this call.
void TSelectableItemListView::RebuildItems()
{
    // Heights are stored by item position, so they are dropped together with the items they
    // referred to.
    FItemsCellHeight.clear();
    FItems.clear();
    TGridItem check;
    check.Focusable = false;
    check.Visible = FShowcheckColumn && FMultiSelect;
    FItems.push_back(check);
    SetupCheckColumn();
    TGridItem rowNumber;
    FItems.push_back(rowNumber);
    SetupRowNumberColumn();
    TDataSet *ds = DataSet();
    if (ds) {
        ds->DisableControls();
        for (TField *f : ds->Fields()) {
            TGridItem item;
            item.FieldName = f->FieldName();
            item.Field = f;
            FItems.push_back(item);
        }
    }
    ShowFields(FFields);
    // Links were set on items that no longer exist, so they are applied again from the remembered
    // list.
    if (FLinkFields)
        for (const TLinkItem &link : *FLinkFields)
            SetLinkFields(link.FieldName, link.OnStartClick);
    if (FGroupFieldsList) {
        const QStringList names = *FGroupFieldsList;
        for (const QString &name : names)
            SetGroupField(name);
    } else if (FEditFields) {
        SetEditFields(FFieldsEdit);
    }
    if (ds)
        ds->EnableControls();
    Repaint();
}

void TSelectableItemListView::SetupRowNumberColumn()
{
    if (FItems.size() > 1) {
        FItems[1].Visible = FUseVisualIdSearch;
        FItems[1].Focusable = true;
    }
}

QWidget *TSelectableItemListView::Parent() const
{
    return FGrid ? FGrid->parentWidget() : nullptr;
}

void TSelectableItemListView::SetParent(QWidget *Value)
{
    FGrid->setParent(Value);
    SetControlAlign(FGrid, alClient, QMargins(5, 5, 5, 5));
    // Qt hides a widget when its parent changes, so it has to be shown again.
    FGrid->show();
}

void TSelectableItemListView::SetFocus()
{
    // Does nothing if the grid already has the focus or cannot take it.
    if (FGrid && FGrid->focusPolicy() != Qt::NoFocus && FGrid->isEnabled() && QApplication::focusWidget() != FGrid)
        FGrid->setFocus();
}

void TSelectableItemListView::SetOnFilterRecord(TFilterRecordEvent Handler)
{
    FOnFilterRecord = std::move(Handler);
    ApplyFilter();
}

QAbstractItemView *TSelectableItemListView::InnerControl() const
{
    return FGrid;
}

void TSelectableItemListView::SetOnCustomDrawCell(TDrawCellEvent Handler)
{
    FCustomDrawCell = std::move(Handler);
    Repaint();
}

void TSelectableItemListView::SetContentFont(const QFont &Value)
{
    FStyle4->Font = Value;
    FStyle4->HasFont = true;
    Repaint();
}

QFont TSelectableItemListView::ContentFont() const
{
    return FStyle4->Font;
}

void TSelectableItemListView::SetShowcheckColumn(bool Value)
{
    FShowcheckColumn = Value;
    if (!FItems.empty())
        FItems[0].Visible = Value;
    Repaint();
}

void TSelectableItemListView::SetUseVisualIdSearch(bool Value)
{
    // Kept as set, so a rebuild shows the row numbers only when asked for.
    FUseVisualIdSearch = Value;
    if (FItems.size() > 1)
        FItems[1].Visible = Value;
    Repaint();
}

void TSelectableItemListView::SetMultiSelect(bool Value)
{
    FMultiSelect = Value;
    UpdateCheckColumnVisibility();
}

int TSelectableItemListView::RecordCount() const
{
    return FModel ? FModel->rowCount() : 0;
}

// Turns any unusable key position into -1, so callers need to test only for a negative value. It
// fails before the items are built or when the key field is not among them.
int TSelectableItemListView::KeyItemIndexChecked() const
{
    const int index = GetKeyItemIndex();
    return index >= 0 && index < int(FItems.size()) ? index : -1;
}

// Builds the text in two steps: the raw value, then the item's display handler, which may replace
// it. Row numbers count from 1, so record 0 shows "1". Indexes out of range give an empty string
// and do not reach the handler.
QString TSelectableItemListView::ItemText(int RecordIndex, int ItemIndex) const
{
    if (ItemIndex < 0 || ItemIndex >= int(FItems.size()) || RecordIndex < 0 || RecordIndex >= RecordCount())
        return QString();
    const TGridItem &item = FItems[size_t(ItemIndex)];
    QString text;
    if (ItemIndex == 1)
        text = QString::number(RecordIndex + 1);
    else if (item.Field && DataSet())
        text = DataSet()->FieldTextAt(RecordIndex, item.Field);
    if (item.OnGetDisplayText)
        item.OnGetDisplayText(RecordIndex, text);
    return text;
}

// Reads the field value itself, not the display text, so a display handler cannot alter the key. A
// null or empty key and a missing key item all come back as an empty string.
QString TSelectableItemListView::KeyText(int RecordIndex) const
{
    const int key = KeyItemIndexChecked();
    if (key < 0 || !DataSet() || RecordIndex < 0 || RecordIndex >= RecordCount())
        return QString();
    const DbValue v = DataSet()->FieldValueAt(RecordIndex, FItems[size_t(key)].Field);
    return v.isEmptyOrNull() ? QString() : v.toString();
}

QVariant TSelectableItemListView::CheckValue(int RecordIndex) const
{
    // Rows without an entry read as an invalid value, meaning never ticked or unticked; CellBrush
    // treats that differently from false.
    return FChecks.value(RecordIndex);
}

void TSelectableItemListView::SetCheck(int RecordIndex, const QVariant &Value)
{
    if (RecordIndex < 0)
        return;
    // The list grows only as far as needed. Setting row 4 when there are two entries adds invalid
    // ones for rows 2, 3 and 4, then fills row 4.
    while (FChecks.size() <= RecordIndex)
        FChecks << QVariant();
    FChecks[RecordIndex] = Value;
    Repaint();
}

static bool ticked(const QVariant &v)
{
    return v.isValid() && !v.isNull() && v.toBool();
}

// Unticks the old choice in single-select mode. The stored index may be left from a longer row
// set, hence the check against the current count.
void TSelectableItemListView::UntickPreviousSingle(int RecordIndex)
{
    if (FSelectedItemRecordIndex && *FSelectedItemRecordIndex != RecordIndex
        && *FSelectedItemRecordIndex < RecordCount())
        SetCheck(*FSelectedItemRecordIndex, false);
}

// The common path for clicks, keys and stepping. It toggles, so selecting a ticked record unticks
// it. The first handler runs before anything changes and can refuse; the other two run once ticks,
// keys and indexes agree.
void TSelectableItemListView::SelectRecord(int RecordIndex)
{
    if (RecordCount() == 0 || RecordIndex == -1 || KeyItemIndexChecked() < 0)
        return;
    const QString keyText = KeyText(RecordIndex);
    // This is the state the record will have after the toggle, and it is what the handlers are
    // told.
    const bool selected = !ticked(CheckValue(RecordIndex));
    bool accept = true;
    if (FOnSelectingItem)
        FOnSelectingItem(keyText, selected, accept);
    if (RecordCount() == 1)
        RecordIndex = 0;
    if (!accept)
        return;
    ToggleRecord(RecordIndex);
    if (FMultiSelect) {
        FLastSelectedItemRecordIndex = RecordIndex;
    } else {
        // Must run before the index is overwritten. With record 2 chosen and 5 clicked, 5 is
        // already ticked, 2 is unticked here, and only then does 5 become the stored index.
        UntickPreviousSingle(RecordIndex);
        FSelectedItemRecordIndex = RecordIndex;
    }
    if (FOnItemSelected)
        FOnItemSelected(this);
    if (FOnItemSelectedEx)
        FOnItemSelectedEx(keyText, selected);
}

// Flips the tick and keeps the selected keys in step, without asking or informing any handler. In
// multi-select mode FSelectedItemKeyValue holds the key last toggled, ticked or not; in
// single-select mode it is cleared by unticking.
void TSelectableItemListView::ToggleRecord(int RecordIndex)
{
    const bool wasTicked = ticked(CheckValue(RecordIndex));
    SetCheck(RecordIndex, !wasTicked);
    const QString keyText = KeyText(RecordIndex);
    if (FMultiSelect) {
        if (wasTicked)
            DeleteSelectedItem(keyText);
        else
            AddSelectedItem(keyText);
        FSelectedItemKeyValue = keyText;
    } else {
        FSelectedItemKeyValue = wasTicked ? QString() : keyText;
    }
}

// Ticks rather than toggles, so repeating it does no harm. The scan goes on after a match: in
// multi-select mode all records sharing the key are ticked, while in single-select mode each match
// unticks the one before and the last one stays.
void TSelectableItemListView::SelectByKey(const QString &Value)
{
    if (KeyItemIndexChecked() < 0)
        return;
    for (int r = 0; r < RecordCount(); ++r) {
        if (KeyText(r) != Value)
            continue;
        SetCheck(r, true);
        if (!FMultiSelect) {
            UntickPreviousSingle(r);
            FSelectedItemKeyValue = KeyText(r);
            FSelectedItemRecordIndex = r;
            SetFocusedRecordIndex(r);
        }
    }
}

void TSelectableItemListView::AddSelectedItem(const QString &KeyValue)
{
    // Single-select mode keeps its one key in FSelectedItemKeyValue and does not use this list.
    if (!FMultiSelect)
        return;
    if (!FSelectedItems)
        FSelectedItems = std::make_unique<QStringList>();
    *FSelectedItems << KeyValue;
    SelectByKey(KeyValue);
}

void TSelectableItemListView::DeleteSelectedItem(const QString &KeyValue)
{
    // Changes the list of keys only; the tick is the caller's concern, and ToggleRecord has
    // already cleared it.
    if (FSelectedItems)
        FSelectedItems->removeOne(KeyValue);
}

void TSelectableItemListView::AddSelectedItems(const QStringList &List)
{
    for (const QString &key : List)
        AddSelectedItem(key);
}

// Puts back ticks for the remembered keys. It does not remove ticks from other records.
void TSelectableItemListView::Refresh()
{
    if (FMultiSelect && FSelectedItems)
        for (const QString &key : QStringList(*FSelectedItems))
            SelectByKey(key);
}

void TSelectableItemListView::SelectAll()
{
    if (!FMultiSelect)
        return;
    // Emptied first because AddSelectedItem appends without looking for duplicates. The loop then
    // covers the full record count, rows hidden by the filter included.
    if (FSelectedItems)
        FSelectedItems->clear();
    for (int r = 0; r < RecordCount(); ++r) {
        SetCheck(r, true);
        AddSelectedItem(KeyText(r));
    }
}

// Neither mode calls the selection handlers. In single-select mode the stored index is reset as
// well, so GotoNext and GotoPrevious have no starting point until something is selected again.
void TSelectableItemListView::DeselectAll()
{
    if (FMultiSelect) {
        if (FSelectedItems)
            FSelectedItems->clear();
        for (int r = 0; r < RecordCount(); ++r)
            SetCheck(r, false);
    } else if (RecordCount() > 0) {
        if (FSelectedItemRecordIndex && *FSelectedItemRecordIndex < RecordCount())
            SetCheck(*FSelectedItemRecordIndex, false);
        FSelectedItemKeyValue.clear();
        FSelectedItemRecordIndex.reset();
    }
}

// Goes straight to ToggleRecord, so the handlers that SelectRecord calls are neither asked nor
// informed.
void TSelectableItemListView::InvertSelectedItem()
{
    const int r = FocusedRecordIndex();
    if (r >= 0)
        ToggleRecord(r);
}

// Sorts keys into selecting, correcting the search text and extending it. Keys left unhandled go
// on to the list for normal navigation.
void TSelectableItemListView::HandleKeyDown(QKeyEvent *e, bool &Handled)
{
    const int key = e->key();
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const bool keypadDigit = (e->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9;
    // After a selection, the next letter or keypad digit starts a fresh search. The focus goes to
    // the top first because IncrementalSearch begins at the focused record.
    if (FReturnSearch && (letter || keypadDigit)) {
        SetFocusedRecordIndex(0);
        FSearchText.clear();
    }
    FReturnSearch = false;
    // The keypad flag is removed so that Shift with a keypad arrow compares equal to Shift alone.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
    // Shift with an arrow toggles the current record but stays unhandled, so the list still moves:
    // Shift+Down on record 4 toggles 4 and then moves on. Space is caught here and so never
    // becomes part of a search.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || (arrow && mods == Qt::ShiftModifier)) {
        SelectRecord(FocusedRecordIndex());
        FSearchText.clear();
        FReturnSearch = true;
        if (!arrow)
            Handled = true;
        return;
    }
    // Only shortens the text; the focus stays where it is until the next character is typed.
    if (key == Qt::Key_Backspace && !FSearchText.isEmpty()) {
        FSearchText.chop(1);
        Handled = true;
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // The longer text is passed as a trial. IncrementalSearch stores it only on a match, so
        // with "ma" typed and no record starting with "max", the text stays "ma".
        IncrementalSearch(FSearchText + text, false);
        Handled = true;
        return;
    }
    if (arrow || key == Qt::Key_Escape)
        FSearchText.clear();
}

// Moves the focus to the next record whose text starts with Text, ignoring case. If nothing
// matches, both the focus and the stored search text are unchanged.
void TSelectableItemListView::IncrementalSearch(const QString &Text, bool FromFirst)
{
    int item = -1;
    // The default search item is the first field that is visible and focusable; items 0 and 1 are
    // skipped because they hold no field.
    for (int i = 2; i < int(FItems.size()); ++i)
        if (FItems[size_t(i)].Visible && FItems[size_t(i)].Focusable) {
            item = i;
            break;
        }
    if (FAlphaNumericSearchItem >= 0 && FromFirst)
        item = FAlphaNumericSearchItem;
    if (item < 0)
        return;
    // Typing starts at the focused record itself, so a record that still matches the longer text
    // keeps the focus. The modulo wraps round: with 5 records and a start of 3, the order is 3, 4,
    // 0, 1, 2.
    const int start = FromFirst ? 0 : std::max(0, FocusedRecordIndex());
    for (int n = 0; n < RecordCount(); ++n) {
        const int r = (start + n) % RecordCount();
        // Hidden rows keep their index, so they have to be skipped here or the focus could land on
        // a row nobody sees.
        if (RecordFilteredOut(r))
            continue;
        if (ItemText(r, item).startsWith(Text, Qt::CaseInsensitive)) {
            FSearchText = Text;
            SetFocusedRecordIndex(r);
            return;
        }
    }
}

void TSelectableItemListView::HandleClick(const QModelIndex &index)
{
    if (index.isValid())
        SelectRecord(index.row());
}

void TSelectableItemListView::HandleFocus(bool In)
{
    SetFocusHighlight(In);
    if (FAlphaNumericScrollbar) {
        if (In) {
            FAlphaNumericScrollbar->ShowFocus();
        } else {
            // Leaving the grid also resets the filter of the letter bar, so no letter stays marked
            // as active there.
            FAlphaNumericScrollbar->HideFocus();
            FAlphaNumericScrollbar->ClearFilter();
        }
    }
    const TWidgetEvent &handler = In ? FExternalOnEnter : FExternalOnExit;
    if (handler)
        handler(FGrid);
    Repaint();
}

void TSelectableItemListView::HandleMouseMove(const QPoint &pos)
{
    QWidget *host = FGrid->parentWidget();
    if (!host)
        return;
    // Cleared first, so that moving to empty space or to a record with an empty value leaves no
    // old hint behind. The tip is set on the parent widget, not on the grid.
    host->setToolTip(QString());
    if (FHintFieldName.isEmpty())
        return;
    const QModelIndex index = FGrid->indexAt(pos);
    if (!index.isValid())
        return;
    const QVariant value = GetFieldValue(FHintFieldName, false);
    TDataSet *ds = DataSet();
    TField *f = ds ? ds->FindField(FHintFieldName) : nullptr;
    if (f) {
        const DbValue v = ds->FieldValueAt(index.row(), f);
        if (!v.isEmptyOrNull())
            host->setToolTip(v.toString());
    }
    Q_UNUSED(value);
}

int TSelectableItemListView::FocusedRecordIndex() const
{
    return FGrid && FGrid->currentIndex().isValid() ? FGrid->currentIndex().row() : -1;
}

// Indexes out of range are ignored, so callers may pass 0 for an empty list. Changing the current
// index also triggers the focused-item handler connected in SetupGrid.
void TSelectableItemListView::SetFocusedRecordIndex(int Value)
{
    if (!FGrid || Value < 0 || Value >= RecordCount())
        return;
    FGrid->setCurrentIndex(FModel->index(Value));
    // Before the grid has its size a scroll lands anywhere; it is done when shown.
    if (FGrid->isVisible())
        FGrid->scrollTo(FModel->index(Value));
}

void TSelectableItemListView::GoToFirst()
{
    // Moves the data set's cursor as well, so that the cursor and the grid's focus agree.
    if (TDataSet *ds = DataSet(); ds && ds->Active())
        ds->First();
    SetFocusedRecordIndex(0);
}

void TSelectableItemListView::GotoNext()
{
    // Without a selection there is nowhere to go from.
    if (!FSelectedItemRecordIndex)
        return;
    const int index = *FSelectedItemRecordIndex + 1;
    // Stops at the last record without wrapping. The focus moves even if a handler refused the
    // selection, but the stored index does not, so the next call tries the same record again.
    if (index < RecordCount()) {
        SelectRecord(index);
        SetFocusedRecordIndex(index);
    }
}

void TSelectableItemListView::GotoPrevious()
{
    if (!FSelectedItemRecordIndex)
        return;
    const int index = *FSelectedItemRecordIndex - 1;
    // The first record is the lower end; there is no wrap to the last one.
    if (index >= 0) {
        SelectRecord(index);
        SetFocusedRecordIndex(index);
    }
}

void TSelectableItemListView::SelectFirstItem(bool ForceSelection)
{
    SetFocusedRecordIndex(0);
    // SelectRecord toggles, so calling it for a record 0 that is already the stored choice would
    // untick it. Hence the test, which ForceSelection bypasses.
    if (!FSelectedItemRecordIndex || *FSelectedItemRecordIndex != 0 || ForceSelection)
        SelectRecord(0);
}

void TSelectableItemListView::SelectLastItem()
{
    // With no records this passes -1, which SelectRecord ignores.
    SelectRecord(RecordCount() - 1);
}

void TSelectableItemListView::SelectItem(int AItemIndex)
{
    if (AItemIndex < RecordCount())
        SelectRecord(AItemIndex);
}

// The result says only that there is exactly one record, not that a handler accepted its
// selection.
bool TSelectableItemListView::CheckFirstItemIfUnique()
{
    const bool unique = RecordCount() == 1;
    if (unique)
        SelectRecord(0);
    return unique;
}

void TSelectableItemListView::SetItemCellHeight(const QString &FieldName, int Height)
{
    // Kept as "position=height" text; a height of 45 for item 3 is stored as "3=45". The items
    // must already exist for the name to be found.
    FItemsCellHeight << QStringLiteral("%1=%2").arg(GetItemIndex(FieldName)).arg(Height);
}

int TSelectableItemListView::GetItemCellHeight(int Index) const
{
    // The equals sign is part of the prefix, so item 1 does not pick up a line for item 12.
    const QString prefix = QString::number(Index) + QLatin1Char('=');
    for (const QString &line : FItemsCellHeight)
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toInt();
    return FDefaultCellHeight;
}

// Without automatic adjustment, a list showing fewer than two items uses a fixed 60 and ignores
// stored heights. With it, the stored or default height applies even to a single visible item.
int TSelectableItemListView::CellHeight(int ItemIndex) const
{
    const int visible = int(std::count_if(FItems.begin(), FItems.end(), [](const TGridItem &i) { return i.Visible; }));
    if (!FAutoAdjustCellHeight)
        return visible < 2 ? 60 : GetItemCellHeight(ItemIndex);
    return visible >= 1 ? GetItemCellHeight(ItemIndex) : FDefaultCellHeight;
}

TGridItem *TSelectableItemListView::GetItemByFieldName(const QString &FieldName)
{
    const int index = GetItemIndex(FieldName);
    // The pointer goes into FItems and is valid only until the next RebuildItems.
    return index >= 0 ? &FItems[size_t(index)] : nullptr;
}

void TSelectableItemListView::SetEditFields(const QStringList &AFields)
{
    // An empty list is ignored and leaves the current mode as it was, so it cannot be used to
    // switch editing off.
    if (AFields.isEmpty())
        return;
    FEditFields = true;
    FFieldsEdit = AFields;
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void TSelectableItemListView::AddLinkFields(const QString &AFieldName, TWidgetEvent OnStartClick)
{
    if (!FLinkFields)
        FLinkFields = std::make_unique<QList<TLinkItem>>();
    // Remembered as well as applied, because RebuildItems replaces the items and has to set the
    // links again.
    FLinkFields->append(TLinkItem{AFieldName, OnStartClick});
    SetLinkFields(AFieldName, OnStartClick);
}

void TSelectableItemListView::ClearLinkFields()
{
    if (FLinkFields)
        FLinkFields->clear();
}

void TSelectableItemListView::SetGroupField(const QString &Value)
{
    if (!FGroupFieldsList)
        FGroupFieldsList = std::make_unique<QStringList>();
    *FGroupFieldsList << Value;
}

void TSelectableItemListView::ClearGroupFields()
{
    if (FGroupFieldsList)
        FGroupFieldsList->clear();
}

void TSelectableItemListView::SetAlphaNumericSearchField(const QString &Value)
{
    FAlphaNumericSearchItem = GetItemIndex(Value);
    // The bar is created once, on the first field that is found; later calls only change which
    // item it searches.
    if (FAlphaNumericSearchItem >= 0 && !FAlphaNumericScrollbar) {
        FAlphaNumericScrollbar = std::make_unique<TAlphaNumericScrollbar>();
        FAlphaNumericScrollbar->SetParent(Parent());
        FAlphaNumericScrollbar->SetOnItemClick([this](const QString &text) { AlphaNumericItemClick(text); });
    }
}

void TSelectableItemListView::AlphaNumericItemClick(const QString &Text)
{
    if (FAlphaNumericSearchItem < 0)
        return;
    SetFocus();
    bool done = false;
    // The handler may do the search itself and set done, which suppresses the built-in search from
    // the first record.
    if (FOnSelectAlphaNumericScrollbarItem)
        FOnSelectAlphaNumericScrollbarItem(Text, done);
    if (!done)
        IncrementalSearch(Text, true);
}

void TSelectableItemListView::ClearAlphaNumericScrollBar()
{
    if (FAlphaNumericScrollbar)
        FAlphaNumericScrollbar->ClearFilter();
}

// Each button mirrors an action: a click triggers it, and changes to the action's visibility or
// enabled state are copied back. The grid needs its parent by now, because the buttons are placed
// on that widget.
void TSelectableItemListView::CreateButtonScroll()
{
    FActScrollUp = new QAction(QStringLiteral("ç"));
    FActScrollDown = new QAction(QStringLiteral("è"));
    FScrollWrapper = std::make_unique<TCustomGridScrollWrapper>(FGrid, FActScrollUp, FActScrollDown);
    QWidget *host = Parent();
    const auto button = [&](const QString &name, QAction *action, TAlign align) {
        auto *b = new QPushButton(host);
        b->setObjectName(name);
        b->setText(WingdingsText(action->text()));
        // A click must not take the focus from the grid, as HandleFocus would then run the exit
        // handler and reset the letter bar.
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(30, b->height());
        QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, b, [b, action] {
            b->setVisible(action->isVisible());
            b->setEnabled(action->isEnabled());
        });
        // The changed signal reports only later changes, so the starting visibility is copied by
        // hand.
        b->setVisible(action->isVisible());
        SetControlAlign(b, align);
        return b;
    };
    btnLeftScrollSectores = button(QStringLiteral("btnLeftScrollSectores"), FActScrollUp, alLeft);
    btnRightScrollSectores = button(QStringLiteral("btnRightScrollSectores"), FActScrollDown, alRight);
}

bool TSelectableItemListView::TabStop() const
{
    return FGrid->focusPolicy() != Qt::NoFocus;
}

void TSelectableItemListView::SetTabStop(bool Value)
{
    FGrid->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TSelectableItemListView::SetStyleSelection(TGridStylePtr Value)
{
    FStyleExternal = std::move(Value);
    Repaint();
}

// Looks at the ticks, not at the list of selected keys; one ticked record with this key is enough.
bool TSelectableItemListView::IsSelectedItem(const QString &AKey) const
{
    for (int r = 0; r < RecordCount(); ++r)
        if (KeyText(r) == AKey && ticked(CheckValue(r)))
            return true;
    return false;
}

bool TSelectableItemListView::FocusRecord(const QString &KeyValue)
{
    if (KeyItemIndexChecked() < 0)
        return false;
    for (int r = 0; r < RecordCount(); ++r)
        if (KeyText(r) == KeyValue) {
            SetFocusedRecordIndex(r);
            return true;
        }
    return false;
}

// Appends in record order and does not clear List first, so a caller may gather several views into
// one list.
void TSelectableItemListView::GetSelectedItems(QStringList &List) const
{
    for (int r = 0; r < RecordCount(); ++r)
        if (ticked(CheckValue(r)))
            List << KeyText(r);
}

QStringList TSelectableItemListView::GetCheckedItems() const
{
    QStringList out;
    GetSelectedItems(out);
    return out;
}

bool TSelectableItemListView::FocusedRecordIsChecked() const
{
    const QVariant v = CheckValue(FocusedRecordIndex());
    return !v.isValid() || v.isNull() || v.toBool();
}

// Falls back to comparing as text, so the number 7 matches "7". An invalid value is turned away
// before that step, since as text it would look the same as an empty string.
static bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a == b)
        return true;
    if (!a.isValid() || !b.isValid())
        return false;
    return a.toString() == b.toString();
}

// Returns the keys of records that match all the field values and the wanted tick state. With no
// fields given, each record matches and only the tick state decides. An unknown field name matches
// nothing.
QStringList TSelectableItemListView::Collect(const QStringList &Fields, const QVariantList &Values,
                                             TRecordType RecordType) const
{
    QStringList out;
    TDataSet *ds = DataSet();
    if (!ds)
        return out;
    for (int r = 0; r < RecordCount(); ++r) {
        bool match = true;
        for (int i = 0; i < Fields.size() && match; ++i) {
            TField *f = ds->FindField(Fields[i]);
            match = f && sameValue(platform::db::toQVariant(ds->FieldValueAt(r, f)), Values.value(i));
        }
        if (!match)
            continue;
        const bool isTicked = ticked(CheckValue(r));
        if (RecordType == rtAll || (RecordType == rtChecked && isTicked) || (RecordType == rtUnChecked && !isTicked))
            out << KeyText(r);
    }
    return out;
}

// Takes the value from the focused record, or else from the one last toggled in multi-select mode
// or the chosen one in single-select mode. Without such a record, or with an unknown field, the
// result is an invalid QVariant.
QVariant TSelectableItemListView::GetFieldValue(const QString &AFieldName, bool UseFocusedRecord) const
{
    TDataSet *ds = DataSet();
    TField *f = ds ? ds->FindField(AFieldName) : nullptr;
    std::optional<int> record;
    if (UseFocusedRecord)
        record = FocusedRecordIndex();
    else if (FMultiSelect)
        record = FLastSelectedItemRecordIndex;
    else
        record = FSelectedItemRecordIndex;
    if (!f || !record || *record < 0 || *record >= RecordCount())
        return QVariant();
    return platform::db::toQVariant(ds->FieldValueAt(*record, f));
}

// Null and empty values are left out of the sum. A missing data set or field gives 0, not an
// invalid value.
QVariant TSelectableItemListView::GetFieldSum(const QString &FieldName, bool OnlyChecked) const
{
    long double sum = 0;
    TDataSet *ds = DataSet();
    TField *f = ds ? ds->FindField(FieldName) : nullptr;
    if (f)
        for (int r = 0; r < RecordCount(); ++r) {
            if (OnlyChecked && !ticked(CheckValue(r)))
                continue;
            const DbValue v = ds->FieldValueAt(r, f);
            if (!v.isEmptyOrNull())
                sum += v.toDouble();
        }
    return QVariant(double(sum));
}

void TSelectableItemListView::SetFilter(const QString &Value)
{
    FFilterValue = Value;
    FFilterActive = true;
    ApplyFilter();
}

// Two tests in turn: the outside handler can reject a record outright, then at least one filter
// field must contain the text, ignoring case. With fields "name" and "city", a match in either
// keeps the record.
bool TSelectableItemListView::RecordFilteredOut(int RecordIndex) const
{
    if (FOnFilterRecord) {
        bool accept = true;
        FOnFilterRecord(RecordIndex, accept);
        if (!accept)
            return true;
    }
    if (!FFilterActive || FFilterFields.isEmpty())
        return false;
    for (const QString &name : FFilterFields) {
        const int item = GetItemIndex(name);
        if (item >= 0 && ItemText(RecordIndex, item).contains(FFilterValue, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Hides rows instead of removing them, so a grid row number remains the record index throughout,
// and RecordCount still includes hidden records.
void TSelectableItemListView::ApplyFilter()
{
    if (!FGrid)
        return;
    for (int r = 0; r < RecordCount(); ++r)
        FGrid->setRowHidden(r, RecordFilteredOut(r));
}

void TSelectableItemListView::ApplyBestFit()
{
    FGrid->doItemsLayout();
}

// Takes the midpoint between the strongest and weakest channel as brightness. For (200, 30, 40)
// that is (200 + 30) / 2 = 115, giving black text; for (0, 0, 190) it is 95, giving white.
QColor TSelectableItemListView::ContrastFontColor(const QColor &C) const
{
    const int mx = std::max({C.red(), C.green(), C.blue()});
    const int mn = std::min({C.red(), C.green(), C.blue()});
    return (mx + mn) / 2 >= 100 ? QColor(Qt::black) : QColor(Qt::white);
}

// Three states are told apart: never set, ticked and unticked. A ticked record takes the external
// style if there is one, otherwise FStyle2.
QColor TSelectableItemListView::CellBrush(int RecordIndex) const
{
    const QVariant v = CheckValue(RecordIndex);
    if (!v.isValid() || v.isNull())
        return FStyle4->Color;
    if (v.toBool())
        return FStyleExternal ? FStyleExternal->Color : FStyle2->Color;
    return FContentStyle ? FContentStyle->Color : FStyle4->Color;
}

void TSelectableItemListView::DrawCell(int RecordIndex, QColor &Brush, QColor &Font) const
{
    Brush = CellBrush(RecordIndex);
    Font = FContentStyle && FContentStyle->HasTextColor ? FContentStyle->TextColor : QColor(Qt::white);
    // The custom handler has the last word: its colours are used as they stand, with neither the
    // external handler nor the contrast rule applied afterwards.
    if (FCustomDrawCell) {
        bool done = false;
        FCustomDrawCell(RecordIndex, Brush, Font, done);
        return;
    }
    if (FExternalDrawCell) {
        bool done = false;
        FExternalDrawCell(RecordIndex, Brush, Font, done);
    }
    // Comes last because the external handler may have changed the background that the text has to
    // stand out from.
    if (FUseFontColorContrast)
        Font = ContrastFontColor(Brush);
}

void TSelectableItemListView::Repaint() const
{
    if (FGrid)
        FGrid->viewport()->update();
}

// A cursor outside the known rows, as in an empty data set, leaves the focus alone.
void TSelectableItemListView::FollowDataSet()
{
    TDataSet *ds = DataSet();
    if (ds && ds->CurrentIndex() >= 0 && ds->CurrentIndex() < RecordCount())
        SetFocusedRecordIndex(ds->CurrentIndex());
}

// Called by the model after each reload. Ticks beyond the last row are cut off, so 8 entries with
// 5 rows lose the last three, and closing the data set drops them all. Filter and focus follow
// because the reset discarded them.
void TSelectableItemListView::DataChanged()
{
    while (FChecks.size() > RecordCount())
        FChecks.removeLast();
    ApplyFilter();
    FollowDataSet();
}

bool TSelectableItemListView::SearchInArrayOfString(const QStringList &AFields, const QString &value)
{
    // Only the letters A to Z are folded, as the suite's comparison does.
    const auto fold = [](const QString &t) {
        QString out = t;
        // Upper case lies 32 below lower case in this range: "a" is 97 and becomes 65. Accented
        // letters are left as they are, so they match only in the same case.
        for (QChar &c : out)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 32);
        return out;
    };
    const QString v = fold(value);
    for (const QString &f : AFields)
        if (fold(f) == v)
            return true;
    return false;
}
