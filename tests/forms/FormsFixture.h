#pragma once
// The ERP windows' world for a test: settings roots in a temporary folder, an
// installation file, a company database (SQLite, the ERP schema with three
// carriers) reached through a logged-on fake log-on server (user "ana",
// company "Empresa Demo" with id "E1", installation version 16.01.000), the
// application context, recorded message boxes, and no system-information
// service. Each test starts with no main form and no ended run.
#include "app/MessageBoxPresenter.h"
#include "app/uInicializacion.h"
#include "data/ErpSchema.h"
#include "forms/uFrmAncestroInicialERP.h"
#include "foundation/UQvTextHelpers.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvRadUtils.h"
#include "foundation/uQvSysInfoGW.h"
#include "foundation/uQvSysInfoStub.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/db/SqliteBackend.h"
#include "platform/ui/ApplicationShell.h"
#include "platform/win/Installation.h"
#include "support/ContextDoubles.h"
#include "support/FakeLogOn.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

class FormsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldCommon = qgetenv("GENCOT_COMMON_APPDATA");
        qputenv("GENCOT_COMMON_APPDATA", dir.file(QStringLiteral("common")).toUtf8());
        writeInstallation(QString());
        TQvPaths::ResetCache();
        FinalizeRadUtils();
        // Every kind of line is written, so the tests can read them.
        testsupport::writeAll(dir.file(QStringLiteral("common/Quarv/Log.Ini")),
                              "[GLOBAL]\r\nArchivo_Texto_Nivel=65535\r\n");
        TManagedLogFile::ClearThreadData();
        TQvSysInfoStub::SetServiceStateProbe([](int &) { return false; });

        companyDb = dir.file(QStringLiteral("empresa.db"));
        ErpSchema::Create(companyDb);
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        db.execute(QStringLiteral(
            "INSERT INTO GVA24 (ID_GVA24, COD_TRANSP, NOMBRE_TRA, CUIT_TRANS, DOM_TRANS, LOCALIDAD, COD_POSTAL) VALUES "
            "(1, 'T01', 'Transportes del Sur S.A.', '30-71234567-9', 'Ruta 3 km 40', 'Cañuelas', '1814'),"
            "(2, 'T02', 'Fletes Pampa S.R.L.', '30-70987654-1', 'Mitre 1200', 'Lanús', '1824'),"
            "(3, 'T03', 'Logística Atlántica', '30-69876543-2', 'Colón 455', 'Mar del Plata', '7600')"));

        server = std::make_shared<testsupport::FakeLogOn>();
        server->user = std::make_shared<testsupport::FakeUser>(QStringLiteral("ana"), QStringLiteral("U1"));
        server->company = std::make_shared<testsupport::FakeCompany>(
            QStringLiteral("Empresa Demo"), QStringLiteral("E1"), QStringLiteral("E1"),
            RsaEncryptHexText(QStringLiteral("Provider=SQLite;Data Source=") + companyDb));
        server->version = QStringLiteral("16.01.000");
        TLogueoMv::SetCoLogOnFactory([this] { return server; });
        logOn();
    }

    void TearDown() override
    {
        TfrmAncestroInicialERP::SetApplicationMainForm(nullptr);
        platform::ui::ApplicationShell::SetIdleHandler({});
        platform::ui::ApplicationShell::SetExceptionHandler({});
        platform::ui::ApplicationShell::SetHelpHook({});
        platform::ui::ApplicationShell::SetKeyHook({});
        if (platform::ui::ApplicationShell::Terminated()) {
            // Closing a main form asked the event loop to end: a short run of
            // the application's loop takes that request back for later tests.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        platform::ui::ApplicationShell::ResetTerminated();
        Inicializacion = nullptr;
        context.reset();
        TLogueoMv::SetCoLogOnFactory({});
        TQvSysInfoStub::SetServiceStateProbe({});
        TQvSysInfoGateWay::FreeCurrentRecords();
        TQvSysInfoStub::ClearCaches();
        FinalizeRadUtils();
        platform::win::Installation::setFileName(QString());
        qputenv("GENCOT_COMMON_APPDATA", m_oldCommon);
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
    }

    // A new context logged on to the server's current company.
    void logOn()
    {
        Inicializacion = nullptr;
        context.reset();
        context = std::make_unique<testsupport::TestContext>(QStringLiteral("dbForms"));
        QString err;
        ASSERT_TRUE(context->Logueo()->ActivateLogon(1, dir.path(), QStringLiteral("ana"), server->company->id,
                                                     QStringLiteral("100"), err))
            << err.toStdString();
        Inicializacion = context.get();
        ASSERT_NE(context->dbConnection(), nullptr);
    }

    void writeInstallation(const QString &toolbarResetForms)
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Number"), QStringLiteral("4711")},
                           {QStringLiteral("Legislation"), QStringLiteral("ARG")}};
        if (!toolbarResetForms.isEmpty())
            contents.values.append({QStringLiteral("ToolbarResetForms"), toolbarResetForms});
        const QString path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(platform::win::Installation::create(path, contents));
        platform::win::Installation::setFileName(path);
    }

    // A row of the shortcut table for the window class TfrmPruebaBase.
    void storeShortcut(const QString &action, const QString &keys, int orden,
                       const QString &form = QStringLiteral("ACCION;FORM_TfrmPruebaBase"))
    {
        platform::db::SqliteBackend db(companyDb, false);
        db.open();
        db.execute(QStringLiteral("INSERT INTO TRA71 (ID_TRA71, ACCION, FORM, ORDEN, TECLAS, TECLAS_DEF) "
                                  "VALUES ((SELECT COUNT(*) + 1 FROM TRA71), ?, ?, ?, ?, ?)"),
                   {platform::db::DbValue(action), platform::db::DbValue(form), platform::db::DbValue(orden),
                    platform::db::DbValue(keys), platform::db::DbValue(keys)});
    }

    // The whole log written so far.
    QString logText() const
    {
        return QString::fromLatin1(testsupport::readAll(dir.file(QStringLiteral("common/Quarv/Logs/"))
                                                        + TPropertyTextWriter::DefaultFileName()));
    }

    // The per-user settings root.
    QString userRoot() const { return RadUtils()->HKCUPath(); }

    // Shows a window and waits until it is the active one.
    static void showActive(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    testsupport::TempDir dir;
    QString companyDb;
    std::shared_ptr<testsupport::FakeLogOn> server;
    std::unique_ptr<testsupport::TestContext> context;
    TRecordingMessageBox messages;
    QByteArray m_oldCommon;
};
