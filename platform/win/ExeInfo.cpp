#include "ExeInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>

namespace platform::win {

namespace {
QMutex g_mutex;
QString g_override;

QString realPath()
{
    // Usable before the application object exists and after it is gone.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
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

} // namespace platform::win
