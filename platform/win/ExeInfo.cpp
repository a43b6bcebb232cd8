/*
 * Works out where the running program's file is and derives its folder and name from that path, so
 * an override set with setProgramPath changes all three. The process's account name comes
 * separately, from the system.
 */
#include "ExeInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform::win {

namespace {
QMutex g_mutex;
QString g_override;

QString realPath()
{
    // Usable before the application object exists and after it is gone.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    // Without this link, Qt's own idea of the path serves, which needs the application object.
    if (self.exists())
        return self.canonicalFilePath();
    return QCoreApplication::applicationFilePath();
}
} // namespace

QString ExeInfo::programPath()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    return realPath();
}

QString ExeInfo::programDir()
{
    return QFileInfo(programPath()).absolutePath();
}

QString ExeInfo::programName()
{
    return QFileInfo(programPath()).fileName();
}

void ExeInfo::setProgramPath(const QString &path)
{
    QMutexLocker lock(&g_mutex);
    g_override = path;
}

QString ExeInfo::processUserName()
{
#ifdef Q_OS_UNIX
    const uid_t uid = getuid();
    // The entry lies in storage the system may reuse, so the name is copied at once.
    if (const passwd *pw = getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace platform::win
