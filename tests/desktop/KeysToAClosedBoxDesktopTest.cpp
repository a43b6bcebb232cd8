// Keys the X server addressed to a message box that is gone by the time the
// program reads them: a key in flight goes where the clerk's next key would
// go; a key stamped long after the box was answered is no key in flight.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/MessageBoxFlags.h"
#include "app/uMirvaMessage.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/ui/KeysAheadOfAWindow.h"
#include "platform/win/SystemClock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// Last: its names clash with the ones above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The test's own connection to the server: it reads the server's clock and
// sends key events to the program as the server would have queued them.
class Server
{
public:
    Server() : m_display(XOpenDisplay(desktop::displayName().toLatin1().constData()))
    {
        if (!m_display)
            return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m_clock = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
    }
    ~Server()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }

    // The server's time now (a property change is stamped with it).
    Time now()
    {
        const Atom atom = XInternAtom(m_display, "GENCOT_TEST_CLOCK", False);
        XChangeProperty(m_display, m_clock, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        XWindowEvent(m_display, m_clock, PropertyChangeMask, &e);
        return e.xproperty.time;
    }

    // A key pressed and released with `addressedTo` as its window, queued to
    // the program through its window `via` (the program reads it as any key).
    // Unsent, it goes out with the next key sent.
    void key(KeySym sym, Window via, Window addressedTo, Time time, bool send = true)
    {
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent e{};
            e.xkey.type = type;
            e.xkey.display = m_display;
            e.xkey.window = addressedTo;
            e.xkey.root = DefaultRootWindow(m_display);
            e.xkey.subwindow = None;
            e.xkey.time = time;
            e.xkey.same_screen = True;
            e.xkey.keycode = XKeysymToKeycode(m_display, sym);
            XSendEvent(m_display, via, False, NoEventMask, &e);
        }
        if (send)
            XSync(m_display, False);
    }

    // The server's word that the keyboard went to `window`, read through `via`.
    void focusIn(Window via, Window window)
    {
        XEvent e{};
        e.xfocus.type = FocusIn;
        e.xfocus.display = m_display;
        e.xfocus.window = window;
        e.xfocus.mode = NotifyNormal;
        e.xfocus.detail = NotifyNonlinear;
        XSendEvent(m_display, via, False, NoEventMask, &e);
        XSync(m_display, False);
    }

    // The id of a window that was and is no more.
    Window goneWindow()
    {
        const Window w = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                                       InputOnly, CopyFromParent, 0, nullptr);
        XDestroyWindow(m_display, w);
        XSync(m_display, False);
        return w;
    }

private:
    Display *m_display;
    Window m_clock = 0;
};

struct OneEdit : QWidget
{
    OneEdit()
    {
        setWindowTitle(QStringLiteral("Un campo"));
        edit = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(edit);
        resize(320, 80);
    }
    QLineEdit *edit;
};

} // namespace

TEST(KeysToAClosedBoxDesktop, AKeyInFlightGoesWhereTheNextKeyWouldAndALateOneNowhere)
{
    Server server;
    ASSERT_TRUE(server.open());
    OneEdit window;
    // F5 and F6 bring up a message each.
    QShortcut first(QKeySequence(Qt::Key_F5), &window), second(QKeySequence(Qt::Key_F6), &window);
    for (QShortcut *s : {&first, &second})
        QObject::connect(s, &QShortcut::activated, [] {
            MirvaMessageBox(QStringLiteral("Aviso"), QStringLiteral("Aviso"), MB_OK | MB_ICONINFORMATION);
        });
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.edit);
    const Window windowId = Window(window.winId());

    struct Caso
    {
        const char *name;
        Time later;         // after the box was answered, by the key's stamp
        bool newerBox;      // another message is up when the key is read
        QString typed;      // what the edit holds then (the key is "x")
        // The answer is read this long after the server stamped it, as a
        // program lagging behind the server reads it.
        Time readLate = 0;
    };
    const Caso casos[] = {
        {"in flight, the window alone", 0, false, QStringLiteral("x")},
        {"in flight, stamped 1.5 s later", 1500, false, QStringLiteral("x")},
        // The last stamp the program read is 3 s behind the server's clock
        // at the hand-over, as when the program lags behind the server.
        {"in flight, the answer read 3 s behind the server", 0, false, QStringLiteral("x"), 3000},
        // The newer box has the keyboard: the key answers it.
        {"in flight, a newer box up", 0, true, QString()},
        // The box's id is only an old name: nothing is typed anywhere.
        {"stamped a minute later", 60000, false, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.name);
        window.edit->clear();
        ASSERT_TRUE(desktop::waitForInputFocus(&window));
        QPointer<QWidget> box;
        Window boxId = 0;
        Time answeredAt = 0;
        {
            desktop::ModalAnswer answer(c.readLate ? QList<desktop::ModalAnswer::Answer>{{}}
                                                   : QList<desktop::ModalAnswer::Answer>{{desktop::Key(Qt::Key_Return)}});
            answer.onShown = [&](QWidget *modal) {
                box = modal;
                boxId = Window(modal->winId());
                answeredAt = server.now();
                if (c.readLate)
                    server.key(XK_Return, boxId, boxId, answeredAt - c.readLate);
            };
            desktop::press(Qt::Key_F5);
            ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }));
        }
        // Read only once the box is gone: the toolkit no longer knows its window.
        ASSERT_TRUE(desktop::waitUntil([&] { return !box; }));
        ASSERT_TRUE(desktop::waitForInputFocus(&window));
        if (c.newerBox) {
            desktop::ModalAnswer answer(QList<desktop::ModalAnswer::Answer>{{}});
            answer.onShown = [&](QWidget *) { server.key(XK_Return, windowId, boxId, answeredAt + c.later); };
            desktop::press(Qt::Key_F6);
            ASSERT_TRUE(desktop::waitUntil([&] { return answer.answered() == 1; }));
            EXPECT_TRUE(desktop::waitUntil([&] { return !QApplication::activeModalWidget(); }));
            EXPECT_EQ(answer.unexpected(), 0);
            EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(u'\n').toStdString();
        } else {
            server.key(XK_x, windowId, boxId, answeredAt + c.later);
        }
        ASSERT_TRUE(desktop::waitForInputFocus(&window));
        // A key of the window's own, behind it: once it is in, the one before was read.
        server.key(XK_y, windowId, windowId, server.now());
        ASSERT_TRUE(desktop::waitUntil([&] { return window.edit->text().endsWith(u'y'); }))
            << window.edit->text().toStdString();
        EXPECT_EQ(window.edit->text(), c.typed + u'y');
    }
}

// Keys typed ahead wait their turn for the window that has the keyboard. When
// that window is gone and no other took its place in time, they go to the
// window that has the keyboard, not nowhere.
TEST(KeysToAClosedBoxDesktop, KeysWaitingForAGoneWindowGoToTheWindowWithTheKeyboard)
{
    platform::ui::ApplicationShell::Install();
    Server server;
    ASSERT_TRUE(server.open());
    OneEdit window;
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.edit);
    const Window windowId = Window(window.winId());
    qint64 uptime = 1000000;
    platform::win::SystemClock::setUptimeSource([&] { return uptime; });
    const Window gone = server.goneWindow();
    server.focusIn(windowId, gone);
    // "a" is read while "b" waits behind it, for the gone window.
    server.key(XK_a, windowId, windowId, server.now(), false);
    server.key(XK_b, windowId, gone, server.now());
    EXPECT_TRUE(desktop::waitUntil([&] { return window.edit->text() == QStringLiteral("a"); }))
        << window.edit->text().toStdString();
    EXPECT_TRUE(platform::ui::KeysAheadWaiting());
    uptime += 5001;
    EXPECT_TRUE(desktop::waitUntil([&] { return !platform::ui::KeysAheadWaiting(); }, 5000));
    EXPECT_TRUE(desktop::waitUntil([&] { return window.edit->text() == QStringLiteral("ab"); }, 5000))
        << window.edit->text().toStdString();
    server.focusIn(windowId, windowId);
    platform::win::SystemClock::setUptimeSource({});
}
