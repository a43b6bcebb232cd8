/*
 * Reads Linux's /proc: one directory per process for the snapshot, and the one-line stat file for
 * the questions about a single id. A process may end at any moment between two reads, so a failed
 * open or an empty link is an ordinary answer here.
 */
#include "ProcessSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::win {

namespace {
// argv[0] from /proc, for processes whose executable link we may not read.
QString commandName(const QString &procDir)
{
    QFile file(procDir + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray data = file.readAll();
    return QString::fromLocal8Bit(data.left(data.indexOf('\0')));
}
} // namespace

QList<ProcessEntry> ProcessSnapshot::take()
{
    QList<ProcessEntry> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Entries such as "meminfo" or "self" are not numbers and so are no processes.
        if (!ok)
            continue;
        const QString dir = proc.filePath(name);
        QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        // The fallback is the name the process was started with, which need not be a full path.
        if (exe.isEmpty())
            exe = commandName(dir);
        // Kernel threads have neither a link nor a command line.
        if (exe.isEmpty())
            continue;
        out.append({pid, QFileInfo(exe).fileName(), exe});
    }
    return out;
}

bool ProcessSnapshot::isRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (comm) S ...": the state letter follows the last ")".
    const QByteArray line = stat.readAll();
    // The name may itself hold ")" or blanks, hence the last one. In "7 (sh) S 1" it is at 5, the
    // state at 7.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
}

quint64 ProcessSnapshot::startTime(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // After "pid (comm)": the state is field 3 and the start time field 22.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Counted from the state, which is index 0 after the cut, so field 22 is index 19.
    constexpr int kStartTimeAfterState = 22 - 3;
    return fields.size() > kStartTimeAfterState ? fields.at(kStartTimeAfterState).toULongLong() : 0;
}

} // namespace platform::win
