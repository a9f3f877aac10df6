/*
 * Prefetches the start box's folder scan on a worker thread. The worker sets an inotify watch
 * before reading, so a change during the read is seen. It then reads the folder, loads a kept
 * snapshot, or starts a FolderScan. The owner gets the result once, through Take or Hand, after
 * m_readDone, and the watch decides whether the result is still valid. m_mayReadKept holds a
 * snapshot load back until Proceed. Settle later rereads a folder that was given from the
 * snapshot.
 */
#include "store/BoxScanPrefetch.h"

#include "common/FileTime.h"
#include "platform/VopaSet.h"
#include "store/FolderScan.h"
#include "store/ScanSnapshot.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every change that a scan could read differently: names, contents, times,
// attributes (the labels and creation times are extended attributes), and
// the folder itself going.
constexpr uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB
    | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

// When Watch fails, no worker starts, so Take and Hand later answer nothing.
BoxScanPrefetch::BoxScanPrefetch(const CFileSet::ScanTerms &terms)
    : m_terms(terms)
{
    if (!Watch())
        return;
    m_worker = std::thread([this] {
        // m_read and m_scanned are written on the worker; releasing m_readDone makes them visible
        // to the thread that acquires it.
        m_read = CFileSet::ReadFolder(m_terms, m_scanned);
        m_readDone.release();
    });
}

BoxScanPrefetch::BoxScanPrefetch(TermsSource source, QString snapshotFile)
    : m_snapshotFile(std::move(snapshotFile))
{
    // This worker always starts, and the terms are found on it.
    m_worker = std::thread([this, source = std::move(source)] {
        ReadStart(source);
        m_readDone.release();
    });
}

void BoxScanPrefetch::ReadStart(const TermsSource &source)
{
    const std::optional<CFileSet::ScanTerms> terms = source();
    if (!terms)
        return;
    m_terms = *terms;
    // What changes before the watch is read by the read that follows it.
    if (!Watch())
        return;
    // Without a snapshot file, a plain read, as with the first constructor.
    if (m_snapshotFile.isEmpty()) {
        m_read = CFileSet::ReadFolder(m_terms, m_scanned);
        return;
    }
    const ScanSnapshot snapshot(m_snapshotFile);
    const ScanSnapshot::Holds holds = snapshot.Check(m_terms);
    // Loading a snapshot waits on this until Proceed or Take releases it.
    const auto mayRead = [this] { m_mayReadKept.acquire(); };
    // A fresh snapshot that fails to load falls through to a new reading.
    if (holds == ScanSnapshot::Holds::Fresh) {
        if (std::optional<CFileSet::ScannedFolder> kept = snapshot.Load(m_terms, mayRead)) {
            m_scanned = std::move(*kept);
            // m_fromSnapshot lets Settle know to read the folder again later.
            m_read = m_fromSnapshot = true;
            return;
        }
    }
    // Kept for the next start on the reading's thread once it is read: a
    // few milliseconds of writing into the page cache, in pieces.
    const std::optional<ScanSnapshot::Stamp> stamp = ScanSnapshot::StampOf(m_terms.folder);
    // The callback holds its own copies of the snapshot, terms and stamp. It saves only when a
    // stamp was found.
    m_scan = std::make_unique<FolderScan>(m_terms, [snapshot, terms = m_terms, stamp](const CFileSet::ScannedFolder &read) {
        if (stamp)
            snapshot.Save(terms, *stamp, read);
    });
    // The last start's rows stand in for the names not read yet, as long as
    // the folder holds those names.
    if (holds == ScanSnapshot::Holds::Stale) {
        // Only a stale snapshot is loaded this way; its rows go to the reading through Keep.
        if (std::optional<CFileSet::ScannedFolder> kept = snapshot.Load(m_terms, mayRead, true))
            m_scan->Keep(std::move(kept->list));
    }
}

bool BoxScanPrefetch::Watch()
{
    // A label filter gives no watch, and so no read.
    if (m_terms.labelFilter != 0)
        return false;
    m_watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watchFd < 0)
        return false;
    // IN_ONLYDIR makes the watch fail on a path that is not a folder; the descriptor is then
    // closed.
    if (::inotify_add_watch(m_watchFd, QFile::encodeName(m_terms.folder).constData(), kChangeMask | IN_ONLYDIR) < 0) {
        StopWatch();
        return false;
    }
    return true;
}

BoxScanPrefetch::~BoxScanPrefetch()
{
    // A worker blocked on m_mayReadKept would never end, so it is released before the join.
    Proceed();
    if (m_worker.joinable())
        m_worker.join();
    m_scan.reset();
    StopWatch();
}

std::optional<CFileSet::ScanTerms> BoxScanPrefetch::FirstBoxTerms()
{
    const QString box = QStringLiteral("Tray\\1");
    VopaSet &set = VopaSet::instance();
    const QString folder = set.getString(box, QStringLiteral("Path"));
    if (folder.isEmpty())
        return std::nullopt;
    // These terms never ask for a label filter, so Watch is not refused on that account.
    return CFileSet::MakeTerms(folder, set.getInt(box, QStringLiteral("Sort"), 0), 0,
                               set.getInt(box, QStringLiteral("Schedule"), 0) != 0, QDateTime::currentDateTime());
}

void BoxScanPrefetch::Proceed()
{
    // The exchange releases the binary semaphore once at most, however often this is called.
    if (!std::exchange(m_proceeded, true))
        m_mayReadKept.release();
}

std::optional<CFileSet::ScannedFolder> BoxScanPrefetch::Take(const CFileSet::ScanTerms &terms)
{
    // m_taken makes this answer only once, shared with Hand.
    if (!m_worker.joinable() || std::exchange(m_taken, true))
        return std::nullopt;
    Proceed();
    m_readDone.acquire();
    return TakeRead(terms);
}

BoxScanPrefetch::Handed BoxScanPrefetch::Hand(const CFileSet::ScanTerms &terms, qsizetype many)
{
    if (!m_worker.joinable() || std::exchange(m_taken, true))
        return {};
    Proceed();
    m_readDone.acquire();
    // The watch goes on, for the window to ask at the reading's end.
    if (m_scan && terms == m_terms && !m_scan->WaitUnlessMany(many))
        return {std::nullopt, std::move(m_scan)};
    return {TakeRead(terms), nullptr};
}

bool BoxScanPrefetch::UnchangedSince(const QList<FILEDATA> &list)
{
    // Without a watch, the folder counts as changed.
    const bool unchanged = m_watchFd >= 0 && FolderUnchanged(list);
    StopWatch();
    return unchanged;
}

std::optional<CFileSet::ScannedFolder> BoxScanPrefetch::TakeRead(const CFileSet::ScanTerms &terms)
{
    // m_scan is always moved out, so a reading under other terms is dropped here.
    if (std::unique_ptr<FolderScan> scan = std::move(m_scan); scan && terms == m_terms) {
        if (std::optional<CFileSet::ScannedFolder> read = scan->TakeResult()) {
            m_scanned = std::move(*read);
            m_read = true;
        }
    }
    // Usable only under the same terms and while the watch saw no change.
    const bool usable = m_read && terms == m_terms && FolderUnchanged(m_scanned.list);
    StopWatch();
    if (!usable)
        return std::nullopt;
    m_read = false;
    m_tookSnapshot = m_fromSnapshot;
    return std::move(m_scanned);
}

void BoxScanPrefetch::Settle(std::function<void()> changed)
{
    // Only a result taken from the snapshot is reread.
    if (!m_tookSnapshot)
        return;
    // The first worker is joined before m_worker is reused, since assigning to a joinable
    // std::thread terminates.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this, changed = std::move(changed)] {
        const std::optional<ScanSnapshot::Stamp> stamp = ScanSnapshot::StampOf(m_terms.folder);
        CFileSet::ScannedFolder read;
        // It differs when there is no stamp, when the read fails, or when Keep answers true.
        // changed runs on the worker thread.
        const bool differs = !stamp || !CFileSet::ReadFolder(m_terms, read)
            || ScanSnapshot(m_snapshotFile).Keep(m_terms, *stamp, read);
        if (differs && changed)
            changed();
    });
}

bool BoxScanPrefetch::FolderUnchanged(const QList<FILEDATA> &list) const
{
    char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    // The descriptor does not block. A queued event means something changed, and any error other
    // than EAGAIN counts as changed too.
    if (::read(m_watchFd, buffer, sizeof buffer) > 0 || errno != EAGAIN)
        return false;
    // A sub-folder's own time changes with its contents, which the watch
    // of this folder does not see.
    for (const FILEDATA &entry : list) {
        if (!entry.isFolder)
            continue;
        struct statx sx;
        const QByteArray path = QFile::encodeName(entry.path);
        if (::statx(AT_FDCWD, path.constData(), 0, STATX_MTIME, &sx) != 0)
            return false;
        // A failed statx, or a sub-folder time other than the listed one, counts as a change.
        if (FileTime::toLocal(FileTime::fromStatx(sx.stx_mtime)).value() != entry.lastWrite.value())
            return false;
    }
    return true;
}

void BoxScanPrefetch::StopWatch()
{
    if (m_watchFd >= 0)
        ::close(m_watchFd);
    // Reset to -1 so a second call closes nothing.
    m_watchFd = -1;
}
