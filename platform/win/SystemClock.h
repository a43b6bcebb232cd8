#pragma once
// The local date and time as the program sees it. Tests set a fixed or
// scripted time; everything that stamps or compares times reads it here.
#include <QDateTime>

#include <functional>

namespace platform::win {

class SystemClock
{
public:
    static QDateTime now();
    // A function that stands for the clock; an empty one restores the real clock.
    static void setSource(std::function<QDateTime()> source);

    // Milliseconds since the machine started (suspended time included).
    static qint64 uptimeMs();
    // A function that stands for the uptime; an empty one restores the system's.
    static void setUptimeSource(std::function<qint64()> source);
};

} // namespace platform::win
