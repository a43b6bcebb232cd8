// A sending whose agency takes its time, on a real desktop: the window keeps
// answering the window manager's ping all along, a close request (the window
// manager's, Alt+F4), Esc and a second F10 are refused, the first three with
// the message that the sending is under way, and the outcome is the one the
// agency gave.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/RealInput.h"

#include "desktop/support/MainWindowDesktopFixture.h"

#include "controls/UCWDBCombos.h"
#include "controls/UCWMaskEdit.h"
#include "support/FakeServers.h"
#include "support/TempDir.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/win/FileLock.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The desktop's side, on a connection of its own and a thread of its own, so
// that it goes on while the program's main thread is inside the sending.
class Desktop
{
public:
    explicit Desktop(Window window) : m_window(window)
    {
        m_display = XOpenDisplay(desktop::displayName().toLatin1().constData());
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        // The answer to a ping goes to the root window.
        XSelectInput(m_display, m_root, StructureNotifyMask | SubstructureNotifyMask);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        m_delete = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XFlush(m_display);
    }
    ~Desktop()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    // Pings the window as the window manager does; how long the answer took,
    // or a negative time when none came within the patience given.
    std::chrono::milliseconds ping(std::chrono::milliseconds patience)
    {
        const long token = ++m_token;
        send(m_ping, token);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < patience) {
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == ClientMessage && e.xclient.message_type == m_protocols
                    && Atom(e.xclient.data.l[0]) == m_ping && e.xclient.data.l[1] == token
                    && Window(e.xclient.data.l[2]) == m_window)
                    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1ms;
    }

    // The window manager's close request, as the title bar's button sends it.
    void requestClose() { send(m_delete, CurrentTime); }

    // A key as the keyboard sends it, to the active window.
    void key(KeySym sym, KeySym modifier = NoSymbol)
    {
        const KeyCode mod = modifier == NoSymbol ? 0 : XKeysymToKeycode(m_display, modifier);
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (mod)
            XTestFakeKeyEvent(m_display, mod, False, CurrentTime);
        XFlush(m_display);
    }

private:
    void send(Atom what, long time)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = m_protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(what);
        e.xclient.data.l[1] = time;
        e.xclient.data.l[2] = long(m_window);
        XSendEvent(m_display, m_window, False, NoEventMask, &e);
        XFlush(m_display);
    }

    Display *m_display = nullptr;
    Window m_window = 0;
    Window m_root = 0;
    Atom m_protocols = 0, m_ping = 0, m_delete = 0;
    long m_token = 1000;
};

// The desktop's pings and the clerk's attempts to leave, for 20 s: a close
// request (the window manager's), Alt+F4, Esc and a second F10.
struct Watch
{
    std::atomic<int> pings{0}, unanswered{0};
    std::atomic<long long> slowest{0};

    void run(Desktop &side)
    {
        const auto start = std::chrono::steady_clock::now();
        bool closed = false, altF4 = false, esc = false, f10 = false;
        for (;;) {
            const auto gone = std::chrono::steady_clock::now() - start;
            if (gone >= 20s)
                break;
            const std::chrono::milliseconds took = side.ping(10s);
            ++pings;
            if (took < 0ms)
                ++unanswered;
            else
                slowest = std::max<long long>(slowest, took.count());
            if (gone >= 2s && !closed) {
                side.requestClose();
                closed = true;
            } else if (gone >= 7s && !altF4) {
                side.key(XK_F4, XK_Alt_L);
                altF4 = true;
            } else if (gone >= 12s && !esc) {
                side.key(XK_Escape);
                esc = true;
            } else if (gone >= 16s && !f10) {
                side.key(XK_F10);
                f10 = true;
            }
            std::this_thread::sleep_for(500ms);
        }
    }
};

const QString kEnCurso = QStringLiteral("El envío a Rentas está en curso: la ventana no puede cerrarse ahora. Su "
                                        "resultado se mostrará al terminar.");

class SendingWaitDesktop : public MainWindowDesktopFixture
{
protected:
    QString AgencyUrl() const override { return agency.url(); }

    testsupport::FakeAgency agency;
    testsupport::TempDir gates;
};

TEST_F(SendingWaitDesktop, TheWindowAnswersTheDesktopWhileTheAgencyTakesItsTime)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    const QString gate = gates.file(QStringLiteral("answer"));
    agency.acceptEveryDocument(gate);
    dm->RequestTimeout = 120s;
    Abrir();
    TeclearUnaFactura();
    ASSERT_FALSE(HasFatalFailure());

    Desktop side(Window(window->winId()));
    ASSERT_TRUE(side.ok());
    Watch watch;
    std::atomic<bool> arrived{false};
    std::thread clerk([&] {
        // The program is inside its sending once the agency has the file.
        for (int i = 0; i < 600 && agency.requests().isEmpty(); ++i)
            std::this_thread::sleep_for(100ms);
        arrived = !agency.requests().isEmpty();
        watch.run(side);
        QFile(gate).open(QIODevice::WriteOnly);
    });

    {
        desktop::ModalAnswer answer({{desktop::Key(Qt::Key_Return)},
                                     {desktop::Key(Qt::Key_Return)},
                                     {desktop::Key(Qt::Key_Return)}});
        desktop::press(Qt::Key_F10);
        EXPECT_TRUE(desktop::waitUntil([&] { return QFile::exists(gate) && !dm->EsperaTransferencia; }, 60000));
        clerk.join();
        desktop::sync();
        EXPECT_EQ(answer.texts(), (QStringList{kEnCurso, kEnCurso, kEnCurso}));
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answer.unexpected(), 0);
    }
    ASSERT_TRUE(arrived);
    EXPECT_GE(watch.pings, 10);
    EXPECT_EQ(watch.unanswered, 0) << "slowest answer " << watch.slowest << " ms";

    // The outcome is the agency's: one sending, its document recorded, the window still open.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado) << dm->ResultadoEnvio().Mensaje.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM GVA124")), QStringLiteral("1"));
    EXPECT_NE(Valor(QStringLiteral("SELECT ID_A_RENTA FROM GVA12 WHERE T_COMP = 'FAC' AND N_COMP = 'A000100000101'")),
              QStringLiteral("0"));
    EXPECT_EQ(window->cxPageControl1->currentWidget(), window->cxTabSheet2);
}

TEST_F(SendingWaitDesktop, TheWindowAnswersTheDesktopWhileAnotherWorkstationHoldsTheTurn)
{
    ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
    agency.acceptEveryDocument();
    Abrir();
    ASSERT_FALSE(dm->PathFile.isEmpty());
    // Another workstation's sending holds the turn.
    platform::win::FileLock otra(QDir(dm->PathFile).filePath(QStringLiteral("EnvioCOT.lock")));
    ASSERT_EQ(otra.lock(0), platform::win::FileLock::Locked);
    TeclearUnaFactura();
    ASSERT_FALSE(HasFatalFailure());

    Desktop side(Window(window->winId()));
    ASSERT_TRUE(side.ok());
    Watch watch;
    std::atomic<int> sentMeanwhile{-1};
    std::thread clerk([&] {
        // Time for the sending to reach the turn.
        std::this_thread::sleep_for(3s);
        watch.run(side);
        sentMeanwhile = int(agency.requests().size());
        otra.unlock();
    });
    {
        desktop::ModalAnswer answer({{desktop::Key(Qt::Key_Return)},
                                     {desktop::Key(Qt::Key_Return)},
                                     {desktop::Key(Qt::Key_Return)}});
        desktop::press(Qt::Key_F10);
        EXPECT_TRUE(desktop::waitUntil([&] { return sentMeanwhile >= 0 && !dm->EsperaTurno; }, 90000));
        clerk.join();
        desktop::sync();
        EXPECT_EQ(answer.texts(), (QStringList{kEnCurso, kEnCurso, kEnCurso}));
        EXPECT_TRUE(answer.failures().isEmpty()) << answer.failures().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(answer.unexpected(), 0);
    }
    EXPECT_EQ(sentMeanwhile, 0);
    EXPECT_GE(watch.pings, 10);
    EXPECT_EQ(watch.unanswered, 0) << "slowest answer " << watch.slowest << " ms";

    // Once the turn came: one sending, its document recorded, the window still open.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(agency.requests().size(), 1);
    EXPECT_EQ(dm->ResultadoEnvio().Estado, TEstadoEnvio::Procesado) << dm->ResultadoEnvio().Mensaje.toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM GVA124")), QStringLiteral("1"));
}

} // namespace
