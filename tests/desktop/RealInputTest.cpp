// The real-desktop layer itself: keys reach the widget the window manager
// focused, typed text arrives whole (accents and capitals too), and the
// program's real message box is answered by a real key press.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "app/MessageBoxFlags.h"
#include "app/SystemMessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

struct TwoEdits : QWidget
{
    TwoEdits()
    {
        setWindowTitle(QStringLiteral("Dos campos"));
        auto *layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        layout->addWidget(first);
        layout->addWidget(second);
        resize(300, 100);
    }
    QLineEdit *first;
    QLineEdit *second;
};

// Counts the presses that reach it, as the program reads them.
struct Pad : QWidget
{
    Pad()
    {
        setWindowTitle(QStringLiteral("Almohadilla"));
        setFocusPolicy(Qt::StrongFocus);
        resize(200, 120);
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++doubles; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
    int presses = 0;
    int doubles = 0;
    int releases = 0;
};

// Another client of the X server taking the pointer, as the window manager
// does for a moment after a window closed or while it raises one: its events
// are read while the test waits.
class Grabber
{
public:
    enum Mode {
        HeldAWhile,    // holds the pointer for a while before the click
        TakesOnePress, // takes the next press and lets go without passing it on
        PassesItLate,  // freezes the next press and passes it on later
        NeverLetsGo,   // holds the pointer throughout
    };

    explicit Grabber(Mode mode) : m_mode(mode)
    {
        m_dpy = XOpenDisplay(nullptr);
        const Window root = DefaultRootWindow(m_dpy);
        const unsigned int mask = ButtonPressMask | ButtonReleaseMask;
        if (mode == HeldAWhile || mode == NeverLetsGo) {
            grabbed = XGrabPointer(m_dpy, root, False, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
                      == GrabSuccess;
        } else {
            // On the root, the first window the server looks for a grab on.
            XGrabButton(m_dpy, Button1, 0, root, False, mask, mode == PassesItLate ? GrabModeSync : GrabModeAsync,
                        GrabModeAsync, None, None);
            grabbed = true;
        }
        XSync(m_dpy, False);
        m_clock.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    ~Grabber()
    {
        letGo();
        XCloseDisplay(m_dpy);
    }

    bool grabbed = false;
    int pressesTaken = 0;

private:
    void poll()
    {
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            if (e.type != ButtonPress)
                continue;
            ++pressesTaken;
            m_pressedAt.start();
            if (m_mode == TakesOnePress)
                letGo();
        }
        if (m_mode == HeldAWhile && m_clock.elapsed() > 700)
            letGo();
        if (m_mode == PassesItLate && m_pressedAt.isValid() && m_pressedAt.elapsed() > 700)
            letGo();
    }
    void letGo()
    {
        // The grab goes before the frozen events are let through: they would
        // set it off again.
        XUngrabButton(m_dpy, Button1, 0, DefaultRootWindow(m_dpy));
        if (m_mode == PassesItLate && m_pressedAt.isValid())
            XAllowEvents(m_dpy, ReplayPointer, CurrentTime);
        XUngrabPointer(m_dpy, CurrentTime);
        XSync(m_dpy, False);
        m_pressedAt.invalidate();
        m_mode = NeverLetsGo; // nothing more to do
        m_timer.stop();
    }

    Mode m_mode;
    Display *m_dpy = nullptr;
    QElapsedTimer m_clock, m_pressedAt;
    QTimer m_timer;
};

} // namespace

TEST(RealInputTest, KeysGoWhereTheWindowManagerPutTheFocus)
{
    ASSERT_FALSE(desktop::displayName().isEmpty());
    TwoEdits window;
    ASSERT_TRUE(desktop::showAndActivate(&window));
    EXPECT_EQ(desktop::focused(), window.first);

    desktop::type(QStringLiteral("Año 31/02, Ñandú"));
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("ok"));

    EXPECT_EQ(window.first->text(), QStringLiteral("Año 31/02, Ñandú"));
    EXPECT_EQ(window.second->text(), QStringLiteral("ok"));
    EXPECT_EQ(desktop::focused(), window.second);
}

TEST(RealInputTest, TheRealMessageBoxIsAnsweredByAKeyAndGivesTheFocusBack)
{
    TwoEdits window;
    int answer = 0;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] {
        answer = TSystemMessageBox::Execute(&window, QStringLiteral("¿Desea continuar?"),
                                            QStringLiteral("Pregunta"), MB_YESNO | MB_ICONQUESTION);
    });
    ASSERT_TRUE(desktop::showAndActivate(&window));
    desktop::click(window.second);
    ASSERT_EQ(desktop::focused(), window.second);

    desktop::ModalAnswer boxes({{desktop::Key(Qt::Key_Right), desktop::Key(Qt::Key_Space)}});
    desktop::press(Qt::Key_F5);

    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("¿Desea continuar?")});
    EXPECT_TRUE(boxes.failures().isEmpty()) << boxes.failures().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answer, IDNO);
    ASSERT_TRUE(desktop::waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_EQ(desktop::focused(), window.second);
}

// A question it has no answer for gets Esc; when Esc leaves it up (Yes and
// No only), the test goes on with a failure instead of waiting for ever.
TEST(RealInputTest, AQuestionEscLeavesUpIsEndedAndReported)
{
    TwoEdits window;
    int answer = -1;
    QShortcut shortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] {
        answer = TSystemMessageBox::Execute(&window, QStringLiteral("¿Desea continuar?"),
                                            QStringLiteral("Pregunta"), MB_YESNO | MB_ICONQUESTION);
    });
    ASSERT_TRUE(desktop::showAndActivate(&window));

    desktop::ModalAnswer boxes(QList<desktop::ModalAnswer::Answer>{});
    desktop::press(Qt::Key_F5);

    EXPECT_EQ(answer, 0);
    EXPECT_EQ(boxes.unexpected(), 1);
    EXPECT_THAT(boxes.failures().join(u'\n').toStdString(), ::testing::HasSubstr("stayed up after Esc"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A click lands once on what it aims at whatever grab another client had on
// the pointer around it; a press that arrived late is never sent twice.
TEST(RealInputTest, AClickLandsOnceThroughTheGrabsOfOtherClients)
{
    struct Case
    {
        const char *name;
        Grabber::Mode mode;
        bool twice; // a double click
    } cases[] = {
        {"a grab on before the click", Grabber::HeldAWhile, false},
        {"a grab that takes the press", Grabber::TakesOnePress, false},
        {"a press let through late", Grabber::PassesItLate, false},
        {"a double click let through late", Grabber::PassesItLate, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The click of the row before is not the first half of a double click.
        desktop::waitUntil([] { return false; }, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        Pad pad;
        ASSERT_TRUE(desktop::showAndActivate(&pad));
        Grabber grabber(c.mode);
        ASSERT_TRUE(grabber.grabbed);
        if (c.twice)
            desktop::doubleClick(&pad);
        else
            desktop::click(&pad);
        // The second press of a double click comes as the double click.
        EXPECT_EQ(pad.presses, 1);
        EXPECT_EQ(pad.releases, c.twice ? 2 : 1);
        EXPECT_EQ(pad.doubles, c.twice ? 1 : 0);
        if (c.mode != Grabber::HeldAWhile) {
            EXPECT_EQ(grabber.pressesTaken, 1);
        }
    }
}

TEST(RealInputTest, AClickAGrabNeverLetsThroughFailsTheTestInTime)
{
    Pad pad;
    ASSERT_TRUE(desktop::showAndActivate(&pad));
    ::testing::TestPartResultArray failures;
    {
        Grabber grabber(Grabber::NeverLetsGo);
        ASSERT_TRUE(grabber.grabbed);
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        desktop::click(&pad);
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                ::testing::HasSubstr("never reached the program in 8000 ms: another client holds the pointer"));
    EXPECT_EQ(pad.presses, 0);
    // The button is not left down: the next click is a click.
    desktop::click(&pad);
    EXPECT_EQ(pad.presses, 1);
    EXPECT_EQ(pad.releases, 1);
}
