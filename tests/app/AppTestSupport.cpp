/*
 * Replaces the program's tick timers with ones that fire only on request. The FakeTicks
 * constructor installs a factory whose timers each write into an entry of a shared state, Tick
 * calls the callbacks of the active entries, and the destructor clears the factory. A timer has to
 * be created while a FakeTicks exists to be driven by it.
 */
#include "AppTestSupport.h"

namespace apptest {

namespace {

class FakeTimer : public ITickTimer
{
public:
    FakeTimer(std::shared_ptr<FakeTicks::State> state, std::shared_ptr<FakeTicks::State::Entry> entry)
        : m_state(std::move(state)), m_entry(std::move(entry))
    {}
    // The entry stays in the shared list, so clearing the flag is what keeps Tick from calling
    // back into a destroyed owner.
    ~FakeTimer() override { m_entry->active = false; }
    void start(int intervalMs, std::function<void()> onTick) override
    {
        m_state->lastInterval = intervalMs;
        m_entry->onTick = std::move(onTick);
        m_entry->active = true;
    }
    void stop() override { m_entry->active = false; }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<FakeTicks::State> m_state;
    std::shared_ptr<FakeTicks::State::Entry> m_entry;
};

} // namespace

FakeTicks::FakeTicks() : m_state(std::make_shared<State>())
{
    std::weak_ptr<State> weak = m_state;
    SetTickTimerFactory([weak]() -> std::unique_ptr<ITickTimer> {
        auto state = weak.lock();
        auto entry = std::make_shared<State::Entry>();
        state->timers.push_back(entry);
        return std::make_unique<FakeTimer>(state, entry);
    });
}

FakeTicks::~FakeTicks()
{
    SetTickTimerFactory({});
}

void FakeTicks::Tick()
{
    // Copied because a callback may create a timer, and the factory's push_back would invalidate
    // iterators into the live vector.
    const auto timers = m_state->timers;
    for (const auto &t : timers)
        if (t->active && t->onTick)
            t->onTick();
}

int FakeTicks::Running() const
{
    int n = 0;
    for (const auto &t : m_state->timers)
        n += t->active ? 1 : 0;
    return n;
}

} // namespace apptest
