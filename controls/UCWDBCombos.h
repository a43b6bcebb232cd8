#pragma once
// The data-aware combos: TDBComboBoxMv (display texts and stored values for
// one field) and TDBLookupComboBoxMv (a row of a list dataset chosen by key).
//
// The data-aware combo:
//
//     auto *cbo = new TDBComboBoxMv(parent);
//     cbo->SetItems({QStringLiteral("Norte"), QStringLiteral("Sur")});   // what the user sees
//     cbo->SetValues({QStringLiteral("N"), QStringLiteral("S")});        // what the field stores (optional)
//     cbo->SetDataSource(dsTrip);                                         // a TDataSource
//     cbo->SetDataField(QStringLiteral("ZONA"));
//
// Typing searches the items; Enter or Tab accept (AllowUserItems keeps a text
// of the user's, AllowBlankText a blank one), Esc shows the field again. The
// field is written when the record is posted or the combo is left; an empty
// value writes null.
//
// The lookup combo: an edit with a drop-down button that shows one row of a
// list dataset, chosen by key, and writes the key into a field of another
// dataset. Binding it (the carrier list, for instance):
//
//     auto *cbo = new TDBLookupComboBoxMv(parent);
//     cbo->setObjectName(QStringLiteral("DBLookupTransporte"));
//     cbo->SetDataSource(dsTrip);          // the dataset whose field gets the key (optional)
//     cbo->SetDataField(QStringLiteral("COD_TRANSP"));
//     cbo->SetListSource(dsCarriers);      // a TDataSource over the list dataset
//     cbo->SetKeyField(QStringLiteral("COD_TRANSP"));
//     cbo->SetListField(QStringLiteral("NOMBRE;COD_TRANSP"));  // shown and searched: the first
//     cbo->KeyValue();                     // the chosen key; SetKeyValue(DbValue::null()) empties it
//
// Without a data source the control only keeps KeyValue. Every typed
// character searches the list dataset at once (prefix, ignoring case; numeric
// list fields by their leading digits); Up and Down step through the list,
// Alt+Down drops it, Enter accepts, Esc puts back the key of before, Delete
// empties the key. With LinkStyle lsEllipsis the button (and F7) fires
// OnButtonClick, Enter and leaving fire OnKeyPressLookup, and the typed text
// must match a row whole. A field of kind fkLookup as DataField makes the
// control use that field's own lookup dataset (ListSource and KeyField then
// read empty). The control issues no SQL of its own. Errors it raises (a
// missing list field...) reach the application's exception handler.
// Main thread only.
#include "UCWCombo.h"
#include "uQvExitCheck.h"
#include "uFieldBindingMv.h"
#include "uQvEditButton.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSetModel.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <functional>

class TDBLookupControlMV;
class TDBLookupComboBoxMv;

enum TDropdownPosition { dpDown, dpUp };
enum TDropDownAlign { daLeft, daRight, daCenter };

class TDataSourceLinkMV : public platform::db::TDataLink
{
public:
    TDBLookupControlMV *FDBLookupControl = nullptr;

protected:
    void ActiveChanged() override;
    void RecordChanged(platform::db::TField *Field) override;
    void FocusControl(platform::db::TField *Field) override;
};

class TListSourceLinkMV : public platform::db::TDataLink
{
public:
    TDBLookupControlMV *FDBLookupControl = nullptr;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int) override {}
    void RecordChanged(platform::db::TField *) override {}
};

class TDBLookupControlMV : public QLineEdit
{
    Q_OBJECT
public:
    using TKeyValueAccepted = std::function<void(TDBLookupControlMV *Sender)>;
    using TKeyValueAcceptedEx = std::function<void(TDBLookupControlMV *Sender, const QString &OldText, const QString &Text)>;
    using TOnNewkeyValue = std::function<void(TDBLookupControlMV *Sender, const QString &Text, bool &Accept)>;

    explicit TDBLookupControlMV(QWidget *parent = nullptr);
    ~TDBLookupControlMV() override;

    platform::db::TDataSource *DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(platform::db::TDataSource *Value);
    QString DataField() const { return FDataFieldName; }
    void SetDataField(const QString &Value);
    // No data source in lookup-field mode.
    platform::db::TDataSource *ListSource() const;
    void SetListSource(platform::db::TDataSource *Value);
    QString KeyField() const { return FLookupMode ? QString() : FKeyFieldName; }
    void SetKeyField(const QString &Value);
    QString ListField() const { return FListFieldName; }
    void SetListField(const QString &Value);
    int ListFieldIndex() const { return FListFieldIndex; }
    void SetListFieldIndex(int Value);

    platform::db::TField *Field() const { return FDataField; }
    platform::db::DbValue KeyValue() const { return FKeyValue; }
    // A key the program chooses ends the clerk's typing that began no row.
    void SetKeyValue(const platform::db::DbValue &Value)
    {
        FUnmatched = false;
        SetKeyValueImpl(Value);
    }
    bool ListActive() const { return FListActive; }
    QString SearchText() const { return EditText; }
    // A search box: what is typed searches, it is no value to keep, so a
    // text that begins no row is not refused on leaving.
    bool SearchBox = false;
    TLinkStyle LinkStyle() const { return FLinkStyle; }

    TKeyValueAccepted OnKeyValueAccepted;
    TKeyValueAcceptedEx OnKeyValueAcceptedEx;
    TOnNewkeyValue OnNewKeyValue;
    std::function<void(TDBLookupControlMV *)> OnClick;

protected:
    friend class TDataSourceLinkMV;
    friend class TListSourceLinkMV;

    virtual void ShowKeyValue() {}
    virtual void ReadListFields();
    virtual void ListDatasetChanged() {}
    virtual void SetKeyValueImpl(const platform::db::DbValue &Value);
    virtual void SearchKey(int Key);
    virtual void Resync() {}

    void DataLinkActiveChanged();
    void DataLinkRecordChanged(platform::db::TField *Field);
    void SelectKeyValue(const platform::db::DbValue &Value);
    bool CanModify() const;
    void CheckNotCircular() const;
    void CheckNotLookup() const;
    // The text of a list field in the list dataset's current row.
    QString ListFieldText(int Index) const;
    bool LocateKey(const platform::db::DbValue &Key);
    // Runs f, which moves the list dataset's cursor. A table list may close
    // and re-open under it; the list link's notices of that are the
    // control's own doing and must not make it locate its key again.
    void MovingList(const std::function<void()> &f);
    // Whether a row matched, by the text or by one of its shorter prefixes.
    bool NumericSearch(const QString &Text);
    // A box of blanks with no key shows nothing: it is as empty as one with
    // no text, for Backspace, the search and the exit check.
    bool EmptyText(const QString &Text) const
    {
        return Text.isEmpty() || (FKeyValue.isEmptyOrNull() && Text.trimmed().isEmpty());
    }

    QString EditText;
    platform::db::TDataSource *FLookupSource;
    TDataSourceLinkMV *FDataLink;
    TListSourceLinkMV *FListLink;
    QString FDataFieldName, FKeyFieldName, FListFieldName;
    int FListFieldIndex = 0;
    platform::db::TField *FDataField = nullptr;
    platform::db::TField *FMasterField = nullptr;
    platform::db::TField *FKeyField = nullptr;
    platform::db::TField *FListField = nullptr;
    QList<platform::db::TField *> FListFields;
    platform::db::DbValue FKeyValue = platform::db::DbValue::null();
    bool FLookupMode = false;
    bool FListActive = false;
    TLinkStyle FLinkStyle = lsNormal;
    platform::db::DbValue FOldKeyValue = platform::db::DbValue::null();
    bool CaseInsensitive = true;
    int FMovingList = 0;
    // The box holds typed (or pasted) text that begins no row: the last
    // search step found nothing. Cleared by a key's text shown, a pick, an
    // emptied box, a text or key the program puts in.
    bool FUnmatched = false;
};

// The pop-up list: a table of the list fields over the list dataset; its
// key is the key field of the row it highlights.
class TPopupDataListMV : public QTableView
{
    Q_OBJECT
public:
    explicit TPopupDataListMV(TDBLookupComboBoxMv *Owner);
    ~TPopupDataListMV() override;

    void Connect(platform::db::TDataSet *DataSet, const QString &KeyField, const QList<platform::db::TField *> &Fields);
    void Disconnect();
    platform::db::DbValue KeyValue() const;
    void SetKeyValue(const platform::db::DbValue &Value);
    int RowCount() const { return FModel->rowCount(); }
    void SetRowCount(int Rows) { FRows = Rows; }
    int RowHeight() const;
    int ListHeight() const;
    // Sizes the shown columns to their widest text; the width the list needs
    // to show them whole.
    int FitColumns();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TDBLookupComboBoxMv *FOwner;
    platform::db::TDataSetModel *FModel;
    QString FKeyField;
    int FRows = 7;
    platform::db::DbValue FPendingKey;
};

class TDBLookupComboBoxMv : public TDBLookupControlMV
{
    Q_OBJECT
    // What the stylers switch: the data link's flag and the edit's alike.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE SetReadOnly)
public:
    explicit TDBLookupComboBoxMv(QWidget *parent = nullptr);
    ~TDBLookupComboBoxMv() override;

    bool ReadOnly() const { return FDataLink->ReadOnly; }
    void SetReadOnly(bool Value);
    int ListFieldDisplayIndex() const { return FListFieldDisplayIndex; }
    void SetListFieldDisplayIndex(int Value) { FListFieldDisplayIndex = Value; }
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value; }
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
    TDropDownAlign DropDownAlign() const { return FDropDownAlign; }
    void SetDropDownAlign(TDropDownAlign Value) { FDropDownAlign = Value; }
    TDropdownPosition DropDownPosition() const { return FDropDownPosition; }
    void SetDropDownPosition(TDropdownPosition Value) { FDropDownPosition = Value; }
    void SetLinkStyle(TLinkStyle Value);
    bool CheckTaskBarPopUp = false;
    bool ListVisible() const { return FListVisible; }
    bool Searching() const { return FSearching; }
    TPopupDataListMV *PopupList() const { return FDataList; }

    virtual void DropDown();
    void DropDown2() { DropDown(); }
    virtual void CloseUp(bool Accept, bool ViaMouse);
    void Resync() override;

    // Where the list goes: P the control's top-left corner on the screen.
    // ScreenHeight is the usable bottom; WorkArea the system's work area.
    static QPoint DropDownPlace(QPoint P, QSize Control, QSize List, TDropdownPosition Position, TDropDownAlign Align,
                                int ScreenHeight, const QRect &WorkArea);

    std::function<void(TDBLookupComboBoxMv *)> OnDropDown, OnCloseUp, OnBeforeDropDown, OnButtonClick,
        OnKeyPressLookup, OnDblClick;

protected:
    friend class TPopupDataListMV;
    void ShowKeyValue() override;
    void ReadListFields() override;
    virtual TPopupDataListMV *CreatePopupList();
    virtual void HandleKeyPress(int Key);
    // Extension hooks: after Delete cleared the key; whether to fire the
    // acceptance events although the key did not change.
    virtual void KeyValueCleared() {}
    virtual bool ForceAcceptedEvents() const { return false; }
    void EllipsisAction(bool Button);
    void ShowKeyText();
    void ListMouseUp(bool Inside);
    void ListHidden();

    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    bool AcceptsDrop(const QDropEvent *e) const;
    void ApplyHeight();
    void ApplyMargins();
    QRect ButtonRect() const;
    void DoKeyDown(QKeyEvent *e, bool &Handled);
    void DoKeyPress(int Key, QKeyEvent *e);
    void SearchEditedText();
    void SelectBlanksToPasteOver();
    // The exit and commit check: raises while the box holds typing that begins no row.
    void CheckTypedText();

    TPopupDataListMV *FDataList;
    int FButtonWidth;
    int FListFieldDisplayIndex = 0;
    int FDropDownRows = 7;
    int FDropDownWidth = 0;
    TDropDownAlign FDropDownAlign = daLeft;
    bool FListVisible = false;
    QvEditButton::TButtonTracking FButton;
    bool FSearching = false;
    // The key when the clerk began typing: what Esc puts back, whatever rows
    // the search went through on the way.
    platform::db::DbValue FSearchFrom;
    bool FHasSearchFrom = false;
    QString FSearchFromText;
    // The key when the list opened: what Esc puts back when nothing was typed.
    platform::db::DbValue FKeyAtDropDown;
    // Set while a typed character reaches the edit: its search has run already.
    bool FTypedEdit = false;
    // Between an edit's textEdited and its textChanged.
    bool FClerksEdit = false;
    bool FMouseInControl = false;
    bool FClosing = false;
    TDropdownPosition FDropDownPosition = dpDown;
    TQvExitCheck FExit{this};
};

class TDBComboBoxMv : public TComboBoxMv, public TFieldBindingMv
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ ReadOnly WRITE SetReadOnly)
public:
    explicit TDBComboBoxMv(QWidget *parent = nullptr);

    void SetDataSource(platform::db::TDataSource *Value);
    void SetDataField(const QString &Value);
    void SetReadOnly(bool Value);
    QStringList Items() const;
    void SetItems(const QStringList &Value);
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList &Value);
    QString Value() const { return FValue; }
    void SetValue(const QString &Value);
    // The stored value of item i: its entry in Values when not empty, else its text.
    QString StoredValue(int Index) const;

    void DataChange();
    void UpdateData();

    std::function<void(TDBComboBoxMv *, QChar Key)> OnKeyPress;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void Accept() override;
    void Click() override;
    void Change() override;
    void EditUpdated(const QString &Text) override;
    void ItemPicked(int Index) override;

public:
    void showPopup() override;
    void hidePopup() override;

private:
    void EditingChange();
    bool Active() const { return FDataLink->DataSource() != nullptr; }
    bool FieldReadOnly() const { return Field() && !Field()->CanModify(); }
    // Tab or Enter have something to accept: the list is open, or the text is
    // no longer the one last shown or accepted. Passing through changes nothing.
    bool HasTyping() const;

    QString FValue;
    QStringList FValues;
    QString OldText;
    QString FShownText;
    TQvExitCheck FExit{this};
};
