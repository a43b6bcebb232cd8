#include "DesktopSession.h"

#include "support/TestMainHooks.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QString g_display;
pid_t g_server = 0;
pid_t g_manager = 0;

void stopChildren()
{
    for (pid_t *pid : {&g_manager, &g_server}) {
        if (*pid > 0) {
            kill(*pid, SIGCONT);
            kill(*pid, SIGTERM);
            // A child that lets SIGTERM go by (a window manager seen idling in
            // its loop) must not hold the test program's end.
            bool ended = false;
            for (int i = 0; i < 100 && !ended; ++i) {
                ended = waitpid(*pid, nullptr, WNOHANG) != 0;
                if (!ended)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!ended) {
                kill(*pid, SIGKILL);
                waitpid(*pid, nullptr, 0);
            }
            *pid = 0;
        }
    }
}

// Forks a child that dies with this process; answers its pid, or -1.
pid_t spawn(const char *const argv[], int keepFd = -1)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // The servers' chatter goes nowhere; a test's output stays readable.
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
    }
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

bool startServer(QString *error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const QByteArray fd = QByteArray::number(fds[1]);
    const char *const argv[] = {"Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24",
                                "-nolisten", "tcp", "-noreset", nullptr};
    g_server = spawn(argv, fds[1]);
    close(fds[1]);
    if (g_server < 0) {
        close(fds[0]);
        *error = QStringLiteral("Xvfb could not be started");
        return false;
    }
    // Xvfb writes the display number it chose once it accepts clients.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 60000 && !number.endsWith('\n');) {
        if (poll(&p, 1, 100) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1)
                break;
            number.append(c);
        } else {
            waited += 100;
        }
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        *error = QStringLiteral("Xvfb did not report its display (is the xvfb package installed?)");
        return false;
    }
    g_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

// The window manager names its check window on the root window as soon as it
// owns the screen, well before it has read its configuration and manages and
// focuses new windows: a window the test maps in between may stay unfocused.
bool managerOwnsScreen(Display *dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool owns = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return owns;
}

bool managerAlive()
{
    int status = 0;
    if (waitpid(g_manager, &status, WNOHANG) == g_manager) {
        g_manager = 0;
        return false;
    }
    return true;
}

// Maps a window and waits, for a while, until the manager framed and focused it.
bool probeFocused(Display *dpy, const QDeadlineTimer &deadline, qint64 waitMs)
{
    XSetWindowAttributes attributes{};
    attributes.event_mask = StructureNotifyMask;
    const Window probe = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 40, 40, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &attributes);
    XStoreName(dpy, probe, "desktop-ready-probe");
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    const QDeadlineTimer patience(qMin<qint64>(waitMs, deadline.remainingTime()));
    bool framed = false, focused = false;
    while (!focused && !patience.hasExpired() && managerAlive()) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == ReparentNotify && e.xreparent.window == probe)
                framed = e.xreparent.parent != DefaultRootWindow(dpy);
        }
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        focused = framed && focus == probe;
        if (!focused)
            usleep(20000);
    }
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    return focused;
}

// So the manager is taken as ready once it framed and focused a window of
// ours, as it will the test's first one. A window mapped while it still
// starts is framed but never focused, so the probe is mapped afresh, each
// time waited for longer in case the machine is only slow.
bool managerFocusesNewWindows(Display *dpy, const QDeadlineTimer &deadline)
{
    for (qint64 waitMs = 250; !deadline.hasExpired() && managerAlive(); waitMs *= 2)
        if (probeFocused(dpy, deadline, waitMs))
            return true;
    return false;
}

bool startManager(QString *error)
{
    const char *const argv[] = {"openbox", "--sm-disable", nullptr};
    g_manager = spawn(argv);
    if (g_manager < 0) {
        *error = QStringLiteral("openbox could not be started");
        return false;
    }
    Display *dpy = XOpenDisplay(g_display.toLatin1().constData());
    if (!dpy) {
        *error = QStringLiteral("cannot open display %1").arg(g_display);
        return false;
    }
    // Generous: a loaded machine starts many desktops at once, and a ready
    // manager ends the wait at once.
    const QDeadlineTimer deadline(60000);
    bool owns = false;
    while (!owns && !deadline.hasExpired() && managerAlive()) {
        owns = managerOwnsScreen(dpy);
        if (!owns)
            usleep(20000);
    }
    const bool ready = owns && managerFocusesNewWindows(dpy, deadline);
    XCloseDisplay(dpy);
    if (!owns)
        *error = QStringLiteral("openbox did not take the display (is the openbox package installed?)");
    else if (!ready)
        *error = QStringLiteral("openbox took the display but did not focus a new window");
    return ready;
}

// A test stuck in a modal loop nobody answers would wait for CTest's time-out;
// it ends here instead, naming itself and the failures it had before it
// stuck (the cause, more often than not). A signal handler may only write()
// what is ready, so that report is written as the test goes.
class Watchdog : public ::testing::EmptyTestEventListener
{
public:
    static void expired(int)
    {
        static const char text[] = "\ndesktop test: no progress for 120 s (a modal window left unanswered?)\n";
        (void)!write(STDERR_FILENO, text, sizeof text - 1);
        (void)!write(STDERR_FILENO, s_report, s_length.load(std::memory_order_acquire));
        stopChildren();
        _exit(3);
    }
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        s_length.store(0, std::memory_order_release);
        append(std::string("in ") + test.test_suite_name() + '.' + test.name() + ", failures so far:\n");
        signal(SIGALRM, &Watchdog::expired);
        alarm(120);
    }
    void OnTestPartResult(const ::testing::TestPartResult &result) override
    {
        if (!result.failed())
            return;
        append(std::string(result.file_name() ? result.file_name() : "unknown file") + ':'
               + std::to_string(result.line_number()) + ": Failure\n" + result.message() + '\n');
    }
    void OnTestEnd(const ::testing::TestInfo &) override { alarm(0); }

private:
    // Bytes first, then the length that lets the handler see them.
    static void append(const std::string &text)
    {
        const size_t at = s_length.load(std::memory_order_relaxed);
        const size_t n = std::min(text.size(), sizeof s_report - at);
        std::memcpy(s_report + at, text.data(), n);
        s_length.store(at + n, std::memory_order_release);
    }
    static inline char s_report[64 * 1024];
    static inline std::atomic<size_t> s_length{0};
};

bool startDesktop(QString *error)
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    // GENCOT_DESKTOP_BARE: a bare X server, as on a kiosk terminal without a window manager.
    const bool bare = qEnvironmentVariableIsSet("GENCOT_DESKTOP_BARE");
    if (!startServer(error) || (qputenv("DISPLAY", g_display.toLatin1()), !bare && !startManager(error))) {
        stopChildren();
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // No input method between the X server and the widgets: keys arrive as sent.
    qunsetenv("QT_IM_MODULE");
    qunsetenv("XMODIFIERS");
    std::atexit(stopChildren);
    return true;
}

const bool g_registered = (testsupport::beforeApplicationHook() = &startDesktop, true);

} // namespace

QString desktop::displayName()
{
    return g_display;
}

namespace {

// Whether the process is stopped by now (it runs on a moment after the signal).
bool stoppedNow(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // The state follows the command name in parentheses.
    const char *end = read ? std::strrchr(line, ')') : nullptr;
    return end && (end[1] == ' ') && (end[2] == 'T' || end[2] == 't');
}

// Whether the X server answers a client within a moment.
bool serverAnswers(Display *dpy)
{
    std::atomic<bool> answered{false};
    std::thread probe([&] {
        XSync(dpy, False);
        answered = true;
    });
    const QDeadlineTimer patience(500);
    while (!answered && !patience.hasExpired())
        usleep(2000);
    const bool answeredInTime = answered;
    if (!answeredInTime)
        kill(g_manager, SIGCONT); // the probe's answer comes once it lets go
    probe.join();
    return answeredInTime;
}

} // namespace

bool desktop::stopWindowManager()
{
    if (g_manager <= 0)
        return false;
    Display *dpy = XOpenDisplay(g_display.toLatin1().constData());
    if (!dpy)
        return false;
    // The manager holds the whole server for a moment while it frames or
    // unframes a window: stopped then, it would hold every client. It is
    // let go on and stopped again until it stops holding nothing, for a
    // while well within the test's own time.
    bool stopped = false;
    const QDeadlineTimer deadline(20000);
    while (!stopped && !deadline.hasExpired()) {
        kill(g_manager, SIGSTOP);
        const QDeadlineTimer patience(1000);
        while (!stoppedNow(g_manager) && !patience.hasExpired())
            usleep(1000);
        stopped = stoppedNow(g_manager) && serverAnswers(dpy);
        if (!stopped) {
            kill(g_manager, SIGCONT);
            usleep(20000);
        }
    }
    XCloseDisplay(dpy);
    return stopped;
}

void desktop::continueWindowManager()
{
    if (g_manager > 0)
        kill(g_manager, SIGCONT);
}

bool desktop::saveScreenshot(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path);
}
