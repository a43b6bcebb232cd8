#include "uDemoInstallation.h"

#include "app/UInitApplication.h"
#include "data/ErpSchema.h"
#include "data/uControlesMirva.h"
#include "foundation/Exceptions.h"
#include "foundation/uQvPaths.h"
#include "foundation/uQvWriteToLog.h"
#include "platform/remoting/SysInfoStore.h"
#include "platform/text/Cp1252.h"
#include "platform/win/Installation.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

using platform::win::Installation;

const QString TDemoInstallation::Number = QStringLiteral("0001");
const QString TDemoInstallation::User = QStringLiteral("demo");
const QString TDemoInstallation::Company = QStringLiteral("DEMO");
const QString TDemoInstallation::MenuId = QStringLiteral("5001");

namespace {

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw Exception(QStringLiteral("No se pudo crear la carpeta %1").arg(path));
}

void writeFile(const QString &path, const QString &text)
{
    makeFolder(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    const QByteArray data = platform::text::toAnsi(text);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw Exception(QStringLiteral("No se pudo escribir %1").arg(path));
}

QString record(const QList<QPair<QString, QString>> &values)
{
    QString text;
    for (const auto &v : values)
        text += v.first + QLatin1Char('=') + v.second + QStringLiteral("<S>\r\n");
    return text;
}

QString sqliteConnection(const QString &file)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + file;
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void fillCompanyDatabase(const QString &file)
{
    QFile::remove(file);
    ErpSchema::Create(file);
    TCB4DataBaseMV db;
    db.SetConnectionString(sqliteConnection(file));
    db.Open();
    // The data version as the ERP stores it, without points; an older row first.
    QString current = TInitApp::DataVersion;
    current.remove(QLatin1Char('.'));
    db.Execute(QStringLiteral("INSERT INTO [Version] ([ID_Version], [Version]) VALUES (1, '1600005')"));
    db.Execute(QStringLiteral("INSERT INTO [Version] ([ID_Version], [Version]) VALUES (2, ?)"), {current});
    db.Execute(QStringLiteral("INSERT INTO [GVA16] ([ID_GVA16], [CUIT], [SIGLAS_CUI], [CCONTROL]) "
                              "VALUES (1, '30-71234567-1', 'CUIT', 0)"));
    db.Execute(QStringLiteral("INSERT INTO [MVANUM] ([ID_MVANUM], [CANTIDADES], [IMPORTES], [UNIDADES], "
                              "[CONTABLES], [PRECIOS], [COTIZACION]) VALUES (1, 2, 2, 2, 2, 2, 4)"));
    db.Close();
}

} // namespace

QString TDemoInstallation::DefaultFolder()
{
    const QString env = qEnvironmentVariable("GENCOT_DEMO_DIR");
    if (!env.trimmed().isEmpty())
        return QDir::cleanPath(env);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/gencot/demo"));
}

QString TDemoInstallation::InstallationFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("installation.ini"));
}

QString TDemoInstallation::CompanyDatabase(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("data/empresa.db"));
}

QString TDemoInstallation::SysInfoStore(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("sysinfo"));
}

QString TDemoInstallation::CommonAppData(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("appdata/common"));
}

QString TDemoInstallation::UserAppData(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("appdata/user"));
}

void TDemoInstallation::Create(const QString &folder)
{
    const QString root = QDir(folder).absolutePath();
    for (const char *sub : {"data", "system", "config", "common", "trabajo"})
        makeFolder(QDir(root).filePath(QString::fromLatin1(sub)));

    const QString companyDb = CompanyDatabase(root);
    fillCompanyDatabase(companyDb);
    const QString systemDb = QDir(root).filePath(QStringLiteral("system/sistema.db"));
    QFile::remove(systemDb);
    ErpSchema::Create(systemDb, ErpSchema::Options{}, {});

    platform::win::InstallationContents contents;
    contents.values = {
        {QStringLiteral("Number"), Number},
        {QStringLiteral("Identification"), QStringLiteral("GENCOT-DEMO-") + Number},
        {QStringLiteral("Legislation"), QStringLiteral("ARG")},
        {QStringLiteral("Edition"), QStringLiteral("G")},
        {QStringLiteral("Country"), QStringLiteral("ARGENTINA")},
        {QStringLiteral("Modules"), QString()},
        {QStringLiteral("Version"), TInitApp::DataVersion},
        {QStringLiteral("SystemName"), QStringLiteral("SISTEMA")},
        {QStringLiteral("SystemConnectionString"), sqliteConnection(systemDb)},
        {QStringLiteral("ActiveServer"), QStringLiteral("localhost")},
        {QStringLiteral("SystemDir"), QStringLiteral("system")},
        {QStringLiteral("ConfigDir"), QStringLiteral("config")},
        {QStringLiteral("CommonDir"), QStringLiteral("common")},
    };
    platform::win::InstallationUser user;
    user.logOnName = User;
    user.id = QStringLiteral("1");
    user.name = QStringLiteral("Usuario de demostración");
    user.companies = {Company};
    user.menus = {QStringLiteral("*")};
    contents.users = {user};
    platform::win::InstallationCompany company;
    company.code = Company;
    company.id = QStringLiteral("1");
    company.name = QStringLiteral("Empresa de Demostración S.A.");
    company.dataDir = QStringLiteral("DEMO");
    company.connectionString = sqliteConnection(companyDb);
    contents.companies = {company};
    if (!Installation::create(InstallationFile(root), contents))
        throw Exception(QStringLiteral("No se pudo escribir %1").arg(InstallationFile(root)));

    // The records the system-information service hands out for this installation.
    const QString store = SysInfoStore(root);
    if (!platform::remoting::SysInfoStore(store).ensureLayout())
        throw Exception(QStringLiteral("No se pudo crear la carpeta %1").arg(store));
    writeFile(QDir(store).filePath(QStringLiteral("clients/") + Number + QStringLiteral("/basic.txt")),
              record({{QStringLiteral("Description"), QStringLiteral("Instalación de demostración")},
                      {QStringLiteral("TipoSistema"), QStringLiteral("DORVIKA")},
                      {QStringLiteral("CountryCustomization"), QStringLiteral("AR")},
                      {QStringLiteral("PlataformaCliente"), QStringLiteral("MIRVA")},
                      {QStringLiteral("WorkingDir"), withSlash(QDir(root).filePath(QStringLiteral("trabajo")))}}));
    writeFile(QDir(store).filePath(QStringLiteral("platform/client.txt")),
              record({{QStringLiteral("CommonFilesQuarvClient"),
                       withSlash(QDir(root).filePath(QStringLiteral("common")))}}));

    // Log.Ini comes from the log's first line.
    if (qEnvironmentVariableIsEmpty("GENCOT_COMMON_APPDATA")) {
        qputenv("GENCOT_COMMON_APPDATA", QFile::encodeName(CommonAppData(root)));
        TQvPaths::ResetCache();
        TManagedLogFile::ClearThreadData();
    }
    makeFolder(qEnvironmentVariable("GENCOT_COMMON_APPDATA"));
    TManagedLogFile::Write(ltAudit, QStringLiteral("Instalación de demostración creada en %1").arg(root));
}

QStringList TDemoInstallation::CommandLine(const QString &user)
{
    return {QStringLiteral("MENU"), QStringLiteral("GENCOT"), user, Company, MenuId};
}
