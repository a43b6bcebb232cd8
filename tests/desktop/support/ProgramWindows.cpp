/*
 * Asks the X server which top-level windows the window manager lists and which one it calls
 * active, and turns each into a record of id, title, process and owner. The lookups start from
 * properties on the root window, and the ids found there go through one routine that reads the
 * rest from the window itself. Waiting for a window polls the active one and also checks where the
 * keyboard focus really is. All of it shares one X connection, opened on first use and kept; no
 * window data is cached.
 */
#include "ProgramWindows.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display *display()
{
    // Opened by the first call, from the DISPLAY variable as it is then, so the desktop's display
    // must be set before any lookup.
    static Display *dpy = [] {
        Display *d = XOpenDisplay(nullptr);
        if (!d)
            qFatal("ProgramWindows: cannot open the display");
        return d;
    }();
    return dpy;
}

Atom atom(const char *name)
{
    return XInternAtom(display(), name, False);
}

// The items of a property of 32-bit values (windows, cardinals).
QList<unsigned long> longs(Window window, Atom property, Atom type)
{
    QList<unsigned long> values;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts 32-bit units, so at most 4096 items are read. Xlib hands format 32 data
    // over as an array of long, 8 bytes each on 64-bit Linux, hence the cast below. A missing
    // property or one of another type gives an empty list.
    if (XGetWindowProperty(display(), window, property, 0, 4096, False, type, &actual, &format, &count, &after,
                           &data) == Success
        && data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            values.append(items[i]);
    }
    if (data)
        XFree(data);
    return values;
}

QString title(Window window)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    QString text;
    if (XGetWindowProperty(display(), window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &actual,
                           &format, &count, &after, &data) == Success
        && data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
    if (data)
        XFree(data);
    // Without a UTF-8 title the older WM_NAME is read, taken as Latin-1.
    if (text.isEmpty()) {
        char *name = nullptr;
        if (XFetchName(display(), window, &name) && name) {
            text = QString::fromLatin1(name);
            XFree(name);
        }
    }
    return text;
}

desktop::TopWindow describe(Window window)
{
    desktop::TopWindow w;
    if (window == None)
        return w;
    // A window that went away between the lookup and the reads reports an
    // error the default handler would end the process for.
    auto *previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    w.id = window;
    w.title = title(window);
    const auto pids = longs(window, atom("_NET_WM_PID"), XA_CARDINAL);
    w.pid = pids.isEmpty() ? 0 : qint64(pids.first());
    Window owner = None;
    if (XGetTransientForHint(display(), window, &owner))
        w.transientFor = owner;
    // The error handler is one for the whole process, so pending errors are drawn in before the
    // previous one is put back.
    XSync(display(), False);
    XSetErrorHandler(previous);
    return w;
}

// Whether the X server sends the keyboard to the window or a window inside it.
// The window manager names a window active before the keyboard gets there;
// keys sent in between reach no window of the program.
bool keyboardIn(Window window)
{
    auto *previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    bool inside = false;
    // Climbs from the focused window to its ancestors: with the focus on a child of the window,
    // the first turn misses and the second, on the parent, matches. None and PointerRoot are no
    // real windows to climb from.
    for (Window w = focus; w != None && w != PointerRoot;) {
        if (w == window) {
            inside = true;
            break;
        }
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display(), w, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            break;
        w = parent;
    }
    XSync(display(), False);
    XSetErrorHandler(previous);
    return inside;
}

} // namespace

desktop::TopWindow desktop::activeWindow()
{
    const auto active = longs(DefaultRootWindow(display()), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return describe(active.isEmpty() ? None : Window(active.first()));
}

QList<desktop::TopWindow> desktop::managedWindows()
{
    QList<TopWindow> windows;
    // A window that closes after the list was read still gets an entry, with its id but perhaps no
    // title and pid 0.
    for (unsigned long id : longs(DefaultRootWindow(display()), atom("_NET_CLIENT_LIST"), XA_WINDOW))
        windows.append(describe(Window(id)));
    return windows;
}

desktop::TopWindow desktop::waitForActive(const std::function<bool(const TopWindow &)> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        const TopWindow w = activeWindow();
        if (w.valid() && condition(w) && keyboardIn(Window(w.id)))
            return w;
        // Blocks the thread without running Qt's event loop. The condition is tried at least once,
        // even with a time-out of 0.
        QThread::msleep(20);
    } while (clock.elapsed() < timeoutMs);
    return {};
}
