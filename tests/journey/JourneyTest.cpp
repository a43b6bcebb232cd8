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
#include "support/LogFiles.h"
#include "support/TempDir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <functional>

namespace {

const QString kMainTitle = QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As.");

// Where the X server has a window's inside (its client area), in root
// coordinates: the program is not asked.
QRect insideOnTheServer(unsigned long id)
{
    static Display *dpy = XOpenDisplay(nullptr);
    if (!dpy || !id)
        return {};
    Window child = 0;
    int x = 0, y = 0;
    XWindowAttributes a{};
    if (!XTranslateCoordinates(dpy, Window(id), DefaultRootWindow(dpy), 0, 0, &x, &y, &child)
        || !XGetWindowAttributes(dpy, Window(id), &a))
        return {};
    return QRect(x, y, a.width, a.height);
}

// A window's inside once it stopped moving (the window manager frames it and
// the program may place it again after that): the same for half a second.
QRect settledInside(unsigned long id)
{
    QRect last = insideOnTheServer(id);
    QElapsedTimer still, clock;
    still.start();
    clock.start();
    while (still.elapsed() < 500 && clock.elapsed() < 10000) {
        QThread::msleep(50);
        const QRect now = insideOnTheServer(id);
        if (now != last) {
            last = now;
            still.restart();
        }
    }
    return last;
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class Journey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::Created);
        ASSERT_TRUE(agency.isRunning()) << agency.error().toStdString();
        startService();
    }

    void TearDown() override
    {
        // The screen as the failure left it, beside the test program.
        if (::testing::Test::HasFailure()) {
            const QString shot = QDir::current().absoluteFilePath(QStringLiteral("journey-failure.png"));
            if (desktop::saveScreenshot(shot))
                std::printf("screen at the failure: %s\n", qPrintable(shot));
            // The program's own account of what it did, its last lines.
            const QStringList lines = log().split(QLatin1Char('\n'));
            std::printf("program's log:\n%s\n", qPrintable(lines.mid(qMax(0, lines.size() - 80)).join(QLatin1Char('\n'))));
        }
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

    desktop::TopWindow waitActive(const QString &title, int timeoutMs = 30000)
    {
        const qint64 pid = program.processId();
        return desktop::waitForActive([&](const desktop::TopWindow &w) { return w.pid == pid && w.title.startsWith(title); },
                                      timeoutMs);
    }

    // Waits for a window of the program other than the one given (a message
    // box or a dialog) to become the active one.
    desktop::TopWindow waitOtherThan(const desktop::TopWindow &main, int timeoutMs = 30000)
    {
        const qint64 pid = program.processId();
        return desktop::waitForActive(
            [&](const desktop::TopWindow &w) { return w.pid == pid && w.id != main.id; }, timeoutMs);
    }

    bool waitExit(int timeoutMs = 30000)
    {
        return program.waitForFinished(timeoutMs);
    }

    QString log() const
    {
        return testsupport::logFilesText(TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs"));
    }

    testsupport::TempDir dir;
    testsupport::FakeAgency agency;
    QProcess service;
    QProcess program;
};

} // namespace

// A clerk's morning: the trip typed on " Datos " (a departure date mistyped
// and corrected after the program's message), three documents typed by type
// and number on the next page, one document's detail looked at between two of
// them, a cancelled number answered and mended, F10, and out with Esc.
TEST_F(Journey, AClerkSendsTheDocumentsTypedAndNothingElse)
{
    agency.acceptEveryDocument();
    pointAgency(agency.url());
    const int before = value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt();

    const desktop::TopWindow main = startProgram();
    ASSERT_TRUE(main.valid()) << "active: " << desktop::activeWindow().title.toStdString();
    QStringList seen; // the title of every other window that took the keyboard
    auto answer = [&](const QList<desktop::Key> &keys) {
        const desktop::TopWindow other = waitOtherThan(main);
        if (!other.valid())
            return false;
        seen << other.title;
        for (const desktop::Key &k : keys)
            desktop::press(k);
        return waitActive(kMainTitle).valid();
    };

    // The caret starts in the origin's first field; the trip's fields follow.
    for (int i = 0; i < 14; ++i)
        desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("AB123CD"));
    desktop::press(Qt::Key_Tab);
    desktop::press(Qt::Key_Tab);
    desktop::type(QStringLiteral("Tra"));
    desktop::press(Qt::Key_Return); // the carrier, and on to "Fecha Salida"
    desktop::type(QStringLiteral("31/02/2024"));
    desktop::press(Qt::Key_Tab);
    ASSERT_TRUE(answer({desktop::Key(Qt::Key_Return)})) << "the date's message";
    // Back in the date as typed: the clerk types it again over the old one.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    desktop::press(Qt::Key_Home);
    desktop::type(today);
    desktop::press(Qt::Key_Tab);

    // "Selección de comprobantes": type, Enter, number, Enter.
    desktop::press(Qt::Key_Tab, Qt::ControlModifier);
    auto load = [](const QString &type, const QString &number) {
        desktop::type(type);
        desktop::press(Qt::Key_Return);
        desktop::type(number);
        desktop::press(Qt::Key_Return);
    };
    load(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    // The first document's article lines, from its "Consultar" cell, and back.
    desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
    desktop::press(Qt::Key_End);
    desktop::press(Qt::Key_Space);
    ASSERT_TRUE(answer({desktop::Key(Qt::Key_Escape)})) << "the detail";
    desktop::press(Qt::Key_Tab);
    // A cancelled invoice: the program says so and, the grid having rows,
    // clears both fields for the next document; the clerk types the right one.
    load(QStringLiteral("FAC"), QStringLiteral("A000100000102"));
    ASSERT_TRUE(answer({desktop::Key(Qt::Key_Return)})) << "the cancelled invoice's message";
    load(QStringLiteral("FAC"), QStringLiteral("B000100000045"));
    load(QStringLiteral("REM"), QStringLiteral("X000100000020"));

    desktop::press(Qt::Key_F10);
    QElapsedTimer clock;
    clock.start();
    while (value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt() < before + 3 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_TRUE(waitActive(kMainTitle, 30000).valid());

    // Out, as the clerk leaves: Esc and Enter on the question's "Sí".
    desktop::press(Qt::Key_Escape);
    const desktop::TopWindow question = waitOtherThan(main);
    ASSERT_TRUE(question.valid()) << "the exit question";
    desktop::press(Qt::Key_Return);
    ASSERT_TRUE(waitExit()) << program.readAll().constData();
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(seen.size(), 3) << seen.join(QLatin1Char('\n')).toStdString();

    // What the agency received: the three documents typed, once each, on the
    // trip typed, from the company's own origin.
    const auto requests = agency.requests();
    ASSERT_EQ(requests.size(), 1);
    QByteArray file;
    for (const auto &part : requests.first().parts)
        if (part.hasFileName)
            file = part.data;
    const QString text = QString::fromLatin1(file); // the file is Windows-1252; these fields are ASCII
    QStringList documents;
    QStringList records02;
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("02|")))
            continue;
        records02 << line;
        documents << line.section(u'|', 2, 2).section(u' ', 1);
    }
    EXPECT_EQ(documents, (QStringList{QStringLiteral("A000100000101"), QStringLiteral("B000100000045"),
                                      QStringLiteral("X000100000020")}))
        << text.toStdString();
    const QString departure = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    for (const QString &r : records02) {
        EXPECT_EQ(r.section(u'|', 3, 3), departure) << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("|AB123CD|"))) << r.toStdString();
        EXPECT_TRUE(r.contains(QStringLiteral("|Av. San Mart"))) << r.toStdString();
        EXPECT_FALSE(r.contains(QStringLiteral("FAC")) || r.contains(QStringLiteral("REM"))) << r.toStdString();
    }
    EXPECT_TRUE(file.contains("|Empresa de Demostraci\xf3n S.A.|")) << text.toStdString();

    // And the company's database: each one recorded with the agency's number.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt(), before + 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 0 AND T_COMP = 'FAC' AND N_COMP "
                                   "IN ('A000100000101', 'B000100000045')")),
              QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STA14 WHERE ID_A_RENTA <> 0 AND N_COMP = 'X000100000020'")),
              QStringLiteral("1"));
    // The date's message was shown once, not once per focus change.
    // (The message box logs every text it shows as an audit line.)
    EXPECT_EQ(log().count(QStringLiteral("| T_AUDI | La fecha 31/02/2024 ingresada es inválida. Use la forma dd/mm/aaaa.")), 1)
        << log().toStdString();
}

// The program as the clerk starts it, four times: the main window comes back
// where it was left, untouched. Then a sending, and after it the agency
// settings (F6) and a document's detail open centred on the main window, not
// in a corner of the screen. Every place is the X server's.
TEST_F(Journey, TheMainWindowStaysPutAcrossStartsAndItsDialogsOpenCentredOnItAfterASending)
{
    agency.acceptEveryDocument();
    pointAgency(agency.url());
    const int before = value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt();
    // Out, as the clerk leaves: Esc and Enter on the question's "Sí"; the place is kept then.
    const auto leave = [&](const desktop::TopWindow &main) {
        desktop::press(Qt::Key_Escape);
        ASSERT_TRUE(waitOtherThan(main).valid()) << "the exit question";
        desktop::press(Qt::Key_Return);
        ASSERT_TRUE(waitExit()) << program.readAll().constData();
    };

    QList<QRect> starts;
    desktop::TopWindow main;
    for (int start = 1; start <= 4; ++start) {
        main = startProgram();
        ASSERT_TRUE(main.valid()) << "start " << start << ", active: " << desktop::activeWindow().title.toStdString();
        starts << settledInside(main.id);
        if (start < 4)
            leave(main);
    }
    for (int start = 1; start < starts.size(); ++start)
        EXPECT_EQ(starts.at(start), starts.at(0)) << "start " << start + 1 << ": " << text(starts.at(start))
                                                  << ", first: " << text(starts.at(0));

    // One document, sent.
    const auto load = [](const QString &type, const QString &number) {
        desktop::type(type);
        desktop::press(Qt::Key_Return);
        desktop::type(number);
        desktop::press(Qt::Key_Return);
    };
    desktop::press(Qt::Key_Tab, Qt::ControlModifier);
    load(QStringLiteral("FAC"), QStringLiteral("A000100000101"));
    desktop::press(Qt::Key_F10);
    QElapsedTimer clock;
    clock.start();
    while (value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt() < before + 1 && clock.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM GVA124")).toInt(), before + 1);
    ASSERT_TRUE(waitActive(kMainTitle).valid());
    // The sending leaves the main window where it was.
    const QRect over = settledInside(main.id);
    EXPECT_EQ(over, starts.last()) << text(over);

    // Their title bars are alike: the centres of the insides meet.
    const auto centred = [&](const char *which, const std::function<void()> &open) {
        SCOPED_TRACE(which);
        open();
        const desktop::TopWindow dialog = waitOtherThan(main);
        ASSERT_TRUE(dialog.valid());
        const QRect inside = settledInside(dialog.id);
        EXPECT_LT((inside.center() - over.center()).manhattanLength(), 12)
            << dialog.title.toStdString() << " at " << text(inside) << " over " << text(over);
        desktop::press(Qt::Key_Escape);
        ASSERT_TRUE(waitActive(kMainTitle).valid());
    };
    centred("the agency settings", [] { desktop::press(Qt::Key_F6); });
    // The sending left the results showing: back to the selection, a document
    // typed, and its "Consultar" cell.
    centred("a document's detail", [&] {
        desktop::press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        load(QStringLiteral("FAC"), QStringLiteral("B000100000045"));
        desktop::press(Qt::Key_Tab, Qt::ShiftModifier);
        desktop::press(Qt::Key_End);
        desktop::press(Qt::Key_Space);
    });
    leave(main);
}
