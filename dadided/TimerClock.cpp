#include "dadided/TimerClock.h"

#include <QTimerEvent>

void TimerClock::SetTimer(int id, int ms)
{
    auto &timer = m_timers[id];
    if (!timer)
        timer = std::make_shared<QBasicTimer>();
    timer->start(ms, this);
}

void TimerClock::KillTimer(int id)
{
    if (const auto timer = m_timers.value(id))
        timer->stop();
}

bool TimerClock::IsRunning(int id) const
{
    const auto timer = m_timers.value(id);
    return timer && timer->isActive();
}

void TimerClock::timerEvent(QTimerEvent *event)
{
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it.value()->timerId() != event->timerId())
            continue;
        const int id = it.key();
        it.value()->stop(); // every timer fires once
        Fire(id);
        return;
    }
}
