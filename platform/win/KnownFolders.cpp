/*
 * Resolves three folder roots, taking an environment variable first and a built-in place when it
 * is unset or blank. The two per-user roots share one helper, while the common one falls back to a
 * path under the installation's folder.
 */
#include "KnownFolders.h"

#include "Installation.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::win {

namespace {

QString fromEnvOr(const char *variable, QStandardPaths::StandardLocation fallback)
{
    const QString v = qEnvironmentVariable(variable);
    // Blanks count only for this test; a value that passes is used untrimmed.
    if (!v.trimmed().isEmpty())
        return QDir::cleanPath(v);
    return QDir::cleanPath(QStandardPaths::writableLocation(fallback));
}

} // namespace

QString KnownFolders::commonAppData()
{
    const QString v = qEnvironmentVariable("GENCOT_COMMON_APPDATA");
    if (!v.trimmed().isEmpty())
        return QDir::cleanPath(v);
    // Shared by every user of the installation: never one user's home.
    return QDir::cleanPath(Installation::folder() + QStringLiteral("/appdata/common"));
}

QString KnownFolders::userAppData()
{
    return fromEnvOr("GENCOT_USER_APPDATA", QStandardPaths::GenericConfigLocation);
}

QString KnownFolders::documents()
{
    return fromEnvOr("GENCOT_DOCUMENTS", QStandardPaths::DocumentsLocation);
}

} // namespace platform::win
