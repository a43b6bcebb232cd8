/*
 * Turns folder roots from the registry into cleaned paths that exist on disk. shellFolder reads a
 * root and expands its variable, join adds the cleaned names, and build tidies the result and
 * creates the folder. A root that cannot be read travels through as an empty string and comes out
 * as an empty answer. The machine-wide root is cached behind a mutex, while the current user's
 * roots are read again at each call.
 */
#include "uQvPaths.h"

#include "platform/win/Registry.h"

#include <QDir>
#include <QMutex>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QStringList>

using platform::win::Registry;
using platform::win::RootKey;

namespace {

const QString kShellFolders = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders");

QMutex g_rootMutex;
QString g_commonRoot;

// Characters the suite never allows in a folder name. "/" is the delimiter
// here, so it is replaced only inside a single name, never across a path.
QString cleanName(QString name)
{
    static const QString bad = QStringLiteral("/*?\"<>|");
    // One character replaces one, so the length stays the same, but different names can meet: "a?"
    // and "a*" both become "a-".
    for (QChar &c : name) {
        if (bad.contains(c))
            c = QLatin1Char('-');
    }
    return name;
}

QString shellFolder(RootKey root, const QString &name)
{
    const auto raw = Registry::readString(root, kShellFolders, name);
    if (!raw)
        return QString();
    return withDelimiter(TQvPaths::ExpandFirstToken(*raw));
}

// Variable names are matched without regard to letter case, as the shell
// that wrote the registry values matches them.
QString environmentValue(const QString &name)
{
    if (name.isEmpty())
        return QString();
    // The exact spelling is tried first, and the slower scan over all names runs only when that
    // gives nothing. A variable that is set but empty counts as not found here.
    const QString exact = qEnvironmentVariable(name.toLocal8Bit().constData());
    if (!exact.isEmpty())
        return exact;
    const QStringList all = QProcessEnvironment::systemEnvironment().keys();
    for (const QString &key : all) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return qEnvironmentVariable(key.toLocal8Bit().constData());
    }
    return QString();
}

QString commonRoot()
{
    // The lock is held during the registry read, so threads arriving together wait for one result.
    // An empty result is not kept as an answer; the next call reads again.
    QMutexLocker lock(&g_rootMutex);
    if (g_commonRoot.isEmpty())
        g_commonRoot = shellFolder(RootKey::LocalMachine, QStringLiteral("Common AppData"));
    return g_commonRoot;
}

// Appends name parts to a root; "\" inside a part separates folders, as the
// suite's callers write them; every single name is cleaned.
QString join(const QString &root, const QStringList &parts)
{
    QString path = withDelimiter(root);
    for (const QString &part : parts) {
        // Root "/srv/data" with the parts "App" and "Logs\Old" gives "/srv/data/App/Logs/Old/".
        // Empty pieces vanish, so an empty subfolder means the parent folder itself, and a "/"
        // inside a name turns into "-".
        const QStringList names = part.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        for (const QString &n : names)
            path += cleanName(n) + QLatin1Char('/');
    }
    return path;
}

QString build(const QString &root, const QStringList &parts)
{
    // Must come before join: with an empty root the names would form a relative path, and mkpath
    // would create it under the current directory.
    if (root.isEmpty())
        return QString();
    QString path = join(root, parts);
    // join cleans just the parts it adds; this pass also covers the names inside the root.
    TQvPaths::FormatPathFolder(path);
    if (path.isEmpty())
        return QString();
    // mkpath also succeeds when the folder is already there, so repeated calls give the same
    // answer.
    if (!QDir().mkpath(path))
        return QString();
    return path;
}

} // namespace

QString withDelimiter(const QString &path)
{
    if (path.isEmpty())
        return path;
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString TQvPaths::ExpandFirstToken(const QString &value)
{
    const qsizetype open = value.indexOf(QLatin1Char('%'));
    if (open < 0)
        return value;
    const qsizetype close = value.indexOf(QLatin1Char('%'), open + 1);
    if (close < 0)
        return value;
    const QString token = value.mid(open, close - open + 1);
    const QString name = token.mid(1, token.size() - 2);
    QString out = value;
    // With A set to "v", "%A%/%B%/%a%" becomes "v/%B%/v": the same token in another case is
    // replaced too, a different one stays. A variable that is not found leaves nothing in its
    // place.
    out.replace(token, environmentValue(name), Qt::CaseInsensitive);
    return out;
}

void TQvPaths::FormatPathFolder(QString &Path)
{
    if (Path.isEmpty())
        return;
    // Splitting drops the leading "/", so it is noted first and put back. "/a//b*" becomes
    // "/a/b-/".
    const bool absolute = Path.startsWith(QLatin1Char('/'));
    QStringList names = Path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &n : names)
        n = cleanName(n);
    Path = (absolute ? QStringLiteral("/") : QString()) + names.join(QLatin1Char('/'));
    Path = withDelimiter(Path);
}

QString TQvPaths::ApplicationData(const QString &SubFolder)
{
    return build(commonRoot(), {SubFolder});
}

QString TQvPaths::ApplicationData_Quarv(const QString &SubFolder)
{
    return build(commonRoot(), {QStringLiteral("Quarv"), SubFolder});
}

QString TQvPaths::ApplicationData_CurrentUser(const QString &InstallationNumber, const QString &UserName)
{
    // This folder lies under the machine-wide root, with the user as a plain folder name, unlike
    // the next method, which starts from the current user's own registry value.
    return build(commonRoot(), {QStringLiteral("Quarv"), InstallationNumber, QStringLiteral("Usuarios"), UserName});
}

QString TQvPaths::ApplicationDataQuarv_WindowsCurrentUser(const QString &InstallationNumber)
{
    return build(shellFolder(RootKey::CurrentUser, QStringLiteral("AppData")),
                 {QStringLiteral("Quarv"), InstallationNumber});
}

QString TQvPaths::MyDocuments(const QString &SubFolder)
{
    return build(shellFolder(RootKey::CurrentUser, QStringLiteral("Personal")), {SubFolder});
}

bool TQvPaths::IsLocalDrivePath(const QString &APath)
{
    if (!APath.startsWith(QLatin1Char('/')))
        return false;
    // The nearest existing folder tells the file system the path lies on.
    QDir dir(APath);
    // Climbs one level at a time and stops at the root at the latest, so a path that has not been
    // created yet can still be judged.
    while (!dir.exists() && !dir.isRoot())
        dir.setPath(QDir::cleanPath(dir.path() + QStringLiteral("/..")));
    const QStorageInfo info(dir.path());
    if (!info.isValid())
        return false;
    // Any file system type outside this list counts as local, so a further network type has to be
    // added here to be recognised.
    static const QStringList remote = {QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
                                       QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs")};
    return !remote.contains(QString::fromLatin1(info.fileSystemType()));
}

void TQvPaths::ResetCache()
{
    // Takes the same lock as commonRoot, whose next call then reads the registry afresh.
    QMutexLocker lock(&g_rootMutex);
    g_commonRoot.clear();
}
