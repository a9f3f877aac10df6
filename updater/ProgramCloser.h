#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

// Closes the main program's windows and Dadided before an installer runs:
// every window of class "VOPA_FRAME", then the window titled
// "VOPA_DADIDED", then the window named in "VOPA_DADIDED_MAP", each asked
// with WM_SYSCOMMAND SC_CLOSE. A window gets at most two requests (a main
// window with instant start hides at the first), and each round waits a
// bounded time for the windows to go. When any is still there after its
// second round, closing has failed and nothing may be installed.
class ProgramCloser : public QObject
{
    Q_OBJECT

public:
    struct Timeouts
    {
        int sendMs = 5000;  // for the answer to one request
        int waitMs = 15000; // for the windows of one round to go
    };

    explicit ProgramCloser(const Timeouts &timeouts, QObject *parent = nullptr);

    void Start();
    // Ends the closing at once; finished(false) follows.
    void Cancel();
    bool IsRunning() const { return m_step >= 0; }

signals:
    void finished(bool allClosed);

private:
    using Finder = std::function<QList<WindowId>()>;

    void nextRound();
    void poll();
    void finish(bool allClosed);

    static constexpr int kRequestsPerWindow = 2;
    static constexpr int kPollMs = 100;

    const Timeouts m_timeouts;
    QList<Finder> m_steps;
    int m_step = -1;
    int m_requests = 0;
    QElapsedTimer m_roundClock;
    QTimer m_poll;
};
