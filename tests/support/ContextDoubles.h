#pragma once
// Test doubles around the application context: a log-on host that shows
// nothing and turns the halt into an exception, and a context with the
// program's names but a database name of the test's own.
// Header only: the app and cot test programs link the application library.
#include "app/uInicializacion.h"
#include "app/uLogueoMV.h"

#include <memory>

namespace testsupport {

class QuietHost : public TLogueoHost
{
public:
    void ProcessMessages() override {}
    void BringToFront() override {}
    qint32 WindowHandle() override { return 0; }
    [[noreturn]] void Halt(int exitCode) override { throw exitCode; }
};

class TestContext : public TInicializacion
{
public:
    explicit TestContext(QString databaseName, std::shared_ptr<TLogueoHost> host = std::make_shared<QuietHost>())
        : TInicializacion(std::move(host)), m_databaseName(std::move(databaseName))
    {}
    QString GetShortCutTableName() override { return QStringLiteral("TRA71"); }
    QString GetNameModuleConfigKeys() override { return QStringLiteral("ACCION;FORM"); }
    QString GetIdxAccionForm() override { return QStringLiteral("Vexa"); }
    QString GetDatabaseName() override { return m_databaseName; }

private:
    QString m_databaseName;
};

} // namespace testsupport
