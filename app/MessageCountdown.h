#pragma once
// The countdown of a message box: one tick a second, the seconds left shown in
// the counted button's caption, and the button pressed on the tick that finds
// the count spent. The box counts on its default button, so running out of
// time gives the answer the box offers by default and never another one.
// Main thread only; lives for one showing of the box.
#include <QPointer>
#include <QString>

#include <memory>

class QAbstractButton;
class ITickTimer;

class TMessageCountdown
{
public:
    TMessageCountdown(QAbstractButton *button, int seconds);
    ~TMessageCountdown();
    TMessageCountdown(const TMessageCountdown &) = delete;
    TMessageCountdown &operator=(const TMessageCountdown &) = delete;

    void Tick();
    int Counter() const { return m_counter; }
    bool Running() const;

private:
    std::unique_ptr<ITickTimer> m_timer;
    QPointer<QAbstractButton> m_button;
    QString m_caption;
    int m_counter;
};
