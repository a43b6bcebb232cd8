/*
 * Declares the contract between the touch lists and the code that uses them; nothing here is
 * implemented except the virtual destructor. A caller binds a data source, names the key field and
 * the fields to show, sets its handlers, and then works with records by key text or by index.
 * Choices come back through the handlers or are asked for with the getters. IItemGrid holds what
 * lists have in common, and ICardGrid adds the layout of cards.
 */
#pragma once
// The touch list views as their callers hold them: a data-bound list on which
// the user picks one record (single selection) or ticks several (multiple
// selection), each record known by the text of its key field. Held through
// shared pointers; the grid widget belongs to the owner given at creation.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// Forward declarations are enough because these types appear only as pointers, which spares the
// users of this header the widget and database headers.
class QAbstractItemView;
class QKeyEvent;
class QWidget;
namespace platform::db {
class TDataSource;
}

// Selects which records Collect looks at: ticked, not ticked, or both.
enum TRecordType { rtChecked, rtUnChecked, rtAll };

// Declared ahead of its definition because TGridNotifyEvent below already names it.
class IItemGrid;

using TGridNotifyEvent = std::function<void(IItemGrid *Sender)>;
using TSelectingItem = std::function<void(const QString &KeyValue, bool Selected, bool &Accept)>;
using TItemSelectedEx = std::function<void(const QString &KeyValue, bool Selected)>;
using TKeyValueEvent = std::function<void(const QString &KeyValue)>;
using TWidgetEvent = std::function<void(QWidget *Sender)>;
using TOnSelectAlphaNumericScrollbarItem = std::function<void(const QString &Text, bool &ADone)>;
// The text a record shows in an item; the handler may change it.
using TGetDisplayTextEvent = std::function<void(int RecordIndex, QString &AText)>;
// Custom drawing of a record's cell: the brush colour may be changed; Done stops the default.
using TDrawCellEvent = std::function<void(int RecordIndex, QColor &Brush, QColor &Font, bool &Done)>;
using TFilterRecordEvent = std::function<void(int RecordIndex, bool &Accept)>;
using TKeyEventHandler = std::function<void(QKeyEvent *Event)>;

// A style of the grid: background colour and font.
struct TGridStyle
{
    // A default QColor is invalid, so an unset background can be recognised from the value itself,
    // without a flag.
    QColor Color;
    QFont Font;
    QColor TextColor;
    // A default QFont is a complete font and cannot be told from a chosen one, so this flag has to
    // say whether Font was given. Set the two together.
    bool HasFont = false;
    // Goes with TextColor in the same way; both flags start false, so a new style claims neither
    // font nor text colour.
    bool HasTextColor = false;
};
using TGridStylePtr = std::shared_ptr<TGridStyle>;

// Pairs a field with the handler for a click on it, the same two values that AddLinkFields takes.
struct TLinkItem
{
    QString FieldName;
    TWidgetEvent OnStartClick;
};

// Every method but the destructor is pure virtual, so adding one here stops each implementing
// class from being instantiated until it defines it. Handlers are taken as std::function values,
// and a lambda's captures travel with them. Because the list is shared, it can outlive the form
// that set a handler: whatever the lambda captures by pointer must live as long, or the handler
// must be replaced first.
class IItemGrid
{
public:
    // Virtual so that deleting through an IItemGrid pointer runs the implementing class's
    // destructor.
    virtual ~IItemGrid() = default;

    // A plain pointer carries no ownership; the data source has to be kept alive by its holder
    // while the list is bound to it.
    virtual platform::db::TDataSource *Databinding() const = 0;
    virtual void SetDatabinding(platform::db::TDataSource *Value) = 0;
    virtual QString keyField() const = 0;
    virtual void SetkeyField(const QString &Value) = 0;
    virtual void Fields(const QStringList &Value) = 0;
    virtual QWidget *Parent() const = 0;
    virtual void SetParent(QWidget *Value) = 0;
    virtual void SetFocus() = 0;
    virtual void SetOnFilterRecord(TFilterRecordEvent Handler) = 0;
    // Gives the Qt view itself, the type TCustomGridScrollWrapper takes, so the list can be paged
    // by outside controls. The widget has its own owner: do not delete it, and watch it with a
    // QPointer if it is kept.
    virtual QAbstractItemView *InnerControl() const = 0;
    virtual int GetItemIndex(const QString &FieldName) const = 0;
    virtual int TabOrderControl() const = 0;
    virtual void SetTabOrderControl(int Value) = 0;
    // The key travels as text whatever the field's type, so the caller converts and compares it as
    // text.
    virtual QString KeyValue() const = 0;
    virtual void SetKeyValue(const QString &Value) = 0;
    virtual void SetBackgroundBitmap(const QPixmap &Value) = 0;
    // The handler receives the list rather than the key, and can ask that list for KeyValue;
    // OnItemSelectedEx delivers key and state directly.
    virtual void SetOnItemSelected(TGridNotifyEvent Value) = 0;
    virtual void SetOnCustomDrawCell(TDrawCellEvent Handler) = 0;
    virtual void SetContentFont(const QFont &Value) = 0;
    virtual QFont ContentFont() const = 0;
    virtual int DefaultCellHeight() const = 0;
    virtual void SetDefaultCellHeight(int Value) = 0;
    virtual bool ShowcheckColumn() const = 0;
    virtual void SetShowcheckColumn(bool Value) = 0;
    virtual bool UseVisualIdSearch() const = 0;
    virtual void SetUseVisualIdSearch(bool Value) = 0;
    virtual bool MultiSelect() const = 0;
    virtual void SetMultiSelect(bool Value) = 0;
    virtual void DeselectAll() = 0;
    // Returns the handler by value, so a caller can keep the earlier one, install its own and call
    // the earlier from it. Such a copy may be empty and must be tested before the call.
    virtual TSelectingItem OnSelectingItem() const = 0;
    // The handler answers through its Accept reference. It should write true or false on each
    // path, because its declaration promises no starting value.
    virtual void SetOnSelectingItem(TSelectingItem Value) = 0;
    virtual void GoToFirst() = 0;
    virtual void GotoNext() = 0;
    virtual void GotoPrevious() = 0;
    virtual void SelectFirstItem(bool ForceSelection) = 0;
    virtual void SelectLastItem() = 0;
    virtual bool CheckFirstItemIfUnique() = 0;
    // The handler belongs to one field and edits the text in place through its reference; leaving
    // AText alone keeps the text it was given.
    virtual void SetGetDisplayText(const QString &FieldName, TGetDisplayTextEvent OnGetDisplayText) = 0;
    virtual void StyleForColumnByName(const QString &AFieldName, TGridStylePtr AStyle) = 0;
    virtual void SetItemCellHeight(const QString &FieldName, int Height) = 0;
    virtual QString HintFieldName() const = 0;
    virtual void ApplyHeightBestFit(QWidget *AContainer, int MaxRowsCount, int HeightIncrement) = 0;
    virtual void SetHintFieldName(const QString &Value) = 0;
    virtual void AdjustTextWidth() = 0;
    virtual QString TextWidthColumn() const = 0;
    virtual void SetTextWidthColumn(const QString &Value) = 0;
    virtual void SetExternalDrawCell(TDrawCellEvent Handler) = 0;
    virtual void SelectItem(int AItemIndex) = 0;
    virtual void SetExternalOnEnter(TWidgetEvent Value) = 0;
    virtual void SetExternalOnExit(TWidgetEvent Value) = 0;
    virtual QString SearchField() const = 0;
    virtual void SetSearchField(const QString &Value) = 0;
    virtual bool AutoAdjustCellHeight() const = 0;
    virtual void SetAutoAdjustCellHeight(bool Value) = 0;
    virtual void AddSelectedItem(const QString &KeyValue) = 0;
    virtual void AddSelectedItems(const QStringList &List) = 0;
    virtual void ClearAlphaNumericScrollBar() = 0;
    virtual void FixCarWithGrid() = 0;
    // Fills a list supplied by the caller, whereas GetCheckedItems returns a new one.
    virtual void GetSelectedItems(QStringList &List) const = 0;
    virtual void SetEditFields(const QStringList &AFields) = 0;
    // An index is a position and not an identity. Keep the key text when a record has to be found
    // again after the data changes.
    virtual int FocusedRecordIndex() const = 0;
    virtual void SetFocusedRecordIndex(int Value) = 0;
    virtual TItemSelectedEx OnItemSelectedEx() const = 0;
    virtual void SetOnItemSelectedEx(TItemSelectedEx Value) = 0;
    virtual void SetAlphaNumericSearchField(const QString &Value) = 0;
    virtual int RecordCount() const = 0;
    virtual void SetOnItemDblClick(TKeyValueEvent Value) = 0;
    virtual bool IsFocused() const = 0;
    // Comes back as a QVariant: test isValid() or isNull() where "no value" matters, since
    // converting an empty variant quietly gives 0 or an empty string.
    virtual QVariant GetFieldValue(const QString &AFieldName, bool UseFocusedRecord) const = 0;
    virtual void SetAutoWidth(bool Value) = 0;
    virtual bool TabStop() const = 0;
    virtual void SetTabStop(bool Value) = 0;
    virtual int TopItemIndex() const = 0;
    virtual void SetTopItemIndex(int Value) = 0;
    virtual void Refresh() = 0;
    virtual void SelectAll() = 0;
    virtual void Clear() = 0;
    virtual bool IsSelectedItem(const QString &AKey) const = 0;
    // Styles are shared pointers, so one TGridStyle handed to several calls is a single object,
    // and a change to it reaches every holder.
    virtual void SetStyleSelection(TGridStylePtr Value) = 0;
    virtual void CreateButtonScroll() = 0;
    virtual bool UseFontColorContrast() const = 0;
    virtual void SetUseFontColorContrast(bool Value) = 0;
    virtual void SetOnFocusedItemChange(TKeyValueEvent Value) = 0;
    virtual void SetHeaderFont(const QFont &Value) = 0;
    virtual QFont HeaderFont() const = 0;
    virtual void SetFontContent(TGridStylePtr Value) = 0;
    virtual TGridStylePtr FontContent() const = 0;
    virtual void SetOnKeyPressEvent(TKeyEventHandler Value) = 0;
    virtual void SetFilterFields(const QStringList &Value) = 0;
    virtual QVariant GetFieldSum(const QString &FieldName, bool OnlyChecked) const = 0;
    virtual void SetFilter(const QString &Value) = 0;
    virtual void SetGroupField(const QString &Value) = 0;
    virtual QString PreviewField() const = 0;
    virtual void SetPreviewField(const QString &Value) = 0;
    virtual void ApplyBestFit() = 0;
    virtual void ClearGroupFields() = 0;
    virtual void ClearLinkFields() = 0;
    virtual void AddLinkFields(const QString &AFieldName, TWidgetEvent OnStartClick) = 0;
    virtual void SetOnSelectAlphaNumericScrollbarItem(TOnSelectAlphaNumericScrollbarItem Value) = 0;
    virtual void ReservedHook(int, int, int) = 0;
    virtual TGridStylePtr ContentStyle() const = 0;
    // The handler gets a reference to the style pointer and may put another style in its place. To
    // alter one record, give it a new style; writing into a shared one changes it for its other
    // holders too.
    virtual void SetExternalContentStyle(std::function<void(int, TGridStylePtr &)> Handler) = 0;
    virtual bool FocusRecord(const QString &KeyValue) = 0;
    virtual QString NoDataToDisplayInfoText() const = 0;
    virtual void SetNoDataToDisplayInfoText(const QString &Value) = 0;
    virtual void SetOnKeyDownEvent(TKeyEventHandler Value) = 0;
    // Takes a width, not a handler, although its name begins like the event setters.
    virtual void SetOnConteinerWidth(int Value) = 0;
    virtual QStringList GetCheckedItems() const = 0;
    virtual bool FocusedRecordIsChecked() const = 0;
    virtual QStringList Collect(const QStringList &Fields, const QVariantList &Values, TRecordType RecordType) const = 0;
    virtual void InvertSelectedItem() = 0;
};

// Inherits virtually so that an implementation built on another class that also derives virtually
// from IItemGrid has a single IItemGrid part. The price is that going from an IItemGrid pointer
// back to ICardGrid needs dynamic_cast; static_cast does not compile through a virtual base.
class ICardGrid : public virtual IItemGrid
{
public:
    // IndexInLayer comes before LayerIndex. Both are int, so the compiler does not notice when
    // they are swapped.
    virtual void SetFieldPosition(const QString &FieldName, bool BeginsLayer, int IndexInLayer, int LayerIndex) = 0;
    virtual void SetCardWidth(int Value) = 0;
    virtual int CardWidth() const = 0;
    virtual int CardIndent() const = 0;
    virtual int CellItemMaxLineCount() const = 0;
    virtual void SetCardIndent(int Value) = 0;
    virtual void SetCellItemMaxLineCount(int Value) = 0;
    virtual void ShowFieldCaptions(const QStringList &Fields) = 0;
    virtual void SetBorderColor(const QColor &Value) = 0;
    virtual QColor BorderColor() const = 0;
};
