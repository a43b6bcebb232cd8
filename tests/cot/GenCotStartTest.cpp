// The program started as the suite starts it, on a demo installation built
// in a temporary folder, with its system-information service running.
#include "cot/GENCOT.h"
#include "cot/UFrmGeneracionCot.h"
#include "cot/uDemoInstallation.h"
#include "cot/uInicializacionsGENCOT.h"

#include "app/MessageBoxPresenter.h"
#include "app/ShapeMv.h"
#include "app/uContextualFunctionBar.h"
#include "app/uFrmLogueoKuvel.h"
#include "app/uISelectableItemListView.h"
#include "app/uQvTouchKeyboard.h"
#include "app/uframeBaseKeyboard.h"
#include "app/ufrmTouchKeyboard.h"
#include "data/uControlesMirva.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/text/Cp1252.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Installation.h"
#include "support/LogFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using platform::win::Installation;

namespace {

// Each test gets its own installation, service process and environment. The program itself runs
// inside the test process through run(), so its global state has to be cleared before and after.
class GenCotStart : public ::testing::Test
{
protected:
    // The two variables are set from the folder's path, which works because dir is declared before
    // them and already exists here.
    GenCotStart()
        : common("GENCOT_COMMON_APPDATA", TDemoInstallation::CommonAppData(dir.path()).toLocal8Bit()),
          user("GENCOT_USER_APPDATA", TDemoInstallation::UserAppData(dir.path()).toLocal8Bit())
    {}

    // Cached paths and log settings are dropped first, or the demo would be built with those of an
    // earlier test. The service starts last because it is given the store that Create has just
    // written.
    void SetUp() override
    {
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
        // A failed build leaves SetUp here, with no service started; TearDown still runs and copes
        // with that.
        ASSERT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::Created);
        Installation::setFileName(TDemoInstallation::InstallationFile(dir.path()));
        TQvSysInfoStub::ClearCaches();
        startService();
    }

    void TearDown() override
    {
        // The process is not running when SetUp stopped early. Waiting after the kill makes sure
        // that it has let go of its files before the folder is removed.
        if (service.state() != QProcess::NotRunning) {
            service.kill();
            service.waitForFinished(5000);
        }
        // From here on, process-wide state is put back: records, caches, endpoint, probe,
        // parameters, the terminated flag and the installation file. Any of them left behind would
        // reach the next test.
        TQvSysInfoGateWay::FreeCurrentRecords();
        TQvSysInfoStub::ClearCaches();
        TQvSysInfoStub::SetEndpoint(QString(), 0);
        TQvSysInfoStub::SetServiceStateProbe({});
        platform::win::CommandLine::clear();
        platform::ui::ApplicationShell::ResetTerminated();
        Installation::setFileName(QString());
        TManagedLogFile::ClearThreadData();
        TQvPaths::ResetCache();
    }

    // Port 0 lets the system pick a free port, so parallel runs don't collide. The service
    // announces its choice on standard output, and the client is pointed there.
    void startService()
    {
        const QString program = QStringLiteral(GENCOT_TEST_BIN_DIR "/qvsysinfo-service");
        service.start(program, {QStringLiteral("--store"), TDemoInstallation::SysInfoStore(dir.path()),
                                QStringLiteral("--port"), QStringLiteral("0")});
        ASSERT_TRUE(service.waitForStarted(10000));
        QByteArray out;
        // Output can arrive in pieces, so it is gathered until a line is complete. The loop also
        // ends when nothing comes for ten seconds or the process dies, and then the match below
        // fails and prints what was read.
        while (!out.contains('\n') && service.waitForReadyRead(10000))
            out += service.readAllStandardOutput();
        const auto match = QRegularExpression(QStringLiteral("LISTENING (\\d+)")).match(QString::fromLatin1(out));
        ASSERT_TRUE(match.hasMatch()) << out.constData();
        TQvSysInfoStub::SetEndpoint(QStringLiteral("127.0.0.1"), quint16(match.captured(1).toUInt()));
    }

    // The program name goes in front as on a real command line, so element 0 of the parameters
    // becomes argument 1. The call blocks until the program ends, which is why the tests act from
    // timers.
    int run(const QStringList &parameters)
    {
        platform::win::CommandLine::keep(QStringList{QStringLiteral("gencot")} + parameters);
        return RunGenCot();
    }

    QString log() const
    {
        return testsupport::logFilesText(TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Logs"));
    }

    // Changes the row with ID_Version 2 over a connection of its own, which goes away on return
    // and so is not left open when the program starts.
    void setStoredVersion(const QString &version)
    {
        TCB4DataBaseMV db;
        db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                               + TDemoInstallation::CompanyDatabase(dir.path()));
        db.Open();
        db.Execute(QStringLiteral("UPDATE [Version] SET [Version] = ? WHERE [ID_Version] = 2"), {version});
    }

    // The order of these members matters: the environment entries need the folder's path when they
    // are built, and on destruction they and the process go before the folder does.
    testsupport::TempDir dir;
    testsupport::ScopedEnv common;
    testsupport::ScopedEnv user;
    QProcess service;
};

TEST_F(GenCotStart, DemoOpensTheMainWindowAndEndsWithZeroWhenTheUserLeaves)
{
    TRecordingMessageBox box;
    // The user closes the window once it shows, and answers Yes to the exit question.
    bool shown = false;
    // run() does not return while the window is open, so the closing has to come from a timer
    // served by the program's own event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The timer also ticks during the start-up, when the window does not exist yet or is still
        // hidden; those ticks do nothing.
        if (frmMain && frmMain->isVisible()) {
            shown = true;
            EXPECT_EQ(frmMain->windowTitle(), QStringLiteral("Generación Archivo de Transporte de Bienes - Rentas Bs.As."));
            frmMain->close();
        }
    });
    closer.start(20);
    EXPECT_EQ(run(TDemoInstallation::CommandLine()), 0);
    // Without this check, a program that ended with 0 before showing its window would pass.
    EXPECT_TRUE(shown);
    // Stops the test when the count differs, since the lines below index the first request.
    ASSERT_EQ(box.Requests.size(), 1);
    EXPECT_EQ(box.Requests[0].Text,
              QStringLiteral("Desea salir del proceso Generación de Archivo Transp. de Bienes-Rentas Bs.As.?"));
    EXPECT_EQ(box.Requests[0].Buttons(), (QList<int>{IDYES, IDNO}));
    // The global pointer must be cleared with the window, or later code and the next start would
    // see a dead form.
    EXPECT_EQ(frmMain, nullptr);
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("TInitApp.Inicializar: ingreso de demo a la empresa DEMO")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TInitApp.CheckDataVersion: versión de datos 1601000 correcta")));
    EXPECT_TRUE(text.contains(QStringLiteral("TInitApp.CargarSplashEspera 0001 DORVIKA")));
    // Log-off before the connections go.
    EXPECT_LT(text.indexOf(QStringLiteral("DeactivateLogon")), text.indexOf(QStringLiteral("Free FdbConnection")));
    // The named connection must also have left the registry, where a later start would otherwise
    // find it.
    EXPECT_EQ(TCB4DatabaseMV_SQL::FindDatabase(QStringLiteral("dbgenCOT")), nullptr);
    // The units end at the program's end, after the context, each with its lines.
    qsizetype at = text.indexOf(QStringLiteral("Free FdbConnection"));
    // The units are checked in this order, each search starting where the previous match was
    // found, so a line that appears too early does not count.
    for (const char *unit : {"TQvSysInfoGateWay.FreeCurrentRecords", "TQvRepositoryImages.finalization",
                             "TRadUtils.finalization", "TInternacionalizacion.finalization"}) {
        const qsizetype next = text.indexOf(QString::fromLatin1(unit), at);
        EXPECT_GT(next, at) << unit;
        // A missing line gives -1, and max keeps the last good position: with at 500 and next -1,
        // the check fails but the remaining units are still searched from 500.
        at = std::max(at, next);
    }
}

// Qt's own texts are Spanish from the start: a field's context menu reads
// "Deshacer ... Pegar", with no file dialog or preview opened before.
TEST_F(GenCotStart, FieldsContextMenuReadsSpanish)
{
    TRecordingMessageBox box;
    QStringList entradas;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!frmMain || !frmMain->isVisible())
            return;
        // Stopped before anything else, so the entries are collected once even if closing the
        // window runs the event loop again for the exit question.
        closer.stop();
        auto *campo = frmMain->findChild<QLineEdit *>(QStringLiteral("txtRazonSocial"));
        // If the field is not found the list stays empty and the comparison at the end fails, but
        // the window is still closed, so the test does not hang.
        if (campo) {
            // Qt hands ownership of this menu to the caller.
            std::unique_ptr<QMenu> menu(campo->createStandardContextMenu());
            // Shortcut and mnemonic are cut off: a text such as "&Copiar" followed by a tab and
            // "Ctrl+C" becomes "Copiar".
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    entradas << a->text().section(u'\t', 0, 0).remove(u'&');
        }
        frmMain->close();
    });
    closer.start(20);
    EXPECT_EQ(run(TDemoInstallation::CommandLine()), 0);
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("Deshacer"), QStringLiteral("Rehacer"), QStringLiteral("Cortar"),
                                     QStringLiteral("Copiar"), QStringLiteral("Pegar"), QStringLiteral("Borrar"),
                                     QStringLiteral("Seleccionar todo")}))
        << entradas.join(u'|').toStdString();
}

// Each case spoils one thing in an otherwise valid start: the user, the menu or the data version.
// The start must then show one box and return a non-zero code.
TEST_F(GenCotStart, FailedStartsShowTheirMessageAndEndNonZero)
{
    const struct
    {
        const char *name;
        QString user;
        QString menu;
        // Empty means that the database keeps the version it was built with.
        QString storedVersion;
        QString text;
        TMessageIcon icon;
    } cases[] = {
        {"unknown user", QStringLiteral("nadie"), TDemoInstallation::MenuId, QString(),
         QStringLiteral("Fallo el logueo a la base de datos."), TMessageIcon::Error},
        {"menu the user may not open", TDemoInstallation::User, QString(), QString(),
         QStringLiteral("No posee acceso al proceso."), TMessageIcon::Error},
        {"newer data", TDemoInstallation::User, TDemoInstallation::MenuId, QStringLiteral("1602000"),
         QStringLiteral("Verifique que la versión de datos sea la correcta o que no se encuentre modificada la "
                        "estructura"),
         TMessageIcon::None},
    };
    // The cases share one installation and one process, so whatever a case changes is put back at
    // the end of its pass.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.storedVersion.isEmpty())
            setStoredVersion(c.storedVersion);
        // A new recorder per case, so the count of one below does not include boxes from the case
        // before.
        TRecordingMessageBox box;
        QStringList args = TDemoInstallation::CommandLine(c.user);
        // Position 4 of the demo's parameters holds the menu. The second case leaves it empty,
        // which is what makes the access check refuse.
        args[4] = c.menu;
        EXPECT_NE(run(args), 0);
        ASSERT_EQ(box.Requests.size(), 1);
        EXPECT_EQ(box.Requests[0].Text, c.text);
        EXPECT_EQ(box.Requests[0].Icon(), c.icon);
        EXPECT_EQ(box.Requests[0].Buttons(), QList<int>{IDOK});
        // Log-on errors have no title; the application's handler shows its title.
        if (c.icon == TMessageIcon::Error)
            EXPECT_EQ(box.Requests[0].Title, QString());
        else
            EXPECT_EQ(box.Requests[0].Title, GenCotTitulo);
        // Back to the version the program accepts, so a case added after this one does not fail
        // for the wrong reason.
        if (!c.storedVersion.isEmpty())
            setStoredVersion(QStringLiteral("1601000"));
        // The failed start may leave the application marked as terminated, and the next run() in
        // this process must not begin in that state.
        platform::ui::ApplicationShell::ResetTerminated();
    }
}

// The touch log-on driven as a user would: the on-screen keyboard for the
// name and the password, then the company's card; the start-up goes on to
// create the program's windows.
TEST_F(GenCotStart, RestaurantMenuLogsOnThroughTheTouchScreen)
{
    TRecordingMessageBox box;
    // A trail of what the driver met, compared as a whole at the end. Each wrong turn adds a
    // different text, so the failure message shows where the log-on went astray.
    QStringList seen;
    bool drove = false;
    QElapsedTimer clock;
    clock.start();
    QTimer driver;
    // The log-on dialog blocks run(), so the whole dialogue is played from this timer, in one tick
    // once the form is ready. Later ticks just wait for the main window.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // A guard against hanging: after a minute the open dialogs are rejected and the program is
        // told to end with 2, so both the exit code and the trail fail.
        if (clock.elapsed() > 60000) {
            seen << QStringLiteral("timed out");
            // Terminating alone might not be enough while a dialog is running its own event loop,
            // so the dialogs are closed first.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->done(QDialog::Rejected);
            platform::ui::ApplicationShell::Terminate(2);
            return;
        }
        // Once logged on, a main window (when the program has one) is closed again.
        if (drove) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow *>(w) && w->isVisible())
                    platform::ui::ApplicationShell::Terminate(0);
            return;
        }
        TfrmLogueoKuvel *view = nullptr;
        // The form must be active as well as visible, because the keys typed below go to the
        // focused field and focus needs an active window.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *v = qobject_cast<TfrmLogueoKuvel *>(w); v && v->isVisible() && v->isActiveWindow())
                view = v;
        if (!view)
            return;
        // Set before the first click. The clicks and the wait below process events, so this timer
        // can fire again in the middle, and without the flag a second log-on would start inside
        // the first.
        drove = true;
        seen << (view->grpContainerUser->isVisible() ? QStringLiteral("user page") : QStringLiteral("company page"));
        // Emptied so that the touched keys alone make up the name, whatever the form had filled
        // in.
        view->edtUser->clear();
        view->edtUser->setFocus();
        // The click brings up the on-screen keyboard, so it has to come before the frame with the
        // keys is fetched below.
        QTest::mouseClick(view->FunctionBar()->GetButton(view->actTeclado), Qt::LeftButton);
        TframeBaseKeyboard *keys = view->KeyBoard()->Form()->CurrentFrame();
        // Keys are found by name and touched at their centre, as a finger would, instead of
        // sending key events to the field.
        const auto touch = [&](const char *name) {
            TShapeMv *k = keys->Key(QString::fromLatin1(name));
            QTest::mouseClick(k, Qt::LeftButton, Qt::NoModifier, k->rect().center());
        };
        for (const char *k : {"shpD", "shpE", "shpM", "shpO", "shpEnter"})
            touch(k);
        // Enter in the name becomes a Tab, which arrives through the event queue.
        (void)QTest::qWaitFor([&] { return view->edtPass->hasFocus(); }, 2000);
        seen << (view->edtPass->hasFocus() ? QStringLiteral("Enter moved to the password") : QStringLiteral("focus stayed"));
        // The same keys again, as the demo's password equals its user name. This time Enter
        // submits the log-on, which must bring up the company page.
        for (const char *k : {"shpD", "shpE", "shpM", "shpO", "shpEnter"})
            touch(k);
        // With no company page there is no card to touch. Rejecting the form lets the start end at
        // once instead of waiting for the one-minute guard.
        if (!view->grpContainerCompanies->isVisible()) {
            seen << QStringLiteral("no company page");
            view->done(QDialog::Rejected);
            return;
        }
        QAbstractItemView *grid = view->CompanyGrid()->InnerControl();
        seen << QStringLiteral("%1 company").arg(grid->model()->rowCount());
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view, whose frame would shift it.
        const QRect card = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, card.center());
    });
    driver.start(50);
    QStringList args = TDemoInstallation::CommandLine();
    // With this menu the start is expected to ask through the touch screen instead of logging on
    // from the parameters.
    args[4] = QStringLiteral("1765");
    EXPECT_EQ(run(args), 0);
    driver.stop();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("user page"), QStringLiteral("Enter moved to the password"),
                                 QStringLiteral("1 company")}));
    // value(0) gives an empty entry when there is no request, so building the message is valid in
    // the passing case too.
    EXPECT_TRUE(box.Requests.isEmpty()) << box.Requests.value(0).Text.toStdString();
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("TInitApp.CheckDataVersion: versión de datos 1601000 correcta")));
    EXPECT_TRUE(text.contains(QStringLiteral("TInitApp.RunPostLogonSequence: CrearFormularios"))) << text.toStdString();
}

TEST_F(GenCotStart, ProgramReadsTheSuiteParametersAsGivenNotAsQtLeavesThem)
{
    // Qt takes "-reverse" for itself; read after Qt, the user would be the
    // company and the log-on would fail with a box no one answers here.
    platform::text::IniFile services(TDemoInstallation::CommonAppData(dir.path()) + QStringLiteral("/Quarv/Services.Ini"));
    // Written before the start because the program is a separate process that can learn of it from
    // the file alone.
    ASSERT_TRUE(services.writeInteger(QStringLiteral("SysInfoService"), QStringLiteral("ReattemptsSleep"), 0));
    QProcess program;
    // A separate process does not share the installation file name set in SetUp, so it gets it
    // through a variable. The copied environment also carries the common folder, where log() looks
    // for the program's lines.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GENCOT_INSTALLATION"), TDemoInstallation::InstallationFile(dir.path()));
    // Lets the program create its windows on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    QStringList args = TDemoInstallation::CommandLine();
    // Takes the first position, so if Qt removed it, every later parameter would move up one
    // place.
    args[0] = QStringLiteral("-reverse");
    program.start(QStringLiteral(GENCOT_TEST_BIN_DIR "/gencot"), args);
    ASSERT_TRUE(program.waitForStarted(10000));
    // Logged on as the parameters say, the program opens its main window and
    // waits for the user; the test ends it.
    QElapsedTimer waited;
    waited.start();
    // Ends on the log line of the shown window, after a minute, or when the program stops by
    // itself. waitForFinished serves as the pause between looks and also notices an early end.
    while (!log().contains(QStringLiteral("TfrmMain.FormShow")) && waited.elapsed() < 60000
           && program.state() != QProcess::NotRunning)
        program.waitForFinished(100);
    // Read before the kill, since afterwards the state is the same whether the program was waiting
    // or had failed.
    const bool running = program.state() != QProcess::NotRunning;
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(running) << "the program ended before the user closed it";
    EXPECT_TRUE(log().contains(QStringLiteral("ingreso de demo a la empresa DEMO")));
    EXPECT_TRUE(log().contains(QStringLiteral("TfrmMain.FormShow")));
}

// Uses the context alone, without starting the program, so the folders are seen to come from the
// service that SetUp started.
TEST_F(GenCotStart, ContextReadsTheDemoFoldersFromTheService)
{
    TInicializacionVexa context;
    const QString root = QDir(dir.path()).absolutePath();
    EXPECT_EQ(context.WorkingDir(), root + QStringLiteral("/trabajo/"));
    EXPECT_EQ(context.CommonClientDir(), root + QStringLiteral("/common/"));
    EXPECT_EQ(context.Legislacion(), lArg);

    // An unreachable service is logged and gives empty folders.
    TQvSysInfoGateWay::FreeCurrentRecords();
    // The folders were already read above, so without clearing both the records and the caches the
    // old answers could hide the failure.
    TQvSysInfoStub::ClearCaches();
    TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
    EXPECT_EQ(context.WorkingDir(), QString());
    EXPECT_EQ(context.CommonClientDir(), QString());
    EXPECT_TRUE(log().contains(QStringLiteral("TInicializacion.WorkingDir")));
}

// Stands outside the fixture because it tests the building itself, so it clears the cached paths
// and log data at both ends on its own.
TEST(DemoInstallation, BuildsTheInstallationInOneFolder)
{
    testsupport::TempDir dir;
    testsupport::ScopedEnv common("GENCOT_COMMON_APPDATA");
    TQvPaths::ResetCache();
    TManagedLogFile::ClearThreadData();
    ASSERT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::Created);
    const QString root = QDir(dir.path()).absolutePath();

    // The installation file, the company database and the stand-in agency's
    // settings (both hold the agency's password) are their owner's only.
    for (const QString &privado : {TDemoInstallation::InstallationFile(root), TDemoInstallation::CompanyDatabase(root),
                                   TDemoInstallation::AgencyFolder(root) + QStringLiteral("/agencia.ini")}) {
        const QFile::Permissions perms = QFile::permissions(privado);
        // The mask keeps the read and write bits of group and others; the result must be empty,
        // while the owner's bits are ignored.
        EXPECT_EQ(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions())
            << privado.toStdString();
    }
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/appdata/common/Quarv/Log.Ini")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/system")).isDir());
    // A file that can't be opened gives empty bytes, so the check below fails normally.
    const QByteArray basic = [&] {
        QFile f(root + QStringLiteral("/sysinfo/clients/0001/basic.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(basic.contains("TipoSistema=DORVIKA<S>\r\n"));

    TCB4DataBaseMV db;
    db.SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + TDemoInstallation::CompanyDatabase(root));
    db.Open();
    EXPECT_EQ(db.OpenQuery(QStringLiteral("SELECT [SIGLAS_CUI] FROM [GVA16]"))->value(0).toString(),
              QStringLiteral("CUIT"));

    // Building again over an existing demo leaves it as it is.
    EXPECT_EQ(db.OpenQuery(QStringLiteral("SELECT COUNT(*) FROM [Version]"))->value(0).toInt32(), 2);
    // Marks the existing invoices with 77, so a second build that replaced or added rows would
    // show up in the count below.
    db.Execute(QStringLiteral("UPDATE GVA12 SET ID_A_RENTA = 77"));
    // Closed during the second build, and opened again to read what is really in the file.
    db.Close();
    EXPECT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::DemoExists);
    db.Open();
    // Counting the rows that differ must give 0. A row whose value had become null would not be
    // counted, since a comparison with null is not true in SQL.
    EXPECT_EQ(db.OpenQuery(QStringLiteral("SELECT COUNT(*) FROM GVA12 WHERE ID_A_RENTA <> 77"))->value(0).toInt32(), 0);
    db.Close();
    TManagedLogFile::ClearThreadData();
    TQvPaths::ResetCache();
}

} // namespace

namespace {

// The notice of a changed agency address ends with the whole command back,
// on a line of its own, that a terminal takes as it stands.
TEST(AvisoAgenciaCambiada, EndsWithTheWholeCommandOnItsOwnLine)
{
    struct Case
    {
        const char *name;
        QString program, folder, command;
    };
    // An empty folder must add no argument, not even a trailing space. Plain paths stay unquoted,
    // and a path with a space goes in single quotes. A quote inside closes the string, adds an
    // escaped quote and opens it again, so d'Ana becomes d'\''Ana.
    const Case cases[] = {
        {"beside the clone", QStringLiteral("build/bin/gencot-demo"), QString(),
         QStringLiteral("build/bin/gencot-demo --restore-agency")},
        {"a demo folder named", QStringLiteral("build/bin/gencot-demo"), QStringLiteral("/tmp/demo-2"),
         QStringLiteral("build/bin/gencot-demo --restore-agency /tmp/demo-2")},
        {"spaces and a quote", QStringLiteral("/opt/mi build/bin/gencot-demo"), QStringLiteral("/home/a/demo d'Ana"),
         QStringLiteral("'/opt/mi build/bin/gencot-demo' --restore-agency '/home/a/demo d'\\''Ana'")},
    };
    // EXPECT with the case's name, instead of ASSERT, lets the remaining cases run after a
    // failure.
    for (const Case &c : cases) {
        const QString url = QStringLiteral("https://cot.example.com/x");
        // The notice is split into lines because the command must be the whole of the last one: a
        // prefix or a full stop would break it when pasted.
        const QStringList lines = AvisoAgenciaCambiada(url, c.program, c.folder).split(u'\n');
        EXPECT_EQ(lines.last(), c.command) << c.name;
        EXPECT_TRUE(lines.first().contains(u'"' + url + u'"')) << c.name;
    }
}

} // namespace
