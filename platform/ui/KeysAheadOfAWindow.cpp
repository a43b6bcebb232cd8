#include "KeysAheadOfAWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#if defined(GENCOT_HAVE_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace platform::ui {

namespace {

#if defined(GENCOT_HAVE_XCB)

class KeysAheadFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    KeysAheadFilter(QCoreApplication *app, xcb_connection_t *connection) : QObject(app), m_connection(connection)
    {
        s_current = this;
        app->installEventFilter(this);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Pump(); });
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN) {
            const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
                m_focus = focus->event;
                Pump();
            }
            return false;
        }
        // Releases act on nothing typed, but the menu bar takes Alt's: held
        // behind the window manager's close of Alt+F4, it would open the menu.
        if (kind != XCB_KEY_PRESS)
            return false;
        // Press and release share their layout.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // Ours, sent back through the server (others may send keys too).
        const bool sentBack = (event->response_type & 0x80) && key->pad0 == kOurs && m_onTheWay;
        if (sentBack) {
            m_onTheWay = false;
            if (!Blocked(key->event)) {
                Passed();
                return false;
            }
            m_waiting.prepend(*key); // it waits for the window that takes the keyboard
        } else if (!m_passed && !m_onTheWay && m_waiting.isEmpty() && !Blocked(key->event)) {
            Passed();
            return false;
        } else {
            m_waiting.append(*key);
        }
        if (m_waiting.size() == 1 || sentBack)
            m_since.start();
        Pump();
        return true;
    }

    ~KeysAheadFilter() override
    {
        if (s_current == this)
            s_current = nullptr;
    }

    static KeysAheadFilter *Current() { return s_current; }
    bool Waiting() const { return !m_waiting.isEmpty() || m_onTheWay; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)
            && event->spontaneous()) {
            // The key let through is in the program's hands: the next may follow.
            if (m_passed) {
                m_passed = false;
                QTimer::singleShot(0, this, [this] { Pump(); });
            }
            return false;
        }
        // The toolkit's own word on which windows a modal window blocks.
        if (type == QEvent::WindowBlocked || type == QEvent::WindowUnblocked) {
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                m_blocked.removeIf([](const QPointer<QWindow> &w) { return !w; });
                if (type == QEvent::WindowUnblocked)
                    m_blocked.removeAll(window);
                else if (!m_blocked.contains(window))
                    m_blocked.append(window);
            }
        }
        return false;
    }

private:
    static QWindow *WindowOf(xcb_window_t id)
    {
        if (id == XCB_WINDOW_NONE)
            return nullptr;
        for (QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == id)
                return w;
        return nullptr;
    }

    // The window a key reaches: the toolkit gives it to the window that has
    // the keyboard, whatever window the server named.
    QWindow *Target(xcb_window_t named) const
    {
        QWindow *focus = WindowOf(m_focus);
        return focus ? focus : WindowOf(named);
    }

    bool Blocked(xcb_window_t named) const
    {
        QWindow *target = Target(named);
        return target && m_blocked.contains(target);
    }

    void Passed()
    {
        m_passed = true;
        m_passedAt.start();
        if (!m_timer.isActive())
            m_timer.start();
    }

    // The next waiting key goes back through the server, once the one before
    // it is in the program's hands and a window it may reach has the keyboard.
    void Pump()
    {
        // A key the toolkit took in but never handed on (none does) holds nothing up for long.
        if (m_passed && m_passedAt.elapsed() > kStuckMs)
            m_passed = false;
        if (m_onTheWay && m_sentAt.elapsed() > kStuckMs)
            m_onTheWay = false; // sent to a window that went meanwhile
        if (m_waiting.isEmpty()) {
            if (!m_passed && !m_onTheWay)
                m_timer.stop();
            return;
        }
        if (!m_timer.isActive())
            m_timer.start();
        if (m_passed || m_onTheWay)
            return;
        xcb_key_press_event_t key = m_waiting.first();
        QWindow *target = Target(key.event);
        if (!target || m_blocked.contains(target)) {
            // No window took the keyboard in time: they are dropped, as before.
            if (m_since.elapsed() > kPatienceMs) {
                m_waiting.clear();
                m_timer.stop();
            }
            return;
        }
        m_waiting.removeFirst();
        key.response_type &= 0x7f;
        key.pad0 = kOurs;
        key.event = xcb_window_t(target->winId());
        key.child = XCB_WINDOW_NONE;
        xcb_send_event(m_connection, false, key.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&key));
        xcb_flush(m_connection);
        m_onTheWay = true;
        m_sentAt.start();
        m_since.start();
    }

    static inline KeysAheadFilter *s_current = nullptr;
    static constexpr int kStuckMs = 500;
    // As long as the catcher of keys typed after an answer waits, no longer.
    static constexpr int kPatienceMs = 5000;
    static constexpr uint8_t kOurs = 0x9c; // in the event's unused last byte
    xcb_connection_t *m_connection;
    QList<xcb_key_press_event_t> m_waiting;
    QList<QPointer<QWindow>> m_blocked;
    xcb_window_t m_focus = XCB_WINDOW_NONE;
    bool m_passed = false;   // a key let through, not yet in the program's hands
    bool m_onTheWay = false; // a waiting key sent back through the server
    QElapsedTimer m_passedAt, m_sentAt;
    QElapsedTimer m_since; // the first key waiting for a window
    QTimer m_timer;
};

#endif

} // namespace

void WatchKeysAheadOfModalWindows(QCoreApplication *app)
{
#if defined(GENCOT_HAVE_XCB)
    auto *gui = qobject_cast<QGuiApplication *>(app);
    auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    auto *filter = new KeysAheadFilter(app, x11->connection());
    app->installNativeEventFilter(filter);
#else
    Q_UNUSED(app);
#endif
}

bool KeysAheadWaiting()
{
#if defined(GENCOT_HAVE_XCB)
    const KeysAheadFilter *filter = KeysAheadFilter::Current();
    return filter && filter->Waiting();
#else
    return false;
#endif
}

} // namespace platform::ui
