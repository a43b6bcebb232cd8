/*
 * Hands out countdown timers from a replaceable factory, falling back to one built on QTimer.
 */
#include "TickTimer.h"

#include <QTimer>

namespace {

class QtTickTimer : public ITickTimer
{
public:
    QtTickTimer() { QObject::connect(&m_timer, &QTimer::timeout, [this] { if (m_onTick) m_onTick(); }); }
    void start(int intervalMs, std::function<void()> onTick) override
    {
        m_onTick = std::move(onTick);
        m_timer.start(intervalMs);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTick;
};

// Built on first use, so a factory can be installed even during static initialisation.
TickTimerFactory &factory()
{
    static TickTimerFactory f;
    return f;
}

} // namespace

std::unique_ptr<ITickTimer> CreateTickTimer()
{
    // The caller owns whatever the installed factory returns.
    if (factory())
        return factory()();
    return std::make_unique<QtTickTimer>();
}

void SetTickTimerFactory(TickTimerFactory f)
{
    factory() = std::move(f);
}
