#include "uCommercialName.h"

#include "uQvVersionMatch.h"

#include "platform/win/ExeInfo.h"

#include <QFileInfo>
#include <QStringList>

QString ReadFileVersionNumber(const QString &FileName)
{
    const QFileInfo file(FileName);
    if (file.canonicalFilePath() != QFileInfo(platform::win::ExeInfo::programPath()).canonicalFilePath())
        return QString();
    QStringList groups = QString::fromLatin1(GENCOT_VERSION).split(QLatin1Char('.'));
    while (groups.size() < 4)
        groups << QStringLiteral("0");
    return groups.mid(0, 4).join(QLatin1Char('.'));
}

QString TCommercialName::GetFileVersion(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return QStringLiteral("File not found");
    return ReadFileVersionNumber(FileName);
}

QString TCommercialName::GetFromFileVersion(const QString &AFileVersion)
{
    if (TQvVersionUtils::Equal(AFileVersion, QStringLiteral("14.11"), 2))
        return QStringLiteral("%1 (%2)").arg(QStringLiteral("M15"), AFileVersion);
    return AFileVersion;
}
