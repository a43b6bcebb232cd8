#include "ModalRunner.h"

#include "KeysAfterAnswer.h"

#include "platform/ui/ApplicationShell.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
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
// The window manager takes Alt+F4 by its own grab and asks the dialog to
// close a moment later: keys typed right behind it may reach the dialog
// before that request, though they were typed for the window it returns to.
// The dialog sees the mark of a key the manager took (Alt pressed and
// released with no key between), so the keys after it wait a moment: when
// the close comes they go, in order, ahead of the keys typed after the
// close; else the dialog gets them.
class KeysAheadOfTheClose : public QObject
{
public:
    explicit KeysAheadOfTheClose(QDialog *dialog) : QObject(dialog), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
        for (QWidget *w : dialog->findChildren<QWidget *>())
            w->installEventFilter(this);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &KeysAheadOfTheClose::ToTheDialog);
        connect(dialog, &QDialog::finished, this, &KeysAheadOfTheClose::ToTheWindowUnder);
    }

protected:
    // On the dialog's widgets, not the application: the filters of the
    // application see every key first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ChildAdded) {
            if (auto *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                child->installEventFilter(this);
            return false;
        }
        if (!event->spontaneous() || !m_dialog || !watched->isWidgetType()
            || static_cast<QWidget *>(watched)->window() != m_dialog)
            return false;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            // The keys were typed before the click.
            ToTheDialog();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (m_holding) {
            if (type == QEvent::KeyPress)
                m_keys.append({k->key(), k->modifiers(), k->text()});
            // Taken, so that no shortcut of the dialog acts on it.
            event->accept();
            return true;
        }
        // A key with Alt that a shortcut takes (a button's letter) shows
        // only by its release.
        if (type == QEvent::KeyPress && !k->isAutoRepeat())
            m_altAlone = k->key() == Qt::Key_Alt;
        else if (type == QEvent::KeyRelease && k->key() != Qt::Key_Alt)
            m_altAlone = false;
        else if (type == QEvent::KeyRelease && m_altAlone) {
            m_altAlone = false;
            m_holding = true;
            m_timer.start(kWindowManagerMs);
        }
        return false;
    }

private:
    struct Key
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    // No close came: the keys were the dialog's own.
    void ToTheDialog()
    {
        m_holding = false;
        m_timer.stop();
        while (!m_keys.isEmpty() && m_dialog && m_dialog->isVisible()) {
            const Key k = m_keys.takeFirst();
            QWidget *focus = QApplication::focusWidget();
            ReplayKeptKey(focus && focus->window() == m_dialog ? focus : m_dialog.data(), k.key, k.modifiers, k.text);
        }
    }

    // The dialog closed: its keys after the answer are kept by now, and those
    // held here were typed before them.
    void ToTheWindowUnder()
    {
        m_holding = false;
        m_timer.stop();
        for (qsizetype i = m_keys.size() - 1; i >= 0; --i)
            KeysAfterAnswerKeepFirst(m_dialog, m_keys.at(i).key, m_keys.at(i).modifiers, m_keys.at(i).text);
        m_keys.clear();
    }

    // The manager's close follows its key within a few milliseconds, even on a loaded machine.
    static constexpr int kWindowManagerMs = 500;
    QPointer<QDialog> m_dialog;
    QList<Key> m_keys;
    bool m_altAlone = false;
    bool m_holding = false;
    QTimer m_timer;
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
    // After the connection above: its keys go where that one keeps them.
    new KeysAheadOfTheClose(dialog);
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
