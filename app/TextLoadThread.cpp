#include "app/TextLoadThread.h"

#include "common/Messages.h"
#include "platform/ipc/WindowMessageEvent.h"

TextLoadThread::TextLoadThread(QString text, WPARAM serial, QObject *frame)
    : m_text(std::move(text))
    , m_serial(serial)
    , m_frame(frame)
{
}

void TextLoadThread::run()
{
    if (!isInterruptionRequested()) {
        m_pairs = CEditCore::BuildMarkerPairs(m_text);
        m_completed = !isInterruptionRequested();
    }
    // Every end is reported, so the frame always learns the thread is gone.
    PostWindowMessage(m_frame, WM_VOPA_LOADER1DONE, m_serial);
}
