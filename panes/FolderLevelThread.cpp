/*
 * A single worker thread takes one Request at a time from m_request under m_mutex, woken through
 * m_wake, and reads it in ReadLevel. Read replaces any waiting request and raises m_cancel, so the
 * read in progress stops early; run clears the flag when it takes the next request. Item vectors
 * handed in by Discard are freed on the worker, and the storage of the largest is kept in m_room
 * for the next level's items. Stop raises m_quit and m_cancel, then waits for run to return.
 */
#include "panes/FolderLevelThread.h"

FolderLevelThread::FolderLevelThread(QObject *parent)
    : QThread(parent)
{
}

FolderLevelThread::~FolderLevelThread()
{
    Stop();
}

void FolderLevelThread::Read(quint64 serial, const QString &folder, bool systemFolders)
{
    {
        const std::lock_guard lock(m_mutex);
        m_request = Request{serial, folder, systemFolders};
        // Raising the flag ends the read that runs; the worker clears it before starting the new
        // request.
        m_cancel = true;
    }
    m_wake.notify_one();
    // The thread is started on the first read and then stays, waiting on m_wake between requests.
    if (!isRunning())
        start();
}

void FolderLevelThread::Cancel()
{
    const std::lock_guard lock(m_mutex);
    m_request.reset();
    m_cancel = true;
}

void FolderLevelThread::Discard(std::vector<CListMenuItem> items)
{
    const std::lock_guard lock(m_mutex);
    m_discarded.push_back(std::move(items));
}

void FolderLevelThread::FreeDiscarded(bool unlessAsked)
{
    std::vector<std::vector<CListMenuItem>> discarded;
    {
        const std::lock_guard lock(m_mutex);
        // With unlessAsked, a waiting request is served first and the freeing is left for later.
        if (!unlessAsked || !m_request)
            discarded.swap(m_discarded);
    }
    for (std::vector<CListMenuItem> &items : discarded) {
        items.clear();
        // Only the largest cleared vector is kept for its capacity; the others' storage is freed
        // when discarded goes out of scope.
        if (items.capacity() > m_room.capacity())
            m_room.swap(items);
    }
}

bool FolderLevelThread::IsBusy() const
{
    const std::lock_guard lock(m_mutex);
    // True from the moment a request is taken until the worker waits again, and while one is
    // queued.
    return m_reading || m_request.has_value();
}

bool FolderLevelThread::Stop(int ms)
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_cancel = true;
    }
    m_wake.notify_one();
    // Returns false if run has not returned within ms; a read in progress notices m_cancel only
    // between entries.
    return wait(QDeadlineTimer(ms));
}

void FolderLevelThread::run()
{
    for (;;) {
        // A level asked for is read first: the old tree goes once it was
        // handed back.
        FreeDiscarded(true);
        Request request;
        {
            std::unique_lock lock(m_mutex);
            m_reading = false;
            // The predicate guards against spurious wakeups and against a notify that came before
            // this wait.
            m_wake.wait(lock, [this] { return m_quit || m_request.has_value(); });
            if (m_quit)
                return;
            request = std::move(*m_request);
            m_request.reset();
            m_reading = true;
            // The flag is cleared only under the lock, together with taking the request, so a Read
            // after this point still cancels this read.
            m_cancel = false;
        }
        ReadLevel(request);
    }
}

void FolderLevelThread::ReadLevel(const Request &request)
{
    QList<FolderLevel::Entry> entries;
    const FolderLevel::Outcome outcome =
        FolderLevel::Read(request.folder, entries, 0, &m_cancel, request.systemFolders);
    // A cancelled read sends nothing; the request that replaced it will send its own signals.
    if (outcome == FolderLevel::Outcome::Stopped)
        return;
    // An unreadable or too large level is still reported, as an empty list, so the menu is not
    // left waiting.
    if (outcome != FolderLevel::Outcome::Complete)
        entries.clear();
    // The names move into the items; the probe goes on asking by views of
    // them.
    const FolderLevel::NameViews views = FolderLevel::ViewsOf(entries);
    emit levelRead(request.serial, request.folder,
                   std::make_shared<std::vector<CListMenuItem>>(
                       CListMenuItem::ItemsOf(request.folder, std::move(entries), std::move(m_room))));
    // Freeing waits until the items were sent, so the menu gets its level before the old tree's
    // cost is paid.
    FreeDiscarded(false);
    const QList<int> answers = FolderLevel::Probe(request.folder, views.names, 0, &m_cancel, request.systemFolders);
    // No answers are sent for a probe that a new read or Cancel cut short.
    if (!m_cancel)
        emit levelProbed(request.serial, request.folder, answers);
}
