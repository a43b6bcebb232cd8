/*
 * Gives tests of the main window a complete program environment and takes it down again
 * afterwards. The virtual hooks are read while SetUp runs, so a derived fixture changes the agency
 * address or the modules by overriding them. SetUp stops short of the window: a test first adjusts
 * the server or the data and then opens it. From there it drives the window and compares the
 * recorded messages or the company database. Much of the state is global, so teardown has to reset
 * each hook that was set.
 */
#pragma once
// The main window as the start-up makes it, on the demo company's database
// in a temporary folder: settings roots, an installation file, a fake log-on
// server (user "ana", company "Empresa Demo", the system folder with the two
// transformation files, installed modules as the test says), the program's
// context, the data module, recorded message boxes, a fixed clock.
#include "cot/UFrmGeneracionCot.h"
#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"

#include "app/MessageBoxPresenter.h"
#include "app/uInicializacion.h"
#include "data/uControlesMirva.h"
#include "forms/uFrmAncestroInicialERP.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvRadUtils.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/Installation.h"
#include "platform/win/SystemClock.h"
#include "support/ContextDoubles.h"
#include "support/FakeLogOn.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    // Both environment roots are redirected while the fixture is constructed, before SetUp makes
    // any path lookup.
    MainWindowFixture()
        : common("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("common")).toUtf8()),
          user("GENCOT_USER_APPDATA", dir.file(QStringLiteral("user")).toUtf8())
    {}

    // The agency settings row's URL; a closed port unless a test says otherwise.
    virtual QString AgencyUrl() const { return QStringLiteral("http://127.0.0.1:9/upload"); }
    // The installation's modules ("X": the typed carrier CUIT).
    virtual QString Modulos() const { return QString(); }

    void SetUp() override
    {
        // Drops paths cached by an earlier test, which would otherwise point into a folder that is
        // gone.
        TQvPaths::ResetCache();
        FinalizeRadUtils();
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("4711")},
                           {QStringLiteral("Legislation"), QStringLiteral("ARG")}};
        ASSERT_TRUE(platform::win::Installation::create(dir.file(QStringLiteral("installation.ini")), contents));
        platform::win::Installation::setFileName(dir.file(QStringLiteral("installation.ini")));
        // Freezes the time at 09:15 on 12/12/2026, so results that depend on the date repeat.
        platform::win::SystemClock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 15)); });

        companyDb = dir.file(QStringLiteral("empresa.db"));
        TDemoInstallation::CreateCompanyDatabase(companyDb, AgencyUrl());
        QDir().mkpath(sistema());
        for (const char *name : {"TransformationCOT.xtr", "TransformationError.xtr"})
            QFile::copy(QStringLiteral(GENCOT_TEST_SOURCE_DIR "/resources/") + QString::fromLatin1(name),
                        QDir(sistema()).filePath(QString::fromLatin1(name)));

        server = std::make_shared<testsupport::FakeLogOn>();
        server->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ana"), QStringLiteral("U1"));
        server->company = std::make_shared<testsupport::FakeCompany>(
            QStringLiteral("Empresa Demo"), QStringLiteral("E1"), QStringLiteral("E1"),
            RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + companyDb));
        server->version = QStringLiteral("16.01.000");
        server->systemDir = sistema();
        server->installedModules = Modulos();
        TLogueoMv::SetCoLogOnFactory([this] { return server; });
        context = std::make_unique<testsupport::TestContext>(QStringLiteral("dbgenCOT"));
        QString err;
        // Log-on comes first, then the global context, the connection and finally the data module,
        // since each step builds on the one before.
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), QStringLiteral("E1"),
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        Inicializacion = context.get();
        ASSERT_NE(context->dbConnection(), nullptr);
        dm.reset(platform::ui::TDataModule::Create<TdmGenCOT>());
        // Short limits keep a test against an unreachable agency from hanging.
        dm->ConnectTimeout = std::chrono::seconds(5);
        dm->RequestTimeout = std::chrono::seconds(5);
    }

    void TearDown() override
    {
        // Reverse order of creation: the window holds a plain pointer to the data module, and the
        // data module was made under the context. The global is cleared before the context it
        // points at is destroyed.
        window.reset();
        dm.reset();
        platform::ui::ApplicationShell::SetIdleHandler({});
        platform::ui::ApplicationShell::SetExceptionHandler({});
        platform::ui::ApplicationShell::SetHelpHook({});
        platform::ui::ApplicationShell::SetKeyHook({});
        platform::ui::ApplicationShell::ResetTerminated();
        Inicializacion = nullptr;
        context.reset();
        TLogueoMv::SetCoLogOnFactory({});
        TQvSysInfoStub::SetServiceStateProbe({});
        TQvSysInfoGateWay::FreeCurrentRecords();
        TQvSysInfoStub::ClearCaches();
        FinalizeRadUtils();
        platform::win::SystemClock::setSource({});
        platform::win::Installation::setFileName(QString());
        TQvPaths::ResetCache();
    }

    QString sistema() const { return dir.file(QStringLiteral("sistema")); }

    // Makes the window and shows it as the start-up does.
    virtual void Abrir()
    {
        // On a second call the new window is built before the old one is deleted, so both exist
        // for a moment.
        window.reset(TfrmMain::Create<TfrmMain>(nullptr, dm.get()));
        window->show();
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        // A fatal assertion leaves only this helper; the calling test carries on unless it checks
        // for the failure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Runs a statement on the company database.
    QString Valor(const QString &sql)
    {
        // Returns the first column of the first row as text, or an empty string when the query
        // finds no rows.
        const auto rs = context->dbConnection()->OpenQuery(sql);
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }
    void Ejecutar(const QString &sql) { context->dbConnection()->Execute(sql); }

    QStringList Textos() const
    {
        QStringList t;
        for (const auto &r : messages.Requests)
            t << r.Text;
        return t;
    }

    // Must stay ahead of common and user, whose initialisers take their paths from it; members are
    // initialised in the order of declaration.
    testsupport::TempDir dir;
    testsupport::ScopedEnv common;
    testsupport::ScopedEnv user;
    QString companyDb;
    std::shared_ptr<testsupport::FakeLogOn> server;
    std::unique_ptr<testsupport::TestContext> context;
    TRecordingMessageBox messages;
    std::unique_ptr<TdmGenCOT> dm;
    std::unique_ptr<TfrmMain> window;
};
