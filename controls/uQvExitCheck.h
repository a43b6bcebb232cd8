#pragma once
// When an edit's exit check runs, and what a refused exit does. The check
// runs once, when the focus moves from the control to another control of the
// same window; a message box, a menu, a drop-down list or another window
// taking the focus is no exit, and the focus coming back from them is no new
// entry. A refused exit takes the focus back before its message is shown
// (so the message box gives it back to the control when it closes), keeps
// the text as typed, and drops the click that tried to move the focus.
//
//     void TMyEdit::focusInEvent(QFocusEvent *e)
//     {
//         QLineEdit::focusInEvent(e);
//         if (FExit.Enter(e))
//             DoEnter();
//     }
//     void TMyEdit::focusOutEvent(QFocusEvent *e)
//     {
//         QLineEdit::focusOutEvent(e);
//         if (FExit.Leave(e))
//             FExit.Run([this] { DoExit(); });   // DoExit raises to refuse
//     }
//
// One per control, owned by it. Main thread only.
#include <QPointer>
#include <QWidget>

#include <functional>

class QFocusEvent;

class TQvExitCheck
{
public:
    explicit TQvExitCheck(QWidget *control) : FControl(control) {}

    // On a focus-in: true when the control is entered, false when the focus
    // only came back (after a message box, a list, another window, or a
    // refused exit).
    bool Enter(const QFocusEvent *e);
    // On a focus-out: true when the control is left for another control of
    // its window, so that its exit check runs.
    bool Leave(const QFocusEvent *e);
    // Runs the exit check; when it raises, the focus comes back and the
    // application's handler shows the error (once).
    void Run(const std::function<void()> &check);
    // Takes the focus back without a new entry (a check that refuses by
    // itself, or a value refused by code).
    void TakeBack();

    bool Entered() const { return FEntered; }
    // While the exit check runs.
    bool Leaving() const { return FLeaving; }

private:
    QWidget *FControl;
    Qt::FocusReason FReason = Qt::OtherFocusReason;
    bool FEntered = false;
    bool FLeaving = false;
    bool FReturning = false;
};
