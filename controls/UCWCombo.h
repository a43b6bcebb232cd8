#pragma once
// The editable combo box with incremental search: typing drops the list and
// highlights the first item that begins with the typed text (ignoring case),
// while the edit keeps exactly what was typed; Enter, Esc or closing the list
// accept the text: as typed when it is blank (AllowBlankText, on by default)
// or when AllowUserItems is on, otherwise replaced by the highlighted item (or
// the first). Using it:
//
//     auto *cbo = new TComboBoxMv(parent);
//     cbo->addItems({...});
//     cbo->OnChange = [](TComboBoxMv *) { ... };   // after every acceptance or pick
//     cbo->SetDropDownWidth(300);                   // a list wider than the combo
//
// Not data-aware: TDBComboBoxMv (UCWDBCombos.h) binds one to a field.
// Main thread only.
#include <QComboBox>

#include <functional>

class TComboBoxMv : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBoxMv(QWidget *parent = nullptr);

    bool AllowUserItems() const { return FAllowUserItems; }
    void SetAllowUserItems(bool Value) { FAllowUserItems = Value; }
    bool AllowBlankText() const { return FAllowBlankText; }
    void SetAllowBlankText(bool Value) { FAllowBlankText = Value; }
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
    // The whole text of the highlighted item in a hint next to the mouse while the list is open.
    bool HintWithText() const { return FHintWithText; }
    void SetHintWithText(bool Value) { FHintWithText = Value; }
    QString Text() const { return currentText(); }
    // The item the last search or acceptance chose; -1 for a text of the user's.
    int ChosenItem() const { return Fitm; }
    QString SearchText() const { return FSearch; }
    bool ListVisible() const;

    void showPopup() override;
    void hidePopup() override;
    // Enter in the open list: one acceptance by the control's rules (the
    // highlighted item when the clerk moved the highlight), the list closed.
    void AcceptList();

    std::function<void(TComboBoxMv *)> OnChange, OnClick, OnDropDown;

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

    // A typed character: Enter and Esc accept, the others edit the search.
    virtual void TypedChar(int Key, bool HadSelection, int SelStart);
    virtual void EditSearch(int Key);
    virtual void ApplySearch();
    virtual void Accept();
    // The user picked an item of the list.
    virtual void ItemPicked(int Index);
    // Enter in the open list after the clerk moved its highlight (arrows or
    // the mouse): the highlighted item is the pick. False when there is none.
    bool PickHighlighted();
    virtual void Click();
    virtual void Change();
    // A text put into the edit other than by typing (a paste from the menu).
    virtual void EditUpdated(const QString &Text);

    QString FSearch;
    // The longest search typing builds; 0: no limit.
    int FMaxSearch = 0;
    QString FBuf;
    bool FAllowUserItems = false;
    bool FAllowBlankText = true;
    int Fitm = -1;
    int FSelStart = -1;
    int FDropDownWidth = 0;
    bool FAccepting = false;
    bool FPicking = false;
    bool FSettingText = false;
    bool FHintWithText = false;
    bool FHighlightMoved = false;

private:
    void ShowItemHint(const QModelIndex &Index);
};
