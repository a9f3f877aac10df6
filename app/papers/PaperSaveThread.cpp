#include "app/papers/PaperSaveThread.h"

#include "platform/ThreadPriority.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/FileLinks.h"

namespace {

// The converter of the main program, without the settings it would read.
CodecOptions workerCodecOptions()
{
    CodecOptions options = CodecOptions::mainProgram();
    options.readDebugKeys = false;
    return options;
}

} // namespace

PaperSaveThread::PaperSaveThread(Job job, WPARAM serial, QObject *frame)
    : m_job(std::move(job))
    , m_converter(workerCodecOptions())
    , m_serial(serial)
    , m_frame(frame)
{
}

void PaperSaveThread::run()
{
    ThreadPriority::GiveWayToWindow();
    QString text = m_job.text.toString();
    m_job.text = TextRope();
    m_links = FileLinks::Parse(text, m_job.html, m_job.write.path);
    // The text becomes the file's part of it in place: a paper of many
    // megabytes is held once more only where its code or line ends differ.
    if (m_job.bodyStart < 0)
        text.clear();
    else
        text.remove(0, m_job.bodyStart);
    m_job.write.Run(PaperText::MarkersForSave(std::move(text), m_job.ext, m_job.write.format), m_converter);
    PostWindowMessage(m_frame, WM_VOPA_SAVEDONE, m_serial);
}
