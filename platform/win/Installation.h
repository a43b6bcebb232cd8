#pragma once
// The installation the program runs in: one file, "installation.ini", found
// through the GENCOT_INSTALLATION variable (the file's path) or beside the
// program's file. It holds:
// - [Installation]: Number, Identification, Legislation, Edition, Country,
//   Modules, Version; the system database (SystemName, SystemConnectionString,
//   ActiveServer); the folders SystemDir, ConfigDir, CommonDir and the files
//   SuiteIni and ResourceModule, relative to the file's folder unless
//   absolute; the image names SplashImage and LoginImage.
// - one section "User:<log-on name>" per user: Id, Name, Blocked, Companies
//   and Menus (comma-separated, "*" for all), Options, Password (the
//   restaurant log-on's);
// - one section "Company:<code>" per company: Id, Name, DataDir, Suspended,
//   ConnectionString;
// - the read-only registry's keys as sections named "HKEY_...\...".
// The file holds connection strings: it is created readable by its owner only.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::win {

struct InstallationUser
{
    QString logOnName;
    QString id;
    QString name;
    bool blocked = false;
    QStringList companies; // codes, or "*"
    QStringList menus;     // menu ids, or "*"
    QString options;
    QString password; // the restaurant log-on's; empty when the user has none

    bool mayUseCompany(const QString &code) const;
    bool mayOpenMenu(const QString &menuId) const;
};

struct InstallationCompany
{
    QString code;
    QString id;
    QString name;
    QString dataDir;
    bool suspended = false;
    QString connectionString;
};

// What a new installation file holds: the [Installation] values in order,
// then the users and the companies.
struct InstallationContents
{
    QList<QPair<QString, QString>> values;
    QList<InstallationUser> users;
    QList<InstallationCompany> companies;
};

class Installation
{
public:
    // Path of the installation file (it may not exist).
    static QString fileName();
    // Tests point the program at a file of their own; empty restores the default.
    static void setFileName(const QString &path);
    // Folder that holds the installation file.
    static QString folder();

    static QString value(const QString &key, const QString &defaultValue = QString());
    static QString number();          // installation number
    static QString identification();  // installation identification text
    static QString legislation();     // "ARG" or "CHILE"
    // The legislation as the suite's code: a number as written; 10 for "AR",
    // "ARG" and "ARGENTINA", 20 for "CL", "CHL" and "CHILE" (any letter
    // case); 10, as when absent, for any other text.
    static int legislationCode();
    // The country of that legislation: "AR" for the codes 10 to 19, "CL" for
    // any other. The log-on's country code and the context's legislation both
    // come from here, so they always agree.
    static QString legislationCountry();
    static QString edition();
    static QString country();
    static QString installedModules(); // letters of the installed modules
    static QString version();          // installed version, "16.01.000"

    static QString systemName();
    static QString systemConnectionString();
    static QString activeServer();
    static QString systemDir();
    static QString configDir();
    static QString commonDir();
    static QString suiteIniFile();
    static QString resourceModule();
    static QString splashImage();
    static QString loginImage();

    // Names compared without regard to letter case.
    static std::optional<InstallationUser> user(const QString &logOnName);
    static std::optional<InstallationCompany> company(const QString &code);
    // The codes of every company of the file, in file order.
    static QStringList companyCodes();

    // Writes a new installation file (replacing one that is there), readable
    // and writable by its owner only. False when it cannot be written.
    static bool create(const QString &path, const InstallationContents &contents);
};

} // namespace platform::win
