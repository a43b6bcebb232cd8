#pragma once
// The shell's well-known folders, over the XDG locations of this platform.
// Each root can be moved by an environment variable (tests, the demo):
//   GENCOT_COMMON_APPDATA  machine-wide application data (the shell's "Common AppData");
//                          without it, "appdata/common" in the installation's folder
//   GENCOT_USER_APPDATA    the user's application data ("AppData")
//   GENCOT_DOCUMENTS       the user's documents ("Personal")
// Paths come back without a final separator; nothing is created here.
#include <QString>

namespace platform::win {

class KnownFolders
{
public:
    static QString commonAppData();
    static QString userAppData();
    static QString documents();
};

} // namespace platform::win
