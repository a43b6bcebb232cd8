#pragma once
// Which Windows runs, and the size of a file.
#include <QString>

#include <optional>

namespace platform::win {
struct OsVersion;
}

enum TWindowsVersion {
    wvUnknown,
    wvWin95,
    wvWin95OSR2,
    wvWin98,
    wvWin98SE,
    wvWinME,
    wvWinNT31,
    wvWinNT35,
    wvWinNT351,
    wvWinNT4,
    wvWin2000,
    wvWinXP,
    wvWin2003,
    wvWinVista,
    wvWinServer2008,
    wvWinSeven,
    wvWinServer2008R2,
    wvWin8,
    wvWinServer2012,
    wvWin81,
    wvWinServer2012R2,
    wvWin10,
    wvWin10Server
};

// The running system; wvUnknown when it does not answer the Windows version query.
TWindowsVersion DetectWindowsVersion();
// The rules of the detection, applied to what the query answered.
TWindowsVersion WindowsVersionOf(const std::optional<platform::win::OsVersion> &info);
// The enumeration's name without its "wv": "Win10", "WinSeven", "Unknown".
QString WindowsVersionName(TWindowsVersion version);

// Size in bytes of the first file the path matches ("*" and "?" allowed in the
// name part), or -1 when it matches none.
qint64 GetFileSizeByName(const QString &path);
