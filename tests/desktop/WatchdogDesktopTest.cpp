// The desktop tests' watchdog, on a test that fails and then hangs, run in a
// child process of this program: the watchdog ends it, and what it prints
// names the test and the failure recorded before the hang.
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Run only by the test below: it hangs on purpose.
TEST(WatchdogDesktop, DISABLED_FailsThenHangs)
{
    SCOPED_TRACE("the row before the hang");
    EXPECT_EQ(1 + 1, 3) << "the failure before the hang";
    // The watchdog's alarm, brought forward.
    alarm(1);
    QEventLoop nobodyEndsIt;
    nobodyEndsIt.exec();
}

TEST(WatchdogDesktop, AHungTestEndsNamingItselfAndTheFailuresItHadBefore)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=WatchdogDesktop.DISABLED_FailsThenHangs")});
    ASSERT_TRUE(child.waitForFinished(60000)) << "the watchdog did not end the hung test";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 3);
    // What the watchdog itself says, apart from what the test printed as it went.
    const QString told = QString::fromUtf8(child.readAllStandardError());
    const qsizetype from = told.indexOf(QStringLiteral("desktop test: no progress for 120 s"));
    ASSERT_GE(from, 0) << told.toStdString();
    const QString report = told.mid(from);
    for (const QString &part : {QStringLiteral("in WatchdogDesktop.DISABLED_FailsThenHangs, failures so far:"),
                                QStringLiteral("WatchdogDesktopTest.cpp:"), QStringLiteral("the failure before the hang"),
                                QStringLiteral("the row before the hang")})
        EXPECT_TRUE(report.contains(part)) << "missing \"" << part.toStdString() << "\" in:\n" << report.toStdString();
}

} // namespace
