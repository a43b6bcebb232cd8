// Two processes of four threads each write to one log across a rotation:
// every line must arrive whole, once. The second process is this test program
// run again on the ChildProcess case.
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/Cp1252.h"
#include "platform/win/Installation.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

using testsupport::readAll;
using testsupport::writeAll;

namespace {

constexpr int kThreads = 4;
constexpr int kLinesPerThread = 300;
constexpr const char *kChildVariable = "GENCOT_LOG_STRESS_DIR";
constexpr qint64 kLimit = 1024 * 1024;

// Polls about once a millisecond, for up to 30 seconds, because the two processes signal each
// other through files. Existence is tested before the deadline, so a file that is already there
// succeeds at once.
bool waitForFile(const QString &path)
{
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

// Starts the threads, tells the other side they are ready, and lets them
// write once the "go" file appears. Returns how many lines were refused.
int writeFromThreads(int process, const QString &dir)
{
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest may be references,
        // since the joins below keep this frame alive until every thread is done.
        threads.emplace_back([&, t] {
            if (!waitForFile(dir + QStringLiteral("/go"))) {
                // Counting the whole share as refused makes a missed start fail the caller's check
                // for 0 instead of passing as a short run.
                refused += kLinesPerThread;
                return;
            }
            for (int n = 0; n < kLinesPerThread; ++n) {
                const QString message = QStringLiteral("P%1 T%2 N%3 %4")
                                            .arg(process)
                                            .arg(t)
                                            .arg(n, 4, 10, QLatin1Char('0'))
                                            .arg(QString(40, QLatin1Char('x')));
                if (!ManagedLog::Write(message))
                    ++refused;
            }
        });
    }
    writeAll(dir + QStringLiteral("/ready-%1").arg(process), "1");
    for (auto &th : threads)
        th.join();
    return refused;
}

// The piece after the last CRLF is empty when the file ends in a full line, and it is dropped; an
// unfinished last line would stay and be counted as torn.
QStringList fileLines(const QString &path)
{
    QStringList out = platform::text::fromSystemText(readAll(path)).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// The variable is set just for the child, so an ordinary run skips this case. Process number 2
// keeps its lines apart from the parent's, and a refused line reaches the parent as a non-zero
// exit code.
TEST(LogStress, ChildProcess)
{
    const QString dir = qEnvironmentVariable(kChildVariable);
    if (dir.isEmpty())
        GTEST_SKIP() << "started by LogStress.TwoProcessesAcrossARotation";
    EXPECT_EQ(writeFromThreads(2, dir), 0);
}

TEST(LogStress, TwoProcessesAcrossARotation)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv common("GENCOT_COMMON_APPDATA", dir.path().toLocal8Bit());
    const QString installation = dir.file(QStringLiteral("installation.ini"));
    platform::win::Installation::setFileName(installation);
    TQvPaths::ResetCache();

    // Just under the limit, so that one rotation happens early and only one.
    const QString logs = dir.path() + QStringLiteral("/Quarv/Logs/");
    const QString logFile = logs + TPropertyTextWriter::DefaultFileName();
    const QString bakFile = logFile.left(logFile.size() - 4) + QStringLiteral(".bak");
    QByteArray prefill;
    // Each line is 53 bytes, so the loop stops at 19634 lines, 1040602 bytes, leaving 7974 bytes.
    // A stress line takes over 90 bytes, so fewer than 90 fit before the rotation, and the 2400
    // lines together stay far below a second one.
    while (prefill.size() < kLimit - 8000)
        prefill += "2026/03/05 07:08:09:045 | 1 | T_AUDI | prefill line\r\n";
    writeAll(logFile, prefill);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), dir.path());
    env.insert(QStringLiteral("GENCOT_COMMON_APPDATA"), dir.path());
    env.insert(QStringLiteral("GENCOT_INSTALLATION"), installation);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogStress.ChildProcess")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(waitForFile(dir.file(QStringLiteral("ready-2"))));

    // writeFromThreads joins its threads, which wait for "go", so it cannot create that file
    // itself. This helper does so once ready-1 appears; ready-2 was awaited above, so both
    // processes start writing nearly together.
    std::thread go([&] {
        waitForFile(dir.file(QStringLiteral("ready-1")));
        writeAll(dir.file(QStringLiteral("go")), "1");
    });
    const int refused = writeFromThreads(1, dir.path());
    go.join();
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray childOutput = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << childOutput.constData();
    EXPECT_EQ(refused, 0);
    TManagedLogFile::ClearThreadData();
    platform::win::Installation::setFileName(QString());
    TQvPaths::ResetCache();

    const QByteArray bak = readAll(bakFile);
    ASSERT_TRUE(bak.startsWith(prefill)) << "the backup holds the old file";
    // The prefill has one CRLF per line, so this count skips exactly the old lines and leaves
    // those written before the rotation.
    const QStringList bakLines = fileLines(bakFile).mid(prefill.count("\r\n"));
    const QStringList logLines = fileLines(logFile);
    // A fresh log opens with five header lines, a rule of asterisks at 0 and 4 and the version at
    // 2; they are skipped below.
    ASSERT_GE(logLines.size(), 5);
    EXPECT_TRUE(logLines.at(0).endsWith(QString(50, QLatin1Char('*'))));
    EXPECT_TRUE(logLines.at(2).contains(QStringLiteral("| T_AUDI | File Version:")));
    EXPECT_TRUE(logLines.at(4).endsWith(QString(50, QLatin1Char('*'))));
    EXPECT_FALSE(bakLines.isEmpty()) << "some lines were written before the rotation";

    // Anchored at both ends with exactly 40 x, so two lines run together or one cut short do not
    // match. The captured part, such as P1 T0 N0000, identifies the line.
    static const QRegularExpression line(QStringLiteral(
        "^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} \\| \\d+ \\| T_AUDI \\| (P\\d T\\d N\\d{4}) x{40}$"));
    QSet<QString> seen;
    int torn = 0;
    int twice = 0;
    for (const QString &l : bakLines + logLines.mid(5)) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch()) {
            if (++torn < 5)
                ADD_FAILURE() << "not a whole line: " << qPrintable(l);
            continue;
        }
        if (seen.contains(m.captured(1)))
            ++twice;
        seen.insert(m.captured(1));
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(twice, 0);
    int missing = 0;
    for (int p = 1; p <= 2; ++p)
        for (int t = 0; t < kThreads; ++t)
            for (int n = 0; n < kLinesPerThread; ++n)
                missing += !seen.contains(QStringLiteral("P%1 T%2 N%3").arg(p).arg(t).arg(n, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(missing, 0);
}
