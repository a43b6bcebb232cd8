#include "uMirvaMessage.h"

#include "MessageBoxPresenter.h"
#include "ufrmMsjBox.h"

#include "controls/uFocusControlActivatingTabs.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/win/Installation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

TMirvaMessageContext g_context;

bool esKuvel()
{
    if (g_context.EsKuvel)
        return g_context.EsKuvel();
    return platform::win::Installation::installedModules().contains(QLatin1Char('O'));
}

void finalization()
{
    TManagedLogFile::Write(ltStart, QStringLiteral("TMirvaMessage.finalization"));
    TfrmMsjBox::Liberate();
    TManagedLogFile::Write(ltDown, QStringLiteral("TMirvaMessage.finalization"));
}

// The box's window must go before the application does.
void registerFinalization()
{
    qAddPostRoutine(finalization);
}
Q_COREAPP_STARTUP_FUNCTION(registerFinalization)

QString exceptionMessage(const std::exception &e)
{
    if (const auto *ours = dynamic_cast<const Exception *>(&e))
        return ours->message();
    return QString::fromUtf8(e.what());
}

void plainMessage(QWidget *owner, const QString &text)
{
    try {
        TMessageBoxRequest request;
        request.Presentation = TMessagePresentation::Plain;
        request.Owner = owner;
        request.Text = text;
        MessageBoxPresenter().Present(request);
    } catch (...) {
        // Nothing is left to tell the user with; the log has the failure.
    }
}

// What a box that could not be shown answers: never a confirmation the user did not give.
int answerOfFailure(quint32 flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    return buttons.first();
}

// Raises and activates the owner's window. The focus stays on the control
// that has it: moving it to the window would run that control's exit and
// leave the window without a focused control when the box closes.
void bringForward(QWidget *window)
{
    window->raise();
    window->activateWindow();
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) {
        if (QWidget *last = window->focusWidget())
            last->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void refocus(QWidget *focus)
{
    if (QApplication::focusWidget() == focus)
        return;
    // The window's own activation may have brought another page forward.
    if (!focus->isVisible())
        FocusControlActivatingTabs(focus);
    else
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

// Gives the focus back once the owner's window is active again: the window
// manager activates it after the box has gone, and the window's own
// activation handling runs first. Where the window's code put the focus
// meanwhile (a control focused in an inactive window becomes its focus
// child) wins; else the control that had it before the box gets it back.
class TFocusReturn : public QObject
{
public:
    TFocusReturn(QWidget *focus) : QObject(focus->window()), m_focus(focus)
    {
        focus->window()->installEventFilter(this);
        // A window that is not activated again soon was left for another one.
        QTimer::singleShot(kPatienceMs, this, &QObject::deleteLater);
    }
    ~TFocusReturn() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::WindowActivate) {
            // Read before the activation runs: the window's handling of it may move the focus itself.
            QWidget *window = static_cast<QWidget *>(watched);
            QWidget *put = window->focusWidget();
            const QPointer<QWidget> target = put && put != m_focus && put != window && put->isEnabled()
                                                 ? put
                                                 : m_focus.data();
            // Keys typed at once after the activation reach the window before
            // the return below runs; once the clerk typed, the focus is theirs.
            qApp->installEventFilter(this);
            QTimer::singleShot(0, this, [this, target] {
                if (!m_typed && target && target->isEnabled() && target->window()->isActiveWindow())
                    refocus(target);
                deleteLater();
            });
        } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()
                   && static_cast<QWidget *>(watched)->window() == parent()) {
            m_typed = true;
        }
        return false;
    }

private:
    static constexpr int kPatienceMs = 15000;
    QPointer<QWidget> m_focus;
    bool m_typed = false;
};

void giveFocusBack(QWidget *focus)
{
    if (!focus || !focus->isEnabled())
        return;
    QWidget *window = focus->window();
    // A window another modal one blocks gets its focus back when that one closes.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window)
        return;
    if (window->isActiveWindow()) {
        refocus(focus);
        return;
    }
    new TFocusReturn(focus);
    window->activateWindow();
}

} // namespace

void SetMirvaMessageContext(const TMirvaMessageContext &context)
{
    g_context = context;
}

const TMirvaMessageContext &MirvaMessageContext()
{
    return g_context;
}

int MirvaMessageBox(const QString &Text, const QString &Title, int Flags)
{
    return MirvaMessageBoxWnd(QApplication::activeWindow(), Text, Title, quint32(Flags), 0);
}

int MirvaMessageBoxWnd(QWidget *Wnd, const QString &Text, const QString &Title, quint32 Flags, int Timeout)
{
    TManagedLogFile::Write(ltStart, QStringLiteral("MirvaMessageBoxWnd"));
    TManagedLogFile::Write(ltAudit, Text);
    int result = IDOK;
    QString text = Text;
    QString title = Title;
    bool *const enterPorTab = g_context.EnterPorTab;
    const bool enterPorTabBefore = enterPorTab ? *enterPorTab : false;
    bool cursorSet = false;
    // Where the clerk was; the box never moves the focus inside a window.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorSet = true;
        if (Wnd)
            bringForward(Wnd->window());
        if (g_context.Internacionalizar) {
            g_context.Internacionalizar(text);
            g_context.Internacionalizar(title);
        }
        if (!text.trimmed().isEmpty()) {
            TMessageBoxRequest request;
            request.Owner = Wnd;
            request.Text = text;
            request.Title = title;
            request.Flags = Flags | MB_SYSTEMMODAL;
            request.Timeout = Timeout;
            if (esKuvel()) {
                if (enterPorTab)
                    *enterPorTab = false;
                request.Presentation = TMessagePresentation::Suite;
            }
            result = MessageBoxPresenter().Present(request);
        }
    } catch (const std::exception &e) {
        result = answerOfFailure(Flags);
        TManagedLogFile::Write(ltError, QStringLiteral("MirvaMessageBoxWnd: ") + text, e);
        plainMessage(Wnd, text + QLatin1Char(' ') + exceptionMessage(e));
    } catch (...) {
        result = answerOfFailure(Flags);
        TManagedLogFile::Write(ltError, QStringLiteral("MirvaMessageBoxWnd: ") + text);
        plainMessage(Wnd, text);
    }
    if (cursorSet)
        QApplication::restoreOverrideCursor();
    if (enterPorTab)
        *enterPorTab = enterPorTabBefore;
    giveFocusBack(focus);
    TManagedLogFile::Write(ltDown, QStringLiteral("MirvaMessageBoxWnd"));
    return result;
}
