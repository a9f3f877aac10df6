#pragma once

#include "store/CFileSet.h"

#include <QElapsedTimer>
#include <QList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A box folder read on a thread of its own, in pieces, for a window that
// shows the papers as they are read and answers meanwhile: after each piece
// the rows read so far, in the list's order, with rows of an earlier
// reading standing in for the names not read yet (while the folder still
// holds them). The reading only reads; what a scan writes is done by the
// paper set that takes its end (CFileSet::ReloadScanned).
class FolderScan
{
public:
    // What the owner learns, once per notification.
    struct News
    {
        std::optional<QList<FILEDATA>> rows; // the newest rows, when new ones are in
        qsizetype read = 0;                  // names read
        qsizetype names = -1;                // names in the folder; -1 until listed
        bool ended = false;                  // TakeResult answers
    };

    // Starts reading; read, when given, is called on the reading thread
    // with the whole scan before its end is told.
    explicit FolderScan(const CFileSet::ScanTerms &terms,
                        std::function<void(const CFileSet::ScannedFolder &)> read = {});
    // Stops the reading (it ends within a piece) and waits for it.
    ~FolderScan();
    FolderScan(const FolderScan &) = delete;
    FolderScan &operator=(const FolderScan &) = delete;

    const CFileSet::ScanTerms &Terms() const { return m_terms; }
    // Rows of an earlier reading in the list's order (a kept scan, the
    // rows shown), which stand in for the names not read yet. Before the
    // first piece is read, those whose names the folder still holds are the
    // rows at once.
    void Keep(QList<FILEDATA> rows);
    // Called on the reading thread when there is news and the last news
    // was taken.
    void SetNotify(std::function<void()> notify);
    // Whether the owner shows the rows as they come (each copies them all).
    void WantRows(bool want) { m_wantRows = want; }
    News TakeNews();
    // Waits until the reading ended, or until it is known to list at least
    // many rows (names, or kept rows); true when it ended.
    bool WaitUnlessMany(qsizetype many);
    // The whole scan once the reading ended; none when the folder could not
    // be read or the reading was stopped. Answers once.
    std::optional<CFileSet::ScannedFolder> TakeResult();

    // A stand-in for tests: each reading of folder, its names read, stops
    // before it ends, until this is called again with another folder (or
    // none), or the reading is stopped.
    static void HoldEnds(const QString &folder);

private:
    void Run(const std::function<void(const CFileSet::ScannedFolder &)> &read);
    // The kept rows whose names the folder holds become the rows.
    void OfferKept(const QList<FILEDATA> &rows);
    // Tells the owner, unless news it has not taken are waiting.
    void Tell(std::unique_lock<std::mutex> &lock);
    // Waits while the tests hold the end of readings of this folder.
    void WaitWhileHeld();

    const CFileSet::ScanTerms m_terms;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_wantRows{true};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_notify;
    bool m_told = false;
    std::optional<QList<FILEDATA>> m_keep; // handed in, not taken by the reader yet
    qsizetype m_keptCount = 0;
    // The folder's names once listed (sorted), and whether rows read from
    // it were handed on.
    QList<QByteArray> m_folderNames;
    bool m_listed = false;
    bool m_readRows = false;
    std::optional<QList<FILEDATA>> m_rows;
    qsizetype m_read = 0;
    qsizetype m_names = -1;
    bool m_ended = false;
    std::optional<CFileSet::ScannedFolder> m_result;
    std::thread m_thread;
    std::thread m_keptThread;
};
