#pragma once

#include "dadided/CaptureClock.h"

#include <QBasicTimer>
#include <QHash>
#include <QObject>

#include <memory>

// The clock of the running station: Qt timers in its event loop.
class TimerClock : public QObject, public CaptureClock
{
public:
    void SetTimer(int id, int ms) override;
    void KillTimer(int id) override;
    bool IsRunning(int id) const override;
    QDateTime CurrentTime() const override { return QDateTime::currentDateTime(); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QHash<int, std::shared_ptr<QBasicTimer>> m_timers;
};
