#include "app/boxes/FolderWatchThread.h"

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
// Enough to follow the renames of one burst; older events are let go.
constexpr qsizetype kKeptEvents = 1000;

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

QList<FolderNameEvent> FolderWatchThread::NameEvents()
{
    if (m_fd < 0)
        return {};
    if (!Collect())
        quit();
    const QMutexLocker lock(&m_lock);
    return m_events;
}

bool FolderWatchThread::Collect()
{
    const QMutexLocker lock(&m_lock);
    alignas(struct inotify_event) char buffer[8192];
    bool any = false;
    bool gone = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            gone = gone || (n < 0 && errno != EAGAIN && errno != EINTR);
            break;
        }
        any = true;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (event->mask & kGoneEvents)
                gone = true;
            else if (event->mask & IN_Q_OVERFLOW)
                m_events.clear(); // events were lost: what is left could mislead
            else if (event->len > 0)
                Record(event->mask, event->cookie, QFile::decodeName(QByteArray(event->name)));
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    }
    // The folder's own end is told too: the frame reads it and finds it
    // missing.
    if ((any || gone) && m_saving.load() != 1 && !isInterruptionRequested())
        PostWindowMessage(m_frame, WM_VOPA_FOLDERCHANGED);
    return !gone;
}

void FolderWatchThread::Record(quint32 mask, quint32 cookie, const QString &name)
{
    if (mask & IN_MOVED_TO) {
        // The other half of a rename inside the folder, read just before.
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->kind == FolderNameEvent::Went && it->cookie == cookie && it->newName.isEmpty()) {
                it->newName = name;
                return;
            }
        }
    }
    const bool came = mask & (IN_CREATE | IN_MOVED_TO);
    m_events.append({came ? FolderNameEvent::Came : FolderNameEvent::Went, name, QString(),
                     mask & IN_MOVED_FROM ? cookie : 0});
    if (m_events.size() > kKeptEvents)
        m_events.removeFirst();
}

void FolderWatchThread::run()
{
    if (m_fd < 0)
        return;
    {
        // Runs in this thread's own event loop: each burst of names that
        // changed is one message, and quit() ends the loop at once.
        QSocketNotifier notifier(m_fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [this] {
            if (!Collect())
                exit(0); // the folder itself is gone
        });
        exec();
    }
}
