#include "app/boxes/FolderWatchThread.h"

#include "common/Messages.h"
#include "platform/NetworkMount.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;
// Enough to follow the renames of one burst; older events are let go.
constexpr qsizetype kKeptEvents = 1000;
// A share's folder's stamp is asked this often: another machine's change
// shows within a few seconds, and one request for a folder's times costs
// nothing the user notices, where a listing of a box of thousands of papers
// costs the network and the server every time.
constexpr int kPollMs = 2000;
// A share may count a folder's times in whole seconds (SFTP, gvfs), or in
// two (a FAT disk behind a NAS): a change within the last second of a
// listing leaves the stamp as it was. The names are listed once more once
// the stamp has stood longer than that.
constexpr qint64 kStampSettledMs = 2500;

} // namespace

FolderWatchThread::FolderWatchThread(const QString &folder, const std::atomic<int> &saving,
                                     std::atomic<quint64> &readRequests, QObject *frame, bool awayShare)
    : m_folder(folder)
    , m_saving(saving)
    , m_readRequests(readRequests)
    , m_frame(frame)
    , m_polls(awayShare || NetworkMount::Holds(folder))
{
    // A server that hangs would hold the window at each request; the box
    // is read and watched anew once the server answers.
    if (awayShare)
        return;
    if (m_polls)
        ListAgain();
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
    if (!Collect() && !m_polls)
        quit();
    const QMutexLocker lock(&m_lock);
    return m_events;
}

void FolderWatchThread::TakeOwnWrites()
{
    if (m_fd >= 0 && !Collect() && !m_polls)
        quit();
}

bool FolderWatchThread::Collect()
{
    const QMutexLocker lock(&m_lock);
    // Read once: the notifications of this burst are the store's own
    // writes while it saves, and only then.
    const bool own = m_saving.load() == 1;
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
                Overflowed(own);
            else if (event->len > 0)
                Record(event->mask, event->cookie, QFile::decodeName(QByteArray(event->name)), own);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
    }
    // What the notifications told is no news to the next listing. The
    // store's own writes are not listed for: the names listed took them in,
    // and a change another machine made meanwhile is still news to the
    // next poll, which lists the folder as its stamp moved.
    if (any && m_polls && !own)
        ListAgain();
    // The folder's own end is told too: the frame reads it and finds it
    // missing.
    if (gone || (any && !own))
        TellFrame();
    return !gone;
}

void FolderWatchThread::Overflowed(bool own)
{
    m_events.clear(); // events were lost: what is left could mislead
    // The names listed cannot take in the own writes that were lost: the
    // next poll tells the folder as changed.
    if (own)
        m_names.reset();
}

void FolderWatchThread::TellFrame()
{
    // Told also where a save began since the change was seen: the frame
    // reads the box once the save is over.
    if (!isInterruptionRequested())
        PostWindowMessage(m_frame, WM_VOPA_FOLDERCHANGED, ++m_readRequests);
}

void FolderWatchThread::TakeInOwnChange(quint32 mask, const QString &name)
{
    if (!m_names || name.startsWith(QLatin1Char('.')))
        return;
    const auto at = std::lower_bound(m_names->begin(), m_names->end(), name);
    const bool listed = at != m_names->end() && *at == name;
    if ((mask & (IN_CREATE | IN_MOVED_TO)) && !listed)
        m_names->insert(at, name);
    else if ((mask & (IN_DELETE | IN_MOVED_FROM)) && listed)
        m_names->erase(at);
}

std::optional<QStringList> FolderWatchThread::ListNames() const
{
    DIR *dir = ::opendir(QFile::encodeName(m_folder).constData());
    if (!dir)
        return std::nullopt;
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        // The list shows no dot name; the program's own temporaries are
        // such names too.
        if (entry->d_name[0] != '.')
            names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    names.sort();
    return names;
}

void FolderWatchThread::ListAgain()
{
    const std::optional<FileStamp> stamp = FileStamp::asked(m_folder);
    m_names = ListNames();
    NoteListing(stamp);
}

void FolderWatchThread::NoteListing(const std::optional<FileStamp> &stamp)
{
    if (stamp == m_stamp) {
        m_settled = m_stampAge.elapsed() >= kStampSettledMs;
        return;
    }
    m_stamp = stamp;
    m_stampAge.start();
    m_settled = false;
}

void FolderWatchThread::Poll()
{
    if (!m_polls)
        return;
    // The stamp before the names: a change between the two is listed
    // again at the next poll.
    const std::optional<FileStamp> stamp = FileStamp::asked(m_folder);
    {
        const QMutexLocker lock(&m_lock);
        if (stamp == m_stamp && m_settled)
            return;
    }
    const std::optional<QStringList> names = ListNames();
    {
        const QMutexLocker lock(&m_lock);
        // A change met while the store saves is told at a later listing.
        if (m_saving.load() == 1)
            return;
        NoteListing(stamp);
        if (names == m_names)
            return;
        m_names = names;
    }
    TellFrame();
}

void FolderWatchThread::Record(quint32 mask, quint32 cookie, const QString &name, bool own)
{
    if (own && m_polls)
        TakeInOwnChange(mask, name);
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
    if (failed())
        return;
    {
        // Runs in this thread's own event loop: each burst of names that
        // changed is one message, and quit() ends the loop at once.
        std::optional<QSocketNotifier> notifier;
        if (m_fd >= 0) {
            notifier.emplace(m_fd, QSocketNotifier::Read);
            QObject::connect(&*notifier, &QSocketNotifier::activated, &*notifier, [this, &notifier] {
                if (Collect())
                    return;
                // The folder itself is gone: on a share the listing
                // watches for its return.
                if (m_polls)
                    notifier->setEnabled(false);
                else
                    exit(0);
            });
        }
        QTimer poll;
        if (m_polls) {
            QObject::connect(&poll, &QTimer::timeout, &poll, [this] { Poll(); });
            poll.start(kPollMs);
        }
        exec();
    }
}
