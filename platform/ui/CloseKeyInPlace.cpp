#include "CloseKeyInPlace.h"
#include "X11Connection.h"

#include "KeysAheadOfAWindow.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#if defined(GENCOT_HAVE_XCB)
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <bitset>
#include <cstdlib>
#include <cstring>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#endif

namespace platform::ui {

namespace {

#if defined(GENCOT_HAVE_XCB)

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class CloseKeyFilter : public QObject, public QAbstractNativeEventFilter
{
public:
    CloseKeyFilter(QCoreApplication *app, xcb_connection_t *connection)
        : QObject(app), m_connection(connection), m_protocols(internAtom(connection, "WM_PROTOCOLS")),
          m_deleteWindow(internAtom(connection, "WM_DELETE_WINDOW"))
    {
        static const char kInput[] = "XInputExtension";
        xcb_query_extension_reply_t *input = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, uint16_t(sizeof kInput - 1), kInput), nullptr);
        if (input && input->present)
            m_inputOpcode = input->major_opcode;
        std::free(input);
        if (m_inputOpcode < 0 || m_protocols == XCB_ATOM_NONE || m_deleteWindow == XCB_ATOM_NONE)
            return;
        ReadKeys();
        // The raw keys of the master keyboards, on every root window: they
        // come whoever has the keyboard or grabbed the key. The toolkit's own
        // selection there is for all devices, which this one leaves alone.
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
             xcb_screen_next(&it))
            SelectRawKeys(it.data->root);
        xcb_flush(connection);
        m_watching = true;
    }

    bool Watching() const { return m_watching; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !m_watching)
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == XCB_GE_GENERIC)
            return RawKey(event);
        if (kind == XCB_MAPPING_NOTIFY) {
            m_keysStale = true;
            return false;
        }
        if (kind == XCB_CLIENT_MESSAGE)
            return CloseAlreadyMade(reinterpret_cast<const xcb_client_message_event_t *>(event));
        const bool grabbed = m_f4Grabbed;
        m_f4Grabbed = false;
        if (kind == XCB_FOCUS_OUT && grabbed)
            return CloseHere(event);
        const auto *focus = reinterpret_cast<const xcb_focus_in_event_t *>(event);
        if (kind == XCB_FOCUS_IN && m_focusBack != XCB_WINDOW_NONE && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            // The keyboard back from the grab, to the window that never
            // saw it go: nothing changed for the toolkit.
            const xcb_window_t back = m_focusBack;
            m_focusBack = XCB_WINDOW_NONE;
            return focus->event == back && focus->mode == XCB_NOTIFY_MODE_UNGRAB;
        }
        return false;
    }

private:
    // The input extension's raw key event, as the server sends it.
    struct RawKeyEvent
    {
        uint8_t response_type;
        uint8_t extension;
        uint16_t sequence;
        uint32_t length;
        uint16_t event_type;
        uint16_t deviceid;
        uint32_t time;
        uint32_t detail;
    };
    static constexpr uint16_t kRawKeyPress = 13;
    static constexpr uint16_t kRawKeyRelease = 14;
    static constexpr uint8_t kSelectEvents = 46;
    static constexpr uint16_t kAllMasterDevices = 1;
    static constexpr xcb_keysym_t kF4 = 0xffc1, kAltL = 0xffe9, kAltR = 0xffea;

    void SelectRawKeys(xcb_window_t root)
    {
        struct
        {
            uint8_t major, minor;
            uint16_t length; // in 4-byte units
            uint32_t window;
            uint16_t masks, pad;
            uint16_t device, maskLength;
            uint32_t mask;
        } request{uint8_t(m_inputOpcode), kSelectEvents, 5, root, 1, 0, kAllMasterDevices, 1,
                  (1u << kRawKeyPress) | (1u << kRawKeyRelease)};
        static_assert(sizeof request == 20);
        // xcb_send_request wants two parts of its own ahead of the request's.
        struct iovec parts[3] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        const xcb_protocol_request_t protocol{1, nullptr, uint8_t(m_inputOpcode), 0};
        xcb_send_request(m_connection, 0, &parts[2], &protocol);
    }

    // Which key codes are F4 and the Alt keys, by the server's own map.
    void ReadKeys()
    {
        m_keysStale = false;
        m_f4.reset();
        m_alt.reset();
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!map)
            return;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        const int perCode = map->keysyms_per_keycode;
        for (int k = 0; k < count && perCode > 0; ++k) {
            // The symbol of the key alone names it.
            const xcb_keysym_t sym = syms[k * perCode];
            m_f4[size_t(first + k)] = sym == kF4;
            m_alt[size_t(first + k)] = sym == kAltL || sym == kAltR;
        }
        std::free(map);
    }

    bool RawKey(const xcb_generic_event_t *event)
    {
        const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
        if (generic->extension != m_inputOpcode
            || (generic->event_type != kRawKeyPress && generic->event_type != kRawKeyRelease))
            return false;
        RawKeyEvent raw;
        std::memcpy(&raw, event, sizeof raw);
        if (m_keysStale)
            ReadKeys();
        const size_t code = raw.detail & 0xff;
        const bool press = raw.event_type == kRawKeyPress;
        m_f4Grabbed = false;
        if (m_alt[code])
            m_altDown[code] = press;
        else if (press && m_f4[code] && m_altDown.any()) {
            // Taken by a grab only when the focused window loses the
            // keyboard to it right now, instead of getting the key.
            m_f4Grabbed = true;
            m_f4Time = raw.time;
        }
        return true; // the program's own selection: nothing for the toolkit
    }

    static QWindow *TopLevelOf(xcb_window_t id)
    {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows)
            if (w->handle() && xcb_window_t(w->winId()) == id)
                return w;
        return nullptr;
    }

    // The focused window lost the keyboard to the grab that took Alt+F4:
    // this is where the clerk closed it. The notice becomes the window
    // manager's close of that window, read now, in its place among the keys.
    bool CloseHere(xcb_generic_event_t *event)
    {
        const auto *focus = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        QWindow *window = TopLevelOf(focus->event);
        if (focus->mode != XCB_NOTIFY_MODE_GRAB || focus->detail == XCB_NOTIFY_DETAIL_POINTER || !window)
            return false;
        // A modal window over it takes the close, as it takes the keys.
        if (QWindow *modal = QGuiApplication::modalWindow(); modal && modal != window && modal->isVisible()
                                                               && modal->handle())
            window = modal;
        xcb_client_message_event_t close{};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.sequence = focus->sequence;
        close.window = xcb_window_t(window->winId());
        close.type = m_protocols;
        close.data.data32[0] = m_deleteWindow;
        close.data.data32[1] = m_f4Time;
        // Every event the server sends takes 32 bytes, whatever its kind.
        static_assert(sizeof close == 32);
        std::memcpy(event, &close, sizeof close);
        m_focusBack = focus->event;
        m_closesToCome.removeIf([](const CloseToCome &c) { return c.since.elapsed() > kPatienceMs; });
        CloseToCome c{m_f4Time, {}};
        c.since.start();
        m_closesToCome.append(c);
        // Keys read before it may still wait for their turn: it goes behind them.
        return KeepCloseBehindKeysAhead(close);
    }

    // The window manager's close of a key whose close was made already.
    bool CloseAlreadyMade(const xcb_client_message_event_t *message)
    {
        if (message->format != 32 || message->type != m_protocols || message->data.data32[0] != m_deleteWindow
            || message->data.data32[4] == kCloseInItsPlace)
            return false;
        m_closesToCome.removeIf([](const CloseToCome &c) { return c.since.elapsed() > kPatienceMs; });
        const xcb_timestamp_t time = message->data.data32[1];
        for (qsizetype i = 0; i < m_closesToCome.size(); ++i) {
            // Sent for the key, it bears the key's time or a later one.
            if (time == XCB_CURRENT_TIME || qint32(time - m_closesToCome.at(i).keyTime) >= 0) {
                m_closesToCome.removeAt(i);
                return true;
            }
        }
        return false;
    }

    struct CloseToCome
    {
        xcb_timestamp_t keyTime;
        QElapsedTimer since;
    };
    // The window manager sends its close within this, even on a loaded machine.
    static constexpr qint64 kPatienceMs = 5000;
    xcb_connection_t *m_connection;
    xcb_atom_t m_protocols, m_deleteWindow;
    int m_inputOpcode = -1;
    bool m_watching = false;
    bool m_keysStale = false;
    std::bitset<256> m_f4, m_alt, m_altDown;
    bool m_f4Grabbed = false; // the last event was a raw press of F4 with Alt down
    xcb_timestamp_t m_f4Time = 0;
    xcb_window_t m_focusBack = XCB_WINDOW_NONE; // whose keyboard the grab took
    QList<CloseToCome> m_closesToCome;
};

#endif

} // namespace

void WatchTheWindowManagersCloseKey(QCoreApplication *app)
{
#if defined(GENCOT_HAVE_XCB)
    xcb_connection_t *connection = X11ConnectionOf(app);
    if (!connection)
        return;
    auto *filter = new CloseKeyFilter(app, connection);
    if (filter->Watching())
        app->installNativeEventFilter(filter);
    else
        delete filter;
#else
    Q_UNUSED(app);
#endif
}

} // namespace platform::ui
