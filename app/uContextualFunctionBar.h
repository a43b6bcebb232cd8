#pragma once
// The function bar of a touch screen: one button per action of the screen,
// coloured as the screen asks, in the screen's tab order, with the action's
// shortcut shown under its caption. Main thread only.
#include "uScrollableButtonPanel.h"

#include <QKeySequence>

class QLabel;
class TContextualActions;
struct TItemAction;

class TContextualFunctionBar : public TScrollableButtonPanel
{
    Q_OBJECT
public:
    // The grey an item of colour $808080 gets.
    static constexpr quint32 DefaultGrey = 7697781u;

    explicit TContextualFunctionBar(QWidget *aOwner);

    void CreateContextualActions(const TContextualActions &AContextualActions);
    TSmartButton2 *AddAction(const TItemAction &AnItemAction);
    void BeginUpdate();
    void EndUpdate();
    void SetFocus();
    void SetVisible(bool Visible);
    void SetShortCutLabel(TSmartButton2 *AButton);
    void RefreshShortCut();
    TSmartButton2 *GetButton(QAction *AAction) const;
    void AddControl(QWidget *AControl);

    bool UseKeyboard() const { return FUseKeyboard; }
    void SetUseKeyboard(bool Value);
    QFrame *ButtonContainer() const { return FScroller; }
    void SetOnPaintWindow(std::function<void(QPainter &, int, int)> Value) { FPanel->OnPaintWindow = std::move(Value); }

    // "+" and "-" for the keypad's plus and minus, else the suite's shortcut text ("BkSp").
    static QString ShortCutText(const QKeySequence &ShortCut);

private:
    void ApplyActionCaption(TSmartButton2 *Button, QAction *Action);
    QLabel *CreateShortCutLabel(TSmartButton2 *AButton);

    bool FUseKeyboard = true;
};
