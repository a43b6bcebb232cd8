/*
 * Declares the card form of the selectable list as one object with two faces:
 * TSelectableItemListView for records, ticks and search, and ICardGrid for arranging the cards.
 * Selection logic comes from the base class, while the overrides replace the steps that build,
 * size and scroll the grid. The card measures are plain fields kept here, read through the inline
 * getters and changed through the setters.
 */
#pragma once
// The list view shown as cards: one card per record, laid out left to right
// and wrapping downward, each card showing the chosen fields without
// captions; scrolled with buttons, not scroll bars. Main thread only.
#include "uSelectableItemListView.h"

class TSelectableCardListView : public TSelectableItemListView, public ICardGrid
{
    Q_OBJECT
public:
    // ---- ICardGrid ----
    void SetFieldPosition(const QString &FieldName, bool BeginsLayer, int IndexInLayer, int LayerIndex) override;
    void SetCardWidth(int Value) override;
    int CardWidth() const override { return FCardWidth; }
    int CardIndent() const override { return FCardIndent; }
    int CellItemMaxLineCount() const override { return FCellItemMaxLineCount; }
    void SetCardIndent(int Value) override;
    void SetCellItemMaxLineCount(int Value) override;
    void ShowFieldCaptions(const QStringList &Fields) override;
    void SetBorderColor(const QColor &Value) override;
    QColor BorderColor() const override;

    // ---- what the cards do differently ----
    int GetItemIndex(const QString &FieldName) const override;
    void AdjustTextWidth() override;
    int TopItemIndex() const override;
    void SetTopItemIndex(int Value) override;
    void Clear() override {}
    void ApplyHeightBestFit(QWidget *AContainer, int MaxRowsCount, int HeightIncrement) override;
    // Only stores the flag; nothing is laid out again by this call itself.
    void SetAutoWidth(bool Value) override { FCardAutoWidth = Value; }
    void StyleForColumnByName(const QString &AFieldName, TGridStylePtr AStyle) override;
    void FixCarWithGrid() override;
    void SetGetDisplayText(const QString &FieldName, TGetDisplayTextEvent OnGetDisplayText) override;
    bool IsFocused() const override;
    void SetMultiSelect(bool Value) override { TSelectableItemListView::SetMultiSelect(Value); }

    // The height of one card.
    int CardHeight() const;
    int CardBorderWidth() const { return FCardBorderWidth; }
    bool FocusHighlight() const { return FFocusHighlight; }
    int TextWidth() const { return FTextWidth; }

protected:
    // The constructor is protected, so the base class needs this friendship to create a card view.
    // Construction alone makes no grid: Init must follow, since it calls the virtual CreateView
    // and SetupGrid.
    friend class TSelectableItemListView;
    TSelectableCardListView() = default;

    TItemGridView *CreateView(QWidget *Owner) override;
    void UpdateCheckColumnVisibility() override;
    // The key item is looked up by field name on each call, so no stored position can go stale
    // when the items are rebuilt.
    int GetKeyItemIndex() const override { return GetItemIndex(FkeyField); }
    void ShowFields(const QStringList &Fields) override;
    void SetFocusHighlight(bool Focused) override;
    void SetupGrid() override;
    void SetupOptions() override;
    void CreateAllItems() override {}
    void UpdateLayout();

    int FCardWidth = 200;
    int FCardIndent = 1;
    int FCardBorderWidth = 3;
    int FCellItemMaxLineCount = 3;
    bool FCardAutoWidth = false;
    bool FFocusHighlight = false;
};
