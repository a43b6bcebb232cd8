/*
 * Gives the tests a transport-file module ready to generate: SetUp builds the demo database, opens
 * a connection under the name "dbgenCOT", fixes the clock and fills in a complete departure. A
 * test then selects invoices with Cargar, runs the module, and reads the stored results through
 * Query or Value. Files go to the folder returned by work(), inside the temporary directory.
 * Message boxes land in the recorder, so a test can check them afterwards. TearDown undoes the
 * process-wide parts in reverse order.
 */
#pragma once
// The COT data module on the demo company's database in a temporary folder,
// registered as "dbgenCOT", with a fixed clock and recorded message boxes.
#include "cot/uDemoInstallation.h"
#include "cot/udmGeneracionCOT.h"

#include "app/MessageBoxFlags.h"
#include "app/MessageBoxPresenter.h"
#include "foundation/Exceptions.h"
#include "data/uControlesMirva.h"
#include "platform/db/SqliteBackend.h"
#include "platform/win/SystemClock.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform::db;

// Replaces the module lookup, so a test decides by a flag whether module X exists.
class TdmGenCOTPrueba : public TdmGenCOT
{
public:
    using TdmGenCOT::TdmGenCOT;
    bool ModuloX = false;

protected:
    // Letters other than X are reported as absent whatever the flag says.
    bool ExisteModulo(QChar Modulo) const override { return Modulo == u'X' && ModuloX; }
};

class CotFixture : public ::testing::Test
{
protected:
    // The URL of the agency settings row; a closed port unless a test says otherwise.
    virtual QString AgencyUrl() const { return QStringLiteral("http://127.0.0.1:9/upload"); }

    // The database file must exist before the connection opens, and the clock is fixed before the
    // module is created, so nothing the module does sees the real date.
    void SetUp() override
    {
        file = dir.file(QStringLiteral("empresa.db"));
        TDemoInstallation::CreateCompanyDatabase(file, AgencyUrl());
        conn = std::make_unique<TCB4DataBaseMV>();
        conn->SetDatabaseName(QStringLiteral("dbgenCOT"));
        conn->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn->Open();
        // The same day as Fecha_Salida below, so the departure date equals today on whatever day
        // the tests run.
        platform::win::SystemClock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(9, 0)); });
        QDir().mkpath(work());
        dm.reset(platform::ui::TDataModule::Create<TdmGenCOTPrueba>());
        dm->PathFile = work();
        dm->Nro_Planta = 7;
        dm->Nro_Puerta = 12;
        dm->SetDireccion(QStringLiteral("C"));
        dm->SetHora_Salida(QStringLiteral("8:30"));
        dm->Fecha_Salida = QDateTime(QDate(2026, 12, 12), QTime(0, 0));
        dm->SetRazon_Social(QStringLiteral("Empresa de Demostración S.A."));
        dm->SetDomicilio(QStringLiteral("Av. San Martín"));
        dm->SetNro(QStringLiteral("1500"));
        dm->SetPiso(QStringLiteral("2"));
        dm->SetDto(QStringLiteral("B"));
        dm->C_Postal = QStringLiteral("1824");
        dm->SetLocalidad(QStringLiteral("Lanús"));
        dm->SetTipo_Recorrido(QStringLiteral("U"));
        dm->SetR_Localidad(QStringLiteral("Lanús"));
        dm->SetR_Calle(QStringLiteral("Hipólito Yrigoyen"));
        dm->SetR_Ruta(QString());
        dm->SetPatente_T(QStringLiteral("AB123CD"));
        dm->SetPatente_A(QStringLiteral("XYZ987"));
        dm->Transporte = QStringLiteral("T01");
    }

    void TearDown() override
    {
        // The module goes before the connection it was created over.
        dm.reset();
        conn.reset();
        platform::win::SystemClock::setSource({});
    }

    QString work() const { return dir.file(QStringLiteral("sistema")); }

    // Loads documents into the selection grid without questions, in order.
    void Cargar(const QList<QPair<QString, QString>> &docs)
    {
        dm->Tipo_Carga = 3;
        for (const auto &d : docs)
            ASSERT_TRUE(dm->CargarManualEnGrilla(d.first, d.second)) << d.second.toStdString();
    }

    // Runs a statement on the company database, outside the module's connection.
    platform::db::RecordsetPtr Query(const QString &sql)
    {
        return conn->OpenQuery(sql);
    }
    QString Value(const QString &sql)
    {
        const auto rs = Query(sql);
        // A query without rows gives a null string, so a test can't tell it from a null field by
        // this call alone.
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }

    // Declared first and therefore destroyed last: the folder outlives the connection and the
    // module that have files in it.
    testsupport::TempDir dir;
    QString file;
    std::unique_ptr<TCB4DataBaseMV> conn;
    TRecordingMessageBox messages;
    std::unique_ptr<TdmGenCOTPrueba> dm;
};
