#pragma once
// The running program's file: full path, folder and name. Tests may stand a
// name in for the test binary's own (the log file and the message table are
// named and found after it).
#include <QString>

namespace platform::win {

class ExeInfo
{
public:
    // Full path of the program's file, with "/" separators.
    static QString programPath();
    static QString programDir();
    // File name with its extension ("gencot", "gencot.exe").
    static QString programName();
    // An empty path restores the real one.
    static void setProgramPath(const QString &path);

    // The account of the process's real user, from the system's user table
    // (never from variables such as USER, which sudo, su, cron and services
    // set differently or not at all); its number when the table has no name.
    static QString processUserName();
};

} // namespace platform::win
