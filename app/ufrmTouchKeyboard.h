#pragma once
// The borderless panel that hosts one keyboard layout inside its parent's
// window, along the bottom of the rectangle it is shown in. Each layout is
// made on first use and kept, with its shift state and page. Main thread only.
#include "foundation/uQvKeyboardEnum.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QFrame;
class TframeBaseKeyboard;
class TframeAlphaKeyboard;
class TframeNumericKeyboard;

class TfrmTouchKeyboard : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTouchKeyboard(QWidget *parent = nullptr);

    // ContainerRect is in the parent's own coordinates; Right and Bottom one past the edge.
    void ShowKeyboard(TKeyboardType KeyboardType, const QRect &ContainerRect);
    void HideKeyboard() { hide(); }
    void ChangeSize(const QRect &ContainerRect);
    void CenterInnerKeyboard(const QRect &aContainerRect);
    void ConfigKeyboard(int Width, int Height);

    void SetKeyboardType(TKeyboardType Value) { FKeyboardType = Value; }
    TKeyboardType KeyboardType() const { return FKeyboardType; }
    void SetBackground(const QPixmap &Value);
    QRect Bounds() const;
    void SetOnHideKeyboard(std::function<void()> Value);
    void SetOnAcceptAction(std::function<void()> Value);
    void SetOnCancelAction(std::function<void()> Value);
    void SetShowAcceptAction(bool Value);
    void SetShowCancelAction(bool Value);

    // The frame of a type, made on first use; null for the types without a layout.
    TframeBaseKeyboard *Frame(TKeyboardType Type);
    TframeBaseKeyboard *CurrentFrame() const { return FFrameKeyboard; }

    QFrame *grpContainer = nullptr;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void PlaceKeyboard();

    QPixmap FBackground;
    TKeyboardType FKeyboardType = kt_AlfaNum;
    TframeNumericKeyboard *FframeNumericKeyboard = nullptr;
    TframeAlphaKeyboard *FframeAlphaKeyboard = nullptr;
    TframeBaseKeyboard *FFrameKeyboard = nullptr;
    QRect FContainerRect;
};
