#include "uQvExitCheck.h"

#include "uFocusControlActivatingTabs.h"

#include "foundation/Exceptions.h"
#include "platform/ui/ApplicationShell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWindow>

namespace {

// The press that moved the focus is delivered to the clicked widget after the
// focus change: a refused exit drops it, so a button clicked away from a
// wrong value does not act on it. Whatever comes after the current round of
// the event loop is the user's again.
class PressInFlightEater : public QObject
{
public:
    explicit PressInFlightEater(QWidget *control) : QObject(qApp), FControl(control)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
            return false;
        if (!FControl)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // A press handed to the window itself (one that closed a drop-down
        // list is passed on so) gives the focus before any widget sees it.
        if (!w && watched == FControl->window()->windowHandle())
            w = FControl->window()->childAt(static_cast<QMouseEvent *>(e)->position().toPoint());
        if (!w || w == FControl || FControl->isAncestorOf(w) || w->window() != FControl->window())
            return false;
        qApp->removeEventFilter(this);
        deleteLater();
        return true;
    }

private:
    QPointer<QWidget> FControl;
};

QHash<QWidget *, TQvExitCheck *> &checks()
{
    static QHash<QWidget *, TQvExitCheck *> all;
    return all;
}

// The control a commit trip is under way from.
QPointer<QWidget> &onACommitTrip()
{
    static QPointer<QWidget> control;
    return control;
}

// The control the menu bar last took the keyboard from.
QPointer<QWidget> &leftForTheBar()
{
    static QPointer<QWidget> control;
    return control;
}

// The control a menu, the menu bar or a pop-up took the focus from, while it
// has not had it back nor been left otherwise.
QPointer<QWidget> &leftForAMenu()
{
    static QPointer<QWidget> control;
    return control;
}

// The focus arrived at now with no focus-out for the control a menu or a
// pop-up took it from (a click on another field closed the menu): the control
// is left by that move and takes its exit check, once the move is over.
void arrivedFromAMenu(QWidget *now)
{
    QPointer<QWidget> control = leftForAMenu();
    if (!control || !now)
        return;
    if (now == control || control->isAncestorOf(now)) {
        leftForAMenu() = nullptr;
        return;
    }
    // Still in the bar, a menu or a list on the way.
    if (qobject_cast<QMenuBar *>(now) || (now->window()->windowType() & Qt::Popup) == Qt::Popup)
        return;
    leftForAMenu() = nullptr;
    if (now->window() != control->window() || control->hasFocus())
        return;
    const Qt::FocusReason reason =
        QApplication::mouseButtons() != Qt::NoButton ? Qt::MouseFocusReason : Qt::OtherFocusReason;
    QFocusEvent out(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(control, &out);
}

// The check of the control that has the focus in window, if it has one.
// While the menu bar holds the keyboard (Alt alone, or Alt's release come
// before the letter held with it) the clerk is still in the control it took
// it from: an Alt+letter acts on that control's value.
TQvExitCheck *checkOfFocus(QWidget *window, QWidget **control)
{
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (QWidget *left = leftForTheBar(); left && qobject_cast<QMenuBar *>(focus) && left->window() == focus->window())
        focus = left;
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (TQvExitCheck *check = checks().value(w)) {
            *control = w;
            return check;
        }
    }
    return nullptr;
}

// A menu bar's Alt+letter that opens its menu: a menu is no road out (the
// item chosen in it acts through its action, which commits).
bool OpensAMenu(QObject *watched, const QEvent *e)
{
    auto *bar = qobject_cast<QMenuBar *>(watched);
    if (!bar)
        return false;
    const QKeySequence key = static_cast<const QShortcutEvent *>(e)->key();
    for (QAction *a : bar->actions())
        if (a->menu() && a->isVisible() && a->isEnabled() && QKeySequence::mnemonic(a->text()) == key)
            return true;
    return false;
}

// Shortcuts (an action's keys, a button's mnemonic) and tool-bar buttons act
// without moving the focus, and closing a window takes it away: each first
// commits what the focused control holds.
class RoadsOut : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Shortcut)
            return !OpensAMenu(watched, e) && !TQvExitCheck::CommitFocus();
        // A button that takes no focus by a click (a tool-bar button) acts on
        // what the focused control holds.
        if (e->type() == QEvent::MouseButtonPress && e->spontaneous()
            && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            auto *button = qobject_cast<QAbstractButton *>(watched);
            QWidget *focus = button ? button->window()->focusWidget() : nullptr;
            if (button && button->isEnabled() && !(button->focusPolicy() & Qt::ClickFocus) && focus
                && focus != button && !focus->isAncestorOf(button))
                return !TQvExitCheck::CommitFocus(button->window());
        }
        if (e->type() == QEvent::Close && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            if (TQvExitCheck::CommitFocus(static_cast<QWidget *>(watched)))
                return false;
            e->ignore();
            return true;
        }
        return false;
    }
};

void watchRoadsOut()
{
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installedOn == app)
        return;
    installedOn = app;
    app->installEventFilter(new RoadsOut(app));
    if (auto *gui = qobject_cast<QApplication *>(app))
        QObject::connect(gui, &QApplication::focusChanged, gui, [](QWidget *, QWidget *now) {
            if (!qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
                leftForTheBar() = nullptr;
            arrivedFromAMenu(now);
        });
}

} // namespace

TQvExitCheck::TQvExitCheck(QWidget *control) : FControl(control)
{
    checks().insert(control, this);
    watchRoadsOut();
}

TQvExitCheck::~TQvExitCheck()
{
    if (checks().value(FControl) == this)
        checks().remove(FControl);
}

QString TQvExitCheck::CurrentText() const
{
    if (auto *edit = qobject_cast<QLineEdit *>(FControl))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(FControl))
        return combo->currentText();
    return QString();
}

TQvExitCheck *TQvExitCheck::Of(const QWidget *control)
{
    return control ? checks().value(const_cast<QWidget *>(control)) : nullptr;
}

bool TQvExitCheck::CommitFocus(QWidget *window)
{
    QWidget *control = nullptr;
    TQvExitCheck *check = checkOfFocus(window, &control);
    if (!check || !check->FEntered || !check->FCommit || check->FLeaving)
        return true;
    const QString text = check->CurrentText();
    if (check->FCommitted && text == check->FCommittedText)
        return true;
    QPointer<QWidget> guard(control);
    check->FLeaving = true;
    try {
        check->FCommit();
    } catch (...) {
        if (!guard)
            return false;
        check->FLeaving = false;
        check->FReason = Qt::OtherFocusReason;
        check->Refused(std::current_exception());
        return false;
    }
    if (!guard)
        return true;
    check->FLeaving = false;
    check->FCommitted = true;
    check->FCommittedText = check->CurrentText();
    return true;
}

TQvExitCheck::TCommitTrip::TCommitTrip(QWidget *control) : FOuter(onACommitTrip())
{
    onACommitTrip() = control;
}

TQvExitCheck::TCommitTrip::~TCommitTrip()
{
    onACommitTrip() = FOuter;
}

bool TQvExitCheck::Enter(const QFocusEvent *)
{
    if (FReturning || FEntered)
        return false;
    FResumed = FLeftOnATrip && onACommitTrip() == FControl;
    FLeftOnATrip = false;
    FEntered = true;
    FCommitted = false;
    return true;
}

bool TQvExitCheck::Leave(const QFocusEvent *e)
{
    FHidden = false;
    FLeftOnATrip = false;
    const bool toAMenu = e->reason() == Qt::PopupFocusReason || e->reason() == Qt::MenuBarFocusReason;
    if (!toAMenu && leftForAMenu() == FControl)
        leftForAMenu() = nullptr;
    if (!FEntered || FReturning)
        return false;
    FReason = e->reason();
    if (FReason == Qt::MenuBarFocusReason && qobject_cast<QMenuBar *>(QApplication::focusWidget()))
        leftForTheBar() = FControl;
    if (toAMenu) {
        leftForAMenu() = FControl;
        return false;
    }
    if (FReason == Qt::ActiveWindowFocusReason)
        return false;
    if (!FControl->isEnabled() || FControl->isHidden() || !FControl->window()->isVisible()) {
        // Disabled or hidden itself while focused, or its window went: there
        // is no way back to it.
        FEntered = false;
        return false;
    }
    if (!FControl->isVisible()) {
        // Hidden with its page while focused: a page switch hides the page
        // before the focus moves on. The typed value still counts; the check
        // runs once the switch is over.
        FEntered = false;
        FHidden = true;
        return true;
    }
    // The window itself, or a widget that takes no focus of its own, is no
    // other control (a message box may focus the window it belongs to).
    QWidget *to = QApplication::focusWidget();
    if (!to || to == FControl || FControl->isAncestorOf(to) || to->window() != FControl->window() ||
        to->isWindow() || to->focusPolicy() == Qt::NoFocus)
        return false;
    FEntered = false;
    FLeftOnATrip = onACommitTrip() == FControl;
    return true;
}

void TQvExitCheck::Run(const std::function<void()> &check)
{
    if (!FHidden) {
        RunNow(check);
        return;
    }
    FHidden = false;
    QTimer::singleShot(0, FControl, [this, check] {
        // Back in it already: it is checked when it is left again.
        if (!FEntered && FControl->window()->isVisible())
            RunNow(check);
    });
}

void TQvExitCheck::RunNow(const std::function<void()> &check)
{
    FLeaving = true;
    try {
        check();
    } catch (...) {
        FLeaving = false;
        Refused(std::current_exception());
        return;
    }
    FLeaving = false;
}

void TQvExitCheck::Refused(std::exception_ptr error)
{
    const bool byClick = FReason == Qt::MouseFocusReason && QApplication::mouseButtons() != Qt::NoButton;
    QPointer<QWidget> control(FControl);
    // After a page switch the page comes back first: the message is read beside the value.
    TakeBack();
    // The refused text selected: what the clerk types next replaces it.
    const auto selectRefused = [&control] {
        if (auto *edit = qobject_cast<QLineEdit *>(control.data()))
            edit->selectAll();
    };
    selectRefused();
    // EAbort: the control told the clerk already.
    bool told = false;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        told = true;
    } catch (...) {
    }
    if (!told)
        platform::ui::ApplicationShell::HandleException(FControl, error);
    if (!control)
        return;
    // Whatever the message did with the focus, the clerk goes on here.
    if (control->isVisible() && control->isEnabled()) {
        TakeBack();
        selectRefused();
    }
    if (byClick)
        new PressInFlightEater(control);
}

void TQvExitCheck::TakeBack()
{
    FEntered = true;
    if (FControl->hasFocus() && FControl->isVisible())
        return;
    FReturning = true;
    // A page switched away from comes back with it.
    if (!FControl->isVisible())
        FocusControlActivatingTabs(FControl);
    if (!FControl->hasFocus())
        FControl->setFocus(Qt::OtherFocusReason);
    FReturning = false;
}
