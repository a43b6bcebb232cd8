#include "KeysAfterAnswer.h"

#include "platform/ui/ApplicationShell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

const char *const kReturned = "gencotAnswerReturned";
const char *const kCatcher = "gencotKeysCatcher";
const char *const kOrphan = "gencotBoxOrphan";
int g_lastCatcher = 0;
int g_holding = 0; // catchers that keep keys now

struct KeptKey
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// What a key does in a window, as the window system would have done it:
// the control may claim it first, else a shortcut of the window takes it,
// else the control gets it.
void Replay(const KeptKey &k)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent override(QEvent::ShortcutOverride, k.key, k.modifiers, k.text);
    override.ignore();
    QCoreApplication::sendEvent(target, &override);
    if (!override.isAccepted()) {
        const QKeySequence sequence(QKeyCombination(k.modifiers, Qt::Key(k.key)));
        QWidget *window = target->window();
        platform::ui::ApplicationShell::UpdateActionsOfKey(sequence, window);
        QList<QAction *> actions = window->actions();
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible())
                actions += w->actions();
        for (QAction *a : std::as_const(actions)) {
            if (a->isEnabled() && a->shortcuts().contains(sequence) && a->shortcutContext() != Qt::WidgetShortcut) {
                a->trigger();
                return;
            }
        }
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
            const QKeySequence keys = b->shortcut().isEmpty() ? QKeySequence::mnemonic(b->text()) : b->shortcut();
            if (b->isVisible() && b->isEnabled() && !keys.isEmpty() && keys == sequence) {
                if (b->focusPolicy() != Qt::NoFocus)
                    b->setFocus(Qt::ShortcutFocusReason);
                b->click();
                return;
            }
        }
    }
    QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
    QCoreApplication::sendEvent(target, &press);
    if (QPointer<QWidget> after = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
        QCoreApplication::sendEvent(after, &release);
    }
}

class TKeysAfterAnswer;
QList<QPointer<TKeysAfterAnswer>> g_catchers; // newest last

class TKeysAfterAnswer : public QObject
{
public:
    // The newest catcher of an answered box that still keeps keys.
    static TKeysAfterAnswer *Newest()
    {
        for (qsizetype i = g_catchers.size() - 1; i >= 0; --i) {
            TKeysAfterAnswer *c = g_catchers.at(i);
            if (c && !c->m_finished && c->m_box && !c->m_box->isVisible()
                && c->m_box->property(kCatcher).toInt() == c->m_token)
                return c;
        }
        return nullptr;
    }

    // A key that came before the ones kept (typed before the answer, acting after it).
    void KeepFirst(const QKeyEvent *k)
    {
        m_keys.prepend({k->key(), k->modifiers(), k->text()});
        SetHolding(true);
    }

    TKeysAfterAnswer(QWidget *box, bool adopt) : m_box(box), m_adopt(adopt)
    {
        box->setProperty(kReturned, false);
        box->setProperty(kCatcher, m_token);
        // A window shown after the answer (another message) takes its own keys.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                m_shownBefore.append(w);
        qApp->installEventFilter(this);
        g_catchers.removeAll(nullptr);
        g_catchers.append(this);
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &TKeysAfterAnswer::Check);
        m_timer.start(10);
    }
    ~TKeysAfterAnswer() override
    {
        if (!m_adopt || !m_box)
            return;
        // The code that showed the box may still be on its way back from it
        // (a slow machine, or the box shown again): it deletes it then.
        if (m_box->property(kReturned).toBool())
            m_box->deleteLater();
        else
            m_box->setProperty(kOrphan, true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        if (!event->spontaneous() || !watched->isWidgetType())
            return false;
        QWidget *w = static_cast<QWidget *>(watched);
        // The box shown again is answered by its own keys.
        if (!m_box || m_box->isVisible() || m_box->property(kCatcher).toInt() != m_token) {
            Finish();
            return false;
        }
        const bool toBox = w->window() == m_box;
        // The window manager may hand the keyboard to the window underneath
        // before the code that showed the box went on: what that code does
        // with the focus comes first, so those keys wait too.
        const bool early = !m_box->property(kReturned).toBool() && m_shownBefore.contains(w->window());
        // Keys the window gets before the kept ones were handed over wait behind them.
        const bool behind = !m_keys.isEmpty() && !m_inReplay;
        if (!toBox && !early && !behind)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken here, so that no shortcut acts ahead of the kept keys.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            m_keys.append({k->key(), k->modifiers(), k->text()});
            SetHolding(true);
        }
        return true;
    }

private:
    void Check()
    {
        if (m_inReplay) {
            // A kept key opened a window of its own (another message): the
            // keys typed after it are that window's, as they would have been.
            QWidget *modal = QApplication::activeModalWidget();
            QWidget *focus = QApplication::focusWidget();
            if (!m_keys.isEmpty() && modal && modal->isVisible() && QApplication::activeWindow() == modal && focus
                && focus->window() == modal)
                Replay(m_keys.takeFirst());
            return;
        }
        if (!m_box || m_box->isVisible() || m_box->property(kCatcher).toInt() != m_token) {
            Finish();
            return;
        }
        QWidget *active = QApplication::activeWindow();
        const bool ready = m_box->property(kReturned).toBool() && active && active != m_box && !QApplication::activeModalWidget()
                           && QApplication::focusWidget() && QApplication::focusWidget()->window() == active;
        if (ready && !m_keys.isEmpty() && !m_replaying) {
            // After the window's own return of the focus, which runs once its activation is handled.
            m_replaying = true;
            QTimer::singleShot(0, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    m_inReplay = true;
                    while (!m_keys.isEmpty())
                        Replay(m_keys.takeFirst());
                    SetHolding(false);
                    m_inReplay = false;
                    m_replaying = false;
                    if (m_finishAfterReplay)
                        Finish();
                });
            });
        }
        // The keyboard is back where keys arrive of themselves, or no one took it.
        if ((ready && m_keys.isEmpty() && !m_replaying && ++m_readyRounds > 20) || m_clock.elapsed() > kPatienceMs)
            Finish();
    }

    void SetHolding(bool holding)
    {
        if (holding != m_holding)
            g_holding += holding ? 1 : -1;
        m_holding = holding;
    }

    void Finish()
    {
        // A replayed key may be inside a window's own loop (another message):
        // this catcher goes once that replay is back, never under it.
        if (m_inReplay) {
            m_finishAfterReplay = true;
            return;
        }
        if (m_finished)
            return;
        m_finished = true;
        SetHolding(false);
        qApp->removeEventFilter(this);
        m_timer.stop();
        deleteLater();
    }

    static constexpr int kPatienceMs = 5000;
    QPointer<QWidget> m_box;
    bool m_adopt;
    const int m_token = ++g_lastCatcher;
    QList<KeptKey> m_keys;
    QList<QPointer<QWidget>> m_shownBefore;
    bool m_replaying = false; // a hand-over is on its way
    bool m_inReplay = false;  // the kept keys are being handed over now
    bool m_finished = false;
    bool m_finishAfterReplay = false;
    bool m_holding = false;
    int m_readyRounds = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace

void HandKeysBackAfterAnswer(QWidget *Box, bool AdoptBox)
{
    static const bool keeper = [] {
        platform::ui::ApplicationShell::SetKeyKeeper([](const QKeyEvent *key) {
            TKeysAfterAnswer *catcher = TKeysAfterAnswer::Newest();
            if (catcher)
                catcher->KeepFirst(key);
            return catcher != nullptr;
        });
        return true;
    }();
    Q_UNUSED(keeper);
    new TKeysAfterAnswer(Box, AdoptBox);
}

bool KeysAfterAnswerHeld()
{
    return g_holding > 0;
}

void KeysAfterAnswerStop(QWidget *Box)
{
    if (Box)
        Box->setProperty(kCatcher, 0);
}

void KeysAfterAnswerMayGo(QWidget *Box)
{
    if (!Box)
        return;
    Box->setProperty(kReturned, true);
    if (Box->property(kOrphan).toBool())
        Box->deleteLater();
}
