#include "uQvExitCheck.h"

#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTimer>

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
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !FControl || w == FControl || FControl->isAncestorOf(w) || w->window() != FControl->window())
            return false;
        qApp->removeEventFilter(this);
        deleteLater();
        return true;
    }

private:
    QPointer<QWidget> FControl;
};

} // namespace

bool TQvExitCheck::Enter(const QFocusEvent *)
{
    if (FReturning || FEntered)
        return false;
    FEntered = true;
    return true;
}

bool TQvExitCheck::Leave(const QFocusEvent *e)
{
    if (!FEntered || FReturning)
        return false;
    FReason = e->reason();
    if (FReason == Qt::PopupFocusReason || FReason == Qt::ActiveWindowFocusReason ||
        FReason == Qt::MenuBarFocusReason)
        return false;
    if (!FControl->isVisible() || !FControl->isEnabled()) {
        // Hidden or disabled while focused: there is no way back to it.
        FEntered = false;
        return false;
    }
    // The window itself, or a widget that takes no focus of its own, is no
    // other control (a message box may focus the window it belongs to).
    QWidget *to = QApplication::focusWidget();
    if (!to || to == FControl || FControl->isAncestorOf(to) || to->window() != FControl->window() ||
        to->isWindow() || to->focusPolicy() == Qt::NoFocus)
        return false;
    FEntered = false;
    return true;
}

void TQvExitCheck::Run(const std::function<void()> &check)
{
    FLeaving = true;
    try {
        check();
    } catch (...) {
        FLeaving = false;
        const std::exception_ptr error = std::current_exception();
        const bool byClick = FReason == Qt::MouseFocusReason && QApplication::mouseButtons() != Qt::NoButton;
        QPointer<QWidget> control(FControl);
        TakeBack();
        platform::ui::ApplicationShell::HandleException(FControl, error);
        if (!control)
            return;
        // Whatever the message did with the focus, the clerk goes on here.
        if (control->isVisible() && control->isEnabled())
            TakeBack();
        if (byClick)
            new PressInFlightEater(control);
        return;
    }
    FLeaving = false;
}

void TQvExitCheck::TakeBack()
{
    FEntered = true;
    if (FControl->hasFocus())
        return;
    FReturning = true;
    FControl->setFocus(Qt::OtherFocusReason);
    FReturning = false;
}
