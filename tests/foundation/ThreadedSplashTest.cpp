/*
 * Runs the splash window against the built helper process and against small shell scripts put in
 * its place through the GENCOT_SPLASH_HELPER variable. A test sets the variable first, shows a
 * splash, then polls it through eventually() as a working caller would. What comes back is checked
 * from three sides: the window geometry, the helper's entry in /proc, and the error texts handed
 * to the SetOnException callback. Freeing the splash is part of what is tested, since it ends the
 * helper and can itself deliver a report. The last test also signals a helper to stop and reads
 * the log for the stall.
 */
#include "LogFixture.h"

#include "foundation/QvShareThreadedSplash.h"

#include "platform/win/ExeInfo.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The helper is built into bin/ of the build tree, beside tests/.
QString builtHelper()
{
    // cleanPath folds the ".." in the text alone, so /b/tests/../bin/gencot-splash becomes
    // /b/bin/gencot-splash. It does not look at the disk; SetUp checks that the helper is there.
    return QDir::cleanPath(platform::win::ExeInfo::programDir() + QStringLiteral("/../bin/gencot-splash"));
}

// Polls like a caller between steps of its work; bounded so a broken
// helper fails the test instead of hanging it.
bool eventually(const std::function<bool()> &condition)
{
    // Twenty seconds with a try about every 20 ms leaves room for a slow start without slowing the
    // usual run, which ends at the first success.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last try after the deadline, for a condition that came true during the final sleep.
    return condition();
}
// An ended process keeps its /proc entry until its parent has waited for it, so true here means
// ended and collected, not merely dead.
bool helperGone(qint64 pid) { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }
// Gone, or ended and not yet collected by its parent.
bool helperEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file to open means the process has already been collected.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the program name, which stands in parentheses and may itself hold
    // spaces or a ')'. Searching from the last ')' and skipping it and the space turns "12 (a) b)
    // Z 1" into "Z". An empty read gives an empty text, which is not "Z", so the caller just polls
    // again.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Points the helper variable at the built helper for the length of each test.
class ThreadedSplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old = qgetenv("GENCOT_SPLASH_HELPER");
        qputenv("GENCOT_SPLASH_HELPER", builtHelper().toLocal8Bit());
        // A fatal failure here keeps the test body from running, so a missing helper shows as one
        // clear message with its path.
        ASSERT_TRUE(QFileInfo(TThreadedSplash::HelperPath()).isExecutable()) << TThreadedSplash::HelperPath().toStdString();
    }
    // Runs after a failed test too, so a body that sets its own helper in the variable need not
    // put it back.
    void TearDown() override { qputenv("GENCOT_SPLASH_HELPER", m_old); }

    QByteArray m_old;
};

TEST_F(ThreadedSplashTest, ShowsChangesTextAndCancelsWhileTheCallerIsBusy)
{
    QStringList reported;
    // Held by pointer so that the test can destroy it midway and then look at what became of the
    // process.
    auto splash = std::make_unique<TThreadedSplash>();
    // The callback writes to a local by reference. That local is declared before the splash, so it
    // outlives it even when a report comes from the destructor.
    splash->SetOnException([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
    splash->SetVisibleCancelButton(true);
    EXPECT_EQ(splash->Text(), QStringLiteral("Cargando..."));
    splash->Show();
    EXPECT_TRUE(splash->Showing());
    const qint64 pid = splash->HelperProcessId();
    splash->Show(); // a second Show starts nothing
    EXPECT_EQ(splash->HelperProcessId(), pid);

    splash->SetText(QStringLiteral("Procesando..."));
    // Show returns before the window is up; the geometry stays invalid until it is known, so sizes
    // can be checked only after this wait.
    ASSERT_TRUE(eventually([&] { return splash->WindowGeometry().isValid(); }));
    // 272 x 80 inside its frame, ten frame edges higher for the button.
    EXPECT_EQ(splash->WindowGeometry().size(), QSize(276, 100));

    EXPECT_FALSE(splash->Cancel());
    splash->PressCancelButton();
    std::this_thread::sleep_for(200ms); // the caller's thread is busy and pumps nothing
    // The press is answered by another process, so the answer is polled for instead of being
    // expected at once.
    EXPECT_TRUE(eventually([&] { return splash->Cancel(); }));
    EXPECT_TRUE(splash->Cancel()); // stays cancelled; the window stays until destroyed
    EXPECT_FALSE(helperGone(pid));

    splash.reset();
    // There is no polling here: by the time the destructor returns, the helper must have ended and
    // been collected.
    EXPECT_TRUE(helperGone(pid));
    // Stopped by its owner: nothing to report.
    EXPECT_EQ(reported, QStringList());
}

TEST_F(ThreadedSplashTest, SizesFollowTheLinesAndTheButton)
{
    struct Case {
        const char *name;
        const char *mensaje2;
        bool button;
        int width;
        QSize outer;
    };
    // The outer width is the set width plus 4, as in 272 + 4 = 276 and 400 + 4 = 404. The height
    // is 84 for the plain window, 80 more with a second line (164) and 16 more with the button
    // (100).
    const Case cases[] = {
        {"default", "", false, 272, QSize(276, 84)},
        {"second line", "Enviando el archivo", false, 272, QSize(276, 164)},
        {"wider with button", "", true, 400, QSize(404, 100)},
    };
    for (const Case &c : cases) {
        // A new splash for each row, so that no text, width or button carries over from the row
        // before.
        TThreadedSplash splash;
        splash.SetMensaje2(QString::fromUtf8(c.mensaje2));
        splash.SetVisibleCancelButton(c.button);
        splash.SetWidth(c.width);
        splash.Show();
        ASSERT_TRUE(eventually([&] { return splash.WindowGeometry().isValid(); })) << c.name;
        EXPECT_EQ(splash.WindowGeometry().size(), c.outer) << c.name;
        // Without a button, pressing reaches nothing.
        if (!c.button) {
            splash.PressCancelButton();
            // Nothing can be polled for when nothing should happen, so a fixed wait gives a stray
            // press time to arrive.
            std::this_thread::sleep_for(100ms);
            EXPECT_FALSE(splash.Cancel()) << c.name;
        }
    }
}

TEST_F(ThreadedSplashTest, CentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 50, 600, 400);
    owner.show();
    TThreadedSplash splash;
    splash.SetOwner(&owner);
    splash.Show();
    ASSERT_TRUE(eventually([&] { return splash.WindowGeometry().isValid(); }));
    // Read after show(), since the window system may move the owner or add a frame to it.
    const QRect r = owner.frameGeometry();
    // The centring counts the inner 272 x 80, not the outer size. For an owner at 100,50 of 600 x
    // 400 without a frame, the corner is 100 + 328 / 2 = 264 and 50 + 320 / 2 = 210.
    EXPECT_EQ(splash.WindowGeometry().topLeft(), QPoint(r.x() + (r.width() - 272) / 2, r.y() + (r.height() - 80) / 2));
}

TEST_F(ThreadedSplashTest, DestroyedBeforeItIsReadyOrNeverShown)
{
    {
        // Leaving this block also runs the destructor of a splash that has no helper to end.
        TThreadedSplash never;
        EXPECT_FALSE(never.Cancel());
        EXPECT_EQ(never.HelperProcessId(), 0);
    }
    qint64 pid = 0;
    {
        TThreadedSplash early;
        early.Show();
        pid = early.HelperProcessId();
        // With a pid of 0 the check after the block would pass without proving anything, as /proc
        // has no entry 0.
        ASSERT_GT(pid, 0);
    }
    EXPECT_TRUE(helperGone(pid));
}

TEST_F(ThreadedSplashTest, AHelperThatCannotRunIsNamedAndTheWorkGoesOn)
{
    testsupport::TempDir dir;
    const QString notRunnable = dir.file(QStringLiteral("gencot-splash"));
    QFile text(notRunnable);
    // Opening for writing creates an empty file without execute permission: it exists, but cannot
    // be run.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    struct Case
    {
        const char *name;
        QString helper;
        QString reported;
    } cases[] = {
        {"missing", QStringLiteral("/nonexistent/gencot-splash"),
         QStringLiteral("TThreadedSplash.CreateSplashWindow: no se encuentra el programa de la ventana de espera "
                        "/nonexistent/gencot-splash")},
        {"not a program", notRunnable,
         QStringLiteral("TThreadedSplash.CreateSplashWindow: el programa de la ventana de espera %1 no se puede "
                        "ejecutar")
             .arg(notRunnable)},
    };
    for (const Case &c : cases) {
        qputenv("GENCOT_SPLASH_HELPER", c.helper.toLocal8Bit());
        QString reported;
        TThreadedSplash splash;
        splash.SetOnException([&](const std::exception &e) { reported = QString::fromUtf8(e.what()); });
        // Neither failure may throw into the caller. The report goes to the callback, and the
        // calls that follow must work without a helper.
        splash.Show();
        splash.SetText(QStringLiteral("Procesando..."));
        EXPECT_FALSE(splash.Cancel()) << c.name;
        EXPECT_EQ(reported, c.reported) << c.name;
    }
}

// Sends the splash helpers that end early, each in its own way, and expects exactly one report
// from each. The report may come while the caller polls or when the splash is freed.
TEST_F(ThreadedSplashTest, AHelperThatEndsAtOnceIsReportedOnceWithItsReason)
{
    testsupport::TempDir dir;
    const QString script = dir.file(QStringLiteral("gencot-splash"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho 'no hay pantalla' >&2\nexit 3\n");
    file.close();
    // A newly written file is not executable, and without this bit the row would test the "cannot
    // run" report instead.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    const QString killed = dir.file(QStringLiteral("gencot-splash-killed"));
    QFile killedFile(killed);
    ASSERT_TRUE(killedFile.open(QIODevice::WriteOnly));
    // The shell signals itself, so it ends by signal 15 and has no exit code to report.
    killedFile.write("#!/bin/sh\nkill -TERM $$\n");
    killedFile.close();
    killedFile.setPermissions(killedFile.permissions() | QFileDevice::ExeOwner);
    // A harmless warning of the toolkit's, as any run may print, is no cause.
    const QByteArray warning = "echo \"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/x'\" >&2\n";
    const QString warned = dir.file(QStringLiteral("gencot-splash-warned"));
    QFile warnedFile(warned);
    ASSERT_TRUE(warnedFile.open(QIODevice::WriteOnly));
    // Same ending as the first script but with the warning printed first; the expected report is
    // the same, so the warning must be passed over.
    warnedFile.write("#!/bin/sh\n" + warning + "echo 'no hay pantalla' >&2\nexit 3\n");
    warnedFile.close();
    warnedFile.setPermissions(warnedFile.permissions() | QFileDevice::ExeOwner);
    // Shows its window, then waits to be ended from outside.
    const QString shown = dir.file(QStringLiteral("gencot-splash-shown"));
    QFile shownFile(shown);
    ASSERT_TRUE(shownFile.open(QIODevice::WriteOnly));
    // The "ready" line on standard output makes the geometry valid. exec puts sleep in the shell's
    // place under the same pid, so the signal sent later hits the only process there is.
    shownFile.write("#!/bin/sh\n" + warning + "echo 'ready 10 10 200 100'\nexec sleep 60\n");
    shownFile.close();
    shownFile.setPermissions(shownFile.permissions() | QFileDevice::ExeOwner);
    const QString whileShown = QStringLiteral("TThreadedSplash: el programa de la ventana de espera %1 terminó mientras "
                                              "se mostraba la ventana");
    // Taken before the loop points the variable at other helpers.
    const QString helper = TThreadedSplash::HelperPath();
    const QString prefix = QStringLiteral("TThreadedSplash.CreateSplashWindow: el programa de la ventana de espera %1 "
                                          "terminó sin mostrar la ventana");
    struct Case
    {
        const char *name;
        QString helper;
        QByteArray display; // the display the helper is sent to; empty: this test's
        bool polls;         // the caller polls Cancel; else it only frees the splash
        QString reported;   // the report begins with it
        QString reason;     // and holds it
        int killShown = 0;  // the signal that ends it once its window shows
    } cases[] = {
        {"a display that does not exist, polled", helper, ":9731", true, prefix.arg(helper), QStringLiteral(":9731")},
        {"a display that does not exist, freed", helper, ":9731", false, prefix.arg(helper), QStringLiteral(":9731")},
        {"a helper that fails, polled", script, {}, true,
         prefix.arg(script) + QStringLiteral(" (código 3): no hay pantalla"), QString()},
        {"a helper that fails, freed", script, {}, false,
         prefix.arg(script) + QStringLiteral(" (código 3): no hay pantalla"), QString()},
        {"a helper ended by a signal", killed, {}, true, prefix.arg(killed) + QStringLiteral(" (terminado por la señal 15)"),
         QString()},
        {"a warning before the cause", warned, {}, true,
         prefix.arg(warned) + QStringLiteral(" (código 3): no hay pantalla"), QString()},
        {"killed once shown", shown, {}, true, whileShown.arg(shown) + QStringLiteral(" (terminado por la señal 9)"),
         QString(), SIGKILL},
        {"terminated once shown", shown, {}, true, whileShown.arg(shown) + QStringLiteral(" (terminado por la señal 15)"),
         QString(), SIGTERM},
    };
    // The helper takes the environment when it starts; this test's own is put back right after.
    struct Saved
    {
        const char *name;
        bool set;
        QByteArray value;
    };
    // Filled before the loop changes anything. The set flag is kept apart because qgetenv returns
    // an empty value both for an unset variable and for an empty one.
    QList<Saved> saved;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        saved << Saved{name, qEnvironmentVariableIsSet(name), qgetenv(name)};
    auto restore = [&] {
        for (const Saved &v : saved) {
            if (v.set)
                qputenv(v.name, v.value);
            else
                qunsetenv(v.name);
        }
    };
    // The helper's error output goes to a file of the temporary folder.
    testsupport::TempDir temp;
    const testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().toLocal8Bit());
    // A new QDir on each call reads the folder afresh, and Hidden makes names that begin with a
    // dot count too.
    const auto tempFiles = [&] { return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("GENCOT_SPLASH_HELPER", c.helper.toLocal8Bit());
        if (!c.display.isEmpty()) {
            // Forces the X11 plugin onto the row's display, so that a Wayland session on the
            // machine running the test cannot serve the window instead.
            qputenv("QT_QPA_PLATFORM", "xcb");
            qputenv("DISPLAY", c.display);
            qunsetenv("WAYLAND_DISPLAY");
        }
        // Declared outside the block below because in the freed rows the report arrives only when
        // the splash is destroyed at its end.
        QStringList reported;
        {
            TThreadedSplash splash;
            splash.SetOnException([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
            splash.Show();
            restore();
            const qint64 pid = splash.HelperProcessId();
            ASSERT_GT(pid, 0);
            // Its name is gone while it runs: a program killed now leaves no file behind.
            EXPECT_EQ(tempFiles(), QStringList());
            if (c.killShown) {
                // A signal sent before the window shows would give the "sin mostrar la ventana"
                // report instead of the one expected here.
                ASSERT_TRUE(eventually([&] { return splash.WindowGeometry().isValid(); }));
                ASSERT_EQ(::kill(pid_t(pid), c.killShown), 0);
            }
            if (c.polls) {
                // Cancel is called for its side effect: while polling, the splash notices the
                // ended helper and reports it.
                EXPECT_TRUE(eventually([&] {
                    splash.Cancel();
                    return !reported.isEmpty();
                }));
                // After the report the splash must stay quiet; a second report from these calls or
                // from the destructor would break the count of 1 below.
                EXPECT_FALSE(splash.Cancel());
                splash.SetText(QStringLiteral("Procesando..."));
            } else {
                // An ended helper may still be waiting to be collected, as nothing calls the
                // splash meanwhile. Waiting for helperGone could therefore run out of time.
                ASSERT_TRUE(eventually([&] { return helperEnded(pid); }));
                EXPECT_EQ(reported, QStringList());
            }
        }
        ASSERT_EQ(reported.size(), 1) << reported.join(u'\n').toStdString();
        EXPECT_TRUE(reported.first().startsWith(c.reported)) << reported.first().toStdString();
        EXPECT_TRUE(reported.first().contains(c.reason)) << reported.first().toStdString();
        EXPECT_FALSE(reported.first().contains(QStringLiteral("XDG_RUNTIME_DIR"))) << reported.first().toStdString();
        if (c.killShown) {
            // These rows compare the whole text, so the warning that the script printed may not be
            // added as a cause.
            EXPECT_EQ(reported.first(), c.reported) << "no cause but the signal";
        }
    }
    EXPECT_EQ(tempFiles(), QStringList());
}

// Builds on the log fixture because the stall is told in the log file and not through the
// callback.
class StoppedSplashTest : public testsupport::LogFixture
{
protected:
    StoppedSplashTest() : helper("GENCOT_SPLASH_HELPER", builtHelper().toLocal8Bit())
    {
        writeIni("[LogFileHelp]\r\n[GLOBAL]\r\nArchivo_Texto_Nivel=1\r\n");
    }
    testsupport::ScopedEnv helper;
};

// A helper stopped (by a debugger, a suspended session) reads nothing; the
// caller's texts are kept back, the latest of each line, and the caller
// goes on with its work.
TEST_F(StoppedSplashTest, AHelperThatStopsReadingHoldsTheCallerNoTime)
{
    struct Case
    {
        const char *name;
        bool resumes; // else the splash is freed while the helper is stopped
    } cases[] = {{"resumes and answers", true}, {"freed while stopped", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row with no log, so the single line counted below belongs to this row.
        QFile::remove(logFile());
        QStringList reported;
        auto splash = std::make_unique<TThreadedSplash>();
        splash->SetOnException([&](const std::exception &e) { reported << QString::fromUtf8(e.what()); });
        splash->SetVisibleCancelButton(true);
        splash->Show();
        ASSERT_TRUE(eventually([&] { return splash->WindowGeometry().isValid(); }));
        const qint64 pid = splash->HelperProcessId();
        // SIGSTOP cannot be caught or ignored, so from here on the helper reads nothing.
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);

        // Long lines fill the pipe after a few updates: the rest are kept
        // back, and the stall is told once.
        const QString filler(16 * 1024, QLatin1Char('x'));
        // Thirty texts of over 16 KiB come to about 480 KiB, far more than the 64 KiB a Linux pipe
        // holds by default.
        for (int i = 0; i < 30; ++i) {
            const QString text = filler + QString::number(i);
            switch (i % 3) {
            case 0: splash->SetText(text); break;
            case 1: splash->SetMensaje2(text); break;
            default: splash->SetMensajePpal(text); break;
            }
            // Polled after each update, as a caller would do: it must answer at once although the
            // helper is silent.
            EXPECT_FALSE(splash->Cancel());
        }
        splash->PressCancelButton();
        // The turns go round by i % 3, so the last SetText is i = 27, while 28 and 29 go to the
        // other two lines. Text() gives the newest value even if it has not been sent.
        EXPECT_EQ(splash->Text(), filler + QStringLiteral("27"));

        const QStringList logged = lines(logFile()).filter(QStringLiteral("dejó de leer"));
        EXPECT_EQ(logged.size(), 1) << lines(logFile()).join(u'\n').toStdString();

        if (c.resumes) {
            ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
            // What was kept back reaches it whole: the press after the texts.
            EXPECT_TRUE(eventually([&] { return splash->Cancel(); }));
        }
        // In the second row the process is still stopped, and a stopped process does not act on
        // SIGTERM until it is continued. The destructor has to end and collect it all the same.
        splash.reset();
        EXPECT_TRUE(helperGone(pid));
        EXPECT_EQ(reported, QStringList());
    }
}

} // namespace
