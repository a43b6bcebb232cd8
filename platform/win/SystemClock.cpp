#include "SystemClock.h"

#include <QMutex>

namespace platform::win {

namespace {
QMutex g_mutex;
std::function<QDateTime()> g_source;
} // namespace

QDateTime SystemClock::now()
{
    std::function<QDateTime()> source;
    {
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

} // namespace platform::win
