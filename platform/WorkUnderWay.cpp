#include "platform/WorkUnderWay.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <vector>

namespace {

// Whether the loop the work was begun from turns again is looked at this
// often while a deeper one (a question the code that began it asks after
// it, the dialog it was begun from) still runs.
constexpr int kLookAgainMs = 10;

struct Held
{
    QPointer<QObject> context;
    std::function<void()> action;
};

struct Works
{
    std::vector<WorkUnderWay *> running;
    // The loop level what was held runs at: the outermost work's, or the
    // main loop's where that work was begun inside another loop (a dialog,
    // a drag), whose code has not returned when the work ends.
    int baseLevel = 0;
    bool stopAsked = false;
    std::deque<Held> held;
    bool releaseDue = false;
    bool releasing = false;
};

// The window's thread's alone.
Works &works()
{
    static Works state;
    return state;
}

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

void release();

void releaseLater(int ms)
{
    Works &state = works();
    if (state.releaseDue)
        return;
    state.releaseDue = true;
    QTimer::singleShot(ms, QCoreApplication::instance(), [] {
        works().releaseDue = false;
        release();
    });
}

// What was held runs, one after the other, while no work runs again: an
// action that begins work of its own holds those after it.
void release()
{
    Works &state = works();
    if (state.releasing || state.held.empty() || !state.running.empty())
        return;
    if (loopLevel() > state.baseLevel) {
        releaseLater(kLookAgainMs);
        return;
    }
    state.releasing = true;
    while (!state.held.empty() && state.running.empty()) {
        Held next = std::move(state.held.front());
        state.held.pop_front();
        if (next.context)
            next.action();
    }
    state.releasing = false;
}

} // namespace

WorkUnderWay::WorkUnderWay(std::function<void()> stop)
    : m_stop(std::move(stop))
    , m_counted(onWindowThread())
{
    if (!m_counted)
        return;
    Works &state = works();
    if (state.running.empty())
        state.baseLevel = std::min(loopLevel(), 1);
    state.running.push_back(this);
}

WorkUnderWay::~WorkUnderWay()
{
    if (!m_counted)
        return;
    Works &state = works();
    state.running.erase(std::remove(state.running.begin(), state.running.end(), this), state.running.end());
    if (!state.running.empty())
        return;
    state.stopAsked = false;
    // Never from here: the code that began the work has not returned yet.
    if (!state.held.empty())
        releaseLater(0);
}

bool WorkUnderWay::Runs()
{
    return onWindowThread() && !works().running.empty();
}

void WorkUnderWay::Stop()
{
    if (!Runs())
        return;
    Works &state = works();
    state.stopAsked = true;
    const std::vector<WorkUnderWay *> running = state.running;
    for (WorkUnderWay *work : running) {
        // A stop may end work: only those still running are asked.
        if (std::find(state.running.begin(), state.running.end(), work) != state.running.end() && work->m_stop)
            work->m_stop();
    }
}

bool WorkUnderWay::StopAsked()
{
    return Runs() && works().stopAsked;
}

void WorkUnderWay::AfterWork(QObject *context, std::function<void()> action)
{
    Works &state = works();
    if (!Runs() && state.held.empty()) {
        if (context)
            action();
        return;
    }
    state.held.push_back({context, std::move(action)});
    if (!Runs())
        releaseLater(0);
}
