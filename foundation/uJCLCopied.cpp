/*
 * Classifies the answer to the Windows version query and measures files by path.
 * DetectWindowsVersion asks the system and leaves the decision to WindowsVersionOf, which depends
 * on its argument alone and so can be tried with made-up answers. WindowsVersionName turns the
 * resulting value into text.
 */
#include "uJCLCopied.h"

#include "platform/win/OsVersion.h"

#include <QDir>
#include <QFileInfo>

using platform::win::OsVersion;

TWindowsVersion WindowsVersionOf(const std::optional<OsVersion> &info)
{
    if (!info)
        return wvUnknown;
    const int minor = info->minor;
    // In this family the minor number decides and the major one is not looked at; the service pack
    // letter tells the later releases apart.
    if (info->platform == OsVersion::Win32Windows) {
        const QString sp = info->servicePack.trimmed();
        if (minor < 10)
            return sp == QLatin1String("B") ? wvWin95OSR2 : wvWin95;
        if (minor < 90)
            return sp == QLatin1String("A") ? wvWin98SE : wvWin98;
        if (minor == 90)
            return wvWinME;
        return wvUnknown;
    }
    if (info->platform != OsVersion::Win32NT)
        return wvUnknown;
    switch (info->major) {
    case 3:
        return minor == 1 ? wvWinNT31 : minor == 5 ? wvWinNT35 : minor == 51 ? wvWinNT351 : wvUnknown;
    case 4:
        return wvWinNT4;
    case 5:
        return minor == 0 ? wvWin2000 : minor == 1 ? wvWinXP : minor == 2 ? wvWin2003 : wvUnknown;
    case 6: {
        // Both tables are indexed by the minor number, hence the range check before their use: 6.1
        // gives wvWinSeven for product type 1 and wvWinServer2008R2 for 3.
        static const TWindowsVersion workstation[] = {wvWinVista, wvWinSeven, wvWin8, wvWin81};
        static const TWindowsVersion server[] = {wvWinServer2008, wvWinServer2008R2, wvWinServer2012, wvWinServer2012R2};
        if (minor < 0 || minor > 3)
            return wvUnknown;
        if (info->productType == 1)
            return workstation[minor];
        if (info->productType == 3)
            return server[minor];
        return wvUnknown;
    }
    case 10:
        return info->productType == 1 ? wvWin10 : wvWin10Server;
    default:
        return wvUnknown;
    }
}

TWindowsVersion DetectWindowsVersion()
{
    return WindowsVersionOf(OsVersion::query());
}

QString WindowsVersionName(TWindowsVersion version)
{
    // Indexed by the enumeration's value, so it must keep the order of TWindowsVersion.
    static const char *const names[] = {
        "Unknown", "Win95", "Win95OSR2", "Win98", "Win98SE", "WinME", "WinNT31", "WinNT35",
        "WinNT351", "WinNT4", "Win2000", "WinXP", "Win2003", "WinVista", "WinServer2008", "WinSeven",
        "WinServer2008R2", "Win8", "WinServer2012", "Win81", "WinServer2012R2", "Win10", "Win10Server",
    };
    if (version < wvUnknown || version > wvWin10Server)
        return QString();
    return QString::fromLatin1(names[version]);
}

qint64 GetFileSizeByName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        // Sorting by name settles which match comes first; hidden and system files are listed only
        // because of their flags.
        const QFileInfoList found = QDir(info.path()).entryInfoList(
            {name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return found.isEmpty() ? -1 : found.first().size();
    }
    // An empty file gives 0, which keeps it apart from the -1 of a missing file or a directory.
    return info.isFile() ? info.size() : -1;
}
