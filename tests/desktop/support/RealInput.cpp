#include "RealInput.h"

#include "app/SystemMessageBox.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <memory>

namespace {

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
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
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
        while (m_seen < serial && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // What the keys posted (deferred deletes aside) is handled too.
        QCoreApplication::processEvents();
    }

private:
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

void sendStroke(const KeyStroke &stroke, Qt::KeyboardModifiers modifiers)
{
    Display *dpy = display();
    QList<KeyCode> held;
    if (stroke.shift)
        modifiers |= Qt::ShiftModifier;
    const QList<QPair<Qt::KeyboardModifier, KeySym>> mods = {
        {Qt::ShiftModifier, XK_Shift_L}, {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}};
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

QPoint globalPoint(QWidget *widget, QPoint pos)
{
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    return widget->mapToGlobal(pos);
}

void movePointer(QPoint global)
{
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), CurrentTime);
    desktop::sync();
}

// The window manager holds a click on a window it is to activate and lets it
// through afterwards, so the click is waited for, not only synchronised.
class ReleaseWatch : public QObject
{
public:
    ReleaseWatch() { qApp->installEventFilter(this); }
    ~ReleaseWatch() override { qApp->removeEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType())
            ++releases;
        return false;
    }
};

void clickButton(Qt::MouseButton button, int times = 1)
{
    const unsigned int number = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    ReleaseWatch watch;
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(display(), number, True, CurrentTime);
        XTestFakeButtonEvent(display(), number, False, CurrentTime);
    }
    XSync(display(), False);
    desktop::waitUntil([&] { return watch.releases >= times; }, 2000);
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

void desktop::doubleClick(QWidget *widget, QPoint pos)
{
    movePointer(globalPoint(widget, pos));
    clickButton(Qt::LeftButton, 2);
    sync();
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
    window->raise();
    window->activateWindow();
    const bool active = waitUntil([window] { return window->isActiveWindow() && QApplication::focusWidget(); },
                                  timeoutMs);
    sync();
    return active;
}

QWidget *desktop::focused()
{
    return QApplication::focusWidget();
}

desktop::ModalAnswer::ModalAnswer(QList<Answer> answers) : m_answers(std::move(answers))
{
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
    if (!modal || m_answering.contains(modal))
        return;
    if (modal != m_current) {
        m_current = modal;
        m_seenAt.start();
    }
    QWidget *focus = QApplication::focusWidget();
    const bool ready = modal->isActiveWindow() && focus && (focus == modal || modal->isAncestorOf(focus));
    if (!ready) {
        if (m_seenAt.elapsed() > 5000) {
            m_failures << QStringLiteral("\"%1\" never took the focus").arg(modal->windowTitle());
            m_answering.append(modal);
            modal->close();
            m_answering.removeAll(modal);
        }
        return;
    }
    m_answering.append(modal);
    if (auto *box = qobject_cast<TSystemMessageBox *>(modal))
        m_texts << box->Text();
    else
        m_texts << modal->windowTitle();
    m_titles << modal->windowTitle();
    if (onShown)
        onShown(modal);
    if (m_answers.isEmpty()) {
        ++m_unexpected;
        press(Qt::Key_Escape);
    } else {
        for (const Key &key : m_answers.takeFirst())
            press(key);
    }
    m_answering.removeAll(modal);
    // A window the answer left open is looked at afresh, as a new one.
    m_current = nullptr;
}

bool desktop::waitForInputFocus(QWidget *window, int timeoutMs)
{
    const Window target = static_cast<Window>(window->window()->winId());
    // The X server's keyboard focus: the window itself or a window inside it.
    auto focusIsIn = [target] {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        for (Window w = focus; w != None && w != PointerRoot;) {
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
    };
    const bool arrived = waitUntil([&] { return focusIsIn() && window->window()->isActiveWindow(); }, timeoutMs);
    sync();
    return arrived;
}
