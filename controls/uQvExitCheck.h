#pragma once
// When an edit's exit check runs, and what a refused exit does. The check
// runs once, when the focus moves from the control to another control of the
// same window; a message box, a menu, a drop-down list or another window
// taking the focus is no exit, and the focus coming back from them is no new
// entry; a click on another control that closes the menu or the list leaves
// the control, and its check runs once the focus is there. A refused exit
// takes the focus back before its message is shown (so the message box
// gives it back to the control when it closes), keeps the text as typed, and
// drops the click that tried to move the focus.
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
// Roads out that do not move the focus first take the same check: a page
// switch hides the page before the focus moves on (the check runs once the
// switch is over, and a refusal brings the page back); an action (its
// shortcut, a button's mnemonic, a tool-bar button, a menu) and the window's
// close first run the control's commit check, which keeps the typed value
// without leaving the control, and do not act when it refuses:
//
//     FExit.SetCommit([this] { ValidateEdit(); });   // raises to refuse
//     if (TQvExitCheck::CommitFocus(window())) RunTheAction();
//
// One per control, owned by it. Main thread only.
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QFocusEvent;

class TQvExitCheck
{
public:
    explicit TQvExitCheck(QWidget *control);
    ~TQvExitCheck();
    TQvExitCheck(const TQvExitCheck &) = delete;
    TQvExitCheck &operator=(const TQvExitCheck &) = delete;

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

    // The check of the typed value that keeps the control as it is; none
    // for a control whose value needs no check before an action.
    void SetCommit(std::function<void()> commit) { FCommit = std::move(commit); }
    // Runs the commit check of the control that has the focus in window (the
    // active window when null), unless it passed already for the same text;
    // false when it refused: its message was shown once and the control
    // keeps the focus with the text as typed.
    static bool CommitFocus(QWidget *window = nullptr);
    // The exit check of a control, or null (a control of ours has one).
    static TQvExitCheck *Of(const QWidget *control);

    // A trip of the focus that code makes from the focused control to
    // another widget and straight back, to commit the control before an
    // action: the control is left (its exit check runs), and while the trip
    // lasts the way back is an entry that goes on with the visit of before.
    class TCommitTrip
    {
    public:
        explicit TCommitTrip(QWidget *control);
        ~TCommitTrip();
        TCommitTrip(const TCommitTrip &) = delete;
        TCommitTrip &operator=(const TCommitTrip &) = delete;

    private:
        QPointer<QWidget> FOuter;
    };
    // On an entry: the way back of a commit trip, the visit of before going
    // on (what was typed on it is still typing, for Esc to undo).
    bool Resumed() const { return FResumed; }

    bool Entered() const { return FEntered; }
    // While the exit check runs.
    bool Leaving() const { return FLeaving; }

private:
    void RunNow(const std::function<void()> &check);
    void Refused(std::exception_ptr error);
    QString CurrentText() const;

    QWidget *FControl;
    std::function<void()> FCommit;
    QString FCommittedText;
    bool FCommitted = false;
    bool FHidden = false;
    Qt::FocusReason FReason = Qt::OtherFocusReason;
    bool FEntered = false;
    bool FLeaving = false;
    bool FReturning = false;
    bool FLeftOnATrip = false;
    bool FResumed = false;
};
