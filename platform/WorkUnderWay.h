#pragma once

#include <functional>

class QObject;

// Work the window's thread has begun and that lets the event loop turn
// before it ends: a move of many papers lets the events through between
// two papers and asks the user on the way, the trash box empties on a
// worker while the window waits for it. The work lives as long as an
// object of this class (they nest).
//
// Meanwhile only the work's own progress and stop may get through. What
// would change what the work holds (a close, the end of the session, a
// paper handed over) is held (AfterWork) until the work has ended and the
// loop it was begun from turns again (the program's main loop, where it was
// begun inside a dialog or a drag), so that the code that began it has
// returned, and nothing it holds is freed under it. A close asks the work
// first to stop between two steps (Stop).
//
// Only the window's thread counts: on another thread an object is nothing.
class WorkUnderWay
{
public:
    // stop: how this work is asked to stop at its next step, where it does
    // not read StopAsked between its steps itself.
    explicit WorkUnderWay(std::function<void()> stop = {});
    ~WorkUnderWay();
    WorkUnderWay(const WorkUnderWay &) = delete;
    WorkUnderWay &operator=(const WorkUnderWay &) = delete;

    // Whether work runs on the window's thread.
    static bool Runs();
    // Asks every work under way to stop between two of its steps; the
    // request holds until the last of them ends.
    static void Stop();
    static bool StopAsked();
    // Runs action once no work runs and the loop the work was begun from
    // turns again, in the order asked, unless context has gone by then;
    // at once when no work runs and nothing waits.
    static void AfterWork(QObject *context, std::function<void()> action);

private:
    std::function<void()> m_stop;
    bool m_counted = false;
};
