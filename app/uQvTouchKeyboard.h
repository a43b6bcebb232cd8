#pragma once
// The touch keyboard as other code uses it: shown inside a parent window over
// a rectangle of it, typing into whatever has the focus there.
// Main thread only.
#include "foundation/uQvKeyboardEnum.h"

#include <QPixmap>
#include <QRect>

#include <functional>

class QWidget;
class TfrmTouchKeyboard;

class TQvTouchKeyboard
{
public:
    // Raises "Parent not assigned" without a parent.
    explicit TQvTouchKeyboard(QWidget *Parent);
    ~TQvTouchKeyboard();
    TQvTouchKeyboard(const TQvTouchKeyboard &) = delete;
    TQvTouchKeyboard &operator=(const TQvTouchKeyboard &) = delete;

    void Show(TKeyboardType KeyboardType, const QRect &ContainerRect);
    void Hide();
    void SetType(TKeyboardType KeyboardType);
    void ChangeSize(const QRect &ContainerRect);

    QRect Bounds() const;
    void SetBackground(const QPixmap &Value);
    void SetOnCloseKeyboard(std::function<void()> Value);
    void SetShowAcceptAction(bool Value);
    void SetShowCancelAction(bool Value);
    QWidget *Container() const;
    void SetContainer(QWidget *Value);
    bool Visible() const;
    TfrmTouchKeyboard *Form() const { return FfrmTouchKeyboard; }

private:
    void HideAndNotify();

    TfrmTouchKeyboard *FfrmTouchKeyboard = nullptr;
    std::function<void()> FOnCloseKeyboard;
};
