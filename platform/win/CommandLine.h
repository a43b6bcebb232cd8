#pragma once
// The program's command line as it was started, kept before Qt removes the
// options it knows (a suite parameter could look like one). Until the
// program keeps it, the application's own argument list answers.
#include <QStringList>

namespace platform::win {

class CommandLine
{
public:
    static void keep(int argc, const char *const *argv);
    static void keep(const QStringList &arguments);
    // Forgets the kept line.
    static void clear();

    // Parameter by position, the program being 0; empty past the end.
    static QString paramStr(int index);
    // Number of parameters after the program.
    static int paramCount();
    static QStringList arguments();
};

} // namespace platform::win
