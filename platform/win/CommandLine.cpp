/*
 * Holds one process-wide argument list behind a mutex and answers parameter queries from it,
 * falling back to Qt's list, or an empty one without an application object.
 */
#include "CommandLine.h"

#include <QCoreApplication>
#include <QMutex>

#include <optional>

namespace platform::win {

namespace {
QMutex g_mutex;
// Being optional, it tells a kept empty list, which still answers, from nothing kept.
std::optional<QStringList> g_kept;
} // namespace

void CommandLine::keep(int argc, const char *const *argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    keep(args);
}

void CommandLine::keep(const QStringList &arguments)
{
    QMutexLocker lock(&g_mutex);
    g_kept = arguments;
}

void CommandLine::clear()
{
    QMutexLocker lock(&g_mutex);
    g_kept.reset();
}

QStringList CommandLine::arguments()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_kept)
            return *g_kept;
    }
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

QString CommandLine::paramStr(int index)
{
    return index < 0 ? QString() : arguments().value(index);
}

int CommandLine::paramCount()
{
    // The program takes one entry; an empty list gives 0, not -1.
    return qMax(0, int(arguments().size()) - 1);
}

} // namespace platform::win
