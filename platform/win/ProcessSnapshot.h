#pragma once
// The processes running on the machine, as a snapshot: each one's executable
// file name and full executable text. Processes of other users count too,
// as far as the system lets us see them.
#include <QList>
#include <QString>

namespace platform::win {

struct ProcessEntry
{
    qint64 pid = 0;
    QString exeName; // file name, path stripped
    QString exePath; // full executable text
};

class ProcessSnapshot
{
public:
    static QList<ProcessEntry> take();
    // Whether the process still exists (and is no zombie).
    static bool isRunning(qint64 pid);
    // When the process started, in the system's ticks since boot; 0 when there
    // is no such process. Tells a process from a later one that reused its id.
    static quint64 startTime(qint64 pid);
};

} // namespace platform::win
