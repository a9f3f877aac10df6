#pragma once

#include "store/BatchSearch.h"

#include <QList>
#include <QThread>

#include <atomic>

// The worker of one batch search. It searches a copy of the boxes, hands
// the rows to the dialog in batches through queued signals and stops when
// asked; the user-interface thread never waits for it, except for a bounded
// join when its owner goes.
class BatchSearchThread : public QThread
{
    Q_OBJECT

public:
    explicit BatchSearchThread(BatchSearchRequest request, QObject *parent = nullptr);
    ~BatchSearchThread() override;

    void RequestStop() { m_stop.store(true); }
    // Asks the worker to stop and waits for it at most timeoutMs; false
    // when it still runs (its owner then lets it delete itself when done).
    bool StopAndWait(int timeoutMs);

signals:
    void rowsFound(const QList<FINDDATA> &rows);
    void progressed(int entries);
    // The last signal of a run: the hit count, whether it was stopped, and
    // how many files could not be searched as their names are not UTF-8.
    void searchDone(int hits, bool stopped, int nonUtf8Names);

protected:
    void run() override;

private:
    BatchSearchRequest m_request;
    std::atomic<bool> m_stop{false};
};
