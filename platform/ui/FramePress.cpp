/*
 * Turns an X11 window manager's WM_TAKE_FOCUS message into a CancelModeEvent for the focused
 * control. WatchFramePresses installs a native event filter that recognises the message, lets it
 * pass and queues FramePressed. That function checks pointer and focus when the queued call runs,
 * not when the message came. Without an X11 connection nothing is installed.
 */
#include "FramePress.h"
#include "X11Connection.h"

#include "ApplicationShell.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#if defined(GENCOT_HAVE_XCB)
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace platform::ui {

namespace {

// The window's frame was pressed when the pointer is on it and off the window.
void FramePressed(WId id)
{
    // Looked up by id because the window may have gone between the message and this queued call.
    QWidget *window = QWidget::find(id);
    if (!window || !window->isWindow() || !window->isVisible())
        return;
    const QPoint at = QCursor::pos();
    // With a frame from y 100 and contents from y 130, a pointer at 110 passes and one at 140
    // returns; without a frame both rectangles match and nothing passes.
    if (!window->frameGeometry().contains(at) || window->geometry().contains(at))
        return;
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        return;
    ApplicationShell::Guard(focus, [&] {
        CancelModeEvent cancel(window);
        QCoreApplication::sendEvent(focus, &cancel);
    });
}

#if defined(GENCOT_HAVE_XCB)

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // Passing true looks the name up without creating it, so an unknown name gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

class TakeFocusFilter : public QAbstractNativeEventFilter
{
public:
    explicit TakeFocusFilter(xcb_connection_t *connection)
        : m_protocols(internAtom(connection, "WM_PROTOCOLS")), m_takeFocus(internAtom(connection, "WM_TAKE_FOCUS"))
    {
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_protocols == XCB_ATOM_NONE)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The mask strips the sent-event bit: 0xa1 becomes 0x21, which is XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format != 32 || client->type != m_protocols || client->data.data32[0] != m_takeFocus)
            return false;
        // Not inside the window system's event delivery: the control may
        // close windows and write its value.
        const WId id = client->window;
        QTimer::singleShot(0, qApp, [id] { FramePressed(id); });
        return false; // the toolkit still takes the focus as asked
    }

private:
    xcb_atom_t m_protocols;
    xcb_atom_t m_takeFocus;
};

#endif

} // namespace

void WatchFramePresses(QCoreApplication *app)
{
#if defined(GENCOT_HAVE_XCB)
    xcb_connection_t *connection = X11ConnectionOf(app);
    if (!connection)
        return;
    auto *filter = new TakeFocusFilter(connection);
    app->installNativeEventFilter(filter);
    // Installing a native filter does not hand over its ownership, so it is deleted with the
    // application.
    QObject::connect(app, &QObject::destroyed, [filter] { delete filter; });
#else
    Q_UNUSED(app);
#endif
}

} // namespace platform::ui
