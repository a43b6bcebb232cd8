#include "ModalRunner.h"

#include "KeysAfterAnswer.h"

#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace {
ModalRunner &runner()
{
    static ModalRunner r;
    return r;
}

// The dialog gives the keyboard to the window it came from just before its
// window goes, by whatever road it closes (its keys, Alt+F4): left to the
// window manager, the keyboard passes through the manager's own window, and
// keys typed meanwhile are lost.
class KeyboardBackOnHide : public QObject
{
public:
    KeyboardBackOnHide(QDialog *dialog, QWidget *from) : QObject(dialog), m_dialog(dialog), m_from(from)
    {
        dialog->installEventFilter(this);
        if (dialog->windowHandle())
            Watch();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The native window is made as the dialog is first shown.
        if (watched == m_dialog && event->type() == QEvent::Show)
            Watch();
        return false;
    }

private:
    void Watch()
    {
        QWindow *window = m_dialog->windowHandle();
        if (!window || window == m_watched)
            return;
        m_watched = window;
        // Emitted before the window system is told to take the window away.
        connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible && m_dialog && m_from)
                platform::ui::ApplicationShell::HandKeyboardBack(m_dialog, m_from);
        });
    }

    QPointer<QDialog> m_dialog;
    QPointer<QWidget> m_from;
    QPointer<QWindow> m_watched;
};
} // namespace

int RunModal(QDialog &dialog)
{
    if (runner()) {
        // A copy: the runner may be replaced while it runs.
        const ModalRunner r = runner();
        return r(dialog);
    }
    return dialog.exec();
}

int RunModalHandingKeysBack(QDialog *dialog)
{
    // Once closed, the dialog lives on for the keys typed right after.
    QWidget *from = QApplication::activeWindow();
    if (!from && dialog->parentWidget())
        from = dialog->parentWidget()->window();
    new KeyboardBackOnHide(dialog, from);
    bool handedOver = false;
    const QMetaObject::Connection closed = QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &handedOver] {
        handedOver = true;
        HandKeysBackAfterAnswer(dialog, true);
    });
    const QPointer<QDialog> alive(dialog);
    int result = 0;
    try {
        result = RunModal(*dialog);
    } catch (...) {
        if (alive) {
            QObject::disconnect(closed);
            KeysAfterAnswerMayGo(dialog);
            if (!handedOver)
                delete dialog;
        }
        throw;
    }
    if (!alive)
        return result;
    QObject::disconnect(closed);
    KeysAfterAnswerMayGo(dialog);
    if (!handedOver)
        delete dialog;
    return result;
}

void SetModalRunner(ModalRunner r)
{
    runner() = std::move(r);
}
