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
};

} // namespace platform::win
