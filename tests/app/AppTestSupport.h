#pragma once
// Test doubles for the windows of the application layer: a modal runner that
// answers at once, hand-fired tick timers, and the message-box context.
#include "app/ModalRunner.h"
#include "app/TickTimer.h"
#include "app/uMirvaMessage.h"

#include <QDialog>
#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace apptest {

// Shows every modal dialog through Handler for the lifetime of the object.
class ScopedModalRunner
{
public:
    explicit ScopedModalRunner(std::function<int(QDialog &)> handler) { SetModalRunner(std::move(handler)); }
    ~ScopedModalRunner() { SetModalRunner({}); }
};

// Timers that tick only when the test says so.
class FakeTicks
{
public:
    FakeTicks();
    ~FakeTicks();
    // One tick of every running timer.
    void Tick();
    int Running() const;
    int LastInterval() const { return m_state->lastInterval; }

    struct State
    {
        struct Entry
        {
            bool active = false;
            std::function<void()> onTick;
        };
        std::vector<std::shared_ptr<Entry>> timers;
        int lastInterval = 0;
    };

private:
    std::shared_ptr<State> m_state;
};

// Sets the message-box context for the lifetime of the object.
class ScopedMessageContext
{
public:
    explicit ScopedMessageContext(const TMirvaMessageContext &context) { SetMirvaMessageContext(context); }
    ~ScopedMessageContext() { SetMirvaMessageContext({}); }
};

// The buttons' captions, in order.
inline QStringList captions(const QList<QPushButton *> &buttons)
{
    QStringList out;
    for (const QPushButton *b : buttons)
        out << b->text();
    return out;
}

} // namespace apptest
