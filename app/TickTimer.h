#pragma once
// Periodic ticks on the main thread for the windows' countdowns. Tests install
// a factory of timers they fire by hand, so nothing waits for real seconds.
#include <functional>
#include <memory>

class ITickTimer
{
public:
    virtual ~ITickTimer() = default;
    // Calls onTick every intervalMs until stop() or destruction.
    virtual void start(int intervalMs, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

using TickTimerFactory = std::function<std::unique_ptr<ITickTimer>()>;

// A new timer from the installed factory (a QTimer when none is installed).
std::unique_ptr<ITickTimer> CreateTickTimer();
// An empty factory restores the QTimer one.
void SetTickTimerFactory(TickTimerFactory factory);
