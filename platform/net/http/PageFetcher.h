#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class PageFetcherWorker;

// Fetches the pages a capture came from (their head, their title) and their
// images, for the capture station. Unlike CInetLoader, which talks to the
// system's own servers over https only, these are the user's pages as the
// browser showed them, so http is taken as well as https; nothing else is.
// Every fetch is a plain GET without cookies, credentials or redirects, with
// a time-out and a cap on the bytes, on a worker thread of its own; the
// answer comes back as a signal on the owner's thread. What arrives is only
// ever read as text or kept as a file, never run.
class PageFetcher : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        int id = 0;
        bool ok = false;       // a 2xx answer, read whole or up to the cap
        int status = 0;        // the HTTP status, 0 when none came
        QByteArray body;
        QByteArray contentType;
        QString error;
    };

    explicit PageFetcher(QObject *parent = nullptr);
    // Stops every fetch and ends the thread, waiting a bounded time.
    ~PageFetcher() override;

    // An http or https address with a host and no user part.
    static bool IsFetchable(const QUrl &url);

    // Starts fetching url; its id, 0 when the address is refused (no signal
    // then). keepStart: a body longer than maxBytes is cut there and still
    // counts (the head of a page); otherwise such a body fails.
    int Fetch(const QUrl &url, qint64 maxBytes, bool keepStart, int timeoutMs);
    // Stops every fetch; none of them answers any more.
    void CancelAll();

    static constexpr int kStopWaitMs = 2000;

signals:
    void fetched(const PageFetcher::Reply &reply);

private:
    // The fetcher as the worker reaches it: gone (null) once it is being
    // destroyed.
    struct Owner
    {
        QMutex mutex;
        PageFetcher *fetcher = nullptr;
    };

    void Deliver(const Reply &reply);

    QThread *m_thread;
    PageFetcherWorker *m_worker;
    std::shared_ptr<Owner> m_owner;
    int m_nextId = 1;
    int m_cancelledBelow = 0;
};

Q_DECLARE_METATYPE(PageFetcher::Reply)
