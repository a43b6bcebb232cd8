#include "UCWDBCombos.h"

#include "UQvControlStylers.h"
#include "UQvStyler.h"

#include "foundation/UEQuarvControl.h"
#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>

using namespace platform::db;
using platform::ui::ApplicationShell;

namespace {

bool sameKey(const DbValue &a, const DbValue &b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return a.isEmptyOrNull() == b.isEmptyOrNull();
    try {
        return a.equals(b);
    } catch (...) {
        return false;
    }
}

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString;
}

bool isNumericType(TFieldType t)
{
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
    }
}

} // namespace

// ---- data links ----

void TDataSourceLinkMV::ActiveChanged()
{
    if (FDBLookupControl)
        ApplicationShell::Guard(FDBLookupControl, [this] { FDBLookupControl->DataLinkActiveChanged(); });
}

void TDataSourceLinkMV::RecordChanged(TField *Field)
{
    if (FDBLookupControl)
        FDBLookupControl->DataLinkRecordChanged(Field);
}

void TDataSourceLinkMV::FocusControl(TField *Field)
{
    if (FDBLookupControl && Field && Field == FDBLookupControl->Field() && FDBLookupControl->isEnabled() &&
        FDBLookupControl->isVisible())
        FDBLookupControl->setFocus();
}

void TListSourceLinkMV::ActiveChanged()
{
    if (FDBLookupControl && !FDBLookupControl->FMovingList)
        ApplicationShell::Guard(FDBLookupControl, [this] { FDBLookupControl->ReadListFields(); });
}

void TListSourceLinkMV::DataSetChanged()
{
    if (FDBLookupControl && !FDBLookupControl->FMovingList)
        FDBLookupControl->ListDatasetChanged();
}

// ---- TDBLookupControlMV ----

TDBLookupControlMV::TDBLookupControlMV(QWidget *parent)
    : QLineEdit(parent), FLookupSource(new TDataSource(this)), FDataLink(new TDataSourceLinkMV),
      FListLink(new TListSourceLinkMV)
{
    FDataLink->FDBLookupControl = this;
    FListLink->FDBLookupControl = this;
    setFocusPolicy(Qt::StrongFocus);
}

TDBLookupControlMV::~TDBLookupControlMV()
{
    FDataLink->FDBLookupControl = nullptr;
    FListLink->FDBLookupControl = nullptr;
    FDataLink->SetDataSource(nullptr);
    FListLink->SetDataSource(nullptr);
    delete FDataLink;
    delete FListLink;
}

void TDBLookupControlMV::SetDataSource(TDataSource *Value)
{
    FDataLink->SetDataSource(Value);
    DataLinkActiveChanged();
}

void TDBLookupControlMV::SetDataField(const QString &Value)
{
    if (Value == FDataFieldName)
        return;
    FDataFieldName = Value;
    DataLinkActiveChanged();
}

TDataSource *TDBLookupControlMV::ListSource() const
{
    return FLookupMode ? nullptr : FListLink->DataSource();
}

void TDBLookupControlMV::CheckNotLookup() const
{
    if (FLookupMode)
        databaseError(QStringLiteral("Property already defined by lookup field"));
}

void TDBLookupControlMV::SetListSource(TDataSource *Value)
{
    CheckNotLookup();
    FListLink->SetDataSource(Value);
    ReadListFields();
}

void TDBLookupControlMV::SetKeyField(const QString &Value)
{
    CheckNotLookup();
    if (Value == FKeyFieldName)
        return;
    FKeyFieldName = Value;
    ReadListFields();
}

void TDBLookupControlMV::SetListField(const QString &Value)
{
    if (Value == FListFieldName)
        return;
    FListFieldName = Value;
    ReadListFields();
}

void TDBLookupControlMV::SetListFieldIndex(int Value)
{
    if (Value == FListFieldIndex)
        return;
    FListFieldIndex = Value;
    ReadListFields();
}

void TDBLookupControlMV::CheckNotCircular() const
{
    TDataSource *list = FListLink->DataSource();
    TDataSet *ds = FDataLink->DataSet();
    if (!list || !ds)
        return;
    for (TDataSet *d = ds; d; d = d->MasterSource() ? d->MasterSource()->DataSet() : nullptr) {
        if (d == list->DataSet() || d->MasterSource() == list)
            databaseError(QStringLiteral("Circular datalinks are not allowed"));
        if (d->MasterSource() && d->MasterSource()->DataSet() == d)
            break;
    }
}

void TDBLookupControlMV::DataLinkActiveChanged()
{
    FDataField = nullptr;
    FMasterField = nullptr;
    if (FDataLink->Active() && !FDataFieldName.isEmpty()) {
        CheckNotCircular();
        FDataField = FDataLink->DataSet()->FieldByName(FDataFieldName);
        FMasterField = FDataField;
    }
    const bool lookup = FDataField && FDataField->FieldKind() == fkLookup;
    if (lookup != FLookupMode) {
        if (lookup) {
            FMasterField = FDataLink->DataSet()->FieldByName(FDataField->KeyFields);
            FLookupSource->SetDataSet(FDataField->LookupDataSet);
            FKeyFieldName = FDataField->LookupKeyFields;
            FLookupMode = true;
            FListLink->SetDataSource(FLookupSource);
        } else {
            FListLink->SetDataSource(nullptr);
            FLookupMode = false;
            FKeyFieldName.clear();
            FLookupSource->SetDataSet(nullptr);
            FMasterField = FDataField;
        }
        ReadListFields();
    }
    DataLinkRecordChanged(nullptr);
}

void TDBLookupControlMV::DataLinkRecordChanged(TField *Field)
{
    if (Field == nullptr || Field == FMasterField)
        SetKeyValueImpl(FMasterField ? FMasterField->Value() : DbValue::null());
}

void TDBLookupControlMV::ReadListFields()
{
    FListActive = false;
    FKeyField = nullptr;
    FListField = nullptr;
    FListFields.clear();
    if (!FListLink->Active() || FKeyFieldName.isEmpty())
        return;
    CheckNotCircular();
    TDataSet *ds = FListLink->DataSet();
    FKeyField = ds->FieldByName(FKeyFieldName);
    try {
        FListFields = ds->GetFieldList(FListFieldName);
    } catch (...) {
        databaseError(QStringLiteral("Field '%1' not found").arg(objectName()));
    }
    if (FLookupMode) {
        TField *result = ds->FieldByName(FDataField->LookupResultField);
        if (!FListFields.contains(result))
            FListFields.insert(0, result);
        FListField = result;
    } else {
        if (FListFields.isEmpty())
            FListFields << FKeyField;
        FListField = FListFieldIndex >= 0 && FListFieldIndex < FListFields.size() ? FListFields.at(FListFieldIndex)
                                                                                  : FListFields.first();
    }
    FListActive = true;
}

void TDBLookupControlMV::SetKeyValueImpl(const DbValue &AValue)
{
    const DbValue Value = AValue; // may be FOldKeyValue itself
    if (!sameKey(Value, FKeyValue))
        FOldKeyValue = FKeyValue;
    FKeyValue = Value.isEmpty() ? DbValue::null() : Value;
    ShowKeyValue();
}

void TDBLookupControlMV::SelectKeyValue(const DbValue &AValue)
{
    const DbValue Value = AValue;
    if (FMasterField) {
        if (FDataLink->Edit())
            FMasterField->SetValue(Value.isEmpty() ? DbValue::null() : Value);
    } else {
        SetKeyValueImpl(Value);
    }
    update();
    if (OnClick)
        OnClick(this);
}

bool TDBLookupControlMV::CanModify() const
{
    return FListActive && !FDataLink->ReadOnly &&
           (FDataLink->DataSource() == nullptr || (FMasterField && FMasterField->CanModify()));
}

QString TDBLookupControlMV::ListFieldText(int Index) const
{
    if (Index < 0 || Index >= FListFields.size())
        return QString();
    return FListFields.at(Index)->DisplayText();
}

void TDBLookupControlMV::MovingList(const std::function<void()> &f)
{
    struct Done
    {
        TDBLookupControlMV *c;
        ~Done()
        {
            // A list that did not come back from a re-open is inactive for the control too.
            if (--c->FMovingList == 0 && c->FListActive && !c->FListLink->Active())
                c->TDBLookupControlMV::ReadListFields();
        }
    };
    ++FMovingList;
    Done done{this};
    f();
}

bool TDBLookupControlMV::LocateKey(const DbValue &Key)
{
    if (Key.isEmptyOrNull() || !FListLink->DataSet())
        return false;
    bool found = false;
    try {
        MovingList([&] { found = FListLink->DataSet()->Locate(FKeyFieldName, Key, 0); });
    } catch (...) {
        return false;
    }
    return found;
}

void TDBLookupControlMV::SearchKey(int Key)
{
    if (!FListField || FListField->FieldKind() != fkData)
        return;
    // The search reads the text as the edit leaves it after the key: the key
    // reaches the edit after the search, at the caret or over the selection.
    QString t = text();
    QString s;
    if (Key == 8) {
        if (hasSelectedText())
            s = t.remove(selectionStart(), selectedText().size());
        else if (cursorPosition() > 0)
            s = t.remove(cursorPosition() - 1, 1);
        else
            s = t;
    } else if (Key == 22) {
        s = t.left(t.size() - 1);
    } else if (Key == 13) {
        s = t;
    } else if (Key == 27) {
        clear();
    } else if (Key >= 32 && Key != 127) {
        // Every printable character the box takes is searched, the euro sign
        // and the others past Latin-1 included. Blanks that stand for no
        // text are typed over, wherever the caret is in them.
        if (EmptyText(text()))
            selectAll();
        if (hasSelectedText())
            del();
        t = text();
        // A character the box has no room for is not typed: nothing to search.
        if (t.size() < 32 && t.size() < maxLength())
            s = t.insert(cursorPosition(), QChar(Key));
    }
    EditText = s;
    // An emptied box is no unmatched typing; a character that makes no
    // search step (past 32 characters) leaves the last step's answer.
    const bool empty = EmptyText(s);
    if (empty && (!s.isEmpty() || Key == 8 || Key == 22 || Key == 27))
        FUnmatched = false;
    if (CanModify() && !empty) {
        bool found = false;
        TDataSet *ds = FListLink->DataSet();
        if (isTextType(FListField->DataType())) {
            const TLocateOptions options = FLinkStyle == lsEllipsis ? loCaseInsensitive : (loCaseInsensitive | loPartialKey);
            MovingList([&] { found = ds->Locate(FListField->FieldName(), DbValue(s), options); });
            if (found)
                SelectKeyValue(FKeyField->Value());
        } else if (isNumericType(FListField->DataType())) {
            found = NumericSearch(s);
        } else {
            found = true; // a field no search reads: nothing to tell
        }
        FUnmatched = !found && !SearchBox;
    }
    update();
}

bool TDBLookupControlMV::NumericSearch(const QString &Text)
{
    // A text no row begins with leaves the key as it was (the list stays on its row).
    TDataSet *ds = FListLink->DataSet();
    QString t = Text;
    bool found = false;
    DbValue key;
    setUpdatesEnabled(false);
    ds->DisableControls();
    const TBookmark start = ds->IsEmpty() ? 0 : ds->GetBookmark();
    try {
        const int passes = t.size();
        for (int pass = 0; pass < passes && !found; ++pass) {
            ds->First();
            const int count = ds->RecordCount();
            for (int i = 0; i < count && !ds->Eof(); ++i) {
                QString digits;
                try {
                    digits = QString::number(qint64(FListField->AsInteger()));
                } catch (...) {
                    digits.clear();
                }
                if (digits.left(t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                    found = true;
                    key = FKeyField->Value();
                    break;
                }
                ds->Next();
            }
            if (!found && t.size() >= 2)
                t.chop(1);
        }
        if (!found && start && ds->BookmarkValid(start))
            ds->GotoBookmark(start);
    } catch (...) {
        ds->EnableControls();
        setUpdatesEnabled(true);
        throw;
    }
    ds->EnableControls();
    setUpdatesEnabled(true);
    if (found)
        SelectKeyValue(key);
    return found;
}

// ---- TPopupDataListMV ----

TPopupDataListMV::TPopupDataListMV(TDBLookupComboBoxMv *Owner)
    : QTableView(Owner), FOwner(Owner), FModel(new TDataSetModel(this))
{
    setWindowFlags(Qt::Popup);
    setAttribute(Qt::WA_NoMouseReplay);
    setObjectName(QStringLiteral("PopupDataList"));
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SetKeyValue(FPendingKey); });
}

TPopupDataListMV::~TPopupDataListMV()
{
    FModel->disconnect(this);
}

void TPopupDataListMV::Connect(TDataSet *DataSet, const QString &KeyField, const QList<TField *> &Fields)
{
    FKeyField = KeyField;
    FModel->SetDataSet(DataSet);
    for (int c = 0; c < FModel->columnCount(); ++c)
        setColumnHidden(c, !Fields.contains(FModel->FieldAt(c)));
    // The searched field first, as the list shows it.
    if (!Fields.isEmpty()) {
        for (int c = 0; c < FModel->columnCount(); ++c)
            if (FModel->FieldAt(c) == Fields.first())
                horizontalHeader()->moveSection(horizontalHeader()->visualIndex(c), 0);
    }
    SetKeyValue(FPendingKey);
}

void TPopupDataListMV::Disconnect()
{
    FModel->SetDataSet(nullptr);
}

DbValue TPopupDataListMV::KeyValue() const
{
    TDataSet *ds = FModel->DataSet();
    const QModelIndex cur = currentIndex();
    if (!ds || !cur.isValid())
        return FPendingKey;
    TField *key = ds->FindField(FKeyField);
    return key ? ds->FieldValueAt(cur.row(), key) : FPendingKey;
}

void TPopupDataListMV::SetKeyValue(const DbValue &Value)
{
    FPendingKey = Value;
    TDataSet *ds = FModel->DataSet();
    if (!ds)
        return;
    TField *key = ds->FindField(FKeyField);
    int row = -1;
    if (key && !Value.isEmptyOrNull())
        for (int r = 0; r < FModel->rowCount(); ++r)
            if (sameKey(ds->FieldValueAt(r, key), Value)) {
                row = r;
                break;
            }
    if (row >= 0) {
        setCurrentIndex(FModel->index(row, 0));
        scrollTo(FModel->index(row, 0));
    } else {
        selectionModel()->clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

int TPopupDataListMV::RowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int TPopupDataListMV::ListHeight() const
{
    return FRows * RowHeight() + 2 * frameWidth();
}

int TPopupDataListMV::FitColumns()
{
    const QFontMetrics fm(font());
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    // The longest texts of a long list are found among its first rows as well.
    const int rows = qMin(FModel->rowCount(), 5000);
    int total = 0;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        int widest = 0;
        for (int r = 0; r < rows; ++r)
            widest = qMax(widest, fm.horizontalAdvance(FModel->index(r, c).data(Qt::DisplayRole).toString()));
        setColumnWidth(c, widest + margin);
        total += widest + margin;
    }
    total += 2 * frameWidth();
    if (FModel->rowCount() > FRows)
        total += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return total;
}

void TPopupDataListMV::mouseReleaseEvent(QMouseEvent *e)
{
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) {
        const bool inside = viewport()->rect().contains(e->position().toPoint());
        ApplicationShell::Guard(FOwner, [&] { FOwner->ListMouseUp(inside); });
    }
}

void TPopupDataListMV::hideEvent(QHideEvent *e)
{
    QTableView::hideEvent(e);
    ApplicationShell::Guard(FOwner, [this] { FOwner->ListHidden(); });
}

void TPopupDataListMV::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!(e->modifiers() & Qt::AltModifier)) {
            // A row picked after the typing: it is what the list gives.
            FOwner->FUnmatched = false;
            QTableView::keyPressEvent(e);
            return;
        }
        break;
    default: break;
    }
    // The edit keeps the typing while its list is open.
    FOwner->keyPressEvent(e);
}

// ---- TDBLookupComboBoxMv ----

TDBLookupComboBoxMv::TDBLookupComboBoxMv(QWidget *parent) : TDBLookupControlMV(parent), FDataList(nullptr)
{
    TQvStyler::RegisterControlClass<TQvControlStylerDBLookupControlMV>(QStringLiteral("TDBLookupComboBoxMv"));
    FDataList = CreatePopupList();
    FDataList->hide();
    // As wide as a combo box's arrow, so the two kinds of combo look alike side by side.
    FButtonWidth = std::max(QvEditButton::ButtonWidth(this), 18);
    setMouseTracking(true);
    setDragEnabled(true);
    resize(145, height());
    ApplyHeight();
    ApplyMargins();
    // A paste, cut, undo or drop changes the text with no character typed: the
    // text shown is searched, so the key never stays behind a text it does not match.
    connect(this, &QLineEdit::textEdited, this, [this] {
        FClerksEdit = true;
        if (!FTypedEdit)
            ApplicationShell::Guard(this, [this] { SearchEditedText(); });
    });
    // A text the program puts in (or clears) is no typing of the clerk's.
    // An edit of the clerk's reports textEdited first.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FClerksEdit && !FTypedEdit)
            FUnmatched = false;
        FClerksEdit = false;
    });
    FExit.SetCommit([this] { CheckTypedText(); });
}

TDBLookupComboBoxMv::~TDBLookupComboBoxMv()
{
    FListVisible = false;
}

TPopupDataListMV *TDBLookupComboBoxMv::CreatePopupList()
{
    return new TPopupDataListMV(this);
}

void TDBLookupComboBoxMv::SetReadOnly(bool Value)
{
    FDataLink->ReadOnly = Value;
    setReadOnly(Value);
}

void TDBLookupComboBoxMv::SetLinkStyle(TLinkStyle Value)
{
    if (Value == FLinkStyle)
        return;
    FLinkStyle = Value;
    ApplyMargins();
    update();
}

void TDBLookupComboBoxMv::ApplyHeight()
{
    // Text height + the client edge (2 each side) + 4, whatever height is asked.
    setFixedHeight(QFontMetrics(font()).height() + 4 + 4);
}

void TDBLookupComboBoxMv::ApplyMargins()
{
    if (layoutDirection() == Qt::RightToLeft && FLinkStyle == lsNormal)
        setTextMargins(FButtonWidth, 0, 0, 0);
    else
        setTextMargins(0, 0, FButtonWidth, 0);
}

QRect TDBLookupComboBoxMv::ButtonRect() const
{
    if (layoutDirection() == Qt::RightToLeft && FLinkStyle == lsNormal)
        return QRect(0, 0, FButtonWidth, height());
    return QvEditButton::ButtonRect(this, FButtonWidth);
}

void TDBLookupComboBoxMv::ReadListFields()
{
    TDBLookupControlMV::ReadListFields();
    ShowKeyValue();
}

void TDBLookupComboBoxMv::ShowKeyText()
{
    FUnmatched = false;
    if (FKeyValue.isEmptyOrNull())
        setText(QString());
    else if (FLookupMode && FDataField)
        setText(FDataField->DisplayText());
    else if (FListActive && LocateKey(FKeyValue))
        setText(ListFieldText(FListFieldDisplayIndex));
    else
        setText(QString());
}

void TDBLookupComboBoxMv::ShowKeyValue()
{
    const DbValue entryOld = FOldKeyValue;
    if (!FSearching) {
        FUnmatched = false;
        if (FLookupMode && FDataField) {
            setText(FDataField->DisplayText());
        } else if (FListActive && LocateKey(FKeyValue)) {
            setText(ListFieldText(FListFieldDisplayIndex));
            // Selected only where the clerk types: a box left behind shows no selection.
            if (hasFocus())
                selectAll();
            FOldKeyValue = FKeyValue;
        } else {
            setText(QString());
        }
    }
    // The open list follows the key in lookup-field mode too, so that Enter
    // accepts the row the search found there.
    TDataSet *listSet = FListLink->DataSet();
    if (listSet && listSet->Active())
        FDataList->SetKeyValue(FKeyValue);
    TDataSource *ls = ListSource();
    if (ls && ls->DataSet() && ls->DataSet()->Active()) {
        if ((OnKeyValueAccepted || OnKeyValueAcceptedEx) &&
            (!sameKey(FKeyValue, entryOld) || ForceAcceptedEvents()) && !FListVisible) {
            const QString oldText = text();
            const QString newText = ListFieldText(FListFieldIndex);
            if (FKeyValue.isEmptyOrNull())
                setText(QString());
            else
                setText(ListFieldText(FListFieldDisplayIndex));
            bool accept = true;
            TDataSet *ds = ls->DataSet();
            if (ds->Bof() && ds->Eof() && !oldText.isEmpty() && OnNewKeyValue)
                OnNewKeyValue(this, oldText, accept);
            if (accept && OnKeyValueAcceptedEx)
                OnKeyValueAcceptedEx(this, oldText, newText);
            if (OnKeyValueAccepted)
                OnKeyValueAccepted(this);
        }
    }
    update();
}

void TDBLookupComboBoxMv::Resync()
{
    if (FKeyField && !FKeyField->IsNull()) {
        const DbValue v = FKeyField->Value();
        if (!sameKey(v, FKeyValue))
            FKeyValue = v;
    }
    ShowKeyValue();
}

QPoint TDBLookupComboBoxMv::DropDownPlace(QPoint P, QSize Control, QSize List, TDropdownPosition Position,
                                          TDropDownAlign Align, int ScreenHeight, const QRect &WorkArea)
{
    int y;
    if (Position == dpUp) {
        y = P.y() - List.height();
    } else {
        y = P.y() + Control.height();
        if (y + List.height() > ScreenHeight)
            y = P.y() - List.height();
    }
    int x = P.x();
    if (Align == daRight)
        x -= List.width() - Control.width();
    else if (Align == daCenter)
        x -= (List.width() - Control.width()) / 2;
    const int right = WorkArea.x() + WorkArea.width();
    if (WorkArea.x() == 0) {
        if (x + List.width() > right)
            x = std::max(0, right - List.width() - 1);
    } else if (x < WorkArea.x()) {
        x = WorkArea.x() + 1;
    }
    return QPoint(x, y);
}

void TDBLookupComboBoxMv::DropDown()
{
    if (!CanModify() || FListVisible || !FListActive)
        return;
    if (OnBeforeDropDown)
        OnBeforeDropDown(this);
    if (OnDropDown)
        OnDropDown(this);
    FDataList->setPalette(palette());
    FDataList->setFont(font());
    int w = FDropDownWidth < 1 ? width() : FDropDownWidth;
    FDataList->SetRowCount(FDropDownRows);
    TDataSet *ds = FListLink->DataSet();
    FDataList->SetKeyValue(FKeyValue);
    if (ds && ds->Active() && !ds->IsEmpty()) {
        // A table that re-queried from the key holds only the rows from it on;
        // its first row brings the whole list back.
        if (ds->State() == dsBrowse)
            MovingList([ds] { ds->First(); });
        FDataList->Connect(ds, FKeyFieldName, FListFields);
        // Wider than asked when its texts need it, within the screen.
        w = qMax(w, FDataList->FitColumns());
    }
    QScreen *listScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    w = qMin(w, listScreen->availableGeometry().width());
    const QSize listSize(w, FDataList->ListHeight());
    const QPoint p = mapToGlobal(QPoint(0, 0));
    QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect geo = scr->geometry();
    int bottom = geo.y() + geo.height();
    if (CheckTaskBarPopUp)
        bottom -= geo.height() - scr->availableGeometry().height();
    const QPoint at = DropDownPlace(p, size(), listSize, FDropDownPosition, FDropDownAlign, bottom,
                                    scr->availableGeometry());
    FDataList->setGeometry(QRect(at, listSize));
    FKeyAtDropDown = FKeyValue;
    FListVisible = true;
    FDataList->show();
    update();
}

void TDBLookupComboBoxMv::CloseUp(bool Accept, bool ViaMouse)
{
    if (!FListVisible)
        return;
    FListVisible = false;
    FClosing = true;
    FDataList->hide();
    FClosing = false;
    const auto closed = [this] {
        FDataList->Disconnect();
        FSearching = false;
        selectAll();
        update();
        if (OnCloseUp)
            OnCloseUp(this);
    };
    if (Accept && FUnmatched && FLinkStyle == lsNormal) {
        // Typing that begins no row takes no row: the text stays as typed
        // (leaving refuses it), and Esc still goes back to before the typing.
        closed();
        return;
    }
    if (ViaMouse && FListField && FListField->DataType() == ftDateTime) {
        try {
            bool found = false;
            MovingList([&] { found = FListLink->DataSet()->Locate(FListField->FieldName(), DbValue(EditText), 0); });
            if (found)
                SelectKeyValue(FKeyField->Value());
        } catch (...) {
        }
    }
    const DbValue listKey = FDataList->KeyValue();
    // The key of before is the one the list or the typing began from, not one
    // the clerk removed earlier.
    if (!Accept)
        FOldKeyValue = FHasSearchFrom ? FSearchFrom : FKeyAtDropDown;
    FHasSearchFrom = false;
    if (Accept && CanModify()) {
        SelectKeyValue(listKey);
    } else if (!Accept && CanModify() && DataSource() && DataSource()->DataSet()) {
        if (DataSource()->DataSet()->State() == dsInsert)
            SelectKeyValue(DbValue::null());
        else
            SelectKeyValue(FOldKeyValue);
    } else {
        SelectKeyValue(FOldKeyValue);
    }
    ShowKeyText();
    closed();
}

void TDBLookupComboBoxMv::ListMouseUp(bool Inside)
{
    // A click on a row picks it, whatever was typed.
    if (Inside)
        FUnmatched = false;
    CloseUp(Inside, true);
}

void TDBLookupComboBoxMv::ListHidden()
{
    // Closed from outside (a click elsewhere): as a cancel mode, accepting.
    if (FListVisible && !FClosing)
        CloseUp(true, false);
}

void TDBLookupComboBoxMv::EllipsisAction(bool Button)
{
    if (ReadOnly())
        return;
    try {
        if (Button) {
            if (OnButtonClick)
                OnButtonClick(this);
        } else if (OnKeyPressLookup) {
            OnKeyPressLookup(this);
        }
    } catch (...) {
        update();
        throw;
    }
    update();
}

void TDBLookupComboBoxMv::HandleKeyPress(int Key)
{
    const bool closing = Key == 9 || Key == 13 || Key == 27;
    if (FLinkStyle == lsNormal) {
        if (closing) {
            FSearching = false;
            if (FListVisible) {
                CloseUp(Key == 13, false);
            } else if (Key == 13 && FUnmatched) {
                // Enter takes nothing from typing that begins no row.
                deselect();
            } else {
                if (Key == 27 && FHasSearchFrom)
                    FOldKeyValue = FSearchFrom;
                FHasSearchFrom = false;
                if (Key == 27)
                    SelectKeyValue(FOldKeyValue);
                else if (Key == 13)
                    deselect();
                ShowKeyText();
            }
            return;
        }
        if (!FSearching) {
            // Typing on over text that began no row goes on from where that typing began.
            if (!FUnmatched || !FHasSearchFrom) {
                FSearchFrom = FKeyValue;
                FHasSearchFrom = true;
                FSearchFromText = text();
            }
            DropDown();
            FSearching = true;
            if (Key != 8)
                selectAll();
        }
        SearchKey(Key);
        return;
    }
    if (closing) {
        FSearching = false;
        if (Key == 27)
            SelectKeyValue(FOldKeyValue);
        ShowKeyText();
        if (Key == 13) {
            deselect();
            EllipsisAction(false);
        }
        return;
    }
    if (!FSearching) {
        FSearching = true;
        if (Key != 8)
            selectAll();
    }
    SearchKey(Key);
}

void TDBLookupComboBoxMv::DoKeyDown(QKeyEvent *e, bool &Handled)
{
    Handled = false;
    const int key = e->key();
    const bool alt = e->modifiers() & Qt::AltModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (FLinkStyle == lsNormal) {
        // F4 opens and closes the list as Alt+Down does, as on every list of the program.
        const bool f4 = key == Qt::Key_F4 && !(e->modifiers() & ~Qt::KeypadModifier);
        if ((f4 || key == Qt::Key_Up || key == Qt::Key_Down) && FListActive) {
            if (alt || f4) {
                if (FListVisible)
                    CloseUp(true, false);
                else
                    DropDown();
                Handled = true;
                return;
            }
            if (!FListVisible) {
                TDataSet *ds = FListLink->DataSet();
                MovingList([&] {
                    if (!LocateKey(FKeyValue))
                        ds->First();
                    else if (key == Qt::Key_Up)
                        ds->Prior();
                    else
                        ds->Next();
                });
                if (!ds->IsEmpty())
                    SelectKeyValue(FKeyField->Value());
                Handled = true;
                return;
            }
        }
        if (!alt && !ctrl && key == Qt::Key_Delete && !FListVisible) {
            SelectKeyValue(DbValue::null());
            KeyValueCleared();
            FDataLink->Edit();
            Handled = true;
        }
        return;
    }
    if (key == Qt::Key_Delete && !alt && !ctrl) {
        SelectKeyValue(DbValue::null());
        KeyValueCleared();
        FDataLink->Edit();
        Handled = true;
    } else if (key == Qt::Key_F7) {
        EllipsisAction(true);
        Handled = true;
    }
}

void TDBLookupComboBoxMv::DoKeyPress(int Key, QKeyEvent *e)
{
    // Paste and cut search the text they leave, once it is there.
    if (Key == 22 || Key == 24) {
        if (Key == 22)
            SelectBlanksToPasteOver();
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QScopedValueRollback typing(FTypedEdit, true);
    HandleKeyPress(Key);
    // The typed character reaches the edit after the search, as a plain edit would take it.
    if (Key != 9 && Key != 13 && Key != 27)
        QLineEdit::keyPressEvent(e);
    // Typing taken back to nothing empties the key: the list has no row left
    // to take, so Tab or leaving keeps the box empty.
    if (Key == 8 && FSearching && text().isEmpty() && FLinkStyle == lsNormal) {
        FUnmatched = false;
        SelectKeyValue(DbValue::null());
    }
}

void TDBLookupComboBoxMv::SelectBlanksToPasteOver()
{
    // Blanks that stand for no text are pasted over, as a typed character
    // types over them, wherever the caret is in them.
    if (!isReadOnly() && !text().isEmpty() && EmptyText(text()))
        selectAll();
}

void TDBLookupComboBoxMv::contextMenuEvent(QContextMenuEvent *e)
{
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's paste item is the one wired to the edit's paste (by name or
    // by member, as the toolkit's version has it).
    for (QAction *a : menu->actions()) {
        if (!disconnect(a, SIGNAL(triggered()), this, SLOT(paste())) &&
            !disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
            continue;
        connect(a, &QAction::triggered, this, [this] {
            ApplicationShell::Guard(this, [this] {
                SelectBlanksToPasteOver();
                paste();
            });
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TDBLookupComboBoxMv::SearchEditedText()
{
    if (!CanModify())
        return;
    if (!FSearching) {
        if (FLinkStyle == lsNormal) {
            FSearchFrom = FKeyValue;
            FHasSearchFrom = true;
            FSearchFromText = QString();
            if (!FKeyValue.isEmptyOrNull() && FListActive && LocateKey(FKeyValue))
                FSearchFromText = ListFieldText(FListFieldDisplayIndex);
            const int pos = cursorPosition();
            DropDown();
            setCursorPosition(pos);
        }
        FSearching = true;
    }
    const QString t = text();
    // Blanks are empty, also when an undo brings them back over a key the
    // typing found: the typing began with no key.
    const bool blanksOfNoKey = FHasSearchFrom && FSearchFrom.isEmptyOrNull() && t.trimmed().isEmpty();
    if (EmptyText(t) || blanksOfNoKey) {
        FUnmatched = false;
        SelectKeyValue(DbValue::null());
    } else if (FHasSearchFrom && t == FSearchFromText) {
        // Undone back to the text the typing began from: its key, as Esc gives it.
        FUnmatched = false;
        SelectKeyValue(FSearchFrom);
    } else {
        const int pos = cursorPosition();
        SearchKey(13);
        deselect();
        setCursorPosition(pos);
    }
}

void TDBLookupComboBoxMv::keyPressEvent(QKeyEvent *e)
{
    ApplicationShell::Guard(this, [&] {
        if (!CanModify()) {
            e->accept();
            return;
        }
        bool handled = false;
        DoKeyDown(e, handled);
        if (handled) {
            e->accept();
            return;
        }
        int code = e->key() == Qt::Key_Backtab ? 9 : QvEditButton::CharCodeOf(e);
        // A Backspace in an empty box has nothing to take back: no list, no search.
        if (code == 8 && !(e->modifiers() & Qt::AltModifier) && !FSearching && EmptyText(text())) {
            e->accept();
            return;
        }
        // Ctrl+Backspace takes back a word, and Alt+Backspace is an undo where
        // the platform says so: the edit does it, and the text it leaves is
        // searched, as after a cut.
        if (code == 8 && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            code = 0;
        if (code == 9 && (e->modifiers() & Qt::ControlModifier)) {
            // Ctrl+Tab is the window's page switch, not a Tab: the page
            // hidden is the road out, and the list is taken as Tab takes it.
            CloseUp(true, false);
            e->ignore();
            return;
        }
        if (code == 9) {
            // Tab moves on; leaving closes the list, accepting its row.
            e->accept();
            focusNextPrevChild(!(e->modifiers() & Qt::ShiftModifier) && e->key() != Qt::Key_Backtab);
            return;
        }
        if (code == 0) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        DoKeyPress(code, e);
        e->accept();
    });
}

bool TDBLookupComboBoxMv::event(QEvent *e)
{
    // Enter and Esc belong to the open list, not to the window's buttons.
    if (e->type() == QEvent::ShortcutOverride) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (FListVisible && (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            e->accept();
            return true;
        }
    }
    if (e->type() == platform::ui::AcceptListEvent::type()) {
        ApplicationShell::Guard(this, [this] {
            FSearching = false;
            CloseUp(true, false);
        });
        e->accept();
        return true;
    }
    if (e->type() == platform::ui::CancelModeEvent::type()) {
        // A press elsewhere closes the list, taking its row; the touch keyboard's keys do not.
        QWidget *sender = static_cast<platform::ui::CancelModeEvent *>(e)->Sender();
        const bool own = sender == this || sender == FDataList || FDataList->isAncestorOf(sender);
        const bool keyboard = sender && sender->parentWidget() &&
                              qstrcmp(sender->parentWidget()->metaObject()->className(), "TTecladoMv") == 0;
        if (sender && !own && !keyboard)
            ApplicationShell::Guard(this, [this] {
                if (FLinkStyle == lsNormal && FButton.Tracking())
                    FButton.Stop(this);
                CloseUp(true, false);
            });
        return true;
    }
    return QLineEdit::event(e);
}

void TDBLookupComboBoxMv::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!FExit.Enter(e))
        return;
    const bool editable = !(DataSource() && !(FMasterField && FMasterField->CanModify()));
    setReadOnly(FDataLink->ReadOnly || !editable);
    selectAll();
}

void TDBLookupComboBoxMv::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // The lookup runs when the clerk moves on, not when a message or another window comes up.
    const bool leaving = FExit.Leave(e);
    if (leaving && FLinkStyle == lsEllipsis)
        FExit.Run([this] {
            FSearching = false;
            EllipsisAction(false);
        });
    if (e->reason() == Qt::PopupFocusReason)
        return;
    ApplicationShell::Guard(this, [this] {
        FSearching = false;
        CloseUp(true, false);
        update();
    });
    // The list closed first, so that a refusal's message is read over the typed text.
    if (leaving && FLinkStyle == lsNormal)
        FExit.Run([this] { CheckTypedText(); });
    // Closing the list selects its text again; the box is left with none.
    if (e->reason() != Qt::ActiveWindowFocusReason && !hasFocus())
        deselect();
}

void TDBLookupComboBoxMv::CheckTypedText()
{
    if (FLinkStyle == lsNormal && FUnmatched && !EmptyText(text()))
        throw EQuarvControl(qcIncorrectValue,
                            QStringLiteral("El texto ingresado no corresponde a ningún elemento de la lista."), text());
}

void TDBLookupComboBoxMv::mousePressEvent(QMouseEvent *e)
{
    ApplicationShell::Guard(this, [&] {
        const bool onButton = ButtonRect().contains(e->position().toPoint());
        if (FLinkStyle == lsNormal) {
            FSearching = false;
            if (e->button() == Qt::LeftButton && onButton) {
                if (!hasFocus())
                    setFocus(Qt::MouseFocusReason);
                if (FListVisible) {
                    CloseUp(true, false);
                } else if (FListActive && CanModify()) {
                    FButton.Start(this);
                    DropDown();
                    FSearching = true;
                }
                e->accept();
                return;
            }
        } else if (e->button() == Qt::LeftButton && onButton && hasFocus()) {
            FButton.Start(this);
            e->accept();
            return;
        }
        QLineEdit::mousePressEvent(e);
    });
}

void TDBLookupComboBoxMv::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    QRect cursorArea = ButtonRect();
    if (FLinkStyle == lsEllipsis)
        cursorArea.setLeft(cursorArea.left() - 4);
    setCursor(cursorArea.contains(p) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (FButton.Tracking()) {
        FButton.Follow(this, ButtonRect().contains(p));
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void TDBLookupComboBoxMv::mouseReleaseEvent(QMouseEvent *e)
{
    if (FButton.Tracking()) {
        const bool wasPressed = FButton.Stop(this);
        if (FLinkStyle == lsEllipsis && e->button() == Qt::LeftButton && wasPressed)
            ApplicationShell::Guard(this, [this] { EllipsisAction(true); });
        return;
    }
    // The middle button pastes the window system's selection: over blanks
    // that stand for no text, in their place.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (e->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly() && !text().isEmpty() &&
        EmptyText(text())) {
        selectAll();
        insert(clipboard->text(QClipboard::Selection));
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TDBLookupComboBoxMv::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!ButtonRect().contains(e->position().toPoint()) && OnDblClick)
        ApplicationShell::Guard(this, [this] { OnDblClick(this); });
    QLineEdit::mouseDoubleClickEvent(e);
}

void TDBLookupComboBoxMv::paintEvent(QPaintEvent *e)
{
    QLineEdit::paintEvent(e);
    QPainter p(this);
    if (FLinkStyle == lsEllipsis)
        QvEditButton::PaintEllipsis(p, ButtonRect().adjusted(0, 1, -1, -1), FButton.Pressed());
    else
        QvEditButton::PaintDropDown(p, this, ButtonRect(), FButton.Pressed(), FListActive && isEnabled());
}

void TDBLookupComboBoxMv::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        ApplyHeight();
    else if (e->type() == QEvent::LayoutDirectionChange)
        ApplyMargins();
}

void TDBLookupComboBoxMv::enterEvent(QEnterEvent *e)
{
    FMouseInControl = true;
    update();
    QLineEdit::enterEvent(e);
}

void TDBLookupComboBoxMv::leaveEvent(QEvent *e)
{
    FMouseInControl = false;
    update();
    QLineEdit::leaveEvent(e);
}

bool TDBLookupComboBoxMv::AcceptsDrop(const QDropEvent *e) const
{
    return QvEditButton::IsTextFromEdit(e) && !ReadOnly() && DataSource() && DataSource()->AutoEdit;
}

void TDBLookupComboBoxMv::dragEnterEvent(QDragEnterEvent *e)
{
    if (AcceptsDrop(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TDBLookupComboBoxMv::dragMoveEvent(QDragMoveEvent *e)
{
    if (AcceptsDrop(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TDBLookupComboBoxMv::dropEvent(QDropEvent *e)
{
    // The dragged text becomes a search, as if it had been typed.
    const QString S = e->mimeData() ? e->mimeData()->text() : QString();
    const QString remembered = text();
    const bool own = e->source() == this;
    if (own && hasSelectedText()) {
        const int P = cursorPositionAt(e->position().toPoint());
        if (P >= selectionStart() && P < selectionStart() + selectedText().size()) {
            e->ignore();
            return;
        }
        const QScopedValueRollback dropping(FTypedEdit, true);
        del();
    }
    ApplicationShell::Guard(this, [&] {
        try {
            setFocus();
            setText(S);
            SearchEditedText();
            deselect();
            setCursorPosition(int(S.size()));
            QvEditButton::AcceptTextDrop(e);
            if (own)
                e->setDropAction(Qt::CopyAction);
        } catch (...) {
            setText(remembered);
            e->ignore();
            throw;
        }
    });
}
