/*
 * Turns the numeric version stored in a file into dotted text and puts a sales name before
 * versions that match 14.11.
 */
#include "uCommercialName.h"

#include "uQvVersionMatch.h"
#include "uVerInfo.h"

#include <QFileInfo>

QString ReadFileVersionNumber(const QString &FileName)
{
    const TVersionInfo info(FileName);
    const TFixedFileInfo *fixed = info.FixedFileInfo();
    if (!fixed)
        return QString();
    // Each 32-bit word packs two groups, high half first: 0x000E000B in dwFileVersionMS gives
    // 14.11.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(fixed->dwFileVersionMS >> 16)
        .arg(fixed->dwFileVersionMS & 0xFFFF)
        .arg(fixed->dwFileVersionLS >> 16)
        .arg(fixed->dwFileVersionLS & 0xFFFF);
}

QString TCommercialName::GetFileVersion(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile())
        return QStringLiteral("File not found");
    return ReadFileVersionNumber(FileName);
}

QString TCommercialName::GetFromFileVersion(const QString &AFileVersion)
{
    // Both values go into one arg call, so a percent sign in the version is not taken as a place
    // marker.
    if (TQvVersionUtils::Equal(AFileVersion, QStringLiteral("14.11"), 2))
        return QStringLiteral("%1 (%2)").arg(QStringLiteral("M15"), AFileVersion);
    return AFileVersion;
}
