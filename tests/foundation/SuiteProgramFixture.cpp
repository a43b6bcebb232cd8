/*
 * Gives tests a controlled setting for starting child processes: environment variables tell the
 * children where to write, and lambdas stand in for the system clock and the launcher's sleep.
 * Children report back through log lines of the form "pid event", which the query methods parse
 * and the wait methods poll.
 */
#include "SuiteProgramFixture.h"

#include "foundation/UAdministraprocesos.h"
#include "platform/win/ProcessSnapshot.h"
#include "platform/win/SystemClock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>

SuiteProgramEnvironment::SuiteProgramEnvironment() : log(dir.file(QStringLiteral("events.log")))
{
    qputenv("GENCOT_MESSAGE_DIR", dir.file(QStringLiteral("msg")).toLocal8Bit());
    qputenv("FAKE_SUITE_LOG", log.toLocal8Bit());
    qputenv("FAKE_SUITE_LIFETIME_MS", "30000");
    qunsetenv("FAKE_SUITE_NO_WINDOW");
    // Both lambdas capture this object, so the destructor has to replace them before its members
    // go away.
    platform::win::SystemClock::setSource([this] { return now; });
    TAdministraProcesos::SetSleeper([this](int ms) {
        pauses << ms;
        if (clockRunsOnPause)
            now = now.addMSecs(ms);
        else
            QThread::msleep(5); // the child needs a moment of real time to come up
    });
}

SuiteProgramEnvironment::~SuiteProgramEnvironment()
{
    // The pids come from the log, so a child is found here only once it has noted its start.
    for (qint64 pid : startedPids()) {
        if (platform::win::ProcessSnapshot::isRunning(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    TAdministraProcesos::SetSleeper({});
    platform::win::SystemClock::setSource({});
    qunsetenv("GENCOT_MESSAGE_DIR");
    qunsetenv("FAKE_SUITE_LOG");
    qunsetenv("FAKE_SUITE_NO_WINDOW");
}

QString SuiteProgramEnvironment::programPath()
{
    return QStringLiteral(GENCOT_TEST_BIN_DIR "/fake_suite_program");
}

QStringList SuiteProgramEnvironment::events(qint64 pid) const
{
    QStringList out;
    // For the line "41 started", pid 41 or 0 yields "started". A line without a blank is skipped,
    // which covers the empty piece after the last line break.
    for (const QByteArray &raw : testsupport::readAll(log).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 0)
            continue;
        if (pid == 0 || line.left(blank).toLongLong() == pid)
            out << line.mid(blank + 1);
    }
    return out;
}

QList<qint64> SuiteProgramEnvironment::startedPids() const
{
    QList<qint64> pids;
    for (const QByteArray &raw : testsupport::readAll(log).split('\n')) {
        const QList<QByteArray> parts = raw.split(' ');
        if (parts.size() >= 2 && parts.at(1) == "started")
            pids << parts.at(0).toLongLong();
    }
    return pids;
}

bool SuiteProgramEnvironment::waitFor(const std::function<bool()> &predicate) const
{
    const QDeadlineTimer deadline(10000);
    // The predicate is tried before the deadline, so a condition that already holds returns at
    // once. The deadline runs on real time, not on the fake clock.
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool SuiteProgramEnvironment::waitForEvent(const QString &event, qint64 pid) const
{
    return waitFor([&] { return events(pid).contains(event); });
}
