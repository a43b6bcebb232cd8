#include "MessageCountdown.h"

#include "TickTimer.h"

#include <QAbstractButton>

TMessageCountdown::TMessageCountdown(QAbstractButton *button, int seconds)
    : m_timer(CreateTickTimer()), m_button(button), m_caption(button->text()), m_counter(seconds)
{
    // The blanks leave room for the count, so the caption does not jump on the first tick.
    m_button->setText(m_caption + QStringLiteral("   "));
    m_timer->start(1000, [this] { Tick(); });
}

TMessageCountdown::~TMessageCountdown()
{
    m_timer->stop();
}

void TMessageCountdown::Tick()
{
    if (!m_timer->isActive())
        return;
    if (m_counter == 0) {
        m_timer->stop();
        if (m_button)
            m_button->click();
    }
    if (m_button)
        m_button->setText(QStringLiteral("%1 (%2)").arg(m_caption).arg(m_counter));
    --m_counter;
}

bool TMessageCountdown::Running() const
{
    return m_timer->isActive();
}
