#include "store/FolderScan.h"

#include "store/FolderReader.h"

#include <QFile>

#include <algorithm>

namespace {

// Names read between two looks at the stop and the news: the first piece
// small, so that rows show soon, the next ones twice as large each time, as
// each piece's threads wait for the slowest of them.
constexpr qsizetype kFirstPieceNames = 4000;
constexpr qsizetype kLargestPieceNames = 32000;
// The rows are handed on at most this often after the first piece: each
// hand-over copies every row.
constexpr qint64 kRowsEveryMs = 250;

// The folder whose readings the tests hold before their end.
std::mutex heldLock;
std::condition_variable heldMoved;
QString heldFolder;

} // namespace

FolderScan::FolderScan(const CFileSet::ScanTerms &terms,
                       std::function<void(const CFileSet::ScannedFolder &)> read)
    : m_terms(terms)
{
    m_thread = std::thread([this, read = std::move(read)] { Run(read); });
}

FolderScan::~FolderScan()
{
    m_stop = true;
    {
        const std::lock_guard lock(heldLock);
    }
    heldMoved.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_keptThread.joinable())
        m_keptThread.join();
}

void FolderScan::Keep(QList<FILEDATA> rows)
{
    const std::lock_guard lock(m_mutex);
    m_keptCount = rows.size();
    m_changed.notify_all();
    // The reading may wait on a name of its first piece (a slow disk): the
    // rows whose names are still there show meanwhile, sorted out on a
    // thread of their own, so that the caller goes on at once.
    if (m_listed && !m_readRows && !m_keptThread.joinable())
        m_keptThread = std::thread([this, rows] { OfferKept(rows); });
    m_keep = std::move(rows);
}

void FolderScan::OfferKept(const QList<FILEDATA> &rows)
{
    std::unique_lock lock(m_mutex);
    const QList<QByteArray> names = m_folderNames;
    lock.unlock();
    QList<FILEDATA> standing;
    standing.reserve(rows.size());
    const QString prefix = FolderReader::Prefix(m_terms.folder);
    for (const FILEDATA &row : rows) {
        if (m_stop)
            return;
        if (!row.placeholder && row.path.startsWith(prefix)
            && std::binary_search(names.begin(), names.end(), QFile::encodeName(row.path.mid(prefix.size()))))
            standing.append(row);
    }
    lock.lock();
    if (!m_readRows) {
        m_rows = std::move(standing);
        Tell(lock);
    }
}

void FolderScan::SetNotify(std::function<void()> notify)
{
    std::unique_lock lock(m_mutex);
    m_notify = std::move(notify);
    // What came before there was anyone to tell.
    if (m_rows || m_ended || m_read > 0)
        Tell(lock);
}

void FolderScan::Tell(std::unique_lock<std::mutex> &lock)
{
    if (m_told || !m_notify)
        return;
    m_told = true;
    const std::function<void()> notify = m_notify;
    lock.unlock();
    notify();
    lock.lock();
}

FolderScan::News FolderScan::TakeNews()
{
    const std::lock_guard lock(m_mutex);
    m_told = false;
    News news;
    news.rows = std::exchange(m_rows, std::nullopt);
    news.read = m_read;
    news.names = m_names;
    news.ended = m_ended;
    return news;
}

bool FolderScan::WaitUnlessMany(qsizetype many)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_ended || m_names >= many || m_keptCount >= many; });
    return m_ended;
}

std::optional<CFileSet::ScannedFolder> FolderScan::TakeResult()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ended; });
    return std::exchange(m_result, std::nullopt);
}

void FolderScan::HoldEnds(const QString &folder)
{
    {
        const std::lock_guard lock(heldLock);
        heldFolder = folder;
    }
    heldMoved.notify_all();
}

void FolderScan::WaitWhileHeld()
{
    std::unique_lock lock(heldLock);
    heldMoved.wait(lock, [this] { return m_stop || heldFolder.isEmpty() || heldFolder != m_terms.folder; });
}

void FolderScan::Run(const std::function<void(const CFileSet::ScannedFolder &)> &read)
{
    FolderReader reader(m_terms);
    reader.SetStop(&m_stop);
    const bool opened = reader.Open();
    {
        std::unique_lock lock(m_mutex);
        m_names = opened ? reader.NameCount() : 0;
        m_folderNames = reader.Names();
        m_listed = opened;
        m_ended = !opened;
        m_changed.notify_all();
        if (!opened) {
            Tell(lock);
            return;
        }
    }
    QElapsedTimer sinceRows;
    bool rowsDue = true;
    qsizetype piece = kFirstPieceNames;
    // Tells how far the reading is, with the rows so far when they are due
    // and the owner took the last ones.
    const auto offer = [&] {
        std::unique_lock lock(m_mutex);
        m_read = reader.ReadCount();
        if (rowsDue && !m_rows && m_wantRows) {
            lock.unlock();
            QList<FILEDATA> rows = reader.ListSoFar();
            lock.lock();
            m_rows = std::move(rows);
            m_readRows = m_readRows || reader.ReadCount() > 0;
            rowsDue = false;
            sinceRows.start();
        }
        Tell(lock);
    };
    while (!m_stop) {
        std::optional<QList<FILEDATA>> kept;
        {
            const std::lock_guard lock(m_mutex);
            kept = std::exchange(m_keep, std::nullopt);
        }
        // Kept rows show at once, before the next piece.
        if (kept) {
            reader.SetKept(*kept);
            rowsDue = true;
            offer();
        }
        if (reader.AtEnd())
            break;
        reader.ReadPiece(piece);
        piece = qMin(2 * piece, kLargestPieceNames);
        rowsDue = rowsDue || sinceRows.elapsed() >= kRowsEveryMs;
        offer();
    }
    WaitWhileHeld();
    std::optional<CFileSet::ScannedFolder> scanned;
    if (!m_stop) {
        scanned.emplace();
        reader.Finish(*scanned);
        if (read)
            read(*scanned);
    }
    std::unique_lock lock(m_mutex);
    m_result = std::move(scanned);
    m_ended = true;
    m_changed.notify_all();
    Tell(lock);
}
