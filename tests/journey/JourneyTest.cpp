// One clerk's whole sending, black box: the built program, started on a demo
// installation as the README starts it, driven only by real key presses sent
// to the X server, against the tests' fake agency. What counts is what the
// agency received and what the company's database holds afterwards.
#include "desktop/support/DesktopSession.h"
#include "desktop/support/ProgramWindows.h"
#include "desktop/support/RealInput.h"

#include "cot/uDemoInstallation.h"
#include "data/uControlesMirva.h"
#include "support/FakeServers.h"
#include "support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const QString kMainTitle = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");

class Journey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDemoInstallation::Create(dir.path());
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        startService();
    }

    void TearDown() override
    {
        if (::testing::Test::HasFailure())
            desktop::saveScreenshot(dir.file(QStringLiteral("failure.png")));
        for (QProcess *p : {&program, &service}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GENCOT_INSTALLATION"), TDemoInstallation::InstallationFile(dir.path()));
        env.insert(QStringLiteral("GENCOT_COMMON_APPDATA"), TDemoInstallation::CommonAppData(dir.path()));
        env.insert(QStringLiteral("GENCOT_USER_APPDATA"), TDemoInstallation::UserAppData(dir.path()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("http_proxy"));
        env.remove(QStringLiteral("HTTP_PROXY"));
        return env;
    }

    // The program always asks 127.0.0.1:9097. Journeys take turns for it; a
    // demo someone left running on this machine holds it too, so the port is
    // waited for a while before the journey gives up.
    void startService()
    {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        do {
            if (service.state() != QProcess::NotRunning)
                service.waitForFinished(5000);
            service.setProcessChannelMode(QProcess::MergedChannels);
            service.start(QStringLiteral(GENCOT_TEST_BIN_DIR "/qvsysinfo-service"),
                          {QStringLiteral("--store"), TDemoInstallation::SysInfoStore(dir.path()),
                           QStringLiteral("--port"), QStringLiteral("9097")});
            ASSERT_TRUE(service.waitForStarted(10000));
            out.clear();
            while (!out.contains("LISTENING") && service.waitForReadyRead(10000))
                out += service.readAll();
            if (out.contains("LISTENING"))
                return;
            QThread::msleep(500);
        } while (clock.elapsed() < 60000);
        FAIL() << "the system-information service could not take 127.0.0.1:9097 (is a demo running on this "
                  "machine?): " << out.constData();
    }

    void pointAgency(const QString &url)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                               + TDemoInstallation::CompanyDatabase(dir.path()));
        db.Open();
        db.Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {platform::db::DbValue(url)});
    }

    QString value(const QString &sql)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                               + TDemoInstallation::CompanyDatabase(dir.path()));
        db.Open();
        const auto rs = db.OpenQuery(sql);
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }

    // Starts the program and waits until its main window is the active one.
    desktop::TopWindow startProgram()
    {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(GENCOT_TEST_BIN_DIR "/gencot"), TDemoInstallation::CommandLine());
        EXPECT_TRUE(program.waitForStarted(10000));
        return waitActive(kMainTitle, 30000);
    }

    desktop::TopWindow waitActive(const QString &title, int timeoutMs = 10000)
    {
        const qint64 pid = program.processId();
        return desktop::waitForActive([&](const desktop::TopWindow &w) { return w.pid == pid && w.title.startsWith(title); },
                                      timeoutMs);
    }

    // Waits for a window of the program other than the one given (a message
    // box or a dialog) to become the active one.
    desktop::TopWindow waitOtherThan(const desktop::TopWindow &main, int timeoutMs = 10000)
    {
        const qint64 pid = program.processId();
        return desktop::waitForActive(
            [&](const desktop::TopWindow &w) { return w.pid == pid && w.id != main.id; }, timeoutMs);
    }

    bool waitExit(int timeoutMs = 15000)
    {
        return program.waitForFinished(timeoutMs);
    }

    testsupport::TempDir dir;
    testsupport::FakeAgency agency;
    QProcess service;
    QProcess program;
};

} // namespace

TEST_F(Journey, StartsAndLeavesByKeys)
{
    const desktop::TopWindow main = startProgram();
    ASSERT_TRUE(main.valid()) << "active: " << desktop::activeWindow().title.toStdString()
                              << "\n" << program.readAll().constData();
    desktop::saveScreenshot(QStringLiteral("/tmp/journey-main.png"));
    desktop::press(Qt::Key_Escape);
    const desktop::TopWindow question = waitOtherThan(main);
    ASSERT_TRUE(question.valid());
    desktop::saveScreenshot(QStringLiteral("/tmp/journey-question.png"));
    desktop::press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(waitExit()) << program.readAll().constData();
    EXPECT_EQ(program.exitCode(), 0);
}
