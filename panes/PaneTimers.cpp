/*
 * Backs the PaneTimers interface with one QTimer per id, made on that id's first Start and reused
 * after it; each timeout passes through Fire to the handler set on the base class.
 */
#include "panes/PaneTimers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>

namespace {

class QtPaneTimers final : public PaneTimers
{
public:
    explicit QtPaneTimers(QObject *owner) : m_owner(owner) {}
    ~QtPaneTimers() override
    {
        // The timers are also children of m_owner; the QPointer reads null for any timer the owner
        // has already deleted, and deleting null does nothing.
        for (auto &[id, timer] : m_timers)
            delete timer;
    }

    void Start(int id, int ms) override
    {
        // operator[] adds a null entry for a new id, and the check below fills it.
        QPointer<QTimer> &timer = m_timers[id];
        if (!timer) {
            timer = new QTimer(m_owner);
            QObject::connect(timer, &QTimer::timeout, timer, [this, id] { Fire(id); });
        }
        // start on a running timer restarts it, so a repeated Start takes the new period and
        // counts from zero.
        timer->start(ms);
    }

    void Stop(int id) override
    {
        const auto found = m_timers.find(id);
        if (found != m_timers.end() && found->second)
            found->second->stop();
    }

    bool IsRunning(int id) const override
    {
        const auto found = m_timers.find(id);
        return found != m_timers.end() && found->second && found->second->isActive();
    }

private:
    QObject *const m_owner;
    std::map<int, QPointer<QTimer>> m_timers;
};

} // namespace

std::unique_ptr<PaneTimers> PaneTimers::Create(QObject *owner)
{
    return std::make_unique<QtPaneTimers>(owner);
}
