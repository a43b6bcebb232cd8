#pragma once

// The application's own X connection, for the native filters that watch it.
#if defined(GENCOT_HAVE_XCB)
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform::ui {

// None when the application runs on another platform (offscreen, tests).
inline xcb_connection_t *X11ConnectionOf(QCoreApplication *app)
{
    auto *gui = qobject_cast<QGuiApplication *>(app);
    auto *x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace platform::ui
#endif
