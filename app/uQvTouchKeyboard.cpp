/*
 * Puts a small interface in front of one keyboard form, which the constructor creates hidden
 * inside the parent. Calls pass straight to that form. What the class adds is the closing path:
 * when the form reports a hide, HideAndNotify hides it and then runs the stored close callback.
 */
#include "uQvTouchKeyboard.h"

#include "ufrmTouchKeyboard.h"

#include "foundation/Exceptions.h"

TQvTouchKeyboard::TQvTouchKeyboard(QWidget *Parent)
{
    if (!Parent)
        throw Exception(QStringLiteral("Parent not assigned"));
    FfrmTouchKeyboard = new TfrmTouchKeyboard(Parent);
    FfrmTouchKeyboard->hide();
}

TQvTouchKeyboard::~TQvTouchKeyboard()
{
    delete FfrmTouchKeyboard;
}

void TQvTouchKeyboard::Show(TKeyboardType KeyboardType, const QRect &ContainerRect)
{
    FfrmTouchKeyboard->ShowKeyboard(KeyboardType, ContainerRect);
    FfrmTouchKeyboard->SetOnHideKeyboard([this] { HideAndNotify(); });
}

void TQvTouchKeyboard::HideAndNotify()
{
    // Hidden first, so the callback runs after the form was told to close; an empty callback is
    // skipped.
    Hide();
    if (FOnCloseKeyboard)
        FOnCloseKeyboard();
}

void TQvTouchKeyboard::Hide()
{
    FfrmTouchKeyboard->HideKeyboard();
}

void TQvTouchKeyboard::SetType(TKeyboardType KeyboardType)
{
    FfrmTouchKeyboard->SetKeyboardType(KeyboardType);
}

void TQvTouchKeyboard::ChangeSize(const QRect &ContainerRect)
{
    FfrmTouchKeyboard->ChangeSize(ContainerRect);
}

QRect TQvTouchKeyboard::Bounds() const
{
    return FfrmTouchKeyboard->Bounds();
}

void TQvTouchKeyboard::SetBackground(const QPixmap &Value)
{
    FfrmTouchKeyboard->SetBackground(Value);
}

void TQvTouchKeyboard::SetOnCloseKeyboard(std::function<void()> Value)
{
    FOnCloseKeyboard = std::move(Value);
    // The form holds only this forwarding handler, which reads FOnCloseKeyboard when it runs, so a
    // replaced callback applies at the next close.
    FfrmTouchKeyboard->SetOnHideKeyboard([this] { HideAndNotify(); });
}

void TQvTouchKeyboard::SetShowAcceptAction(bool Value)
{
    FfrmTouchKeyboard->SetShowAcceptAction(Value);
}

void TQvTouchKeyboard::SetShowCancelAction(bool Value)
{
    FfrmTouchKeyboard->SetShowCancelAction(Value);
}

QWidget *TQvTouchKeyboard::Container() const
{
    return FfrmTouchKeyboard->parentWidget();
}

void TQvTouchKeyboard::SetContainer(QWidget *Value)
{
    // Qt hides a widget when its parent changes, so a visible keyboard needs Show again
    // afterwards.
    FfrmTouchKeyboard->setParent(Value);
}

bool TQvTouchKeyboard::Visible() const
{
    return FfrmTouchKeyboard->isVisible();
}
