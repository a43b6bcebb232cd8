#include "KeysAheadOfAWindow.h"
#include "X11Connection.h"

#include "platform/win/SystemClock.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>

#if defined(GENCOT_HAVE_XCB)
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace platform::ui {

namespace {

std::function<void(const QString &)> &droppedLog()
{
    static std::function<void(const QString &)> log;
    return log;
}

#if defined(GENCOT_HAVE_XCB)

// A button event of the input extension as xcb hands it over: the sequence's
// high half sits after the first 32 bytes, the pressed buttons after it all.
struct XiButtonEvent
{
    uint8_t response_type;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t event_type;
    uint16_t deviceid;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    uint32_t full_sequence;
    int32_t root_x; // 16.16
    int32_t root_y;
    int32_t event_x;
    int32_t event_y;
    uint16_t buttons_len; // in 32-bit words
    uint16_t valuators_len;
    uint16_t sourceid;
    uint8_t pad[2];
    uint32_t flags;
    uint32_t mods[4]; // base, latched, locked, effective
    uint8_t group[4];
};
static_assert(sizeof(XiButtonEvent) == 84);
// Keys and buttons wait in one queue, in the server's shape they share.
static_assert(sizeof(xcb_key_press_event_t) == sizeof(xcb_button_press_event_t));

constexpr uint16_t kXiButtonPress = 4;
constexpr uint16_t kXiButtonRelease = 5;
constexpr uint32_t kXiPointerEmulated = 1u << 16;

class KeysAheadFilter : public QObject, public QAbstractNativeEventFilter
{
    enum class Passing { Key, Button, Close };

public:
    KeysAheadFilter(QCoreApplication *app, xcb_connection_t *connection) : QObject(app), m_connection(connection)
    {
        s_current = this;
        static const char kInput[] = "XInputExtension";
        xcb_query_extension_reply_t *input = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, uint16_t(sizeof kInput - 1), kInput), nullptr);
        if (input && input->present)
            m_inputOpcode = input->major_opcode;
        free(input);
        // The keys that are modifiers themselves (Shift, Control, Alt...): a
        // key's state at its release says which modifiers are down, not
        // whether the key is one (Space let go with Shift held is Space).
        xcb_get_modifier_mapping_reply_t *mapping =
            xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (mapping) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
            const int count = xcb_get_modifier_mapping_keycodes_length(mapping);
            for (int i = 0; i < count; ++i)
                if (codes[i] != 0) {
                    m_modifierKey[codes[i]] = true;
                    m_modifierKeysKnown = true;
                }
        }
        free(mapping);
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
                QWindow *window = WindowOf(m_focus);
                const bool popup = window && window->type() == Qt::Popup;
                m_popup = popup ? m_focus : xcb_window_t(XCB_WINDOW_NONE);
                m_underPopup = popup ? UnderPopup(window) : nullptr;
                Pump();
            }
            return false;
        }
        if (kind == XCB_GE_GENERIC)
            return Pointer(event);
        if (kind == XCB_CLIENT_MESSAGE) {
            const auto *close = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if ((event->response_type & 0x80) && close->format == 32 && close->data.data32[4] == kCloseInItsPlace
                && m_onTheWay) {
                // A close kept behind keys, back in its turn: the next key
                // goes once the toolkit handed it to the window.
                m_onTheWay = false;
                Passed(Passing::Close);
            }
            return false;
        }
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE)
            return Button(*reinterpret_cast<const xcb_key_press_event_t *>(event));
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // Press and release share their layout.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        // Ours, sent back through the server (others may send keys too).
        const bool sentBack = (event->response_type & 0x80) && key->pad0 == kOurs && m_onTheWay;
        if (kind == XCB_KEY_RELEASE) {
            if ((event->response_type & 0x80) && key->pad0 == kOurs) {
                // One that waited behind its press, back in its turn.
                if (sentBack) {
                    m_onTheWay = false;
                    Passed(Passing::Key);
                }
                return false;
            }
            if (!Waiting())
                return false;
            const quint64 pressedAt = m_pressedAt[key->detail];
            const bool modifier = m_modifierKeysKnown ? m_modifierKey[key->detail]
                                                      : (key->state & ~m_pressedState[key->detail] & kModifiers) != 0;
            // A button takes Space's press and acts on its release: a release
            // let ahead of its press reaches the control the keys before it
            // leave (Tab, Right), and the button stays down. It keeps its
            // place behind its press; once that press went, it goes at once.
            if (!modifier) {
                if (!PressWaits(key->detail))
                    return false;
                m_waiting.append(*key);
                Pump();
                return true;
            }
            // The menu bar takes Alt's release: let through ahead of a key
            // pressed while it was down (Alt+Down with Alt let go first), Alt
            // would look pressed alone and give the bar the keyboard. Such a
            // release is dropped: the key behind carries its own modifiers,
            // and the next ones theirs. Held behind it instead, it could reach
            // another window (the one left when that key closed a dialog) and
            // open its menu.
            if (m_lastHeld > pressedAt)
                return true;
            // A modifier pressed alone whose press still waits: going first,
            // its release would reach the bar before its press, and the bar
            // would see no lone Alt. It waits behind its press.
            if (pressedAt != 0 && m_lastHeld == pressedAt) {
                m_waiting.append(*key);
                Pump();
                return true;
            }
            return false;
        }
        if (!sentBack) {
            m_pressedAt[key->detail] = ++m_presses;
            m_pressedState[key->detail] = key->state;
        }
        if (sentBack) {
            m_onTheWay = false;
            if (m_overdue || !Blocked(key->event)) {
                Passed(Passing::Key);
                return false;
            }
            m_waiting.prepend(*key); // it waits for the window that takes the keyboard
        } else if (!m_passed && !m_onTheWay && m_waiting.isEmpty() && !Blocked(key->event)
                   && !UnderAClosedPopup()) {
            Passed(Passing::Key);
            return false;
        } else {
            m_waiting.append(*key);
            m_lastHeld = m_presses;
        }
        if (m_waiting.size() == 1 || sentBack)
            m_since = Now();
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

    bool KeepClose(const xcb_client_message_event_t &close)
    {
        if (m_waiting.isEmpty() && !m_onTheWay) {
            // It acts now, but the toolkit takes it in only after the keys
            // read with it were looked at: they wait for it, else they reach
            // the window before the question the close asks blocks it.
            Passed(Passing::Close);
            return false;
        }
        // Kept in the keys' shape: every event the server sends takes 32 bytes.
        xcb_key_press_event_t kept{};
        static_assert(sizeof kept == sizeof close);
        std::memcpy(&kept, &close, sizeof kept);
        m_waiting.append(kept);
        if (m_waiting.size() == 1)
            m_since = Now();
        Pump();
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
        const bool button = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
        const bool close = type == QEvent::Close;
        if ((key || button || close) && event->spontaneous()) {
            // What was let through is in the program's hands: the next may
            // follow. A click the clerk made before it does not say so.
            const Passing what = close ? Passing::Close : button ? Passing::Button : Passing::Key;
            if (m_passed && what == m_passedWhat) {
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

    // A menu or list the program closed while the server still gave it the
    // keyboard: keys typed meanwhile come addressed to it, hidden or gone,
    // and are lost (a menu of the bar takes a second Esc as its own, and the
    // bar keeps the keyboard). They were typed for the window it was over.
    QWindow *UnderAClosedPopup() const
    {
        if (m_popup == XCB_WINDOW_NONE || m_focus != m_popup)
            return nullptr;
        QWindow *popup = WindowOf(m_popup);
        return popup && popup->isVisible() ? nullptr : m_underPopup.data();
    }

    static QWindow *UnderPopup(QWindow *popup)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->windowHandle() == popup && top->parentWidget())
                return top->parentWidget()->window()->windowHandle();
        return popup->transientParent();
    }

    // The window a key reaches: the toolkit gives it to the window that has
    // the keyboard, whatever window the server named.
    QWindow *Target(xcb_window_t named) const
    {
        if (QWindow *under = UnderAClosedPopup())
            return under;
        QWindow *focus = WindowOf(m_focus);
        return focus ? focus : WindowOf(named);
    }

    // Whether the press of that key still waits its turn or is on its way back.
    bool PressWaits(uint8_t code) const
    {
        const auto press = [code](const xcb_key_press_event_t &e) {
            return (e.response_type & 0x7f) == XCB_KEY_PRESS && e.detail == code;
        };
        return std::any_of(m_waiting.cbegin(), m_waiting.cend(), press) || (m_onTheWay && press(m_sent));
    }

    bool Blocked(xcb_window_t named) const
    {
        QWindow *target = Target(named);
        return target && m_blocked.contains(target);
    }

    // A click goes to the window it was made on, whoever has the keyboard.
    bool ClickBlocked(xcb_window_t named) const
    {
        QWindow *window = WindowOf(named);
        return window && m_blocked.contains(window);
    }

    // The window a click was made on went since (a dialog or menu the keys
    // typed before it closed): the clerk clicked what shows there now.
    static bool Gone(xcb_window_t named)
    {
        QWindow *window = WindowOf(named);
        return !window || !window->isVisible();
    }

    // A click made on a window gone by its turn goes to the program's window
    // under it then, the one with the keyboard first. False: none is there.
    static bool ToTheWindowUnderIt(xcb_key_press_event_t &button)
    {
        if (!Gone(button.event))
            return true;
        QWindowList windows = QGuiApplication::topLevelWindows();
        if (QWindow *focus = QGuiApplication::focusWindow())
            windows.prepend(focus);
        for (QWindow *window : std::as_const(windows)) {
            if (!window->handle() || !window->isVisible())
                continue;
            const qreal ratio = window->devicePixelRatio();
            const QPointF at = QPointF(button.root_x, button.root_y) / ratio;
            if (!window->geometry().contains(at.toPoint()))
                continue;
            const QPointF local = window->mapFromGlobal(at) * ratio;
            button.event = xcb_window_t(window->winId());
            button.child = XCB_WINDOW_NONE;
            button.event_x = int16_t(qRound(local.x()));
            button.event_y = int16_t(qRound(local.y()));
            return true;
        }
        return false;
    }

    // A press or release of the master pointer, which the toolkit acts on,
    // made while typed keys wait: it waits behind them, in the server's
    // plain shape, to go back through the server as the keys do. The
    // device's own copy, a wheel's turn and a touch's pretend click go by.
    bool Pointer(const xcb_generic_event_t *event)
    {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (m_inputOpcode < 0 || generic->extension != m_inputOpcode
            || (generic->event_type != kXiButtonPress && generic->event_type != kXiButtonRelease))
            return false;
        XiButtonEvent xi;
        std::memcpy(&xi, event, sizeof xi);
        if (xi.deviceid == xi.sourceid || (xi.flags & kXiPointerEmulated) || (xi.detail >= 4 && xi.detail <= 7)
            || xi.detail > 255)
            return false;
        xcb_key_press_event_t plain{};
        plain.response_type = xi.event_type == kXiButtonPress ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        plain.detail = uint8_t(xi.detail);
        plain.time = xi.time;
        plain.root = xi.root;
        plain.event = xi.event;
        plain.child = xi.child;
        // Whole pixels as the toolkit takes them.
        plain.root_x = int16_t(xi.root_x / 65536);
        plain.root_y = int16_t(xi.root_y / 65536);
        plain.event_x = int16_t(xi.event_x / 65536);
        plain.event_y = int16_t(xi.event_y / 65536);
        // The buttons down before it, then the modifiers and the group.
        uint32_t down = 0;
        if (xi.buttons_len > 0)
            std::memcpy(&down, reinterpret_cast<const char *>(event) + sizeof xi, sizeof down);
        plain.state = uint16_t((xi.mods[3] & 0xff) | ((down >> 1) & 0x1f) << 8 | (xi.group[3] & 3) << 13);
        plain.same_screen = 1;
        return Button(plain);
    }

    // A button event, the clerk's or one of ours come back.
    bool Button(const xcb_key_press_event_t &button)
    {
        const bool press = (button.response_type & 0x7f) == XCB_BUTTON_PRESS;
        const bool sentBack = (button.response_type & 0x80) && button.pad0 == kOurs && m_onTheWay;
        if (sentBack) {
            m_onTheWay = false;
            // A modal window is over its window: a press waits for it to go
            // (the answer's button acts a moment after its key), but a
            // release still tells the toolkit the button is up.
            if (ClickBlocked(button.event)) {
                if (press) {
                    m_waiting.prepend(button);
                    m_since = Now();
                }
                Pump();
                return press;
            }
            Passed(Passing::Button);
            return false;
        }
        if (button.response_type & 0x80)
            return false;
        // The release of a press that was dropped goes with it.
        const uint32_t bit = 1u << (button.detail & 31);
        if (!press && (m_droppedButtons & bit)) {
            m_droppedButtons &= ~bit;
            return true;
        }
        if (press)
            m_droppedButtons &= ~bit;
        // A key let through and not yet acted on may still close the window
        // the click was made on: the click waits for it to act.
        const bool keyActing = m_passed && m_passedWhat != Passing::Button;
        if (m_waiting.isEmpty() && !m_onTheWay && !keyActing && !Gone(button.event))
            return false;
        m_waiting.append(button);
        if (m_waiting.size() == 1)
            m_since = Now();
        Pump();
        return true;
    }

    // A click on a window a modal window blocks acts on nothing, as the
    // toolkit would have it: its release goes with its press.
    void Dropped(const xcb_key_press_event_t &button)
    {
        if ((button.response_type & 0x7f) != XCB_BUTTON_PRESS)
            return;
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            const xcb_key_press_event_t &w = m_waiting.at(i);
            if ((w.response_type & 0x7f) == XCB_BUTTON_RELEASE && w.detail == button.detail) {
                m_waiting.removeAt(i);
                return;
            }
        }
        m_droppedButtons |= 1u << (button.detail & 31);
    }

    void Passed(Passing what)
    {
        m_passed = true;
        m_passedWhat = what;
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
            if (!m_onTheWay)
                m_overdue = false;
            if (!m_passed && !m_onTheWay)
                m_timer.stop();
            return;
        }
        if (!m_timer.isActive())
            m_timer.start();
        if (m_passed || m_onTheWay)
            return;
        // A close goes where the keys go, as the key that asked for it would have.
        if ((m_waiting.first().response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            xcb_client_message_event_t close;
            std::memcpy(&close, &m_waiting.first(), sizeof close);
            QWindow *target = TargetInTime(close.window);
            if (!target)
                return;
            m_waiting.removeFirst();
            close.response_type = XCB_CLIENT_MESSAGE;
            close.window = xcb_window_t(target->winId());
            close.data.data32[4] = kCloseInItsPlace;
            xcb_key_press_event_t sent;
            std::memcpy(&sent, &close, sizeof sent);
            Send(sent, close.window);
            return;
        }
        // A click goes to the window it was made on, once the keys before it are in.
        const auto isKey = [](const xcb_key_press_event_t &e) {
            const int kind = e.response_type & 0x7f;
            return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
        };
        while (!m_waiting.isEmpty() && !isKey(m_waiting.first())) {
            if (!ToTheWindowUnderIt(m_waiting.first())) {
                Dropped(m_waiting.takeFirst());
                continue;
            }
            if ((m_waiting.first().response_type & 0x7f) == XCB_BUTTON_PRESS && ClickBlocked(m_waiting.first().event)) {
                // A modal window that stays acts on it as the toolkit would: it is dropped.
                if (Now() - m_since <= kStuckMs)
                    return;
                Dropped(m_waiting.takeFirst());
                continue;
            }
            xcb_key_press_event_t button = m_waiting.takeFirst();
            button.response_type &= 0x7f;
            button.pad0 = kOurs;
            Send(button, button.event);
            return;
        }
        if (m_waiting.isEmpty())
            return;
        xcb_key_press_event_t key = m_waiting.first();
        QWindow *target = TargetInTime(key.event);
        if (!target)
            return;
        m_waiting.removeFirst();
        key.response_type &= 0x7f;
        key.pad0 = kOurs;
        key.event = xcb_window_t(target->winId());
        key.child = XCB_WINDOW_NONE;
        Send(key, key.event);
    }

    // The window the first waiting event goes to now; none while it still
    // waits for a window to take the keyboard.
    QWindow *TargetInTime(xcb_window_t window)
    {
        QWindow *target = Target(window);
        if (target && !m_blocked.contains(target))
            return target;
        if (!m_overdue && Now() - m_since <= kPatienceMs)
            return nullptr;
        // No window took the keyboard in time: what waits goes to the one
        // that has it now, as it would have with no wait.
        m_overdue = true;
        target = WindowWithTheKeyboard();
        if (!target)
            DropAllWaiting();
        return target;
    }

    // None of the program's windows has the keyboard: the clerk hears they are lost.
    void DropAllWaiting()
    {
        if (droppedLog())
            droppedLog()(QStringLiteral("Teclas adelantadas: %1 descartadas, ninguna ventana del programa "
                                        "tiene el teclado")
                             .arg(m_waiting.size()));
        QApplication::beep();
        while (!m_waiting.isEmpty())
            Dropped(m_waiting.takeFirst());
        m_overdue = false;
        m_timer.stop();
    }

    void Send(const xcb_key_press_event_t &event, xcb_window_t to)
    {
        xcb_send_event(m_connection, false, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        m_sent = event;
        m_onTheWay = true;
        m_sentAt.start();
        m_since = Now();
    }

    static qint64 Now() { return platform::win::SystemClock::uptimeMs(); }

    // The program's window that has the keyboard and that no modal window blocks.
    QWindow *WindowWithTheKeyboard() const
    {
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus || !focus->handle() || !focus->isVisible() || m_blocked.contains(focus))
            return nullptr;
        return focus;
    }

    static inline KeysAheadFilter *s_current = nullptr;
    static constexpr int kStuckMs = 500;
    // As long as the catcher of keys typed after an answer waits, no longer.
    static constexpr int kPatienceMs = 5000;
    static constexpr uint8_t kOurs = 0x9c; // in the event's unused last byte
    // Shift, Lock, Control and Mod1 to Mod5: a key whose release finds one
    // down that its press did not is the modifier itself.
    static constexpr uint16_t kModifiers = 0xff;
    xcb_connection_t *m_connection;
    QList<xcb_key_press_event_t> m_waiting;
    QList<QPointer<QWindow>> m_blocked;
    xcb_window_t m_focus = XCB_WINDOW_NONE;
    xcb_window_t m_popup = XCB_WINDOW_NONE; // a menu or list that took the keyboard
    QPointer<QWindow> m_underPopup;           // the window it is over
    bool m_passed = false;   // a key let through, not yet in the program's hands
    Passing m_passedWhat = Passing::Key; // what was let through
    bool m_onTheWay = false; // a waiting key sent back through the server
    xcb_key_press_event_t m_sent{}; // the last one sent back
    bool m_overdue = false;  // the keys waiting now waited out the patience
    uint32_t m_droppedButtons = 0; // whose releases go with their dropped presses
    quint64 m_presses = 0;  // key presses come in so far
    quint64 m_lastHeld = 0; // the count of the last press made to wait
    std::array<quint64, 256> m_pressedAt{}; // each key's last press, by that count
    std::array<uint16_t, 256> m_pressedState{}; // the modifiers down at it
    std::array<bool, 256> m_modifierKey{};      // the server maps it to a modifier
    bool m_modifierKeysKnown = false;
    int m_inputOpcode = -1;
    QElapsedTimer m_passedAt, m_sentAt;
    qint64 m_since = 0; // the uptime when the first key began to wait for a window
    QTimer m_timer;
};

#endif

} // namespace

void WatchKeysAheadOfModalWindows(QCoreApplication *app)
{
#if defined(GENCOT_HAVE_XCB)
    xcb_connection_t *connection = X11ConnectionOf(app);
    if (!connection)
        return;
    auto *filter = new KeysAheadFilter(app, connection);
    app->installNativeEventFilter(filter);
#else
    Q_UNUSED(app);
#endif
}

void SetKeysDroppedLog(std::function<void(const QString &line)> log)
{
    droppedLog() = std::move(log);
}

#if defined(GENCOT_HAVE_XCB)
bool KeepCloseBehindKeysAhead(const xcb_client_message_event_t &close)
{
    KeysAheadFilter *filter = KeysAheadFilter::Current();
    return filter && filter->KeepClose(close);
}
#endif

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
