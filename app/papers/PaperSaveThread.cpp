#include "app/papers/PaperSaveThread.h"

#include "platform/ThreadPriority.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/FileLinks.h"

#include <condition_variable>
#include <mutex>

namespace {

// The tests' gate (PaperSaveThread::CloseGate).
std::mutex gateLock;
std::condition_variable gateMoved;
bool gateClosed = false;
int atGate = 0;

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
    PaperWrite &write = m_job.write;
    if (const std::optional<QByteArray> bytes =
            write.Encode(PaperText::MarkersForSave(std::move(text), m_job.ext, write.format), m_converter)) {
        WaitAtGate();
        write.Write(*bytes);
    }
    PostWindowMessage(m_frame, WM_VOPA_SAVEDONE, m_serial);
}

void PaperSaveThread::Finish()
{
    {
        const std::lock_guard lock(gateLock);
        m_waitedFor = true;
    }
    gateMoved.notify_all();
    wait();
}

void PaperSaveThread::WaitAtGate()
{
    std::unique_lock lock(gateLock);
    if (!gateClosed || m_waitedFor)
        return;
    ++atGate;
    gateMoved.notify_all();
    gateMoved.wait(lock, [this] { return !gateClosed || m_waitedFor; });
    --atGate;
}

void PaperSaveThread::CloseGate()
{
    const std::lock_guard lock(gateLock);
    gateClosed = true;
}

void PaperSaveThread::OpenGate()
{
    {
        const std::lock_guard lock(gateLock);
        gateClosed = false;
    }
    gateMoved.notify_all();
}

int PaperSaveThread::AtGate()
{
    const std::lock_guard lock(gateLock);
    return atGate;
}
