#pragma once

#include <QDateTime>

#include <functional>

// The window timers of the capture work, by id as the station numbers them,
// and the time of day they run by. A timer fires once and is then gone,
// unless it is set again. Tests put a clock of their own in its place and
// move its time by hand.
class CaptureClock
{
public:
    virtual ~CaptureClock() = default;

    // Starts (or starts again) timer id to fire after ms.
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    virtual bool IsRunning(int id) const = 0;
    // The local date and time.
    virtual QDateTime CurrentTime() const = 0;

    // Called with the id of each timer that fires.
    void SetHandler(std::function<void(int id)> handler) { m_handler = std::move(handler); }

protected:
    void Fire(int id)
    {
        if (m_handler)
            m_handler(id);
    }

private:
    std::function<void(int id)> m_handler;
};
