/*
 * Remembers the last chosen line per user and process form in an ini file, provided a working
 * folder is set.
 */
#include "UDestinosExportacionPersistance.h"

#include "platform/text/IniFile.h"

void TDestinosExportacionPersistance::SetWrkDir(const QString &AValue)
{
    FWrkDir = AValue;
    // An empty folder becomes "/", the very value HasFolder takes as no folder, so the delimiter
    // must be added here too.
    if (!FWrkDir.endsWith(u'/') && !FWrkDir.endsWith(u'\\'))
        FWrkDir += u'/';
}

QString TDestinosExportacionPersistance::IniFileName() const
{
    return QStringLiteral("%1EnviarA_%2.ini").arg(FWrkDir, UserName);
}

TDestinoExportacion TDestinosExportacionPersistance::LastSavedDestino() const
{
    // Never the file system's root.
    if (!HasFolder())
        return deNone;
    const int value = platform::text::IniFile(IniFileName()).readInteger(ProcessFormName, QStringLiteral("LastDestino"), 0);
    // Only the low byte counts: 259 is 0x103 and gives 3, deMsExcel, while -1 gives 255, beyond
    // the last destination, and so deNone.
    const int low = value & 0xFF;
    return low <= int(deFileXml) ? TDestinoExportacion(low) : deNone;
}

void TDestinosExportacionPersistance::SaveSelectedDestino(TDestinoExportacion ASelectedDestino) const
{
    if (!HasFolder())
        return;
    platform::text::IniFile(IniFileName())
        .writeInteger(ProcessFormName, QStringLiteral("LastDestino"), int(ASelectedDestino));
}
