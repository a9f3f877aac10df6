/*
 * Runs one batch search over a box. Run lists every paper to search into an ordered list of jobs.
 * The request's own entries come first, then each other box's folder. Sub-boxes are entered down
 * to the depth, and papers outside the date range are dropped. SearchPapers then spreads the jobs
 * over worker threads, each with its own PaperSearch, while the calling thread collects the
 * results strictly in job order and passes the rows and progress on. Names that are not UTF-8 are
 * counted along the way into m_nonUtf8Names, and hits are summed into m_hits.
 */
#include "store/BatchSearch.h"

#include "common/FileTime.h"
#include "platform/VopaSet.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Papers are read and searched on at most this many threads.
constexpr int kMaxThreads = 8;

} // namespace

FindDateRange FindDateRange::FromSettings()
{
    // An empty or unreadable setting gives an invalid QDate, which Contains treats as no bound on
    // that side.
    const auto day = [](const QString &key) {
        QString text;
        __GetProfileString(QStringLiteral("Setting"), key, text);
        return ParseDay(text);
    };
    return {day(QStringLiteral("FindTimeStart")), day(QStringLiteral("FindTimeEnd"))};
}

QDate FindDateRange::ParseDay(const QString &text)
{
    // White space around the text is ignored; text that does not match the format gives an invalid
    // date.
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/M/d"));
}

QDate FindDateRange::DayOf(const FILEDATA &entry)
{
    return FileTime::localToDateTime(entry.lastWrite).date();
}

BatchSearch::BatchSearch(BatchSearchRequest request)
    : m_request(std::move(request))
{
    m_folders.SetSortMode(m_request.sortMode);
    m_folders.SetLabelFilter(m_request.labelFilter);
    m_folders.WriteOrderFiles(false);
}

bool BatchSearch::Run(const std::atomic<bool> &stop, const std::function<void(QList<FINDDATA>)> &rows,
                      const std::function<void(int)> &progress)
{
    m_hits = 0;
    m_nonUtf8Names = 0;
    // The request's own folder is level 0, and its names that are not UTF-8 were counted when the
    // request was made, so they are added here rather than rescanned.
    CountNonUtf8(m_request.nonUtf8, 0);
    std::vector<Job> jobs;
    // The request's entries get an empty sub-box path, so their rows carry no prefix; each other
    // box starts its path with its name, so its sub-boxes become "name/sub".
    if (!ListPapers(m_request.entries, QString(), 0, stop, jobs))
        return false;
    for (const auto &[name, folder] : m_request.otherBoxes) {
        if (!ListPapers(ScanFolder(folder, 0), name, 0, stop, jobs))
            return false;
    }
    return SearchPapers(jobs, stop, rows, progress);
}

bool BatchSearch::ListPapers(const QList<FILEDATA> &entries, const QString &subBox, int level,
                             const std::atomic<bool> &stop, std::vector<Job> &jobs)
{
    for (const FILEDATA &entry : entries) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        if (entry.placeholder)
            continue;
        if (entry.isFolder) {
            // Sub-boxes are entered whatever their own dates: the date range
            // narrows papers only.
            if (level >= m_request.depth)
                continue;
            const QString path = subBox.isEmpty() ? entry.title : subBox + QLatin1Char('/') + entry.title;
            if (!ListPapers(ScanFolder(entry.path, level + 1), path, level + 1, stop, jobs))
                return false;
            continue;
        }
        // The day is the paper's local last-write day; dateFilter false keeps every paper whatever
        // its date.
        if (m_request.dateFilter && !m_request.dates.Contains(FindDateRange::DayOf(entry)))
            continue;
        jobs.push_back({entry, subBox});
    }
    return true;
}

QList<FILEDATA> BatchSearch::ScanFolder(const QString &folder, int level)
{
    QList<FILEDATA> entries;
    CFileSet::NonUtf8Entries nonUtf8;
    m_folders.ScanFolder(entries, folder, QString(), &nonUtf8);
    CountNonUtf8(nonUtf8, level);
    return entries;
}

// Files are always counted, but folders only at levels the search would still enter. With depth 1,
// a level-0 scan counts files and folders, while a level-1 scan counts files only, since
// ListPapers skips those folders anyway.
void BatchSearch::CountNonUtf8(const CFileSet::NonUtf8Entries &entries, int level)
{
    // A sub-box below the depth would not have been entered anyway.
    m_nonUtf8Names += entries.files + (level < m_request.depth ? entries.folders : 0);
}

bool BatchSearch::SearchPapers(const std::vector<Job> &jobs, const std::atomic<bool> &stop,
                               const std::function<void(QList<FINDDATA>)> &rows,
                               const std::function<void(int)> &progress)
{
    // done marks a slot as filled, so the collecting loop can tell a finished job from one still
    // pending.
    struct Result
    {
        QList<FINDDATA> rows;
        int hits = 0;
        bool done = false;
    };
    // One slot per job, indexed like jobs, so the output order follows the list whichever thread
    // finishes first.
    std::vector<Result> results(jobs.size());
    // Workers take indexes by atomic increment, so each job is searched by exactly one thread.
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    const auto work = [&] {
        // Each worker builds its own PaperSearch, so no search state is shared between threads.
        PaperSearch search(m_request.pattern, m_request.options, m_request.defaultCharset);
        search.RememberCharset(m_request.rememberedPath, m_request.rememberedCharset);
        search.SetTextCharset(m_request.textCharset);
        // A worker stops taking jobs once the indexes run out or stop is set; jobs not taken stay
        // not done.
        for (size_t i = next++; i < jobs.size() && !stop.load(std::memory_order_relaxed); i = next++) {
            Result r;
            r.rows = search.SearchPaper(jobs[i].entry, jobs[i].subBox, m_request.sourceMode, r.hits, &stop);
            r.done = true;
            // The result is written and notified under the mutex, so the collector cannot check
            // done and then miss the notice.
            const std::lock_guard lock(mutex);
            results[i] = std::move(r);
            finished.notify_all();
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, kMaxThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads && size_t(t) < jobs.size(); ++t)
        pool.emplace_back(work);

    bool complete = true;
    // Results are handed on in index order, so job i is waited for even when later jobs are
    // already done.
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::unique_lock lock(mutex);
        // The stop flag is set from outside without a notice: look at it now
        // and then.
        while (!results[i].done && !stop.load())
            finished.wait_for(lock, std::chrono::milliseconds(20));
        // Reached without done only when stop was set. Later results are dropped and the run
        // counts as incomplete.
        if (!results[i].done) {
            complete = false;
            break;
        }
        // The result is moved out and the lock released before the callbacks, so a slow rows
        // callback does not hold up workers storing their results.
        Result r = std::move(results[i]);
        lock.unlock();
        m_hits += r.hits;
        if (!r.rows.isEmpty())
            rows(std::move(r.rows));
        // The progress count is the number of entries handed on so far, i + 1.
        if (progress)
            progress(int(i + 1));
    }
    // Threads are joined even after a stop. Workers check stop between jobs, and SearchPaper is
    // also given the flag.
    for (std::thread &t : pool)
        t.join();
    // A run stopped after its last job still reports false.
    return complete && !stop.load();
}
