/*
 * Runs one BatchSearch on a thread of its own, over its own copy of the request. Rows are gathered
 * into batches and sent by signal, and searchDone is emitted last. m_stop is the flag the search
 * checks; the destructor and StopAndWait set it before waiting for run to end.
 */
#include "store/BatchSearchThread.h"

#include <QElapsedTimer>

namespace {

// Rows go to the dialog at most this often, or sooner in large batches.
constexpr qint64 kBatchIntervalMs = 50;
constexpr qsizetype kBatchRows = 500;

} // namespace

BatchSearchThread::BatchSearchThread(BatchSearchRequest request, QObject *parent)
    : QThread(parent)
    , m_request(std::move(request))
{
    // Registration lets QList<FINDDATA> travel through queued signal connections to the
    // user-interface thread.
    qRegisterMetaType<QList<FINDDATA>>();
}

BatchSearchThread::~BatchSearchThread()
{
    // Setting the stop flag first keeps the destructor's wait from lasting the whole search.
    RequestStop();
    wait();
}

bool BatchSearchThread::StopAndWait(int timeoutMs)
{
    RequestStop();
    return wait(QDeadlineTimer(timeoutMs));
}

void BatchSearchThread::run()
{
    QList<FINDDATA> pending;
    QElapsedTimer sinceSent;
    sinceSent.start();
    int entries = 0;
    // send emits progressed even when no rows are pending, and restarts the interval timer.
    const auto send = [&] {
        if (!pending.isEmpty())
            emit rowsFound(pending);
        pending.clear();
        emit progressed(entries);
        sinceSent.restart();
    };
    BatchSearch search(m_request);
    const bool finished = search.Run(
        m_stop,
        [&](QList<FINDDATA> rows) {
            pending += rows;
            // For example, rows go out at once when 500 are pending, or else once 50 ms have
            // passed since the last send.
            if (pending.size() >= kBatchRows || sinceSent.elapsed() >= kBatchIntervalMs)
                send();
        },
        [&](int visited) {
            entries = visited;
            if (sinceSent.elapsed() >= kBatchIntervalMs)
                send();
        });
    // Flushes the remaining rows and the final count before searchDone, keeping searchDone the
    // last signal.
    send();
    // finished is false when the search was stopped, so it is inverted here into the stopped flag.
    emit searchDone(search.HitCount(), !finished, search.NonUtf8NameCount());
}
