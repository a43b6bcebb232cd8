/*
 * Checks the launcher of child programs against a real test program that records what it receives.
 * TAdministraProcesos.mensaje finds a child by executable and alias or starts one, then posts a
 * message to its window; env reads back the child's start and messages by process id. Since the
 * child is a separate process, a test waits for an event before it compares the full list. Later
 * cases check TProceso.AunVive, which decides whether a child is reused or started again, and the
 * nesting count of LockWindowUpdateNested.
 */
#include "SuiteProgramFixture.h"

#include "foundation/Exceptions.h"
#include "foundation/UAdministraprocesos.h"
#include "platform/remoting/WindowMessages.h"
#include "platform/win/ProcessSnapshot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

using platform::remoting::WM_ACTIVATE;
using platform::remoting::WM_CLOSE;
using platform::win::ProcessSnapshot;

namespace {

class ProcessLauncherTest : public ::testing::Test
{
protected:
    SuiteProgramEnvironment env;
    const QString exe = SuiteProgramEnvironment::programPath();
};

QString message(quint32 msg, qint64 w, qint64 l)
{
    return QStringLiteral("message %1 %2 %3").arg(msg).arg(w).arg(l);
}

} // namespace

TEST_F(ProcessLauncherTest, AliasesTellInstancesApartWithoutRegardToCase)
{
    TAdministraProcesos launcher;
    launcher.mensaje(exe, QStringLiteral("uno --x"), 0x400, 7, false, QStringLiteral("A"), false, 9);
    // The alias differs in case alone, so this reuses the first child: "otro" is not used as a
    // parameter and the message goes to the running process.
    launcher.mensaje(exe, QStringLiteral("otro"), 0x401, 1, false, QStringLiteral("a"), false, 2);
    ASSERT_EQ(launcher.ListaProceso().size(), 1);
    TProceso *a = launcher.GetProceso(exe.toLower(), QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Exe, exe.toUpper());
    EXPECT_EQ(a->Alias, QStringLiteral("A"));
    EXPECT_EQ(a->ParametroExe, QStringLiteral("uno --x"));
    EXPECT_TRUE(a->AunVive());
    EXPECT_TRUE(env.waitForEvent(message(0x401, 1, 2), a->Hprocess));
    EXPECT_EQ(env.events(a->Hprocess),
              (QStringList{QStringLiteral("started uno --x"), message(0x400, 7, 9), message(0x401, 1, 2)}));

    launcher.mensaje(exe, QStringLiteral("dos"), 0x400, 0, false, QStringLiteral("B"), false);
    EXPECT_EQ(launcher.ListaProceso().size(), 2);
    EXPECT_EQ(env.startedPids().size(), 2);

    const qint64 pidA = a->Hprocess;
    launcher.CerrarProceso(exe, QStringLiteral("a"));
    EXPECT_EQ(launcher.GetProceso(exe, QStringLiteral("A")), nullptr);
    EXPECT_TRUE(env.waitForEvent(message(WM_CLOSE, 0, 0), pidA));
    EXPECT_TRUE(env.waitFor([&] { return !ProcessSnapshot::isRunning(pidA); }));

    launcher.CerrarProceso(exe, QStringLiteral("nadie"));
    EXPECT_EQ(launcher.ListaProceso().size(), 1);
    // B was started without the close-on-destruction flag, so it has to be closed by hand.
    launcher.CerrarProceso(exe, QStringLiteral("B"));
}

TEST_F(ProcessLauncherTest, ShowScreenBringsTheChildToTheFront)
{
    TAdministraProcesos launcher;
    launcher.mensaje(exe, QString(), 0x410, 0, false, QString(), true);
    const qint64 pid = launcher.GetProceso(exe, QString())->Hprocess;
    // The fifth argument asks for the child to be shown; its activation must follow the message
    // itself, 0x411 and then WM_ACTIVATE.
    launcher.mensaje(exe, QString(), 0x411, 0, true, QString(), true);
    EXPECT_TRUE(env.waitForEvent(message(WM_ACTIVATE, 0, 0), pid));
    EXPECT_EQ(env.events(pid), (QStringList{QStringLiteral("started "), message(0x410, 0, 0), message(0x411, 0, 0),
                                            message(WM_ACTIVATE, 0, 0)}));
    EXPECT_TRUE(env.pauses.contains(1000));
}

// The seventh argument of mensaje marks a child to be closed with the launcher. The inner block
// ends the launcher's life before the checks, which is why ids and parameters are kept outside it.
TEST_F(ProcessLauncherTest, DestructionClosesOnlyTheChildrenThatAskedForIt)
{
    qint64 kept = 0;
    qint64 closed = 0;
    QString parameters;
    {
        TAdministraProcesos launcher;
        launcher.mensaje(exe, QStringLiteral("queda"), 0x400, 0, false, QStringLiteral("queda"), false);
        launcher.mensaje(exe, QStringLiteral("cierra"), 0x400, 0, false, QStringLiteral("cierra"), true);
        launcher.mensaje(exe, QStringLiteral("suelto"), 0x400, 0, false, QStringLiteral("suelto"), true);
        kept = launcher.GetProceso(exe, QStringLiteral("queda"))->Hprocess;
        closed = launcher.GetProceso(exe, QStringLiteral("cierra"))->Hprocess;
        const qint64 released = launcher.GetProceso(exe, QStringLiteral("suelto"))->Hprocess;
        // Reading the parameters also releases the child: its entry leaves the list and the
        // process runs on, so the launcher no longer has it to close.
        parameters = launcher.GetParametroExe(exe, QStringLiteral("SUELTO"));
        EXPECT_EQ(launcher.GetProceso(exe, QStringLiteral("suelto")), nullptr);
        EXPECT_TRUE(ProcessSnapshot::isRunning(released));
        EXPECT_EQ(launcher.GetParametroExe(exe, QStringLiteral("nadie")), QString());
    }
    EXPECT_EQ(parameters, QStringLiteral("suelto"));
    EXPECT_TRUE(env.waitForEvent(message(WM_CLOSE, 0, 0), closed));
    EXPECT_FALSE(env.events(kept).contains(message(WM_CLOSE, 0, 0)));
    EXPECT_TRUE(ProcessSnapshot::isRunning(kept));
}

TEST_F(ProcessLauncherTest, ProgramsThatCannotStart)
{
    TAdministraProcesos launcher;
    const QString missing = env.dir.file(QStringLiteral("no-existe"));
    try {
        launcher.mensaje(missing, QString(), 0x400, 0, false, QString(), false);
        FAIL() << "a program that cannot start must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No se pudo crear el proceso"));
    }
    EXPECT_THROW(launcher.EjecutarNuevoProceso(missing, QString()), Exception);

    launcher.IgnorarError = true;
    // With IgnorarError the failed start raises nothing but still leaves an entry, with no window
    // handle and not alive.
    launcher.mensaje(missing, QString(), 0x400, 0, false, QStringLiteral("x"), false);
    TProceso *entry = launcher.GetProceso(missing, QStringLiteral("x"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ApplicationHandle, QString());
    EXPECT_FALSE(entry->AunVive());

    // ExePath is put before the executable's name.
    launcher.ExePath = QFileInfo(exe).absolutePath();
    launcher.EjecutarNuevoProceso(QFileInfo(exe).fileName(), QStringLiteral("nuevo"));
    EXPECT_TRUE(env.waitForEvent(QStringLiteral("started nuevo")));
    EXPECT_EQ(launcher.ListaProceso().size(), 2) << "the entries of the failed starts; a new process is not tracked";
}

TEST_F(ProcessLauncherTest, ChildWithoutWindowIsNotStartedTwice)
{
    qputenv("FAKE_SUITE_NO_WINDOW", "1");
    // The fake clock moves on with the launcher's pauses, so its wait for a window that does not
    // come runs out without taking 20 real seconds. At 200 pauses that is one per 100 ms.
    env.clockRunsOnPause = true;
    TAdministraProcesos launcher;
    launcher.mensaje(exe, QString(), 0x400, 0, false, QString(), true);
    TProceso *entry = launcher.GetProceso(exe, QString());
    EXPECT_EQ(entry->ApplicationHandle, QString());
    EXPECT_GE(env.pauses.size(), 200) << "waited its 20 seconds (of the fake clock)";
    EXPECT_TRUE(entry->AunVive());
    const qint64 pid = entry->Hprocess;
    EXPECT_TRUE(env.waitFor([&] { return env.startedPids().size() == 1; }));

    // The entry has no window handle, but its process still runs, so AunVive holds and no second
    // child is started.
    launcher.mensaje(exe, QString(), 0x400, 0, false, QString(), true);
    EXPECT_EQ(entry->Hprocess, pid);
    EXPECT_EQ(env.startedPids(), QList<qint64>{pid});
}

// AunVive accepts either sign of life: a window that answers, or a running process whose id and
// start time both match. When the start time disagrees, it says no even if the window answers.
TEST(ProcessAlive, WindowThatAnswersOrProcessThatRuns)
{
    SuiteProgramEnvironment env;
    platform::remoting::MessageEndpoint window;
    ASSERT_TRUE(window.listen(env.dir.file(QStringLiteral("msg/apps/window"))));

    TProceso answering;
    answering.ApplicationHandle = window.path();
    EXPECT_TRUE(answering.AunVive());

    TProceso gone;
    gone.ApplicationHandle = env.dir.file(QStringLiteral("msg/apps/gone"));
    EXPECT_FALSE(gone.AunVive());
    EXPECT_FALSE(TProceso().AunVive());

    TProceso running; // this very test program
    running.Hprocess = QCoreApplication::applicationPid();
    running.StartTime = ProcessSnapshot::startTime(running.Hprocess);
    ASSERT_NE(running.StartTime, 0u);
    EXPECT_TRUE(running.AunVive());

    // The id now belongs to another program, whose window answers: not our child.
    TProceso reused = running;
    reused.StartTime = running.StartTime + 1;
    reused.ApplicationHandle = window.path();
    EXPECT_FALSE(reused.AunVive());
}

// The first child plays the stranger: shifting the stored start time makes its id look reused. The
// same entry is then filled with a new process, which gets 0x401, while the first child's events
// stay at its start and 0x400.
TEST_F(ProcessLauncherTest, ChildWhoseIdWasReusedIsStartedAgainAndTheStrangerGetsNothing)
{
    TAdministraProcesos launcher;
    launcher.mensaje(exe, QStringLiteral("uno"), 0x400, 1, false, QString(), false);
    TProceso *entry = launcher.GetProceso(exe, QString());
    ASSERT_NE(entry, nullptr);
    const qint64 stranger = entry->Hprocess;
    ASSERT_TRUE(env.waitForEvent(message(0x400, 1, 0), stranger));
    // As if our child had ended and another program had taken its id.
    entry->StartTime += 1;

    launcher.mensaje(exe, QStringLiteral("dos"), 0x401, 2, false, QString(), false);
    ASSERT_NE(entry->Hprocess, stranger);
    EXPECT_TRUE(env.waitForEvent(message(0x401, 2, 0), entry->Hprocess));
    EXPECT_EQ(env.events(stranger), (QStringList{QStringLiteral("started uno"), message(0x400, 1, 0)}));
    EXPECT_EQ(env.startedPids().size(), 2);
    launcher.CerrarProceso(exe, QString());
    platform::remoting::PostMessage(platform::remoting::applicationEndpoint(stranger), WM_CLOSE, 0, 0);
}

// The level is kept between calls, so the case must end at 0. A window adds a level and nullptr
// removes one; only the window that took the level from 0 to 1 is frozen, until the level is back
// at 0.
TEST(LockWindowUpdateNested, LocksTheFirstWindowUntilTheLastUnlock)
{
    QWidget a;
    QWidget b;
    LockWindowUpdateNested(&a);
    LockWindowUpdateNested(&b);
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_TRUE(b.updatesEnabled());
    EXPECT_EQ(LockWindowUpdateNestedLevel(), 2);
    LockWindowUpdateNested(nullptr);
    EXPECT_FALSE(a.updatesEnabled());
    LockWindowUpdateNested(nullptr);
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_EQ(LockWindowUpdateNestedLevel(), 0);

    // An unlock without a lock must leave the level at 0, so that the next lock still counts as
    // the first.
    LockWindowUpdateNested(nullptr);
    EXPECT_EQ(LockWindowUpdateNestedLevel(), 0);
    LockWindowUpdateNested(&b);
    EXPECT_FALSE(b.updatesEnabled());
    LockWindowUpdateNested(nullptr);
    EXPECT_TRUE(b.updatesEnabled());
}
