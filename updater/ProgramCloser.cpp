/*
 * Closes other programs' windows in ordered steps, paced by a 100 ms poll timer. Start resets to
 * step 0; nextRound asks the current step's finder for windows, sends each a close request and
 * starts the round clock and the poll. poll either keeps waiting or calls nextRound again, which
 * moves to the next step once a finder returns no windows. finish stops the poll and sets m_step
 * to -1, so IsRunning turns false before finished is emitted.
 */
#include "updater/ProgramCloser.h"

#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"

ProgramCloser::ProgramCloser(const Timeouts &timeouts, QObject *parent)
    : QObject(parent)
    , m_timeouts(timeouts)
{
    m_steps = {
        [] { return FindWindows(VopaNames::kFrameClass); },
        [] { return FindWindows(QString(), VopaNames::kDadidedTitle); },
        [] {
            const WindowId dadided = NamedBlock::readWindowId(VopaNames::kDadidedMap);
            // A zero id means no window is recorded, giving an empty list so the step is skipped.
            return dadided ? QList<WindowId>{dadided} : QList<WindowId>{};
        },
    };
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &ProgramCloser::poll);
}

void ProgramCloser::Start()
{
    m_step = 0;
    m_requests = 0;
    nextRound();
}

void ProgramCloser::Cancel()
{
    if (IsRunning())
        finish(false);
}

// Asks the windows of the current step to close, or moves on when there
// are none left.
void ProgramCloser::nextRound()
{
    while (m_step < m_steps.size()) {
        const QList<WindowId> windows = m_steps.at(m_step)();
        if (windows.isEmpty()) {
            ++m_step;
            m_requests = 0;
            continue;
        }
        // Round one sends requests and waits, round two does the same, and a third visit that
        // still finds windows fails the closing.
        if (m_requests == kRequestsPerWindow) {
            finish(false);
            return;
        }
        ++m_requests;
        for (const WindowId window : windows) {
            SendMessageTimeout(window, WM_SYSCOMMAND, SC_CLOSE, 0, m_timeouts.sendMs);
            if (!IsRunning())
                return; // cancelled while a request was answered
        }
        m_roundClock.start();
        m_poll.start();
        return;
    }
    // When no step finds windows, this runs synchronously inside Start.
    finish(true);
}

void ProgramCloser::poll()
{
    // A round ends early once the step's windows are all gone, otherwise after waitMs.
    if (!m_steps.at(m_step)().isEmpty() && !m_roundClock.hasExpired(m_timeouts.waitMs))
        return;
    m_poll.stop();
    nextRound();
}

void ProgramCloser::finish(bool allClosed)
{
    m_poll.stop();
    m_step = -1;
    emit finished(allClosed);
}
