/*
 * Splits a list of clickable lines into three layers. The lowest owns the scroll box, colours and
 * font styles and leaves the reactions to events to its descendants; the middle one implements
 * hovering, selection, keys and layout over std::any values; the template on top converts between
 * T and std::any. Calls by value are resolved to an index first and then run the index methods,
 * while events travel the other way through wrapped callbacks.
 */
#pragma once
// A light, flat list of clickable lines for dialogs: each line has an
// optional icon, one or more text lines and a value of type T, and three
// looks (normal, hovered, selected). It follows the mouse (hover) and the
// keyboard (arrows, page keys, Home, End, Enter) and tells its owner of
// clicks, double clicks, Enter, hover changes, focus loss and other keys.
//
// The list lives in a container panel that its owner keeps; the owner frees
// the list, the list frees its scroll box and lines. Main thread only.
#include "UQvFlatListViewItemList.h"
#include "UQvFlatListViewTextLinesStateFontStyles.h"
#include "UScrollBoxWithArrowsKeyDown.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <any>
#include <functional>
#include <stdexcept>

// Holds what does not depend on the lines. Not copyable, because it deletes the scroll box and the
// font styles it points to.
class TCustomizableQvFlatListView
{
public:
    explicit TCustomizableQvFlatListView(QWidget *AContainer);
    virtual ~TCustomizableQvFlatListView();
    TCustomizableQvFlatListView(const TCustomizableQvFlatListView &) = delete;
    TCustomizableQvFlatListView &operator=(const TCustomizableQvFlatListView &) = delete;

    TScrollBoxWithArrowsKeyDown *ScrollBox() const { return FScrollBox; }
    bool Visible() const { return FScrollBox->isVisible(); }
    void SetVisible(bool AValue) { FScrollBox->setVisible(AValue); }
    QColor Color() const;
    void SetColor(const QColor &AColor);
    QFont Font() const { return FScrollBox->font(); }
    void SetFont(const QFont &AFont) { FScrollBox->setFont(AFont); }
    QColor SelectedColor() const { return FSelectedColor; }
    // InsertAny passes the current colours to each line it creates, so choose colours and style
    // before adding lines.
    void SetSelectedColor(const QColor &AColor) { FSelectedColor = AColor; }
    QColor HoveredColor() const { return FHoveredColor; }
    void SetHoveredColor(const QColor &AColor) { FHoveredColor = AColor; }

    virtual void SetFocus();
    void BringToFront() { FScrollBox->raise(); }

    void SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState, int ASize, TQvFontStyles AFontStyles);
    // Same as above, with the scroll box's present font size.
    void SetFontStyle(int ALineIndex, TQvFlatListViewItemState AItemState, TQvFontStyles AFontStyles);
    TQvFlatListViewTextLinesStateFontStyles &TextLinesStateFontStyles() { return *FTextLinesStateFontStyles; }

    void SetOneLineWithSelectionStyle();
    void SetOneLineWithoutSelectionStyle();
    void SetOneLineWithHoveredBoldFont();
    void SetTwoLinesWithTittleAndDescripcionStyle(int AFontSize);
    void SetTreeLinesWithTittleAndDescripcionStyle(int AFontSize);

protected:
    // The constructor only stores callbacks that lead to these, since the derived class does not
    // exist yet at that point.
    virtual void ScrollBoxKeyDown(int &AKey, Qt::KeyboardModifiers AShift) = 0;
    virtual void ScrollBoxExit() = 0;
    virtual void ScrollBoxEnter() = 0;
    virtual void ScrollBoxMouseLeave();
    // ASender is null when the press was on the scroll box and not on a line.
    virtual void ScrollBoxMouseDown(TQvFlatListViewItem *ASender) = 0;
    void ScrollBoxMouseEnter();

    TScrollBoxWithArrowsKeyDown *FScrollBox;
    TQvFlatListViewTextLinesStateFontStyles *FTextLinesStateFontStyles;
    QColor FSelectedColor, FHoveredColor;
    // A QPointer, because the control belongs to someone else and may be destroyed while the
    // pointer is over the list.
    QPointer<QWidget> FPreviousFocusedControl;
};

// The list's behaviour over values held as std::any; TQvFlatListView<T>
// below gives it its typed face.
class TQvFlatListViewBase : public TCustomizableQvFlatListView
{
public:
    using TAnyProcedure = std::function<void(const std::any &)>;
    using Tprocedure = std::function<void()>;
    using TKeyDownProcedure = std::function<void(int &AKey)>;

    explicit TQvFlatListViewBase(QWidget *AContainer);
    ~TQvFlatListViewBase() override;

    void SetFocus() override;
    bool CanMoveItem() const { return FCanMoveItem; }
    // Governs the four move methods and the Delete key; DeleteIndex, DeleteSelected and
    // DeleteHovered work regardless.
    void SetCanMoveItem(bool AValue) { FCanMoveItem = AValue; }
    QCursor Cursor() const { return FItems->FCursor; }
    void SetCursor(const QCursor &ACursor);

    void SetOnExit(Tprocedure AProc) { FOnExit = std::move(AProc); }
    void SetOnHotKeyDown(TKeyDownProcedure AProc) { FOnHotKeyDown = std::move(AProc); }

    void Clear();
    // Needs a valid index. Remembered positions behind it shift down by one.
    void DeleteIndex(int AIndex);
    void DeleteSelected();
    void DeleteHovered();
    void SelectIndex(int AIndex);
    // Raises the hover change callback when the line is enabled, so a handler may run before this
    // returns.
    void HoverIndex(int AIndex);
    void SetIndexEnabled(int AIndex, bool AEnabled);
    bool IndexEnabled(int AIndex) const { return FItems->Items(AIndex)->Enabled(); }
    void MoveHoveredItemUp();
    void MoveHoveredItemDown();
    void MoveHoveredItemToBegin();
    void MoveHoveredItemToEnd();

    bool IsEmpty() const { return FItems->Count() == 0; }
    int Count() const { return FItems->Count(); }
    bool HasSelected() const;
    // -1 when nothing is selected.
    int SelectedIndex() const { return FItems->FSelectedIndex; }
    bool HasHovered() const;
    // May name a line that is no longer highlighted, for instance after the focus left; HasHovered
    // tells the difference.
    int HoveredIndex() const { return FItems->FHoveredIndex; }
    TQvFlatListViewItem *Item(int AIndex) const { return FItems->Items(AIndex); }

protected:
    void InsertAny(int AIndex, std::any AValue, const QStringList &AText, const QIcon &AIcon);
    // The first line whose value matches; -1 when none.
    int FindIndex(const std::function<bool(const std::any &)> &AMatch) const;

    void ScrollBoxKeyDown(int &AKey, Qt::KeyboardModifiers AShift) override;
    void ScrollBoxExit() override;
    void ScrollBoxEnter() override;
    void ScrollBoxMouseLeave() override;
    void ScrollBoxMouseDown(TQvFlatListViewItem *ASender) override;

    // Set through the typed setters of the template. An empty function means that nobody listens,
    // and it is tested before each call.
    TAnyProcedure FOnItemClick, FOnItemDblClick, FOnPressEnterKey, FOnHoverChange;

private:
    void Restack(int AFrom);
    void ScrollHoveredIntoView();
    void Page(int ADirection);
    void Swap(int A, int B);
    void ItemMouseEnter(TQvFlatListViewItem *AItem);
    void ItemClick(TQvFlatListViewItem *AItem);
    void ItemDblClick(TQvFlatListViewItem *AItem);
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < FItems->Count(); }

    // Owned here; it also carries the hovered and selected indexes and the cursor given to new
    // lines.
    TQvFlatListViewItemList *FItems;
    bool FCanMoveItem = false;
    Tprocedure FOnExit;
    TKeyDownProcedure FOnHotKeyDown;
};

// Adds no state of its own. T must be copyable to live in a std::any and needs operator== for the
// searches by value.
template <class T>
class TQvFlatListView : public TQvFlatListViewBase
{
public:
    using TQvFlatListViewItemProcedure = std::function<void(T AValue)>;

    explicit TQvFlatListView(QWidget *AContainer) : TQvFlatListViewBase(AContainer) {}

    void Add(const T &AValue, const QStringList &AText, const QIcon &AIcon = QIcon())
    {
        InsertAny(Count(), AValue, AText, AIcon);
    }
    void Insert(int AIndex, const T &AValue, const QStringList &AText, const QIcon &AIcon = QIcon())
    {
        InsertAny(AIndex, AValue, AText, AIcon);
    }

    void SetOnItemClick(TQvFlatListViewItemProcedure P) { FOnItemClick = Typed(std::move(P)); }
    void SetOnItemDblClick(TQvFlatListViewItemProcedure P) { FOnItemDblClick = Typed(std::move(P)); }
    void SetOnPressEnterKey(TQvFlatListViewItemProcedure P) { FOnPressEnterKey = Typed(std::move(P)); }
    void SetOnHoverChange(TQvFlatListViewItemProcedure P) { FOnHoverChange = Typed(std::move(P)); }

    bool Contains(const T &AValue) const { return IndexOfValue(AValue) >= 0; }
    // This and the other calls by value throw std::out_of_range when the value is absent; ask
    // Contains first if that can happen. With duplicates they act on the first match.
    void DeleteValue(const T &AValue) { DeleteIndex(Checked(AValue)); }
    void SelectValue(const T &AValue) { SelectIndex(Checked(AValue)); }
    void HoverValue(const T &AValue) { HoverIndex(Checked(AValue)); }
    void SetValueEnabled(const T &AValue, bool AEnabled) { SetIndexEnabled(Checked(AValue), AEnabled); }
    bool ValueEnabled(const T &AValue) const { return IndexEnabled(Checked(AValue)); }
    // Requires a selected line, as the index is -1 otherwise; check HasSelected before calling.
    T SelectedValue() const { return ValueAt(SelectedIndex()); }
    T HoveredValue() const { return ValueAt(HoveredIndex()); }
    // The cast needs exactly the stored type, which holds because Add and Insert store a T.
    T ValueAt(int AIndex) const { return std::any_cast<T>(Item(AIndex)->Value()); }
    QList<T> ValueList() const
    {
        QList<T> r;
        for (int i = 0; i < Count(); ++i)
            r.append(ValueAt(i));
        return r;
    }
    int IndexOfValue(const T &AValue) const
    {
        return FindIndex([&AValue](const std::any &v) { return std::any_cast<T>(v) == AValue; });
    }

private:
    static TAnyProcedure Typed(TQvFlatListViewItemProcedure P)
    {
        // Returns an empty function for an empty P. A wrapper around it would pass the callers'
        // tests and then throw when called.
        if (!P)
            return {};
        return [P](const std::any &v) { P(std::any_cast<T>(v)); };
    }
    int Checked(const T &AValue) const
    {
        // Turns the -1 of a failed search into an exception, so it never reaches the index
        // methods.
        const int i = IndexOfValue(AValue);
        if (i < 0)
            throw std::out_of_range("List index out of bounds (-1)");
        return i;
    }
};
