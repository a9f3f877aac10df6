#pragma once

#include "store/CFileSet.h"

#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
#include <thread>

// The scan of the box the program starts in, read on a worker thread while
// the window is built. The worker only reads; the paper set takes the result
// when it asks for the same folder under the same terms and nothing in the
// folder changed since the read began (an inotify watch set up before it
// says so), and scans itself otherwise. With a snapshot file the worker
// takes the scan kept there by the last run when the folder is as it was
// (settling, once the window is up, reads the folder again and tells when
// what was shown no longer holds); else the folder is read on a thread of
// its own (FolderScan), the kept scan's rows standing in for the names not
// read yet, and that read is kept there for the next run. A window may take
// that reading over while it goes on (Hand).
class FolderScan;

class BoxScanPrefetch
{
public:
    using TermsSource = std::function<std::optional<CFileSet::ScanTerms>()>;

    // Starts reading; nothing is read when the folder cannot be watched or
    // the terms ask for a label filter (labels come from the settings).
    explicit BoxScanPrefetch(const CFileSet::ScanTerms &terms);
    // The same with the terms found on the worker as well (none: nothing
    // is read): FirstBoxTerms reads the settings and the string table, which
    // the main thread then finds read.
    explicit BoxScanPrefetch(TermsSource terms, QString snapshotFile = QString());
    ~BoxScanPrefetch();
    BoxScanPrefetch(const BoxScanPrefetch &) = delete;
    BoxScanPrefetch &operator=(const BoxScanPrefetch &) = delete;

    // The terms of the first box as the settings hold them, read when it
    // is opened at start; none without a first box.
    static std::optional<CFileSet::ScanTerms> FirstBoxTerms();

    // Lets the worker read the kept scan's records. They wait for this (or
    // for Take): reading them allocates the whole list, which slows what
    // the main thread does at the same moment, Qt's own set-up most of all,
    // and takes less time than the window's building that follows it. A
    // fresh read of the folder, far longer, does not wait.
    void Proceed();

    // Waits for the worker; the scan when it was read under terms and is
    // still what a scan would read now, else none. Answers once.
    std::optional<CFileSet::ScannedFolder> Take(const CFileSet::ScanTerms &terms);

    // For the window: what Take gives, once the reading is done or ready;
    // else, while the folder is read and holds at least many rows (names,
    // or kept rows), the reading itself, which the window shows as it goes.
    struct Handed
    {
        std::optional<CFileSet::ScannedFolder> scanned;
        std::unique_ptr<FolderScan> reading;
    };
    Handed Hand(const CFileSet::ScanTerms &terms, qsizetype many);
    // Once a reading handed on ended with list: whether nothing changed in
    // the folder since the read began. The watch ends.
    bool UnchangedSince(const QList<FILEDATA> &list);

    // When Take gave the kept scan: reads the folder again on the worker,
    // keeps that read, and calls changed there when it differs.
    void Settle(std::function<void()> changed);

private:
    // Watches the folder of m_terms for changes; false when it cannot, or
    // when the terms ask for a label filter.
    bool Watch();
    // Whether the watch saw nothing happen in the folder and its
    // sub-folders still have the times list gives them.
    bool FolderUnchanged(const QList<FILEDATA> &list) const;
    // Take once the worker is done.
    std::optional<CFileSet::ScannedFolder> TakeRead(const CFileSet::ScanTerms &terms);
    // The worker's read at start: the kept scan when it holds, else a read
    // of the folder, which it keeps.
    void ReadStart(const TermsSource &source);
    void StopWatch();

    CFileSet::ScanTerms m_terms;
    QString m_snapshotFile;
    int m_watchFd = -1;
    bool m_read = false;
    bool m_fromSnapshot = false;
    bool m_tookSnapshot = false;
    bool m_taken = false;
    // Released by the worker once its read is done (and kept, for a fresh
    // read at start).
    std::binary_semaphore m_readDone{0};
    // Released once, by Proceed (the owner's call, as Take is).
    std::binary_semaphore m_mayReadKept{0};
    bool m_proceeded = false;
    CFileSet::ScannedFolder m_scanned;
    // The folder's reading at start, when no kept scan stood for it.
    std::unique_ptr<FolderScan> m_scan;
    std::thread m_worker;
};
