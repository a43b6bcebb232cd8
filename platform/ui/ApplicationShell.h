#pragma once
// What the program's windows expect of the application object and Qt does
// not give: one exception handler that every event handler's exception
// reaches (none crosses the event loop), an idle hook with a pass that lets
// each action recompute its enabled state, a filter that may turn Enter into
// Tab, the request to end the run, and the working-set trim.
// Main thread only.
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QAction;
class QKeyEvent;
class QKeySequence;

namespace platform::ui {

// Cancel mode: a mouse press anywhere first tells the control that has the
// focus that the user went elsewhere (unless the press is on that control),
// so that it closes its open drop-down list; the press then goes on to what
// was pressed. Sender is the widget pressed.
class CancelModeEvent : public QEvent
{
public:
    explicit CancelModeEvent(QWidget *sender) : QEvent(type()), m_sender(sender) {}
    static QEvent::Type type();
    QWidget *Sender() const { return m_sender; }

private:
    QPointer<QWidget> m_sender;
};

// A key of the window's (a page switch, an F-key, an Alt+letter, a shortcut
// of one of its actions) came while a control's drop-down list was open: the
// control takes the list's row as Tab would and closes the list, and accepts
// the event; the key then acts as it would with the list closed. A combo box
// that does not accept it has its highlighted row taken by the shell.
class AcceptListEvent : public QEvent
{
public:
    AcceptListEvent() : QEvent(type()) { setAccepted(false); }
    static QEvent::Type type();
};

class ApplicationShell
{
public:
    ApplicationShell() = delete;

    // The application's exception handler; with none, the exception is written
    // to standard error. Sender is the object whose event raised, or null.
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;
    static void SetExceptionHandler(ExceptionHandler handler);
    static bool HasExceptionHandler();
    // Hands the exception being handled (or the one given) to the handler.
    // Never raises: a handler that raises is logged to standard error.
    static void HandleException(QObject *sender, std::exception_ptr e);
    // Runs fn; an exception goes to the handler instead of the caller.
    static void Guard(QObject *sender, const std::function<void()> &fn);
    // Delivers one event through deliver, catching what it raises; what the
    // program's application object does for every event.
    static bool Deliver(QObject *receiver, const std::function<bool()> &deliver);

    // Runs when the event loop is about to wait for events, before the
    // action-update pass.
    using IdleHandler = std::function<void()>;
    static void SetIdleHandler(IdleHandler handler);
    // Registers the update handler of an action (forgotten with the action).
    static void SetActionUpdate(QAction *action, std::function<void(QAction *)> onUpdate);
    // One idle pass: the idle handler, then the update handler of every
    // registered action whose window is visible. Called by the event loop.
    static void Idle();

    // Runs the update handler of each registered action of the window that
    // has the key as a shortcut, so that the key acts on the enabled state of
    // now, not of the last idle pass (keys typed ahead come before it).
    static void UpdateActionsOfKey(const QKeySequence &key, const QWidget *window);

    // Enter as Tab: the hook decides for each Enter press whether it became a
    // Tab (handled, the press is dropped). The filter only calls the hook.
    using KeyHook = std::function<void(QObject *target, QKeyEvent *event, bool &handled)>;
    static void SetKeyHook(KeyHook hook);
    static bool HasKeyHook();

    // The help request of a window (command and its data, as the help
    // system numbers them) goes to the hook; false when none is installed.
    using HelpHook = std::function<bool(int command, qint64 data, bool &callHelp)>;
    static void SetHelpHook(HelpHook hook);
    static bool InvokeHelp(int command, qint64 data, bool &callHelp);
    static QString HelpFile();
    static void SetHelpFile(const QString &file);

    // Ends the run: the message loop returns (or is not entered) with the code.
    static void Terminate(int exitCode = 0);
    static bool Terminated();
    static int TerminateCode();
    // Enters the message loop unless the run was ended already; its exit code.
    static int Run();
    // Forgets a previous Terminate (tests; a new run).
    static void ResetTerminated();

    // Gives the process's unused heap back to the system.
    static void TrimWorkingSet();

    // Whether the key is one the window acts on while a list is open (see
    // AcceptListEvent): Ctrl+Tab, an F-key but F4, an Alt+key but Alt+Up and
    // Alt+Down, or a shortcut of one of the window's actions.
    static bool IsWindowKey(const QKeyEvent *key, const QWidget *window);

    // Keys typed right after a message box was answered are kept until the
    // clerk's window has the keyboard again (the program's catcher). The
    // keeper takes a key that must act there before them: a window key that
    // first took an open list's row, where taking it brought up a box. False
    // when no keys are being kept for an answered box.
    using KeyKeeper = std::function<bool(const QKeyEvent *key)>;
    static void SetKeyKeeper(KeyKeeper keeper);

    // Whether the key is an Alt+letter (or digit) that reached receiver as a
    // key press of a field (an edit, a spin box, a combo box): no shortcut
    // took it, and it is typed nowhere. A pop-up list keeps it (to take its
    // row first); AltGr characters are not one.
    static bool IsUnownedAltLetter(const QKeyEvent *key, const QWidget *receiver);

    // A button's Alt+letter (the shortcut event it gets) presses it at once,
    // as a click does: the toolkit would release it a tenth of a second later,
    // and keys typed meanwhile would go before what the button brings. True
    // when the event was taken; takeFocus gives the button the focus first.
    static bool PressMnemonicAtOnce(QObject *watched, QEvent *event, bool takeFocus);

    // A window about to close while it has the keyboard gives it to the
    // window the clerk goes back to, at the window system's level and before
    // it goes: left to the window manager, the keyboard passes through the
    // manager's own window on its way, and keys typed meanwhile are lost.
    // Keys the server sent to the closing window before it took the hand-over
    // in, read once the window is gone, go to that window too (the toolkit
    // would drop them). Does nothing where the window system has no such
    // call, or when the closing window does not have the keyboard.
    static void HandKeyboardBack(QWidget *closing, QWidget *to);

    // A combo box whose list keys the shell leaves alone (it handles Tab and
    // the window's keys itself) carries this property set to true.
    static const char *OwnListKeysProperty;

    // Installs the event filters (Enter as Tab, cancel mode, the window's keys
    // over an open list) and the idle hook on the running application (once;
    // again after a new application object). A press outside an open
    // drop-down list closes the list and still reaches what was pressed.
    static void Install();
};

// The program's application object: every event is delivered through
// ApplicationShell::Deliver.
class ShellApplication : public QApplication
{
    Q_OBJECT
public:
    ShellApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace platform::ui
