#pragma once
// What the operating system says about itself.
#include <QString>

#include <optional>

namespace platform::win {

struct OsVersion
{
    enum Platform { Win32s = 0, Win32Windows = 1, Win32NT = 2 };
    int platform = Win32NT;
    int major = 0;
    int minor = 0;
    // 1 workstation, 2 domain controller, 3 server.
    int productType = 0;
    QString servicePack;

    // The Windows version query; nothing on a system that is not Windows.
    static std::optional<OsVersion> query();
    // The system's own name for itself ("Debian GNU/Linux 12 (bookworm)").
    static QString prettyName();
};

} // namespace platform::win
