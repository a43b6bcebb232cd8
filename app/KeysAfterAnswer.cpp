#include "KeysAfterAnswer.h"

#include "foundation/uQvWriteToLog.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/SystemClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
    // The window manager's close of the window the keys go to (Alt+F4).
    bool close = false;
    // A modifier pressed and released alone: the window manager took the
    // key pressed with it. When that was a close, the close comes here.
    bool windowManagers = false;
    bool closeToCome = false; // its close may be on its way
    qint64 at = 0;            // when it was read, by the catcher's clock
    // A click kept in its place among the keys: the road out of the field.
    QPointer<QWidget> clicked = {};
    QPoint clickAt = {};
    Qt::MouseButton button = Qt::NoButton;
};

// A click as the window system would have delivered it: the focus moves to
// what takes it by a click, then the widget gets the press and the release.
void ReplayClick(const KeptKey &k)
{
    QWidget *w = k.clicked;
    if (!w || !w->isVisible() || !w->isEnabled() || w->window() != QApplication::activeWindow())
        return;
    for (QWidget *f = w; f && !f->isWindow(); f = f->parentWidget()) {
        if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
            f->setFocus(Qt::MouseFocusReason);
            break;
        }
    }
    if (!k.clicked)
        return;
    const QPointF global = k.clicked->mapToGlobal(QPointF(k.clickAt));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(k.clickAt), global, k.button, k.button, Qt::NoModifier);
    QCoreApplication::sendEvent(k.clicked, &press);
    if (!k.clicked)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(k.clickAt), global, k.button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(k.clicked, &release);
}

// What a key does in a window, as the window system would have done it:
// the control may claim it first, else a shortcut of the window takes it,
// else the control gets it.
void Replay(const KeptKey &k, QWidget *target = nullptr)
{
    if (k.button != Qt::NoButton) {
        ReplayClick(k);
        return;
    }
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        return;
    if (k.close) {
        target->window()->close();
        return;
    }
    // Its key went to the window manager: alone it would take the clerk to
    // the menu bar.
    if (k.windowManagers)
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
    void KeepFirst(const QKeyEvent *k) { KeepFirst(k->key(), k->modifiers(), k->text()); }
    void KeepFirst(int key, Qt::KeyboardModifiers modifiers, const QString &text)
    {
        m_keys.prepend({key, modifiers, text});
        SetHolding(true);
    }
    bool Catches(const QWidget *box) const { return !m_finished && m_box == box && box->property(kCatcher).toInt() == m_token; }

    // Keys an older catcher kept, typed before any this one kept.
    void TakeOver(const QList<KeptKey> &keys)
    {
        m_keys = keys + m_keys;
        m_waitFrom = Now();
        SetHolding(!m_keys.isEmpty());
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
        m_waitFrom = Now();
        m_age.start();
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
        if (type == QEvent::Close)
            return KeepTheWindowManagersClose(watched, event);
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                           || type == QEvent::MouseButtonRelease;
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride && !mouse)
            return false;
        if (!event->spontaneous() || !watched->isWidgetType())
            return false;
        QWidget *w = static_cast<QWidget *>(watched);
        // The box shown again is answered by its own keys, once those kept
        // before it went where keys go now.
        if (BoxGone()) {
            if (m_keys.isEmpty() && !m_replaying) {
                Finish();
                return false;
            }
            m_ending = true;
        }
        const bool toBox = m_box && w->window() == m_box;
        // A key reaching the window after the code that showed the box went
        // on, before the toolkit took in the window's activation: the window
        // has the keyboard, and acts on the key as the active window. Typed
        // into it before that, a key that opens a list keeps the toolkit from
        // taking the activation, and Tab behind it would move the focus only
        // inside a window that is not active, the list left open.
        if (QWidget *modal = QApplication::activeModalWidget();
            !mouse && m_box && !toBox && m_box->property(kReturned).toBool() && !QApplication::activeWindow()
            && m_shownBefore.contains(w->window())
            && w->window()->isVisible() && (!modal || modal == w->window()))
            QApplication::setActiveWindow(w->window());
        // The window manager may hand the keyboard to the window underneath
        // before the code that showed the box went on: what that code does
        // with the focus comes first, so those keys wait too.
        const bool early = m_box && !m_box->property(kReturned).toBool() && m_shownBefore.contains(w->window());
        // Keys the window gets before the kept ones were handed over wait
        // behind them; so do those a window a kept key opened gets while the
        // kept keys still go to it one by one.
        const bool behind = !m_keys.isEmpty() && (!m_inReplay || w->window() == WindowOfAKeptKey());
        if (mouse) {
            // A click that would act ahead of the window's own return of the
            // focus, or of keys still kept, waits in its place among them.
            if (type == QEvent::MouseButtonRelease) {
                const bool kept = m_heldRelease;
                m_heldRelease = false;
                return kept;
            }
            if (toBox || (!early && !behind))
                return false;
            auto *m = static_cast<QMouseEvent *>(event);
            KeptKey click{0, Qt::NoModifier, QString(), false, false, false, m_age.elapsed()};
            click.clicked = w;
            click.clickAt = m->position().toPoint();
            click.button = m->button();
            m_keys.append(click);
            m_heldRelease = true;
            SetHolding(true);
            return true;
        }
        if (!toBox && !early && !behind)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken here, so that no shortcut acts ahead of the kept keys.
            event->accept();
            return true;
        }
        auto *k = static_cast<QKeyEvent *>(event);
        if (type == QEvent::KeyPress) {
            m_keys.append({k->key(), k->modifiers(), k->text(), false, false, false, m_age.elapsed()});
            SetHolding(true);
        } else if (type == QEvent::KeyRelease && IsModifier(k->key()) && !m_keys.isEmpty()
                   && m_keys.last().key == k->key() && !m_keys.last().close) {
            m_keys.last().windowManagers = true;
            m_keys.last().closeToCome = true;
            m_keys.last().at = m_age.elapsed();
        }
        return true;
    }

private:
    static bool IsModifier(int key)
    {
        return key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R
               || key == Qt::Key_Control || key == Qt::Key_AltGr;
    }

    // The window manager closes the window it takes for the active one: in
    // the answer's burst that is the answered box, or the clerk's window
    // ahead of the keys kept. Either way it is the clerk's close of the
    // window the keyboard went back to, and it acts in its place among the
    // keys: where the modifier of its key was, else after those kept so far.
    bool KeepTheWindowManagersClose(QObject *watched, QEvent *event)
    {
        if (!event->spontaneous() || m_finished)
            return false;
        // Taken at the native window: a window already closing (its own
        // close asked the question just answered) lets no second close
        // through to the widget.
        QWidget *w = WidgetOf(watched);
        if (!w || !w->isWindow() || !m_box || m_box->isVisible() || m_box->property(kCatcher).toInt() != m_token)
            return false;
        const bool toBox = w == m_box;
        const bool early = !m_box->property(kReturned).toBool() && m_shownBefore.contains(w);
        const bool behind = !m_keys.isEmpty() && !m_inReplay && m_shownBefore.contains(w);
        if (!toBox && !early && !behind)
            return false;
        qsizetype place = m_keys.size();
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            if (m_keys.at(i).closeToCome) {
                m_keys[i].closeToCome = false;
                place = i + 1;
                break;
            }
        }
        // Right behind the Alt of its key (the close read in its place among
        // the keys): that Alt was no Alt alone for the menu bar.
        if (place == m_keys.size() && !m_keys.isEmpty() && IsModifier(m_keys.last().key) && !m_keys.last().close
            && m_keys.last().button == Qt::NoButton)
            m_keys.last().windowManagers = true;
        KeptKey close{0, Qt::NoModifier, QString(), true, false, false, m_age.elapsed()};
        m_keys.insert(place, close);
        SetHolding(true);
        // Not accepted: the toolkit would hide the window it went to.
        event->ignore();
        return true;
    }

    static QWidget *WidgetOf(QObject *watched)
    {
        if (watched->isWidgetType())
            return static_cast<QWidget *>(watched);
        if (auto *window = qobject_cast<QWindow *>(watched))
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowHandle() == window)
                    return w;
        return nullptr;
    }

    // The window manager's close comes when it had the key, which may be
    // after the keys typed behind it: the keys wait a moment at the mark
    // of one it may have taken.
    bool WaitForTheWindowManager() const
    {
        return !m_keys.isEmpty() && m_keys.first().closeToCome && m_age.elapsed() - m_keys.first().at < kWindowManagerMs;
    }

    void Check()
    {
        if (m_inReplay) {
            HandToWindowOfAKeptKey();
            return;
        }
        if (BoxGone()) {
            if (m_keys.isEmpty() && !m_replaying) {
                Finish();
                return;
            }
            m_ending = true;
            if (HandToTheBoxsNewCatcher())
                return;
        }
        // Waited long enough for the window underneath (or the box is gone):
        // the keys go where keys typed now would go.
        const bool givenUp = GivenUp();
        const bool ready = givenUp ? WindowTakingKeys() != nullptr
                                   : m_box->property(kReturned).toBool() && QApplication::activeWindow() != m_box
                                         && WindowHasTheKeyboard();
        if (givenUp && !ready && !m_keys.isEmpty() && !m_replaying) {
            // No window of the program takes the keyboard: the clerk hears they are lost.
            TManagedLogFile::Write(ltFail, QStringLiteral("Teclas tras una respuesta: %1 descartadas, ninguna ventana "
                                                          "del programa tiene el teclado")
                                               .arg(m_keys.size()));
            QApplication::beep();
            m_keys.clear();
            SetHolding(false);
        }
        if (ready && !m_keys.isEmpty() && !m_replaying) {
            // After the window's own return of the focus, which runs once its activation is handled.
            m_replaying = true;
            QTimer::singleShot(0, this, [this] {
                QTimer::singleShot(0, this, [this] {
                    m_inReplay = true;
                    m_replayingIn = QApplication::activeWindow();
                    // A window a kept key opened, closed by the keys handed
                    // to it, leaves none with the focus for a moment: the
                    // rest wait for the window underneath again.
                    while (!m_keys.isEmpty() && !WaitForTheWindowManager()) {
                        QWidget *target = nullptr;
                        if (GivenUp()) {
                            QWidget *window = WindowTakingKeys();
                            if (!window)
                                break;
                            target = FocusIn(window);
                        } else if (!WindowHasTheKeyboard()) {
                            break;
                        }
                        const int newest = g_lastCatcher;
                        Replay(m_keys.takeFirst(), target);
                        PassOnAfterAnotherAnswer(newest);
                    }
                    SetHolding(!m_keys.isEmpty());
                    if (!m_keys.isEmpty() && !GivenUp())
                        m_waitFrom = Now();
                    m_inReplay = false;
                    m_replaying = false;
                    if (m_finishAfterReplay)
                        Finish();
                });
            });
        }
        // The keyboard is back where keys arrive of themselves, or no one took it.
        if (m_keys.isEmpty() && !m_replaying && ((ready && ++m_readyRounds > 20) || givenUp))
            Finish();
    }

    bool BoxGone() const { return !m_box || m_box->isVisible() || m_box->property(kCatcher).toInt() != m_token; }
    bool GivenUp() const { return m_ending || Now() - m_waitFrom > kPatienceMs; }

    // The box was answered again: its new catcher keeps the keys typed
    // after that answer, and these were typed before them.
    bool HandToTheBoxsNewCatcher()
    {
        if (!m_box || m_box->isVisible() || m_replaying)
            return false;
        for (qsizetype i = g_catchers.size() - 1; i >= 0; --i) {
            TKeysAfterAnswer *c = g_catchers.at(i);
            if (c && c != this && c->Catches(m_box)) {
                c->TakeOver(m_keys);
                m_keys.clear();
                Finish();
                return true;
            }
        }
        return false;
    }

    static qint64 Now() { return platform::win::SystemClock::uptimeMs(); }

    // The window keys typed now reach: a modal one that is up, else the active one.
    static QWidget *WindowTakingKeys()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            return modal;
        QWidget *active = QApplication::activeWindow();
        return active && active->isVisible() ? active : nullptr;
    }

    static QWidget *FocusIn(QWidget *window)
    {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->window() == window)
            return focus;
        return window->focusWidget() ? window->focusWidget() : window;
    }

    // A window of the clerk's is active, with no message over it, and the
    // control with the focus, if any, is one of its own: a window with none
    // takes the keys itself. The window may be modal itself (a dialog opened
    // from the main window).
    static bool WindowHasTheKeyboard()
    {
        QWidget *active = QApplication::activeWindow();
        QWidget *focus = QApplication::focusWidget();
        QWidget *modal = QApplication::activeModalWidget();
        return active && active->isVisible() && (!modal || modal == active) && (!focus || focus->window() == active);
    }

    // The window a kept key opened, which the keys kept after it go to.
    QWidget *WindowOfAKeptKey() const
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && modal != m_replayingIn ? modal : nullptr;
    }

    // A kept key opened a window of its own (another message): the keys
    // typed after it are that window's, as they would have been. Each is
    // handed from a fresh single shot, never from this timer's slot: a key
    // that opens yet another window runs that window's loop there, and the
    // timer goes on handing while it is up.
    void HandToWindowOfAKeptKey()
    {
        QWidget *modal = WindowOfAKeptKey();
        if (m_keys.isEmpty() || m_handing || !modal) {
            m_modalSeen.invalidate();
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        const bool active = QApplication::activeWindow() == modal && focus && focus->window() == modal;
        if (!active) {
            // The window manager may not activate a window shown again at
            // once (a message box shown anew): it is asked to, and the keys
            // go to it a moment later all the same.
            if (m_modalSeenFor != modal || !m_modalSeen.isValid()) {
                m_modalSeenFor = modal;
                m_modalSeen.start();
                modal->activateWindow();
                return;
            }
            if (m_modalSeen.elapsed() < kActivationMs)
                return;
        }
        m_handing = true;
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(modal)] {
            m_handing = false;
            if (!window || !window->isVisible() || m_keys.isEmpty() || QApplication::activeModalWidget() != window)
                return;
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && focus->window() == window ? focus : window->focusWidget();
            m_waitFrom = Now();
            const int newest = g_lastCatcher;
            Replay(m_keys.takeFirst(), target ? target : window.data());
            PassOnAfterAnotherAnswer(newest);
        });
    }

    // A kept key answered a message shown since (the same box shown again,
    // or another): the keys after it were typed after that answer, and that
    // message's own catcher hands them on once its window has the focus back.
    void PassOnAfterAnotherAnswer(int newestBefore)
    {
        if (m_keys.isEmpty() || g_lastCatcher == newestBefore)
            return;
        TKeysAfterAnswer *next = Newest();
        if (!next || next == this || next->m_token <= newestBefore)
            return;
        next->TakeOver(m_keys);
        m_keys.clear();
        SetHolding(false);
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
    static constexpr int kActivationMs = 300;
    static constexpr int kWindowManagerMs = 500;
    QPointer<QWidget> m_box;
    bool m_adopt;
    const int m_token = ++g_lastCatcher;
    QList<KeptKey> m_keys;
    QList<QPointer<QWidget>> m_shownBefore;
    bool m_replaying = false; // a hand-over is on its way
    bool m_inReplay = false;  // the kept keys are being handed over now
    QPointer<QWidget> m_replayingIn; // the window they are handed to
    bool m_finished = false;
    bool m_finishAfterReplay = false;
    bool m_ending = false; // the box is gone: the keys kept go where keys go now
    bool m_holding = false;
    bool m_heldRelease = false; // the release of a kept click
    int m_readyRounds = 0;
    bool m_handing = false; // a key is on its way to a kept key's window
    QPointer<QWidget> m_modalSeenFor;
    QElapsedTimer m_modalSeen;
    QTimer m_timer;
    qint64 m_waitFrom = 0; // the uptime since which the keys wait for the window
    QElapsedTimer m_age;   // since the answer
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

bool KeysAfterAnswerKeepFirst(QWidget *Box, int Key, Qt::KeyboardModifiers Modifiers, const QString &Text)
{
    for (qsizetype i = g_catchers.size() - 1; i >= 0; --i) {
        if (TKeysAfterAnswer *c = g_catchers.at(i); c && c->Catches(Box)) {
            c->KeepFirst(Key, Modifiers, Text);
            return true;
        }
    }
    return false;
}

void ReplayKeptKey(QWidget *Target, int Key, Qt::KeyboardModifiers Modifiers, const QString &Text)
{
    if (Target)
        Replay({Key, Modifiers, Text}, Target);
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
