/*
 * Runs Work on the held text unless interrupted first, records whether no interruption arrived by
 * its end, and posts the done message with the serial either way.
 */
#include "app/papers/PaperWorkerThread.h"

#include "platform/ipc/WindowMessageEvent.h"

PaperWorkerThread::PaperWorkerThread(QString text, WPARAM serial, QObject *frame, UINT doneMessage)
    : m_text(std::move(text))
    , m_serial(serial)
    , m_frame(frame)
    , m_doneMessage(doneMessage)
{
}

void PaperWorkerThread::run()
{
    if (!isInterruptionRequested()) {
        Work(m_text);
        m_completed = !isInterruptionRequested();
    }
    PostWindowMessage(m_frame, m_doneMessage, m_serial);
}
