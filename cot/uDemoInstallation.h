#pragma once
// The demo installation: everything the program needs to start, log on and
// check its data, in one folder, built from nothing. The same builder makes
// the program's test fixtures.
//   <folder>/installation.ini      users, companies, folders (owner-only)
//   <folder>/data/empresa.db       the company's ERP database (SQLite)
//   <folder>/system/sistema.db     the system database
//   <folder>/sysinfo/...           the system-information service's records
//   <folder>/agencia/...           the stand-in agency's settings; its certificate
//                                  and the CA the installation trusts (AgencyCaFile)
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

    // The demo company's user and password at the agency (its agency settings).
    static const QString AgencyUser;
    static const QString AgencyPassword;
    // Where the demo's stand-in agency takes uploads (scripts/demo-agency
    // starts it): https on 127.0.0.1, at a port of its own (0: none yet).
    static QString StandInAgencyUrl(quint16 port = 0);
    // The company's ERP database with a small company: customers regular and
    // occasional, carriers, articles with their agency codes, invoices, notes
    // and dispatch notes, and the agency settings row pointing at agencyUrl.
    static void CreateCompanyDatabase(const QString &file, const QString &agencyUrl = StandInAgencyUrl());
    // What the demo company holds beyond the tests' company: an invoice sent
    // earlier (its COT recorded) and, above the selection dialog's minimums,
    // an invoice to a customer without CUIT who is no final consumer.
    static void AddDemoDocuments(const QString &file);

    // The system database: the classifiers' metadata (the customers' classifier).
    static void CreateSystemDatabase(const QString &file);

    // GENCOT_DEMO_DIR, else the demo folder below the user's XDG data folder.
    static QString DefaultFolder();
    static QString InstallationFile(const QString &folder);
    static QString CompanyDatabase(const QString &folder);
    static QString SysInfoStore(const QString &folder);
    static QString CommonAppData(const QString &folder);
    static QString UserAppData(const QString &folder);
    // The stand-in agency's folder: its settings (agencia.ini), certificate,
    // key and the CA the installation trusts for it (ca.pem).
    static QString AgencyFolder(const QString &folder);

    // Points the company's agency settings at the stand-in listening on port,
    // unless the address stored is not one the demo gave them (the user typed
    // another with F6, even one on 127.0.0.1): then it is left as it is and
    // false comes back with the stored URL.
    static bool PointAgencyAt(const QString &folder, quint16 port, QString &storedUrl);
    // Points the company's agency settings back at the stand-in, whatever F6
    // stored: its address (the port the next run gives), user and password,
    // no proxy. The documents and the sendings stay as they are. Refused,
    // with nothing changed, while the demo runs (scripts/run-demo holds
    // RunLockFile) or its stand-in serves another run (AgencyLockFile): the
    // running program would send to an address without a port.
    enum RestoreResult { Restored, DemoRunning, AgencyInUse };
    static RestoreResult RestoreAgency(const QString &folder);
    static QString RunLockFile(const QString &folder);
    static QString AgencyLockFile(const QString &folder);

    // Builds the installation in a folder that holds none. Log.Ini is made
    // by the log itself, in the machine's application data that the
    // environment names (the folder's own when the environment names none).
    // A folder already holding a demo (its installation file or either
    // database) is left as it is: building over it would lose its documents
    // and sendings. So is one whose run lock is held. Raises Exception with
    // the reason on any other failure.
    enum CreateResult { Created, DemoExists, CreateWhileRunning };
    [[nodiscard]] static CreateResult Create(const QString &folder);

    // The suite's command line that starts the program on the demo.
    static QStringList CommandLine(const QString &user = User);
};
