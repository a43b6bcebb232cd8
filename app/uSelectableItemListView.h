/*
 * Puts a grid widget, a model and a dataset behind the IItemGrid interface as one selectable list.
 * Create constructs the object first and runs Init afterwards, so a descendant's overrides are in
 * force by then. Many inline setters only store a value or a handler, and a few also ask for a
 * repaint. The selection is held side by side as a record index, a key text and a list of keys, so
 * a change to one has to keep the others in step. Several helpers and lists sit behind pointers
 * that start null, so null is an ordinary state here.
 */
#pragma once
// The touch list over a dataset: a grid whose items are, in order, the check
// item (the tick of each record, held per record index, not in the dataset),
// the row-number item and one item per dataset field. Taps, clicks, the
// keyboard and the navigation operations select through SelectRecord. The
// class is abstract: a descendant gives the kind of view (cards) and how
// field names map to its items. Create descendants through Create<T>(owner).
// Main thread only.
#include "uAlphaNumericScrollbar.h"
#include "uGridScrollWrapper.h"
#include "uISelectableItemListView.h"

#include <QListView>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QPushButton;
class TItemListModel;
namespace platform::db {
class TField;
class TDataSet;
}

// One item of the grid view.
struct TGridItem
{
    QString FieldName; // empty for the check and row-number items
    // A plain pointer: the struct never deletes the field, so an item must not be used once the
    // field it points to is gone.
    platform::db::TField *Field = nullptr;
    bool Visible = true;
    bool Focusable = true;
    bool ShowCaption = false;
    bool BeginsLayer = false;
    int IndexInLayer = 0;
    int LayerIndex = 0;
    TGetDisplayTextEvent OnGetDisplayText;
    TGridStylePtr Style;
};

// The grid widget: the list's records, keys and painting go to the list view.
class TItemGridView : public QListView
{
    Q_OBJECT
public:
    explicit TItemGridView(QWidget *parent = nullptr);
    // Typed text is searched by the list view, not by the grid.
    void keyboardSearch(const QString &) override {}
    // Both handlers start empty, and calling an empty std::function throws, so test them before
    // the call. This one returns a bool to its caller, while OnKeyPress returns nothing.
    std::function<bool(QKeyEvent *)> OnKeyDown;
    std::function<void(QKeyEvent *)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// QObject has to stay the first base, because moc requires it. IItemGrid is a virtual base, so a
// descendant that also reaches the interface by another path still holds a single copy of it.
class TSelectableItemListView : public QObject, public virtual IItemGrid
{
    Q_OBJECT
public:
    // Three of the four colours have equal bytes and are the same grey whichever end red is read
    // from. Style2Color is not: 0x5296FE gives 82, 150, 254 in one order and 254, 150, 82 in the
    // other, so the byte order matters when converting it.
    static constexpr quint32 Style1Color = 0x4B4B4Bu;
    static constexpr quint32 Style2Color = 0x5296FEu;
    static constexpr quint32 Style3Color = 0x666666u;
    static constexpr quint32 Style4Color = 0x333333u;

    template <class T>
    static std::shared_ptr<T> Create(QWidget *Owner)
    {
        // The pointer owns the object before Init runs, so an exception thrown by Init still
        // destroys it. Owner is passed to Init and not to the constructor, which sets no QObject
        // parent. Giving the object a parent as well would make a second owner and a double
        // delete.
        std::shared_ptr<T> view(new T());
        // Virtual calls made in a base constructor would not reach T, and the pure ones could not
        // be called at all. From here on the object is a complete T, so Init can use every hook.
        view->Init(Owner);
        return view;
    }
    ~TSelectableItemListView() override;

    // ---- IItemGrid ----
    platform::db::TDataSource *Databinding() const override;
    void SetDatabinding(platform::db::TDataSource *Value) override;
    QString keyField() const override { return FkeyField; }
    // Stores the name and does nothing else: no item is rebuilt and the selection stays as it is.
    void SetkeyField(const QString &Value) override { FkeyField = Value; }
    void Fields(const QStringList &Value) override;
    // Not the same as QObject::parent(), from which it differs by one capital letter. This class
    // is a QObject and not a widget, so the widget parent has its own pair of methods, Parent and
    // SetParent.
    QWidget *Parent() const override;
    void SetParent(QWidget *Value) override;
    void SetFocus() override;
    void SetOnFilterRecord(TFilterRecordEvent Handler) override;
    QAbstractItemView *InnerControl() const override;
    int TabOrderControl() const override { return FTabOrder; }
    void SetTabOrderControl(int Value) override { FTabOrder = Value; }
    QString KeyValue() const override { return FSelectedItemKeyValue; }
    // Setting the key is an action: it runs SelectByKey and does not write the field here.
    // KeyValue reads FSelectedItemKeyValue, so what it returns is what the selection stored.
    void SetKeyValue(const QString &Value) override { SelectByKey(Value); }
    // The empty body satisfies the interface: the call is accepted and changes nothing. The other
    // setters below with an empty body work the same way.
    void SetBackgroundBitmap(const QPixmap &) override {}
    void SetOnItemSelected(TGridNotifyEvent Value) override { FOnItemSelected = std::move(Value); }
    void SetOnCustomDrawCell(TDrawCellEvent Handler) override;
    void SetContentFont(const QFont &Value) override;
    QFont ContentFont() const override;
    int DefaultCellHeight() const override { return FDefaultCellHeight; }
    // The height is only stored, with no repaint asked for here. Until it is set, the value is 30.
    void SetDefaultCellHeight(int Value) override { FDefaultCellHeight = Value; }
    bool ShowcheckColumn() const override { return FShowcheckColumn; }
    void SetShowcheckColumn(bool Value) override;
    bool UseVisualIdSearch() const override { return FUseVisualIdSearch; }
    void SetUseVisualIdSearch(bool Value) override;
    bool MultiSelect() const override { return FMultiSelect; }
    void SetMultiSelect(bool Value) override;
    void DeselectAll() override;
    TSelectingItem OnSelectingItem() const override { return FOnSelectingItem; }
    void SetOnSelectingItem(TSelectingItem Value) override { FOnSelectingItem = std::move(Value); }
    void GoToFirst() override;
    void GotoNext() override;
    void GotoPrevious() override;
    void SelectFirstItem(bool ForceSelection) override;
    void SelectLastItem() override;
    bool CheckFirstItemIfUnique() override;
    void SetGetDisplayText(const QString &, TGetDisplayTextEvent) override {}
    void StyleForColumnByName(const QString &, TGridStylePtr) override {}
    void SetItemCellHeight(const QString &FieldName, int Height) override;
    QString HintFieldName() const override { return FHintFieldName; }
    void SetHintFieldName(const QString &Value) override { FHintFieldName = Value; }
    void AdjustTextWidth() override {}
    QString TextWidthColumn() const override { return FTextWidthColumn; }
    void SetTextWidthColumn(const QString &Value) override { FTextWidthColumn = Value; }
    void SetExternalDrawCell(TDrawCellEvent Handler) override { FExternalDrawCell = std::move(Handler); }
    void SelectItem(int AItemIndex) override;
    void SetExternalOnEnter(TWidgetEvent Value) override { FExternalOnEnter = std::move(Value); }
    void SetExternalOnExit(TWidgetEvent Value) override { FExternalOnExit = std::move(Value); }
    QString SearchField() const override { return FSearchField; }
    void SetSearchField(const QString &Value) override { FSearchField = Value; }
    bool AutoAdjustCellHeight() const override { return FAutoAdjustCellHeight; }
    void SetAutoAdjustCellHeight(bool Value) override { FAutoAdjustCellHeight = Value; }
    void AddSelectedItem(const QString &KeyValue) override;
    void AddSelectedItems(const QStringList &List) override;
    void ClearAlphaNumericScrollBar() override;
    void FixCarWithGrid() override {}
    void GetSelectedItems(QStringList &List) const override;
    void SetEditFields(const QStringList &AFields) override;
    int FocusedRecordIndex() const override;
    void SetFocusedRecordIndex(int Value) override;
    TItemSelectedEx OnItemSelectedEx() const override { return FOnItemSelectedEx; }
    void SetOnItemSelectedEx(TItemSelectedEx Value) override { FOnItemSelectedEx = std::move(Value); }
    void SetAlphaNumericSearchField(const QString &Value) override;
    int RecordCount() const override;
    void SetOnItemDblClick(TKeyValueEvent Value) override { FOnItemDlbClick = std::move(Value); }
    bool IsFocused() const override { return false; }
    QVariant GetFieldValue(const QString &AFieldName, bool UseFocusedRecord) const override;
    // Declared pure again at this level, so a descendant that leaves it out stays abstract and
    // Create<T> does not compile for it. Clear is handled in the same way.
    void SetAutoWidth(bool Value) override = 0;
    bool TabStop() const override;
    void SetTabStop(bool Value) override;
    int TopItemIndex() const override { return 0; }
    void SetTopItemIndex(int) override {}
    void Refresh() override;
    void SelectAll() override;
    void Clear() override = 0;
    bool IsSelectedItem(const QString &AKey) const override;
    void SetStyleSelection(TGridStylePtr Value) override;
    void CreateButtonScroll() override;
    bool UseFontColorContrast() const override { return FUseFontColorContrast; }
    void SetUseFontColorContrast(bool Value) override { FUseFontColorContrast = Value; }
    void SetOnFocusedItemChange(TKeyValueEvent Value) override { FOnFocusedItemChange = std::move(Value); }
    void SetHeaderFont(const QFont &) override {}
    // A default-constructed QFont is the application's default font, and SetHeaderFont has no
    // influence on it.
    QFont HeaderFont() const override { return QFont(); }
    // The style is put in place before Repaint, so the painting that follows finds the new one.
    // FontContent and ContentStyle both read this same field.
    void SetFontContent(TGridStylePtr Value) override { FContentStyle = std::move(Value); Repaint(); }
    TGridStylePtr FontContent() const override { return FContentStyle; }
    void SetOnKeyPressEvent(TKeyEventHandler Value) override { FOnKeyPress = std::move(Value); }
    void SetFilterFields(const QStringList &Value) override { FFilterFields = Value; }
    QVariant GetFieldSum(const QString &FieldName, bool OnlyChecked) const override;
    void SetFilter(const QString &Value) override;
    void SetGroupField(const QString &Value) override;
    QString PreviewField() const override { return QString(); }
    void SetPreviewField(const QString &) override {}
    void ApplyBestFit() override;
    void ClearGroupFields() override;
    void ClearLinkFields() override;
    void AddLinkFields(const QString &AFieldName, TWidgetEvent OnStartClick) override;
    void SetOnSelectAlphaNumericScrollbarItem(TOnSelectAlphaNumericScrollbarItem Value) override
    {
        FOnSelectAlphaNumericScrollbarItem = std::move(Value);
    }
    void ReservedHook(int, int, int) override {}
    TGridStylePtr ContentStyle() const override { return FContentStyle; }
    void SetExternalContentStyle(std::function<void(int, TGridStylePtr &)> Handler) override
    {
        FExternalContentStyle = std::move(Handler);
    }
    bool FocusRecord(const QString &KeyValue) override;
    QString NoDataToDisplayInfoText() const override { return FNoDataText; }
    // Stored first and repainted after, so that a list on screen can show the new text at once.
    void SetNoDataToDisplayInfoText(const QString &Value) override { FNoDataText = Value; Repaint(); }
    void SetOnKeyDownEvent(TKeyEventHandler Value) override { FOnKeyDownEvent = std::move(Value); }
    void SetOnConteinerWidth(int) override {}
    QStringList GetCheckedItems() const override;
    bool FocusedRecordIsChecked() const override;
    QStringList Collect(const QStringList &Fields, const QVariantList &Values, TRecordType RecordType) const override;
    void InvertSelectedItem() override;

    // ---- the class's own ----
    void DeleteSelectedItem(const QString &KeyValue);
    // Does nothing by default, so a descendant without link fields need not override it.
    virtual void SetLinkFields(const QString &, TWidgetEvent) {}
    static bool SearchInArrayOfString(const QStringList &AFields, const QString &value);
    void SelectRecord(int RecordIndex);
    void SelectByKey(const QString &Value);
    QVariant CheckValue(int RecordIndex) const;
    // The text of an item at a record (the row number, the field's text); the key's text for the key item.
    QString ItemText(int RecordIndex, int ItemIndex) const;
    QString KeyText(int RecordIndex) const;
    // A reference to the live vector, not a copy. Pointers and iterators into it become invalid
    // when the vector grows or is rebuilt, so do not keep them across a rebuild of the items.
    const std::vector<TGridItem> &Items() const { return FItems; }
    TGridItem *GetItemByFieldName(const QString &FieldName);
    int CellHeight(int ItemIndex) const;
    int GetItemCellHeight(int Index) const;
    QColor CellBrush(int RecordIndex) const;
    QColor ContrastFontColor(const QColor &C) const;
    // The brush and font colour of a record's cells, after the draw handlers.
    void DrawCell(int RecordIndex, QColor &Brush, QColor &Font) const;
    bool RecordFilteredOut(int RecordIndex) const;
    QStringList FieldsShown() const { return FFields; }
    // The list of keys may not exist yet, and a null pointer then reads as an empty list. The
    // result is a copy, so a caller can walk it while changing the selection.
    QStringList SelectedKeyList() const { return FSelectedItems ? *FSelectedItems : QStringList(); }
    // Empty means that no record is held, which differs from record 0. Test has_value() and not
    // the number: an optional holding 0 is still true.
    std::optional<int> SelectedItemRecordIndex() const { return FSelectedItemRecordIndex; }
    std::optional<int> LastSelectedItemRecordIndex() const { return FLastSelectedItemRecordIndex; }
    // The pointer is lent: the unique_ptr member keeps ownership, so the caller must not delete
    // it. It is null as long as no scrollbar has been made. ScrollWrapper follows the same rule.
    TAlphaNumericScrollbar *AlphaNumericScrollbar() const { return FAlphaNumericScrollbar.get(); }
    TCustomGridScrollWrapper *ScrollWrapper() const { return FScrollWrapper.get(); }
    QAction *ActScrollUp() const { return FActScrollUp; }
    QAction *ActScrollDown() const { return FActScrollDown; }
    TGridStylePtr Style(int n) const;
    QString IncrementalSearchText() const { return FSearchText; }
    // Typed text looked up in the search item from the focused record on.
    void IncrementalSearch(const QString &Text, bool FromFirst);
    bool DefaultColumnsCreated = false;

    platform::db::TDataSet *DataSet() const;

protected:
    // After this constructor alone FGrid and FModel are null and there are no items. It is
    // protected so that objects come from descendants, and Create adds the Init step.
    TSelectableItemListView() = default;
    void Init(QWidget *Owner);

    // ---- what a descendant gives ----
    virtual TItemGridView *CreateView(QWidget *Owner) = 0;
    virtual void UpdateCheckColumnVisibility() = 0;
    virtual int GetKeyItemIndex() const = 0;
    virtual void ShowFields(const QStringList &Fields) = 0;
    // Optional hook with an empty default, unlike the pure ones around it.
    virtual void SetFocusHighlight(bool) {}
    virtual void ApplyStyles();
    virtual void SetupGrid();
    virtual void SetupOptions();
    virtual void SetupCheckColumn() {}
    virtual void SetupRowNumberColumn();
    virtual void CreateStyles();
    virtual void CreateAllItems() = 0;

    // Qt calls this before the watched object gets the event, and only for objects on which the
    // filter was installed. Returning true keeps the event from that object; returning false lets
    // it through.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void RebuildItems();
    void ToggleRecord(int RecordIndex);
    void SetCheck(int RecordIndex, const QVariant &Value);
    void UntickPreviousSingle(int RecordIndex);
    // Handled is an output for the caller, passed by reference so that the key can be reported as
    // used up.
    void HandleKeyDown(QKeyEvent *e, bool &Handled);
    void HandleClick(const QModelIndex &index);
    void HandleFocus(bool In);
    void HandleMouseMove(const QPoint &pos);
    void AlphaNumericItemClick(const QString &Text);
    void ApplyFilter();
    // Const so that const methods can ask for it too. That works because the grid is held by
    // pointer, and the constness of the list view does not extend to the widget.
    void Repaint() const;
    void FollowDataSet();
    void DataChanged();
    int KeyItemIndexChecked() const;

    // Turns null by itself when the widget is deleted, for instance by its parent widget. Test it
    // before use, above all in code that can run during shutdown.
    QPointer<TItemGridView> FGrid;
    TItemListModel *FModel = nullptr;
    // With the order told at the top of the file, the check item is at 0, the row number at 1 and
    // dataset field n at n + 2, so the first field is item 2.
    std::vector<TGridItem> FItems;
    // Ticks go by position and not by key: the value at 3 belongs to whichever record is number 3
    // at that moment. A change in the order or number of records therefore touches this list as
    // well.
    QList<QVariant> FChecks;
    TGridStylePtr FStyle1, FStyle2, FStyle3, FStyle4, FStyleExternal, FContentStyle;
    QStringList FItemsCellHeight;
    // These three lists start as null pointers, a state apart from an existing but empty list.
    // Check the pointer before dereferencing it, as SelectedKeyList does.
    std::unique_ptr<QStringList> FSelectedItems;
    std::unique_ptr<QList<TLinkItem>> FLinkFields;
    std::unique_ptr<QStringList> FGroupFieldsList;
    std::unique_ptr<TAlphaNumericScrollbar> FAlphaNumericScrollbar;
    QAction *FActScrollUp = nullptr;
    QAction *FActScrollDown = nullptr;
    // Members are destroyed in reverse order of declaration, so the wrapper goes before the
    // scrollbar above it. Keep that in mind when moving either of them.
    std::unique_ptr<TCustomGridScrollWrapper> FScrollWrapper;
    QPointer<QPushButton> btnLeftScrollSectores;
    QPointer<QPushButton> btnRightScrollSectores;
    // Minus one can never be an item index, so it can mark that none is chosen. Zero could not,
    // since it is the position of a real item.
    int FAlphaNumericSearchItem = -1;

    bool FMultiSelect = false;
    // The index is only good for the current order of the records, while FSelectedItemKeyValue
    // names the record by its key. Code that sets one should look after the other.
    std::optional<int> FSelectedItemRecordIndex;
    std::optional<int> FLastSelectedItemRecordIndex;
    QString FSelectedItemKeyValue;
    bool FReturnSearch = false;
    QString FSearchText;

    QString FkeyField, FSearchField, FHintFieldName, FTextWidthColumn;
    int FTextWidth = 70;
    int FDefaultCellHeight = 30;
    bool FAutoAdjustCellHeight = false;
    bool FUseFontColorContrast = true;
    bool FUseVisualIdSearch = false;
    bool FShowcheckColumn = false;
    QStringList FFields, FFieldsEdit, FFilterFields;
    bool FEditFields = false;
    QString FFilterValue;
    bool FFilterActive = false;
    int FTabOrder = 0;
    QString FNoDataText;

    TGridNotifyEvent FOnItemSelected;
    TSelectingItem FOnSelectingItem;
    TItemSelectedEx FOnItemSelectedEx;
    TKeyValueEvent FOnItemDlbClick, FOnFocusedItemChange;
    TWidgetEvent FExternalOnEnter, FExternalOnExit;
    TDrawCellEvent FExternalDrawCell, FCustomDrawCell;
    std::function<void(int, TGridStylePtr &)> FExternalContentStyle;
    TFilterRecordEvent FOnFilterRecord;
    TKeyEventHandler FOnKeyPress, FOnKeyDownEvent;
    TOnSelectAlphaNumericScrollbarItem FOnSelectAlphaNumericScrollbarItem;
    bool FInFocusChange = false;

    // Gives the model access to the protected members, so renaming or retyping one of them can
    // affect the model too. Friendship is not inherited by the model's descendants.
    friend class TItemListModel;
};
