#include "app/FolderWatchThread.h"

#include "common/Messages.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

// Reads every pending event; true when the watched folder itself is gone.
bool drainEvents(int fd)
{
    alignas(struct inotify_event) char buffer[8192];
    bool gone = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return gone || (n < 0 && errno != EAGAIN && errno != EINTR);
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (event->mask & kGoneEvents)
                gone = true;
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    }
}

} // namespace

FolderWatchThread::FolderWatchThread(const QString &folder, const std::atomic<int> &saving, QObject *frame)
    : m_folder(folder)
    , m_saving(saving)
    , m_frame(frame)
{
    // The watch is set up before the thread runs, so no change made right
    // after the box was read slips past it.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), kNameEvents) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FolderWatchThread::~FolderWatchThread()
{
    stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderWatchThread::stop(int timeoutMs)
{
    requestInterruption(); // no more messages from here on
    quit();
    return wait(QDeadlineTimer(timeoutMs));
}

void FolderWatchThread::run()
{
    const int fd = m_fd;
    if (fd < 0)
        return;
    {
        // Runs in this thread's own event loop: each burst of names that
        // changed is one message, and quit() ends the loop at once.
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [this, fd] {
            if (drainEvents(fd)) {
                exit(0); // the folder itself is gone
                return;
            }
            if (m_saving.load() != 1 && !isInterruptionRequested())
                PostWindowMessage(m_frame, WM_VOPA_FOLDERCHANGED);
        });
        exec();
    }
}
