#include "Installation.h"

#include "ExeInfo.h"
#include "platform/text/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace platform::win {

namespace {
QMutex g_mutex;
QString g_override;
const QString kSection = QStringLiteral("Installation");
} // namespace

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

} // namespace platform::win
