// gencot: the transport-of-goods file program.
#include "foundation/uQvWriteToLog.h"

#include <QApplication>

// Logs an ltStart and an ltDown entry, then exits without entering an event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TManagedLogFile::Write(ltStart, QStringLiteral("gencot"));
    TManagedLogFile::Write(ltDown, QStringLiteral("gencot"));
    return 0;
}
