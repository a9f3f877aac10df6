#pragma once

#include "store/CFileSet.h"
#include "store/FindPattern.h"
#include "store/PaperSearch.h"

#include <QDate>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

// The days a search is narrowed to (Setting/FindTimeStart, FindTimeEnd); an
// empty or unreadable bound is no bound.
struct FindDateRange
{
    QDate start;
    QDate end;

    static FindDateRange FromSettings();
    // A day as the settings keep it ("yyyy/MM/dd"); invalid when unreadable.
    static QDate ParseDay(const QString &text);
    bool Contains(const QDate &day) const
    {
        return (!start.isValid() || start <= day) && (!end.isValid() || day <= end);
    }
    // The local last-write day of a paper record.
    static QDate DayOf(const FILEDATA &entry);
};

// What one batch search works on: a copy of everything it needs, taken on
// the user-interface thread before the worker starts.
struct BatchSearchRequest
{
    QString folder;            // the box folder in use (its open sub-box, else the box)
    QList<FILEDATA> entries;   // that folder's entries as the paper list shows them
    CFileSet::NonUtf8Entries nonUtf8; // and those it leaves out, their names not being UTF-8
    // The other boxes searched after it (all boxes): their names and
    // folders; their rows name the box before the sub-box path.
    QList<std::pair<QString, QString>> otherBoxes;
    int depth = 0;             // levels of sub-boxes entered
    bool sourceMode = false;   // HTML papers searched as their source
    QString pattern;
    FindOptions options;
    bool dateFilter = false;   // only papers last written within dates
    FindDateRange dates;
    int sortMode = 0;          // the box's order and label filter, for sub-boxes
    int labelFilter = 0;
    QString defaultCharset;
    // The paper whose code the window remembers (the open paper's, the code
    // it was read in), read in that code here too, and the code ".txt"
    // papers open in (empty: the code decided for each).
    QString rememberedPath;
    QString rememberedCharset;
    QString textCharset;
};

// The batch search across a box: every paper of the box, and of its
// sub-boxes down to the depth, in the order the paper list shows them
// (a sub-box's papers where the sub-box stands), read from disk in its own
// code. Runs from the caller's thread (the search's worker) over the
// request's copies: it lists the folders, then reads and searches the
// papers on a few threads of its own, and hands each paper's rows on in
// list order from the caller's thread. It stops when stop is set.
class BatchSearch
{
public:
    explicit BatchSearch(BatchSearchRequest request);

    // rows receives each paper's rows as they are found; progress the number
    // of entries visited so far. False when stopped.
    bool Run(const std::atomic<bool> &stop, const std::function<void(QList<FINDDATA> rows)> &rows,
             const std::function<void(int entries)> &progress = {});
    // Hits found, plus one for every paper found by its title alone.
    int HitCount() const { return m_hits; }
    // What could not be searched as its name is not UTF-8 (NonUtf8Names):
    // the files of the folders searched, and the sub-boxes that would have
    // been entered.
    int NonUtf8NameCount() const { return m_nonUtf8Names; }

private:
    // One paper to search, in list order.
    struct Job
    {
        FILEDATA entry;
        QString subBox;
    };
    // The papers of entries and of their sub-boxes, in list order; false
    // when stopped.
    bool ListPapers(const QList<FILEDATA> &entries, const QString &subBox, int level, const std::atomic<bool> &stop,
                    std::vector<Job> &jobs);
    // A folder's entries at level as the paper list would show them; what
    // its names that are not UTF-8 keep from the search is counted.
    QList<FILEDATA> ScanFolder(const QString &folder, int level);
    void CountNonUtf8(const CFileSet::NonUtf8Entries &entries, int level);
    bool SearchPapers(const std::vector<Job> &jobs, const std::atomic<bool> &stop,
                      const std::function<void(QList<FINDDATA>)> &rows, const std::function<void(int)> &progress);

    BatchSearchRequest m_request;
    CFileSet m_folders; // lists sub-box folders as the paper list would
    int m_hits = 0;
    int m_nonUtf8Names = 0;
};
