/*
 * Answers registry reads from the sections of the installation file, with the shell folder key as
 * a special case. Key and root are joined into one section name, and the file is asked first, so
 * an entry there overrides the folder computed by KnownFolders.
 */
#include "Registry.h"

#include "Installation.h"
#include "KnownFolders.h"
#include "platform/text/IniFile.h"

namespace platform::win {

namespace {

const QString kShellFolders = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

QString normalKey(const QString &key)
{
    QString k = key.trimmed();
    while (k.startsWith(QLatin1Char('\\')))
        k.remove(0, 1);
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    return k;
}

bool isShellFolders(const QString &key)
{
    return normalKey(key).compare(kShellFolders, Qt::CaseInsensitive) == 0;
}

std::optional<QString> shellFolder(RootKey root, const QString &name)
{
    // A name counts only under its own root: "Common AppData" under CurrentUser falls through to
    // nothing.
    if (root == RootKey::LocalMachine && name.compare(QLatin1String("Common AppData"), Qt::CaseInsensitive) == 0)
        return KnownFolders::commonAppData();
    if (root == RootKey::CurrentUser && name.compare(QLatin1String("AppData"), Qt::CaseInsensitive) == 0)
        return KnownFolders::userAppData();
    if (root == RootKey::CurrentUser && name.compare(QLatin1String("Personal"), Qt::CaseInsensitive) == 0)
        return KnownFolders::documents();
    return std::nullopt;
}

} // namespace

QString Registry::sectionName(RootKey root, const QString &key)
{
    const QString prefix = root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE\\")
                                                         : QStringLiteral("HKEY_CURRENT_USER\\");
    return prefix + normalKey(key);
}

bool Registry::keyExists(RootKey root, const QString &key)
{
    // True under either root, even when the file has no such section.
    if (isShellFolders(key))
        return true;
    return text::IniFile(Installation::fileName()).sectionExists(sectionName(root, key));
}

std::optional<QString> Registry::readString(RootKey root, const QString &key, const QString &name)
{
    const text::IniFile ini(Installation::fileName());
    const QString section = sectionName(root, key);
    // Existence is tested apart from reading, so that an entry with empty text comes back as empty
    // text and not as missing.
    if (ini.valueExists(section, name))
        return ini.readString(section, name, QString());
    if (isShellFolders(key))
        return shellFolder(root, name);
    return std::nullopt;
}

} // namespace platform::win
