#include "RealInput.h"

#include "DesktopSession.h"

#include "app/KeysAfterAnswer.h"
#include "app/SystemMessageBox.h"
#include "platform/ui/KeysAheadOfAWindow.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>

// Before the X headers, whose macros (None) it would trip on.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Set while a message is being answered from inside its own modal loop:
// keys kept after the answer cannot be handed over before that loop ends.
bool g_answering = false;

// Our own connection to the X server, beside Qt's: it sends what a keyboard
// and a mouse would.
Display *display()
{
    static Display *dpy = [] {
        Display *d = XOpenDisplay(nullptr);
        if (!d)
            qFatal("RealInput: cannot open the display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(d, &event, &error, &major, &minor))
            qFatal("RealInput: the X server has no XTest extension");
        return d;
    }();
    return dpy;
}

// The program's own reading of a click: the presses and releases of one
// button that reached one of its windows at the point clicked. The server's
// events alone do not say that much: the window manager may hold a press and
// let it through seconds later, or take it for good.
class ClickWatch : public QObject
{
public:
    ClickWatch() { qApp->installEventFilter(this); }

    void arm(QPoint global, Qt::MouseButton button)
    {
        m_point = global;
        m_button = button;
        presses = releases = 0;
    }

    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) || !event->spontaneous()
            || !watched->isWindowType())
            return false;
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        if (mouse->button() == m_button && qAbs(at.x() - m_point.x()) <= 1 && qAbs(at.y() - m_point.y()) <= 1)
            ++(type == QEvent::MouseButtonPress ? presses : releases);
        return false;
    }

private:
    QPoint m_point{-1, -1};
    Qt::MouseButton m_button = Qt::NoButton;
};

ClickWatch &clickWatch()
{
    static ClickWatch *watch = new ClickWatch; // lives as long as the application
    return *watch;
}

// Seeing a message of ours arrive on Qt's connection proves that everything
// the server delivered before it (the keys sent) has been read and handled.
class SyncFilter : public QAbstractNativeEventFilter
{
public:
    SyncFilter()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setAttribute(Qt::WA_NativeWindow);
        m_window->setObjectName(QStringLiteral("desktopSyncWindow"));
        m_id = static_cast<Window>(m_window->winId());
        m_atom = XInternAtom(display(), "GENCOT_TEST_SYNC", False);
        int event = 0, error = 0;
        if (!XQueryExtension(display(), "XInputExtension", &m_inputOpcode, &event, &error))
            m_inputOpcode = -1;
        else
            m_masters = masterPointers();
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        countButton(event);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto *client = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (client->type != m_atom)
            return false;
        m_seen = qMax(m_seen, static_cast<quint32>(client->data.data32[0]));
        return true;
    }

    void sync()
    {
        Display *dpy = display();
        XSync(dpy, False);
        const quint32 serial = ++m_sent;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_id;
        e.xclient.message_type = m_atom;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(serial);
        XSendEvent(dpy, m_id, False, NoEventMask, &e);
        XSync(dpy, False);
        QElapsedTimer clock;
        clock.start();
        // A modal loop opened by the keys runs inside processEvents; the
        // wait resumes when it has ended.
        while (m_seen < serial && clock.elapsed() < desktop::kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keys typed right after a message's answer are handled once the
        // program hands them to the window.
        // Keys typed ahead go to the program one at a time, each round the server.
        while ((platform::ui::KeysAheadWaiting() || (!g_answering && KeysAfterAnswerHeld()))
               && clock.elapsed() < desktop::kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What the keys posted (deferred deletes aside) is handled too.
        QCoreApplication::processEvents();
    }

    // Mouse buttons pressed and released as the program read them from the
    // server, before any modal window could hold them back.
    int presses = 0;
    int releases = 0;

private:
    void countButton(const xcb_generic_event_t *event)
    {
        const int type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS)
            ++presses;
        else if (type == XCB_BUTTON_RELEASE)
            ++releases;
        else if (type == XCB_GE_GENERIC) {
            // The pointer arrives as input-extension events where the server
            // has them. The program acts on the master pointer's; a copy from
            // the device underneath comes at once even while the window
            // manager holds the master's click, and counting it would end the
            // wait before the click reached the program.
            const auto *ge = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (ge->extension != m_inputOpcode || !m_masters.contains(deviceOf(event)))
                return;
            if (ge->event_type == XI_ButtonPress)
                ++presses;
            else if (ge->event_type == XI_ButtonRelease)
                ++releases;
        }
    }

    // The device of an input-extension device event, in its fixed header
    // (ahead of the bytes xcb moves for long events).
    static int deviceOf(const xcb_generic_event_t *event)
    {
        quint16 device = 0;
        std::memcpy(&device, reinterpret_cast<const char *>(event) + 10, sizeof device);
        return device;
    }

    static QList<int> masterPointers()
    {
        QList<int> masters;
        int count = 0;
        XIDeviceInfo *devices = XIQueryDevice(display(), XIAllMasterDevices, &count);
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XIMasterPointer)
                masters << devices[i].deviceid;
        if (devices)
            XIFreeDeviceInfo(devices);
        return masters;
    }

    int m_inputOpcode = -1;
    QList<int> m_masters;
    std::unique_ptr<QWidget> m_window;
    Window m_id = 0;
    Atom m_atom = None;
    quint32 m_sent = 0;
    quint32 m_seen = 0;
};

SyncFilter &syncFilter()
{
    static SyncFilter *filter = new SyncFilter; // lives as long as the application
    return *filter;
}

// While set, keys go out one after the other without waiting for the
// program, as a fast typist's do.
bool g_typingAhead = false;

KeySym keySymOf(Qt::Key key)
{
    static const QHash<int, KeySym> table = {
        {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter}, {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backtab, XK_Tab}, {Qt::Key_Escape, XK_Escape}, {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Delete, XK_Delete}, {Qt::Key_Insert, XK_Insert}, {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End}, {Qt::Key_Left, XK_Left}, {Qt::Key_Right, XK_Right}, {Qt::Key_Up, XK_Up},
        {Qt::Key_Down, XK_Down}, {Qt::Key_PageUp, XK_Prior}, {Qt::Key_PageDown, XK_Next},
        {Qt::Key_Space, XK_space}, {Qt::Key_Menu, XK_Menu}, {Qt::Key_Plus, XK_KP_Add},
        {Qt::Key_Minus, XK_minus}, {Qt::Key_Asterisk, XK_KP_Multiply}, {Qt::Key_Slash, XK_slash},
        {Qt::Key_Period, XK_period}, {Qt::Key_Comma, XK_comma}, {Qt::Key_Shift, XK_Shift_L},
        {Qt::Key_Control, XK_Control_L}, {Qt::Key_Alt, XK_Alt_L},
    };
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    const auto it = table.constFind(key);
    if (it != table.constEnd())
        return *it;
    if (key < 0x100)
        return static_cast<KeySym>(key);
    qFatal("RealInput: no key symbol for Qt key 0x%x", int(key));
    return NoSymbol;
}

KeySym keySymOf(QChar c)
{
    if (c == QLatin1Char('\n'))
        return XK_Return;
    if (c == QLatin1Char('\t'))
        return XK_Tab;
    if (c.unicode() < 0x100)
        return c.unicode();
    return 0x01000000 | c.unicode();
}

// A key code that produces the symbol, with Shift or without; a spare code is
// given the symbol when the keyboard has none (accented letters on the
// server's US layout).
struct KeyStroke
{
    KeyCode code = 0;
    bool shift = false;
};

KeyStroke strokeFor(KeySym sym)
{
    Display *dpy = display();
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code != 0) {
        if (XkbKeycodeToKeysym(dpy, code, 0, 0) == sym)
            return {code, false};
        if (XkbKeycodeToKeysym(dpy, code, 0, 1) == sym)
            return {code, true};
    }
    static QList<KeyCode> spare;
    static int next = 0;
    if (spare.isEmpty()) {
        int min = 0, max = 0, per = 0;
        XDisplayKeycodes(dpy, &min, &max);
        KeySym *map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(min), max - min + 1, &per);
        for (int k = min; k <= max; ++k) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && map[(k - min) * per + i] == NoSymbol;
            if (empty)
                spare.append(static_cast<KeyCode>(k));
        }
        XFree(map);
        if (spare.isEmpty())
            qFatal("RealInput: no spare key code to type a character with");
    }
    const KeyCode target = spare.at(next++ % spare.size());
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(dpy, target, 2, syms, 1);
    XSync(dpy, False);
    // The program reads the new map before the key arrives.
    desktop::sync();
    return {target, false};
}

bool inputFocusIn(QWidget *widget);
QString focusReport(QWidget *expected);

// The window the program has in front: its modal window, else its active one.
QWidget *frontWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// A key goes out once the X server sends the keyboard where the program
// thinks it goes: just after a window closed or opened the focus is on its
// way (on the root window, or on the window manager's own), and a key sent
// then is lost, as it would be for a clerk typing into a window not yet
// there. A process that shows no window types into another program's.
void waitForKeyboard()
{
    const auto showsAWindow = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget *w) {
            return w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip
                   && w->windowType() != Qt::Desktop;
        });
    };
    const bool settled = desktop::waitUntil([&] {
        QWidget *front = frontWindow();
        return front ? inputFocusIn(front) : !showsAWindow();
    });
    if (!settled)
        qWarning("a key was sent with the keyboard elsewhere: %s",
                 qPrintable(frontWindow() ? focusReport(frontWindow()) : QStringLiteral("no active window")));
}

void sendStroke(const KeyStroke &stroke, Qt::KeyboardModifiers modifiers)
{
    // Typing ahead means not waiting for anything, the window included.
    if (!g_typingAhead)
        waitForKeyboard();
    Display *dpy = display();
    QList<KeyCode> held;
    if (stroke.shift)
        modifiers |= Qt::ShiftModifier;
    const QList<QPair<Qt::KeyboardModifier, KeySym>> mods = {
        {Qt::ShiftModifier, XK_Shift_L}, {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L},
        {Qt::GroupSwitchModifier, XK_ISO_Level3_Shift}};
    for (const auto &[modifier, sym] : mods) {
        if (modifiers & modifier) {
            const KeyCode code = XKeysymToKeycode(dpy, sym);
            XTestFakeKeyEvent(dpy, code, True, CurrentTime);
            held.prepend(code);
        }
    }
    XTestFakeKeyEvent(dpy, stroke.code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, stroke.code, False, CurrentTime);
    for (KeyCode code : held)
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    if (g_typingAhead)
        XFlush(dpy);
    else
        desktop::sync();
}

// Where the X server has the window: its inside, in screen coordinates.
QRect serverGeometry(QWidget *window)
{
    const Window id = static_cast<Window>(window->winId());
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display(), id, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display(), id, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    return QRect(x, y, attributes.width, attributes.height);
}

// A point of a widget on the screen, once the program knows where the window
// manager put and how it sized the window: a window just shown or resized is
// framed and moved after the program placed it, and a click aimed by the old
// place lands on the wrong control.
QPoint globalPoint(QWidget *widget, QPoint pos)
{
    QWidget *window = widget->window();
    if (window->isVisible() && window->windowType() != Qt::Popup && !window->testAttribute(Qt::WA_DontShowOnScreen))
        desktop::waitUntil([window] { return window->geometry() == serverGeometry(window); });
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    return widget->mapToGlobal(pos);
}

void movePointer(QPoint global)
{
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), CurrentTime);
    desktop::sync();
}

unsigned int buttonNumber(Qt::MouseButton button)
{
    return button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
}

// How long a click may take to reach the program before the test is told it
// never did: well past a loaded window manager's pause, well short of the
// desktop tests' watchdog.
constexpr int kClickPatienceMs = 8000;

// Whether another client holds the pointer now (the window manager, for a
// move, a menu, or a press it has not let through yet): it takes the presses
// meant for the program while it lasts. Asked of the server by trying a grab
// of our own, let go at once. A pop-up or a mouse grab of the program's own
// holds the pointer too; the presses go to the program then.
bool heldElsewhere()
{
    if (QApplication::activePopupWidget() || QWidget::mouseGrabber())
        return false;
    Display *dpy = display();
    const int status =
        XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (status != GrabSuccess)
        return true;
    XUngrabPointer(dpy, CurrentTime);
    XSync(dpy, False);
    return false;
}

// Where the button events of a click stand after the server was asked about
// grabs and everything it sent before was read.
enum class Delivery { Arrived, Held, Lost };

// arrived: the program read what was sent. A grab of another client's that
// is on may still let the events through; with none on, what has not arrived
// by now went elsewhere and never will. The question comes before the
// reading: a grab that ends between them has let its events through first.
Delivery settle(const std::function<bool()> &arrived)
{
    const bool held = heldElsewhere();
    desktop::sync();
    if (arrived())
        return Delivery::Arrived;
    return held ? Delivery::Held : Delivery::Lost;
}

// Waits, within the click's time, until arrived() or nothing more can come.
Delivery await(const std::function<bool()> &arrived, const QElapsedTimer &clock)
{
    if (desktop::waitUntil(arrived, 50))
        return Delivery::Arrived;
    for (;;) {
        const Delivery delivery = settle(arrived);
        if (delivery != Delivery::Held || clock.elapsed() > kClickPatienceMs)
            return delivery;
        desktop::waitUntil(arrived, 50);
    }
}

// Waits until no other client holds the pointer, so a press is not sent into
// a grab; gives up at the click's time and lets the press find out.
void awaitPointer(const QElapsedTimer &clock)
{
    while (heldElsewhere() && clock.elapsed() < kClickPatienceMs)
        desktop::waitUntil([] { return false; }, 20);
}

// A failed click is the test's failure, with what held it: it never stalls
// the test nor goes on as if it had landed.
void clickFailed(const QString &what, QPoint at, Delivery delivery)
{
    ADD_FAILURE() << qPrintable(QStringLiteral("%1 at (%2, %3) never reached the program in %4 ms: %5")
                                    .arg(what)
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(kClickPatienceMs)
                                    .arg(delivery == Delivery::Held
                                             ? QStringLiteral("another client holds the pointer")
                                             : QStringLiteral("it went elsewhere")));
}

// Whether the window under the pointer is one of the program's (not the
// window manager's frame, the desktop or another client's window).
bool programWindowUnderPointer()
{
    Display *dpy = display();
    const Window root = DefaultRootWindow(dpy);
    Window under = root;
    for (;;) {
        Window rootReturn = None, child = None;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(dpy, under, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) || child == None)
            break;
        under = child;
    }
    QList<Window> ours;
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->handle())
            ours << static_cast<Window>(window->winId());
    for (Window w = under; w != None && w != root;) {
        if (ours.contains(w))
            return true;
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        w = parent;
    }
    return false;
}

// Presses a button where the pointer is, once: the press is sent again only
// when it is known lost (taken by a grab that ended without letting it
// through, over a window of the program's); a press that arrived, however
// late, is never doubled. The server is asked about grabs only once the
// press is slow to come: asking before every click upset the window
// manager's handling of a window closed by Alt+F4 right after.
bool pressButton(Qt::MouseButton button, const QElapsedTimer &clock)
{
    const unsigned int number = buttonNumber(button);
    SyncFilter &filter = syncFilter();
    ClickWatch &watch = clickWatch();
    const QPoint at = QCursor::pos();
    for (int attempt = 1;; ++attempt) {
        watch.arm(at, button);
        const int serverPresses = filter.presses;
        XTestFakeButtonEvent(display(), number, True, CurrentTime);
        XSync(display(), False);
        // A press the server gave the program counts even where the program
        // drops it unread (a window a modal one blocks).
        const Delivery delivery = await(
            [&] { return watch.presses > 0 || filter.presses > serverPresses; }, clock);
        if (delivery == Delivery::Arrived)
            return true;
        // The server holds the button down: let it go before anything else.
        XTestFakeButtonEvent(display(), number, False, CurrentTime);
        XSync(display(), False);
        desktop::sync();
        if (delivery == Delivery::Held || attempt == 3 || clock.elapsed() > kClickPatienceMs
            || !programWindowUnderPointer()) {
            clickFailed(QStringLiteral("the press of button %1").arg(number), at, delivery);
            return false;
        }
        awaitPointer(clock);
    }
}

// Releases a pressed button and waits until the program read the release;
// one that went elsewhere (the pressed window closed) is not waited for.
void releaseButton(Qt::MouseButton button, const QElapsedTimer &clock)
{
    SyncFilter &filter = syncFilter();
    ClickWatch &watch = clickWatch();
    const int serverReleases = filter.releases;
    watch.releases = 0;
    XTestFakeButtonEvent(display(), buttonNumber(button), False, CurrentTime);
    XSync(display(), False);
    await([&] { return watch.releases > 0 || filter.releases > serverReleases; }, clock);
}

// One half of a click: the press or the release, waited for until the program read it.
void sendButton(Qt::MouseButton button, bool down)
{
    QElapsedTimer clock;
    clock.start();
    if (down) {
        clickWatch().arm(QCursor::pos(), button);
        pressButton(button, clock);
    } else {
        releaseButton(button, clock);
    }
    desktop::sync();
}

void clickButton(Qt::MouseButton button, int times = 1)
{
    QElapsedTimer clock;
    clock.start();
    if (times == 1) {
        // The press is handled before the release is sent, as a hand's click
        // is: a press that closes a pop-up is passed on to what is under the
        // pointer afterwards, and a release read with it would come first.
        if (!pressButton(button, clock))
            return;
        desktop::sync();
        releaseButton(button, clock);
        return;
    }
    // The clicks of a double click go together: their times are the server's,
    // taken when they are sent, however slowly the program reads them. So
    // none can be sent again; they go once no grab is on to take them.
    const unsigned int number = buttonNumber(button);
    SyncFilter &filter = syncFilter();
    ClickWatch &watch = clickWatch();
    const QPoint at = QCursor::pos();
    awaitPointer(clock);
    watch.arm(at, button);
    const int serverPresses = filter.presses, serverReleases = filter.releases;
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(display(), number, True, CurrentTime);
        XTestFakeButtonEvent(display(), number, False, CurrentTime);
    }
    XSync(display(), False);
    const Delivery delivery = await(
        [&] {
            return (watch.presses >= times || filter.presses >= serverPresses + times)
                   && (watch.releases >= times || filter.releases >= serverReleases + times);
        },
        clock);
    if (delivery != Delivery::Arrived)
        clickFailed(QStringLiteral("a click of %1 presses").arg(times), at, delivery);
}

// The X server's keyboard focus: None, PointerRoot or a window.
Window inputFocus()
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display(), &focus, &revert);
    return focus;
}

// Whether the X server sends the keyboard to the widget's window or a window inside it.
bool inputFocusIn(QWidget *widget)
{
    const Window target = static_cast<Window>(widget->window()->winId());
    for (Window w = inputFocus(); w != None && w != PointerRoot;) {
        if (w == target)
            return true;
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display(), w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root)
            return false;
        w = parent;
    }
    return false;
}

// Where the focus is, for the report of a wait that failed.
QString focusReport(QWidget *expected)
{
    QWidget *active = QApplication::activeWindow();
    QWidget *focus = QApplication::focusWidget();
    return QStringLiteral("expected \"%1\" (0x%2, visible %3); X focus 0x%4; program's active window \"%5\"; "
                          "focus on %6")
        .arg(expected->window()->windowTitle())
        .arg(expected->window()->winId(), 0, 16)
        .arg(expected->window()->isVisible())
        .arg(inputFocus(), 0, 16)
        .arg(active ? active->windowTitle() : QStringLiteral("none"))
        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"));
}

// Ends a modal window the keys did not: as its close button would, else
// turned down outright (a question Esc and the close button leave up).
void endModal(QWidget *modal)
{
    modal->close();
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

} // namespace

void desktop::sync()
{
    syncFilter().sync();
}

void desktop::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    const KeySym sym = keySymOf(key);
    KeyStroke stroke = strokeFor(sym);
    // A letter key is pressed unshifted unless Shift is asked for.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        stroke.shift = false;
    sendStroke(stroke, modifiers);
}

void desktop::press(const Key &key)
{
    press(key.key, key.modifiers);
}

void desktop::pressAhead(const QList<Key> &keys)
{
    pressAhead(keys, {});
}

void desktop::pressAhead(const QList<Key> &keys, const std::function<void()> &sent)
{
    // The first key goes once the keyboard is where the program thinks it is.
    waitForKeyboard();
    g_typingAhead = true;
    for (const Key &key : keys)
        press(key);
    g_typingAhead = false;
    if (sent) {
        XSync(display(), False);
        sent();
    }
    sync();
}

void desktop::moveKeysAhead(const QList<KeyMove> &moves)
{
    // Every key code first: none may wait for the program on the way.
    QList<KeyCode> codes;
    for (const KeyMove &m : moves)
        codes.append(strokeFor(keySymOf(m.key)).code);
    waitForKeyboard();
    Display *dpy = display();
    for (qsizetype i = 0; i < moves.size(); ++i)
        XTestFakeKeyEvent(dpy, codes.at(i), moves.at(i).down ? True : False, CurrentTime);
    XFlush(dpy);
    sync();
}

void desktop::typePaced(const QString &text, int pauseMs)
{
    waitForKeyboard();
    for (const QChar c : text) {
        const KeyStroke stroke = strokeFor(keySymOf(c));
        g_typingAhead = true;
        sendStroke(stroke, Qt::NoModifier);
        g_typingAhead = false;
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < pauseMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    sync();
}

void desktop::typeAhead(const QString &text)
{
    g_typingAhead = true;
    for (const QChar c : text)
        sendStroke(strokeFor(keySymOf(c)), Qt::NoModifier);
    g_typingAhead = false;
    sync();
}

void desktop::type(const QString &text)
{
    for (const QChar c : text)
        sendStroke(strokeFor(keySymOf(c)), Qt::NoModifier);
}

void desktop::moveTo(QWidget *widget, QPoint pos)
{
    movePointer(globalPoint(widget, pos));
}

void desktop::click(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    movePointer(globalPoint(widget, pos));
    clickButton(button);
    sync();
}

void desktop::buttonDown(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    movePointer(globalPoint(widget, pos));
    sendButton(button, true);
}

void desktop::buttonUp(Qt::MouseButton button)
{
    sendButton(button, false);
}

void desktop::doubleClick(QWidget *widget, QPoint pos)
{
    movePointer(globalPoint(widget, pos));
    clickButton(Qt::LeftButton, 2);
    sync();
}

void desktop::clickTitleBar(QWidget *window)
{
    window = window->window();
    globalPoint(window, QPoint(0, 0));
    const QRect client = serverGeometry(window);
    // The frame: the client's ancestor that is a child of the root window.
    Window frame = static_cast<Window>(window->winId());
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display(), frame, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == None || parent == root)
            break;
        frame = parent;
    }
    XWindowAttributes attributes{};
    int top = client.top();
    if (frame != static_cast<Window>(window->winId()) && XGetWindowAttributes(display(), frame, &attributes)) {
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display(), frame, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
        top = y;
    }
    if (top >= client.top())
        qFatal("clickTitleBar: the window has no title bar above it");
    // Two clicks on a title bar close together are a double click, which
    // maximizes the window.
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 800)
        QThread::msleep(static_cast<unsigned long>(800 - last.elapsed()));
    movePointer(QPoint(client.center().x(), (top + client.top()) / 2));
    // Not waited for as a click of the program's: the window manager takes it.
    for (const bool down : {true, false}) {
        XTestFakeButtonEvent(display(), 1, down ? True : False, CurrentTime);
        XSync(display(), False);
        sync();
    }
    last.start();
}

bool desktop::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool desktop::showAndActivate(QWidget *window, int timeoutMs)
{
    window->show();
    QElapsedTimer asked;
    const auto ask = [&] {
        window->raise();
        window->activateWindow();
        asked.start();
    };
    ask();
    // The window manager may turn an application's request down while it is
    // still placing the window (its focus-stealing prevention compares
    // times); the test asks again, as a clerk would click the window.
    const bool active = waitUntil(
        [&] {
            if (window->isActiveWindow() && QApplication::focusWidget() && inputFocusIn(window))
                return true;
            if (asked.elapsed() > 1000)
                ask();
            return false;
        },
        timeoutMs);
    sync();
    if (!active)
        qWarning("showAndActivate: %s", qPrintable(focusReport(window)));
    return active;
}

QWidget *desktop::focused()
{
    return QApplication::focusWidget();
}

desktop::ModalAnswer::ModalAnswer(QList<Answer> answers) : m_answers(std::move(answers))
{
    // A modal window already up (the dialog whose message this answers) is not one of its windows.
    if (QWidget *modal = QApplication::activeModalWidget())
        m_before.append(modal);
    m_timer = new QTimer;
    m_timer->setInterval(25);
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start();
}

desktop::ModalAnswer::~ModalAnswer()
{
    delete m_timer;
}

void desktop::ModalAnswer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A window being answered may open another (a nested modal loop): only
    // that one is new.
    if (!modal || m_answering.contains(modal) || m_left.contains(modal) || m_before.contains(modal))
        return;
    if (modal == m_typedAhead) {
        if (m_typedAheadAt.elapsed() <= kPatienceMs)
            return;
        m_typedAhead = nullptr;
        m_failures << QStringLiteral("\"%1\" was left up by the keys that answer it").arg(modal->windowTitle());
        ++m_unexpected;
        escape(modal);
        return;
    }
    // Esc again would not close it either, and the test would wait for ever.
    if (modal == m_escaped) {
        if (m_escapedAt.elapsed() <= kEscapeMs)
            return;
        m_escaped = nullptr;
        m_failures << QStringLiteral("\"%1\" stayed up after Esc").arg(modal->windowTitle());
        m_answering.append(modal);
        endModal(modal);
        m_answering.removeAll(modal);
        return;
    }
    if (modal != m_current) {
        m_current = modal;
        m_seenAt.start();
    }
    QWidget *focus = QApplication::focusWidget();
    const bool ready = modal->isActiveWindow() && focus && (focus == modal || modal->isAncestorOf(focus))
                       && inputFocusIn(modal);
    if (!ready) {
        if (m_seenAt.elapsed() > kPatienceMs) {
            m_failures << QStringLiteral("\"%1\" never took the focus: %2").arg(modal->windowTitle(), focusReport(modal));
            m_answering.append(modal);
            endModal(modal);
            m_answering.removeAll(modal);
        }
        return;
    }
    m_answering.append(modal);
    if (auto *box = qobject_cast<TSystemMessageBox *>(modal)) {
        m_texts << box->Text();
        m_icons << box->Icon();
    } else {
        m_texts << modal->windowTitle();
        m_icons << TMessageIcon{}; // None, a name X11 takes over here
    }
    m_titles << modal->windowTitle();
    if (onShown)
        onShown(modal);
    const struct Answering
    {
        Answering() { g_answering = true; }
        ~Answering() { g_answering = false; }
    } answering;
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        escape(modal);
    } else if (m_answers.first().isEmpty()) {
        m_answers.removeFirst();
        m_typedAhead = modal;
        m_typedAheadAt.start();
    } else if (inOneBurst) {
        g_typingAhead = true;
        for (const Key &key : m_answers.takeFirst())
            press(key);
        g_typingAhead = false;
        sync();
    } else if (atOnce) {
        // The answer, then the rest right behind it, not waiting for the
        // keyboard to come back to the window.
        Answer keys = m_answers.takeFirst();
        press(keys.takeFirst());
        if (rightAfter)
            rightAfter();
        g_typingAhead = true;
        for (const Key &key : std::as_const(keys))
            press(key);
        g_typingAhead = false;
        sync();
    } else {
        for (const Key &key : m_answers.takeFirst())
            press(key);
    }
    // Its answer may wait behind keys typed before it that still go to the
    // window one by one: it is no window left open until they went.
    QElapsedTimer behind;
    behind.start();
    const QPointer<QWidget> answered(modal);
    while (answered && answered->isVisible() && KeysAfterAnswerHeld() && behind.elapsed() < kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m_answering.removeAll(modal);
    // A window the answer left open is looked at afresh, as a new one.
    m_current = nullptr;
}

void desktop::ModalAnswer::escape(QWidget *modal)
{
    press(Qt::Key_Escape);
    m_escaped = modal;
    m_escapedAt.start();
}

bool desktop::waitForInputFocus(QWidget *window, int timeoutMs)
{
    const bool arrived = waitUntil([&] { return inputFocusIn(window) && window->window()->isActiveWindow(); },
                                   timeoutMs);
    sync();
    if (!arrived)
        qWarning("waitForInputFocus: %s", qPrintable(focusReport(window)));
    return arrived;
}

struct desktop::KeysAsAWindowGoes::State
{
    struct Stroke
    {
        QList<KeyCode> held;
        KeyCode code = 0;
    };
    Display *dpy = nullptr;
    Window window = 0;
    QList<Stroke> first, rest, afterTheClick;
    bool click = false;
    QPoint clickAt;
    std::thread thread;
    std::atomic<bool> sent{false};
    std::atomic<bool> behindTheUnmap{false};
    std::atomic<bool> letGo{false};
    Rest when = Rest::AsItGoes;

    Stroke strokeOf(const Key &key) const
    {
        Stroke s;
        const QList<QPair<Qt::KeyboardModifier, KeySym>> mods = {
            {Qt::ShiftModifier, XK_Shift_L}, {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}};
        for (const auto &[modifier, sym] : mods)
            if (key.modifiers & modifier)
                s.held << XKeysymToKeycode(dpy, sym);
        s.code = XKeysymToKeycode(dpy, keySymOf(key.key));
        return s;
    }

    void send(const QList<Stroke> &strokes) const
    {
        for (const Stroke &s : strokes) {
            for (KeyCode m : s.held)
                XTestFakeKeyEvent(dpy, m, True, CurrentTime);
            XTestFakeKeyEvent(dpy, s.code, True, CurrentTime);
            XTestFakeKeyEvent(dpy, s.code, False, CurrentTime);
            for (qsizetype i = s.held.size() - 1; i >= 0; --i)
                XTestFakeKeyEvent(dpy, s.held.at(i), False, CurrentTime);
            XFlush(dpy);
        }
    }

    void run()
    {
        if (when == Rest::AheadOfItsClose) {
            XGrabServer(dpy);
            send(first);
            send(rest);
            XUngrabServer(dpy);
            XSync(dpy, False);
            sent = true;
            return;
        }
        using Clock = std::chrono::steady_clock;
        if (when == Rest::OnceLetGo) {
            XGrabServer(dpy);
            send(first);
            XSync(dpy, False);
            const auto until = Clock::now() + std::chrono::milliseconds(kPatienceMs);
            while (!letGo && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            send(rest);
            XUngrabServer(dpy);
            XSync(dpy, False);
            sent = true;
            return;
        }
        send(first);
        if (click) {
            send(rest);
            XTestFakeMotionEvent(dpy, -1, clickAt.x(), clickAt.y(), CurrentTime);
            XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
            XSync(dpy, False);
            // The window manager's click-to-focus grab holds the press until
            // it lets it through, while keys go on to the program: a hand
            // types on after that, a few milliseconds later.
            const auto until = Clock::now() + std::chrono::milliseconds(kPatienceMs);
            while (Clock::now() < until
                   && XGrabPointer(dpy, DefaultRootWindow(dpy), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime)
                          != GrabSuccess)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            XUngrabPointer(dpy, CurrentTime);
            send(afterTheClick);
            XSync(dpy, False);
            sent = true;
            return;
        }
        const auto until = Clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (Clock::now() < until) {
            XEvent e;
            if (XCheckWindowEvent(dpy, window, StructureNotifyMask, &e)) {
                if (e.type == UnmapNotify) {
                    behindTheUnmap = true;
                    break;
                }
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        send(rest);
        XSync(dpy, False);
        sent = true;
    }
};

desktop::KeysAsAWindowGoes::KeysAsAWindowGoes(QWidget *window, const QList<Key> &first, const QList<Key> &rest,
                                              Rest when)
    : KeysAsAWindowGoes(window, first, rest, nullptr, {})
{
    m_state->when = when;
    start();
}

desktop::KeysAsAWindowGoes::KeysAsAWindowGoes(QWidget *window, const QList<Key> &first, const QList<Key> &rest,
                                              QWidget *clicked, const QList<Key> &afterTheClick)
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    const QByteArray name = desktop::displayName().toLatin1();
    s.dpy = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!s.dpy)
        qFatal("RealInput: cannot open a second connection to the display");
    s.window = static_cast<Window>(window->window()->winId());
    for (const Key &k : first)
        s.first << s.strokeOf(k);
    for (const Key &k : rest)
        s.rest << s.strokeOf(k);
    if (clicked) {
        s.click = true;
        s.clickAt = globalPoint(clicked, QPoint(-1, -1));
        for (const Key &k : afterTheClick)
            s.afterTheClick << s.strokeOf(k);
        start();
    }
}

void desktop::KeysAsAWindowGoes::start()
{
    State &s = *m_state;
    // Its unmap is watched from before the first key goes.
    XSelectInput(s.dpy, s.window, StructureNotifyMask);
    XSync(s.dpy, False);
    s.thread = std::thread([state = m_state] { state->run(); });
}

desktop::KeysAsAWindowGoes::~KeysAsAWindowGoes()
{
    if (m_state->thread.joinable())
        m_state->thread.join();
    XCloseDisplay(m_state->dpy);
}

void desktop::KeysAsAWindowGoes::letGo()
{
    m_state->letGo = true;
}

bool desktop::KeysAsAWindowGoes::sent() const
{
    return m_state->sent;
}

bool desktop::KeysAsAWindowGoes::behindTheUnmap() const
{
    return m_state->behindTheUnmap;
}

desktop::LateActivation::LateActivation(QWidget *window)
{
    const QByteArray name = desktop::displayName().toLatin1();
    m_dpy = XOpenDisplay(name.isEmpty() ? nullptr : name.constData());
    if (!m_dpy)
        qFatal("RealInput: cannot open a second connection to the display");
    m_window = static_cast<Window>(window->window()->winId());
    m_watch = new QObject;
    // Connected after the program's own watch of the window: it runs behind it.
    QObject::connect(window->window()->windowHandle(), &QWindow::visibleChanged, m_watch, [this](bool visible) {
        if (visible || m_done)
            return;
        m_done = true;
        // A window that went already refuses the keyboard: the manager is told so, and goes on.
        const auto previous = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        XSetInputFocus(m_dpy, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_dpy, False);
        XSetErrorHandler(previous);
    });
}

desktop::LateActivation::~LateActivation()
{
    delete m_watch;
    XCloseDisplay(m_dpy);
}
