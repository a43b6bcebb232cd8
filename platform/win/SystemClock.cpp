/*
 * Gives the wall clock and the uptime, each replaceable by a function. One mutex guards both
 * functions.
 */
#include "SystemClock.h"

#include <QMutex>

#include <ctime>

namespace platform::win {

namespace {
QMutex g_mutex;
std::function<QDateTime()> g_source;
std::function<qint64()> g_uptime;
} // namespace

QDateTime SystemClock::now()
{
    std::function<QDateTime()> source;
    {
        // Copied under the lock but called outside it, so a source may itself call setSource
        // without a deadlock.
        QMutexLocker lock(&g_mutex);
        source = g_source;
    }
    return source ? source() : QDateTime::currentDateTime();
}

void SystemClock::setSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}

qint64 SystemClock::uptimeMs()
{
    std::function<qint64()> source;
    {
        QMutexLocker lock(&g_mutex);
        source = g_uptime;
    }
    if (source)
        return source();
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return 0;
    // Widened before multiplying; 12 s and 345678901 ns give 12345.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SystemClock::setUptimeSource(std::function<qint64()> source)
{
    QMutexLocker lock(&g_mutex);
    g_uptime = std::move(source);
}

} // namespace platform::win
