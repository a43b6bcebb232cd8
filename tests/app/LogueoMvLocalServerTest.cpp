// The log-on client against the installation's own server: the connection
// strings travel enciphered as hexadecimal text and are deciphered here.
#include "app/uLogueoMV.h"
#include "platform/win/Installation.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::win::Installation;

namespace {

class QuietHost : public TLogueoHost
{
public:
    [[noreturn]] void Halt(int exitCode) override { throw exitCode; }
};

class LogueoMvLocalServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::win::InstallationContents contents;
        contents.values = {{QStringLiteral("Identification"), QStringLiteral("INST-7")},
                           {QStringLiteral("SystemName"), QStringLiteral("SISTEMA")},
                           {QStringLiteral("SystemConnectionString"), kSystem},
                           {QStringLiteral("CommonDir"), QStringLiteral("comun")}};
        platform::win::InstallationUser user;
        user.logOnName = QStringLiteral("ANA");
        user.id = QStringLiteral("U1");
        user.name = QStringLiteral("Ana");
        user.companies = {QStringLiteral("*")};
        user.menus = {QStringLiteral("2100")};
        platform::win::InstallationCompany company;
        company.code = QStringLiteral("EMP1");
        company.id = QStringLiteral("E1");
        company.dataDir = QStringLiteral("EMP1");
        company.connectionString = kCompany;
        contents.users = {user};
        contents.companies = {company};
        path = dir.file(QStringLiteral("installation.ini"));
        ASSERT_TRUE(Installation::create(path, contents));
        Installation::setFileName(path);
    }
    void TearDown() override { Installation::setFileName(QString()); }

    bool logOn(TLogueoMv &logueo, const QString &user, const QString &menu, QString &err)
    {
        return logueo.ActivateLogon(3, dir.path(), user, QStringLiteral("EMP1"), menu, err);
    }

    const QString kCompany = QStringLiteral("Driver=SQLite;Database=/srv/emp1.db;Password=ñandú;Extra=\"a=b\"");
    const QString kSystem = QStringLiteral("Driver=SQLite;Database=/srv/sistema.db");
    testsupport::TempDir dir;
    QString path;
};

TEST_F(LogueoMvLocalServer, LogsOnAndDeciphersBothConnectionStrings)
{
    TLogueoMv logueo(std::make_shared<QuietHost>());
    QString err;
    ASSERT_TRUE(logOn(logueo, QStringLiteral("ana"), QStringLiteral("2100"), err)) << err.toStdString();
    EXPECT_EQ(logueo.ActiveUserName(), QStringLiteral("Ana"));
    EXPECT_EQ(logueo.ActiveCompanyId(), QStringLiteral("E1"));
    EXPECT_EQ(logueo.DirComunesDB(), dir.path() + QStringLiteral("/comun/EMP1"));

    const QString handedOut = logueo.LogOnSvr()->GetActiveCompany()->GetConnectionString();
    EXPECT_FALSE(handedOut.contains(QStringLiteral("SQLite")));
    EXPECT_EQ(logueo.ConnectionString(), kCompany);
    EXPECT_EQ(logueo.SystemConnectionString(), kSystem);
    logueo.DeActivateLogon();
}

TEST_F(LogueoMvLocalServer, RefusalsReachTheUserAsStateTexts)
{
    const struct
    {
        const char *name;
        QString user;
        QString menu;
        QString err;
    } cases[] = {
        {"unknown user", QStringLiteral("NADIE"), QStringLiteral("2100"),
         QStringLiteral("Fallo el logueo a la base de datos.")},
        {"menu not the user's", QStringLiteral("ANA"), QStringLiteral("9"),
         QStringLiteral("No posee acceso al proceso.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLogueoMv logueo(std::make_shared<QuietHost>());
        QString err;
        EXPECT_FALSE(logOn(logueo, c.user, c.menu, err));
        EXPECT_EQ(err, c.err);
        EXPECT_TRUE(logueo.LogOnCanceled());
        EXPECT_EQ(logueo.LogOnSvr(), nullptr);
    }
}

TEST_F(LogueoMvLocalServer, AMissingOrDamagedInstallationFileIsNamed)
{
    const QByteArray good = testsupport::readAll(path);
    const struct
    {
        const char *name;
        QByteArray content; // empty: no file
        QString what;
    } cases[] = {
        {"missing", {}, QStringLiteral("No se encuentra el archivo de la instalación %1.")},
        {"not an installation file", "\x7f" "ELF\x02\x01\x01\x00garbage",
         QStringLiteral("El archivo de la instalación %1 está dañado: no tiene la sección [Installation].")},
        {"no identification", QByteArray(good).replace("Identification=INST-7", "Identificacion=INST-7"),
         QStringLiteral("El archivo de la instalación %1 está dañado: no tiene el valor Identification.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.content.isEmpty())
            testsupport::writeAll(path, c.content);
        TLogueoMv logueo(std::make_shared<QuietHost>());
        QString err;
        EXPECT_FALSE(logOn(logueo, QStringLiteral("ANA"), QStringLiteral("2100"), err));
        EXPECT_TRUE(err.contains(c.what.arg(path))) << err.toStdString();
        EXPECT_TRUE(logueo.LogOnCanceled());
    }
}

} // namespace
