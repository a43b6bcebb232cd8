/*
 * Reads the installation's settings, users and companies from one INI file and writes a new such
 * file. Each query finds the file through fileName() and builds its own IniFile on it, so the only
 * state kept here is the override path, under a mutex. Single settings go through value(), and
 * folders and files among them also through pathValue(), which makes them absolute. user() and
 * company() fill a record from a section named by prefix and key, the same layout that create()
 * writes.
 */
#include "Installation.h"

#include "ExeInfo.h"
#include "platform/text/Cp1252.h"
#include "platform/text/DurableFile.h"
#include "platform/text/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform::win {

namespace {
QMutex g_mutex;
QString g_override;
const QString kSection = QStringLiteral("Installation");
const QString kUserPrefix = QStringLiteral("User:");
const QString kCompanyPrefix = QStringLiteral("Company:");
const QString kAll = QStringLiteral("*");

// Blank items are dropped and the others trimmed: "01, ,02," gives "01" and "02".
QStringList splitList(const QString &text)
{
    QStringList out;
    for (const QString &item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

bool listHolds(const QStringList &list, const QString &item)
{
    // A blank item is refused before the list is looked at, so even "*" does not admit it.
    const QString wanted = item.trimmed();
    if (wanted.isEmpty())
        return false;
    for (const QString &entry : list) {
        if (entry == kAll || entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A path of the file, relative to its folder unless absolute; empty stays empty.
QString pathValue(const QString &key)
{
    const QString v = Installation::value(key).trimmed();
    if (v.isEmpty())
        return v;
    // With the file in /srv/suite, "data/../cfg" becomes /srv/suite/cfg, whatever the current
    // folder is.
    return QDir::cleanPath(QDir(Installation::folder()).absoluteFilePath(v));
}

QString line(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + value;
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Looks at the list alone: neither the user's blocked flag nor the company's suspended one counts
// here, so callers must check those themselves.
bool InstallationUser::mayUseCompany(const QString &code) const
{
    return listHolds(companies, code);
}

bool InstallationUser::mayOpenMenu(const QString &menuId) const
{
    return listHolds(menus, menuId);
}

// The override wins over the variable, and the variable over the program's folder. The lock is let
// go before the environment and the program's path are consulted.
QString Installation::fileName()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    const QString env = qEnvironmentVariable("GENCOT_INSTALLATION");
    if (!env.trimmed().isEmpty())
        return QDir::cleanPath(env);
    return ExeInfo::programDir() + QStringLiteral("/installation.ini");
}

void Installation::setFileName(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_override = path;
}

QString Installation::folder()
{
    // A relative path is taken from the current folder here, so the result is absolute.
    return QFileInfo(fileName()).absolutePath();
}

QString Installation::value(const QString &key, const QString &defaultValue)
{
    return text::IniFile(fileName()).readString(kSection, key, defaultValue);
}

QString Installation::number()
{
    return value(QStringLiteral("Number"));
}

QString Installation::identification()
{
    return value(QStringLiteral("Identification"));
}

QString Installation::legislation()
{
    return value(QStringLiteral("Legislation"), QStringLiteral("ARG"));
}

// A number is returned as written, without a range check: "12" gives 12. Text is trimmed and
// upper-cased first, so " chile " gives 20; a missing key reads as "ARG" and gives 10.
int Installation::legislationCode()
{
    const QString text = legislation().trimmed().toUpper();
    bool ok = false;
    const int code = text.toInt(&ok);
    if (ok)
        return code;
    if (text == QLatin1String("CL") || text == QLatin1String("CHL") || text == QLatin1String("CHILE"))
        return 20;
    return 10;
}

QString Installation::legislationCountry()
{
    const int code = legislationCode();
    // So 12 gives "AR", while 20 gives "CL", and so does a number such as 5.
    return code >= 10 && code <= 19 ? QStringLiteral("AR") : QStringLiteral("CL");
}

QString Installation::edition()
{
    return value(QStringLiteral("Edition"));
}

QString Installation::country()
{
    return value(QStringLiteral("Country"), QStringLiteral("ARGENTINA"));
}

QString Installation::installedModules()
{
    return value(QStringLiteral("Modules"));
}

QString Installation::version()
{
    return value(QStringLiteral("Version"));
}

QString Installation::systemName()
{
    return value(QStringLiteral("SystemName"));
}

QString Installation::systemConnectionString()
{
    return value(QStringLiteral("SystemConnectionString"));
}

QString Installation::activeServer()
{
    return value(QStringLiteral("ActiveServer"));
}

QString Installation::systemDir()
{
    return pathValue(QStringLiteral("SystemDir"));
}

QString Installation::configDir()
{
    return pathValue(QStringLiteral("ConfigDir"));
}

QString Installation::commonDir()
{
    return pathValue(QStringLiteral("CommonDir"));
}

QString Installation::suiteIniFile()
{
    return pathValue(QStringLiteral("SuiteIni"));
}

QString Installation::resourceModule()
{
    return pathValue(QStringLiteral("ResourceModule"));
}

// Returned as written, unlike the folders: no path is made of it, and the same goes for the log-on
// image.
QString Installation::splashImage()
{
    return value(QStringLiteral("SplashImage"));
}

QString Installation::loginImage()
{
    return value(QStringLiteral("LoginImage"));
}

// Empty for a blank name or one without a section. A blocked user is still returned, with the flag
// set, so the caller has to look at it.
std::optional<InstallationUser> Installation::user(const QString &logOnName)
{
    const QString name = logOnName.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const text::IniFile ini(fileName());
    const QString section = kUserPrefix + name;
    // Without this test an unknown name would come back as a user made of defaults.
    if (!ini.sectionExists(section))
        return std::nullopt;
    InstallationUser u;
    // The name as the caller gave it, trimmed, which may differ in letter case from the section's.
    // It also stands in for a missing Name.
    u.logOnName = name;
    u.id = ini.readString(section, QStringLiteral("Id"), QString());
    u.name = ini.readString(section, QStringLiteral("Name"), name);
    u.blocked = ini.readBool(section, QStringLiteral("Blocked"), false);
    u.companies = splitList(ini.readString(section, QStringLiteral("Companies"), QString()));
    u.menus = splitList(ini.readString(section, QStringLiteral("Menus"), QString()));
    u.options = ini.readString(section, QStringLiteral("Options"), QString());
    u.password = ini.readString(section, QStringLiteral("Password"), QString());
    return u;
}

// Follows the same steps as user(): a blank or unknown code gives nothing, and a suspended company
// is returned with its flag set.
std::optional<InstallationCompany> Installation::company(const QString &code)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    const text::IniFile ini(fileName());
    const QString section = kCompanyPrefix + key;
    if (!ini.sectionExists(section))
        return std::nullopt;
    InstallationCompany c;
    c.code = key;
    c.id = ini.readString(section, QStringLiteral("Id"), QString());
    c.name = ini.readString(section, QStringLiteral("Name"), QString());
    // Kept as the file has it; unlike the installation's own folders, it is not resolved against
    // the file's folder.
    c.dataDir = ini.readString(section, QStringLiteral("DataDir"), QString());
    c.suspended = ini.readBool(section, QStringLiteral("Suspended"), false);
    c.connectionString = ini.readRawString(section, QStringLiteral("ConnectionString"), QString());
    return c;
}

QStringList Installation::companyCodes()
{
    QStringList codes;
    const text::IniFile ini(fileName());
    // The prefix matches in any letter case and is cut off by length, so "company:01" gives "01".
    // Suspended companies are listed too.
    for (const QString &section : ini.readSections())
        if (section.startsWith(kCompanyPrefix, Qt::CaseInsensitive))
            codes << section.mid(kCompanyPrefix.size());
    return codes;
}

// Builds the whole text in memory and writes it in one call. Only what contents holds goes in, so
// other sections of a replaced file, such as registry keys, are not carried over.
bool Installation::create(const QString &path, const InstallationContents &contents)
{
    QStringList lines;
    lines << QLatin1Char('[') + kSection + QLatin1Char(']');
    for (const auto &v : contents.values)
        lines << line(v.first, v.second);
    for (const InstallationUser &u : contents.users) {
        // The empty string puts a blank line before each section.
        lines << QString() << QLatin1Char('[') + kUserPrefix + u.logOnName + QLatin1Char(']');
        lines << line(QStringLiteral("Id"), u.id) << line(QStringLiteral("Name"), u.name)
              << line(QStringLiteral("Blocked"), flag(u.blocked))
              << line(QStringLiteral("Companies"), u.companies.join(QLatin1Char(',')))
              << line(QStringLiteral("Menus"), u.menus.join(QLatin1Char(',')))
              << line(QStringLiteral("Options"), u.options);
        // The key is left out when there is no password; user() then reads it back as empty.
        if (!u.password.isEmpty())
            lines << line(QStringLiteral("Password"), u.password);
    }
    for (const InstallationCompany &c : contents.companies) {
        lines << QString() << QLatin1Char('[') + kCompanyPrefix + c.code + QLatin1Char(']');
        lines << line(QStringLiteral("Id"), c.id) << line(QStringLiteral("Name"), c.name)
              << line(QStringLiteral("DataDir"), c.dataDir)
              << line(QStringLiteral("Suspended"), flag(c.suspended))
              << line(QStringLiteral("ConnectionString"), c.connectionString);
    }
    QByteArray data;
    // Lines are converted to the system's text encoding one by one and end in CR LF, the last one
    // included.
    for (const QString &l : std::as_const(lines))
        data += text::toSystemText(l) + "\r\n";

    // The folder is made first, with its missing parents; one that already exists counts as
    // success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return text::DurableFile::write(path, data, text::DurableFile::Replace, nullptr, text::DurableFile::OwnerOnly);
}

} // namespace platform::win
