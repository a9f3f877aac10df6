#pragma once

#include <functional>
#include <memory>

class QObject;

// The numbered timers of a pane (press repeats, hover checks, the slider's
// slide). A pane starts and stops them by id and gets each tick in its
// handler; Create gives Qt's timers, tests pass a fake clock's.
class PaneTimers
{
public:
    using Handler = std::function<void(int id)>;

    virtual ~PaneTimers() = default;

    // Qt's timers, living as long as owner does not end first.
    static std::unique_ptr<PaneTimers> Create(QObject *owner);

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // (Re)starts timer id with a period of ms.
    virtual void Start(int id, int ms) = 0;
    virtual void Stop(int id) = 0;
    virtual bool IsRunning(int id) const = 0;

protected:
    void Fire(int id) const
    {
        if (m_handler)
            m_handler(id);
    }

private:
    Handler m_handler;
};
