#pragma once
// The demo installation: everything the program needs to start, log on and
// check its data, in one folder, built from nothing. The same builder makes
// the program's test fixtures.
//   <folder>/installation.ini      users, companies, folders (owner-only)
//   <folder>/data/empresa.db       the company's ERP database (SQLite)
//   <folder>/system/sistema.db     the system database
//   <folder>/sysinfo/...           the system-information service's records
//   <folder>/appdata/...           machine and user application data, Log.Ini
//   <folder>/trabajo, common, config
#include <QString>
#include <QStringList>

class TDemoInstallation
{
public:
    TDemoInstallation() = delete;

    static const QString Number;
    static const QString User;
    // The demo user's password on the restaurant log-on.
    static const QString Password;
    static const QString Company;
    static const QString MenuId;

    // The agency's test service, where the demo's sendings go.
    static const QString AgencyTestUrl;
    // The company's ERP database with a small company: customers regular and
    // occasional, carriers, articles with their agency codes, invoices, notes
    // and dispatch notes, and the agency settings row pointing at agencyUrl.
    static void CreateCompanyDatabase(const QString &file, const QString &agencyUrl = AgencyTestUrl);

    // The system database: the classifiers' metadata (the customers' classifier).
    static void CreateSystemDatabase(const QString &file);

    // GENCOT_DEMO_DIR, else the demo folder below the user's XDG data folder.
    static QString DefaultFolder();
    static QString InstallationFile(const QString &folder);
    static QString CompanyDatabase(const QString &folder);
    static QString SysInfoStore(const QString &folder);
    static QString CommonAppData(const QString &folder);
    static QString UserAppData(const QString &folder);

    // Builds the installation, replacing the files it writes. Log.Ini is made
    // by the log itself, in the machine's application data that the
    // environment names (the folder's own when the environment names none).
    // Raises Exception with the reason on failure.
    static void Create(const QString &folder);

    // The suite's command line that starts the program on the demo.
    static QStringList CommandLine(const QString &user = User);
};
