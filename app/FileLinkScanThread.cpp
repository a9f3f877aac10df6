#include "app/FileLinkScanThread.h"

#include "common/Messages.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/PaperText.h"

FileLinkScanThread::FileLinkScanThread(QString text, WPARAM serial, QObject *frame)
    : m_text(std::move(text))
    , m_serial(serial)
    , m_frame(frame)
{
}

void FileLinkScanThread::run()
{
    if (!isInterruptionRequested()) {
        const int count = PaperText::CountFileLinks(m_text);
        if (!isInterruptionRequested())
            m_count = count;
    }
    PostWindowMessage(m_frame, WM_VOPA_LOADER2DONE, m_serial);
}
