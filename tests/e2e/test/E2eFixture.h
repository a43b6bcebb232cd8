/*
 * Gives each test a fresh demo installation in its own temporary folder and runs the real driver
 * program on it. The constructor points the environment at that folder, SetUp builds the
 * installation and the input files there, and StartDriver hands the environment on, so test and
 * driver share one company database. A test prepares the database first, then calls RunDriver, or
 * StartDriver and Finish when it must act in between, and finally reads the output, the rows and
 * the folder.
 */
#pragma once
// A demo installation in a temporary folder and the command-line driver
// (gencot-e2e) run on it as a program of its own: what it printed, what the
// company database holds and what its system folder keeps.
#include "cot/uDemoInstallation.h"

#include "data/uControlesMirva.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

class E2eFixture : public ::testing::Test
{
protected:
    E2eFixture()
        : common("GENCOT_COMMON_APPDATA", TDemoInstallation::CommonAppData(dir.path()).toLocal8Bit()),
          user("GENCOT_USER_APPDATA", TDemoInstallation::UserAppData(dir.path()).toLocal8Bit()),
          proxy("http_proxy"), proxyUpper("HTTP_PROXY")
    {}

    void SetUp() override
    {
        // Tests can share one process, so paths and log state kept from an earlier test's folder
        // are dropped before this installation is created.
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
        ASSERT_EQ(TDemoInstallation::Create(dir.path()), TDemoInstallation::Created);
        // EndToEndTest follows these values: Nro_Planta 7 and Nro_Puerta 12 become 007012 in the
        // file's name, and 8:30 becomes 0830 in the file and 083000 in the database.
        testsupport::writeAll(dir.file(QStringLiteral("viaje.txt")),
                              QByteArrayLiteral("Nro_Planta=7\nNro_Puerta=12\nDireccion=C\nHora_Salida=8:30\n"
                                                "Fecha_Salida=12/12/2026\nRazon_Social=Empresa de Demostraci\xc3\xb3n S.A.\n"
                                                "Domicilio=Av. San Mart\xc3\xadn\nNro=1500\nC_Postal=1824\n"
                                                "Localidad=Lan\xc3\xbas\nTipo_Recorrido=U\nPatente_T=AB123CD\n"
                                                "Transporte=T01\n"));
        testsupport::writeAll(dir.file(QStringLiteral("comprobantes.txt")),
                              QByteArrayLiteral("FAC A000100000101\nREM   X000100000020\n\n"));
    }

    void TearDown() override
    {
        TManagedLogFile::ClearThreadData();
        TQvPaths::ResetCache();
    }

    QString System() const { return dir.file(QStringLiteral("system")); }
    QString Data() const { return dir.file(QStringLiteral("data")); }

    std::unique_ptr<TCB4DataBaseMV> Connect()
    {
        auto db = std::make_unique<TCB4DataBaseMV>();
        db->SetConnectionString(QStringLiteral("Provider=SQLite;Data Source=")
                                + TDemoInstallation::CompanyDatabase(dir.path()));
        db->Open();
        return db;
    }

    void PointAgency(const QString &url)
    {
        Connect()->Execute(QStringLiteral("UPDATE GVA123 SET URL = ?"), {platform::db::DbValue(url)});
    }

    QString Value(const QString &sql)
    {
        // The temporary connection is destroyed at the end of this statement while rs is read
        // afterwards, so the result must not need its connection. Rows relies on the same.
        const auto rs = Connect()->OpenQuery(sql);
        return rs->isEmpty() ? QString() : rs->value(0).toString();
    }

    // Every row of a query, its values joined by "|".
    QStringList Rows(const QString &sql)
    {
        QStringList rows;
        const auto rs = Connect()->OpenQuery(sql);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int c = 0; c < rs->columnCount(); ++c)
                values << rs->value(c).toString();
            rows << values.join(u'|');
        }
        return rows;
    }

    // Invoices ready to send, numbered A0002 and eight digits from first on.
    QStringList AddInvoices(int first, int count)
    {
        QStringList numbers;
        auto db = Connect();
        db->StartTransaction();
        // Calls on one database need ranges that do not overlap, because i gives both the ids and
        // the number: 20 becomes id 1020 and A000200000020.
        for (int i = first; i < first + count; ++i) {
            const QString n = QStringLiteral("A0002%1").arg(i, 8, 10, QLatin1Char('0'));
            db->Execute(QStringLiteral("INSERT INTO GVA12 (ID_GVA12, T_COMP, N_COMP, ESTADO, SENIA, ID_A_RENTA, IMPORTE, "
                                       "FECHA_EMIS, COD_CLIENT, COD_TRANSP, COD_VENDED, COD_SUCURS, TCOMP_IN_V, AFEC_STK, "
                                       "ID_DIRECCION_ENTREGA) VALUES (?, 'FAC', ?, 'EMI', 0, 0, 30000, "
                                       "'2026-12-10 00:00:00', '000001', 'T01', '01', '01', 'FR', 1, 1)"),
                        {platform::db::DbValue(1000 + i), platform::db::DbValue(n)});
            // The matching STA14 row is needed for the invoice to be recorded after a sending;
            // SendingFaultsTest removes one to make that fail. NCOMP_IN_S takes the eight digits
            // alone.
            db->Execute(QStringLiteral("INSERT INTO STA14 (ID_STA14, T_COMP, N_COMP, TCOMP_IN_S, NCOMP_IN_S, COD_PRO_CL, "
                                       "ESTADO_MOV, FECHA_MOV, ID_A_RENTA, FILLER, IMPORTE_TOTAL_CON_IMPUESTOS, "
                                       "CANTIDAD_KILOS, COD_TRANSP, ID_DIRECCION_ENTREGA) VALUES (?, 'FAC', ?, 'FR', ?, "
                                       "'000001', 'P', '2026-12-10 00:00:00', 0, '', 36300, 120, 'T01', 1)"),
                        {platform::db::DbValue(1000 + i), platform::db::DbValue(n),
                         platform::db::DbValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')))});
            numbers << n;
        }
        db->Commit();
        return numbers;
    }

    // A documents file of the driver holding those invoices.
    QString WriteDocuments(const QString &name, const QStringList &invoices)
    {
        QByteArray text;
        for (const QString &n : invoices)
            text += "FAC " + n.toLatin1() + '\n';
        testsupport::writeAll(dir.file(name), text);
        return dir.file(name);
    }

    QStringList DriverArguments(const QString &documents) const
    {
        return {dir.path(), TDemoInstallation::User, TDemoInstallation::Company, dir.file(QStringLiteral("viaje.txt")),
                documents};
    }

    // The driver started as a program of its own; with a prefix (a command
    // and its arguments) the driver is started by it.
    std::unique_ptr<QProcess> StartDriver(const QString &documents, const QProcessEnvironment &extra = {},
                                          const QStringList &prefix = {})
    {
        auto p = std::make_unique<QProcess>();
        // This process's environment already holds the folder settings made by the constructor; a
        // variable in extra replaces one of the same name.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extra);
        p->setProcessEnvironment(env);
        const QStringList args = DriverArguments(documents);
        // The prefix's first entry is the program, and the driver's path and arguments follow the
        // prefix's own, so a shell script given as prefix can run the driver as "$@".
        if (prefix.isEmpty())
            p->start(QStringLiteral(GENCOT_TEST_BIN_DIR "/gencot-e2e"), args);
        else
            p->start(prefix.first(), prefix.mid(1) + QStringList{QStringLiteral(GENCOT_TEST_BIN_DIR "/gencot-e2e")} + args);
        return p;
    }

    int Finish(QProcess &p, QString &output, int timeoutMs = 60000)
    {
        // waitForFinished returns false for a process that has already ended, hence the look at
        // its state first.
        EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(timeoutMs));
        output = QString::fromUtf8(p.readAllStandardOutput());
        errors = QString::fromUtf8(p.readAllStandardError());
        // A driver ended by a signal has no exit code of its own; -1 keeps it apart from the
        // driver's 0 and 1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    int RunDriver(QString &output, const QString &documents = QString())
    {
        auto p = StartDriver(documents.isEmpty() ? dir.file(QStringLiteral("comprobantes.txt")) : documents);
        return Finish(*p, output);
    }

    // Waits, within a bound, for a condition other programs make true.
    template<typename F>
    static bool WaitFor(F condition, int timeoutMs = 30000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // The condition runs again every 10 ms on the calling thread, so it may also act, as the
        // random kills in SendingFaultsTest do.
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    // What the sendings left in the system folder besides the installation's own files.
    QStringList Left() const
    {
        QStringList left;
        // Hidden files are listed to catch temporary ones, whose names start with a dot. The
        // turn's lock and the sequence counter match no test here and are not reported. QDir sorts
        // by name, so callers can compare with a fixed list.
        for (const QString &f : QDir(System()).entryList(QDir::Files | QDir::Hidden))
            if (f.startsWith(QLatin1String("TB_")) || f.contains(QLatin1String("FileLogRentas"))
                || f.startsWith(u'.'))
                left << f;
        return left;
    }

    // Must stay declared before the environment members: they are built in declaration order and
    // their initializers read dir.path().
    testsupport::TempDir dir;
    testsupport::ScopedEnv common, user, proxy, proxyUpper;
    QString errors;
};
