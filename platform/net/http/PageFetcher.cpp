/*
 * Runs fetches on a worker object that lives in its own QThread, while PageFetcher stays on the
 * owner's side. Fetch checks the address, gives it an id and queues Start to the worker. The
 * worker keeps one Transfer per reply, follows its signals and timer, and ends each one through
 * Finish, which calls done. done posts the Reply back through a shared Owner whose mutex stops a
 * fetcher under destruction from being reached. Deliver drops replies older than the last
 * CancelAll and emits the rest.
 */
#include "platform/net/http/PageFetcher.h"

#include "platform/net/http/NetTls.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <functional>

// Lives in the fetcher's thread: owns the network access and the transfers.
class PageFetcherWorker : public QObject
{
public:
    using Done = std::function<void(const PageFetcher::Reply &)>;

    void Start(int id, const QUrl &url, qint64 maxBytes, bool keepStart, int timeoutMs, const Done &done)
    {
        // Made at first use, inside the worker's thread, so the manager belongs to that thread.
        if (!m_manager)
            m_manager = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        // Redirects are not followed: a 3xx answer comes back as it is and gets ok false in
        // Answer.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setRawHeader("Accept-Encoding", "identity");
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/5.0 (X11; Linux) Vopa"));
        // Only https requests get the loaders' TLS configuration.
        if (url.scheme() == QLatin1String("https"))
            request.setSslConfiguration(NetTls::Configuration());

        QNetworkReply *reply = m_manager->get(request);
        // Shared by the map and every lambda, so the Transfer outlives its removal from the map
        // while a signal is still being handled.
        auto transfer = std::make_shared<Transfer>();
        transfer->reply = reply;
        transfer->result.id = id;
        transfer->maxBytes = maxBytes;
        transfer->keepStart = keepStart;
        transfer->done = done;
        m_transfers.insert(reply, transfer);

        connect(reply, &QNetworkReply::metaDataChanged, this, [this, transfer] { OnMetaData(*transfer); });
        connect(reply, &QNetworkReply::readyRead, this, [this, transfer] { OnReadyRead(*transfer); });
        connect(reply, &QNetworkReply::finished, this, [this, transfer] { OnFinished(*transfer); });
        // The reply is the timer's context, so deleting the reply drops the timer; if it fires
        // after an answer, Fail returns at once.
        QTimer::singleShot(timeoutMs, reply, [this, transfer] { Fail(*transfer, QStringLiteral("timed out")); });
    }

    void AbortAll()
    {
        // Copied and cleared first; marking each one answered makes every later signal return
        // early, so an aborted transfer never calls done.
        const auto transfers = m_transfers.values();
        m_transfers.clear();
        for (const auto &transfer : transfers) {
            transfer->answered = true;
            transfer->reply->abort();
            transfer->reply->deleteLater();
        }
    }

private:
    struct Transfer
    {
        QNetworkReply *reply = nullptr;
        PageFetcher::Reply result;
        qint64 maxBytes = 0;
        bool keepStart = false;
        bool answered = false;
        Done done;
    };

    void OnMetaData(Transfer &transfer)
    {
        const QVariant length = transfer.reply->header(QNetworkRequest::ContentLengthHeader);
        // With keepStart an oversized body is cut in OnReadyRead instead of failing here.
        if (!transfer.keepStart && length.isValid() && length.toLongLong() > transfer.maxBytes)
            Fail(transfer, QStringLiteral("too large"));
    }

    void OnReadyRead(Transfer &transfer)
    {
        if (transfer.answered)
            return;
        const qint64 room = transfer.maxBytes - transfer.result.body.size();
        // One byte over the room shows whether the body runs past the cap: with a cap of 100 and
        // 60 held, up to 41 bytes are read, and 41 means too much.
        const QByteArray chunk = transfer.reply->read(room + 1);
        if (chunk.size() <= room) {
            transfer.result.body += chunk;
            return;
        }
        if (!transfer.keepStart) {
            Fail(transfer, QStringLiteral("too large"));
            return;
        }
        transfer.result.body += chunk.left(room);
        Answer(transfer); // the start is all that was asked for
    }

    void OnFinished(Transfer &transfer)
    {
        if (transfer.answered)
            return;
        // Qt also reports 4xx and 5xx statuses as errors, so those end here with Qt's error text
        // and status 0.
        if (transfer.reply->error() != QNetworkReply::NoError) {
            Fail(transfer, transfer.reply->errorString());
            return;
        }
        // Takes any bytes still unread; with keepStart this can itself answer.
        OnReadyRead(transfer);
        if (!transfer.answered)
            Answer(transfer);
    }

    void Answer(Transfer &transfer)
    {
        PageFetcher::Reply &result = transfer.result;
        result.status = transfer.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = transfer.reply->rawHeader("Content-Type");
        // For example, a 301 gives ok false with the error "status 301".
        result.ok = result.status >= 200 && result.status < 300;
        if (!result.ok)
            result.error = QStringLiteral("status %1").arg(result.status);
        Finish(transfer);
    }

    void Fail(Transfer &transfer, const QString &error)
    {
        if (transfer.answered)
            return;
        transfer.result.ok = false;
        transfer.result.body.clear();
        transfer.result.error = error;
        Finish(transfer);
    }

    void Finish(Transfer &transfer)
    {
        // Set first, so the finished signal that the abort may raise and any pending timer find
        // the transfer answered.
        transfer.answered = true;
        m_transfers.remove(transfer.reply);
        transfer.reply->abort();
        transfer.reply->deleteLater();
        // done runs on the worker's thread; getting to the fetcher's thread is its job.
        transfer.done(transfer.result);
    }

    QNetworkAccessManager *m_manager = nullptr;
    QHash<QNetworkReply *, std::shared_ptr<Transfer>> m_transfers;
};

PageFetcher::PageFetcher(QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_worker(new PageFetcherWorker)
    , m_owner(std::make_shared<Owner>())
{
    m_owner->fetcher = this;
    // Registered so Reply can travel through queued signal connections.
    qRegisterMetaType<PageFetcher::Reply>();
    m_worker->moveToThread(m_thread);
    // The worker is deleted once the thread's event loop has ended.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

PageFetcher::~PageFetcher()
{
    {
        // Cleared under the lock, so a done running on the worker either posts before this or
        // finds null afterwards.
        QMutexLocker lock(&m_owner->mutex);
        m_owner->fetcher = nullptr;
    }
    PageFetcherWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->AbortAll(); });
    m_thread->quit();
    // Waits at most kStopWaitMs (2000 ms).
    if (m_thread->wait(kStopWaitMs)) {
        delete m_thread;
        return;
    }
    // Still busy past the bound: it ends on its own and goes then.
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

bool PageFetcher::IsFetchable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
}

int PageFetcher::Fetch(const QUrl &url, qint64 maxBytes, bool keepStart, int timeoutMs)
{
    if (!IsFetchable(url))
        return 0;
    // Ids start at 1 and only rise, which leaves 0 free to mean refusal and lets CancelAll cut by
    // number.
    const int id = m_nextId++;
    const std::shared_ptr<Owner> owner = m_owner;
    // Captures the shared Owner, not the fetcher, so it can still run after the fetcher is gone.
    const PageFetcherWorker::Done done = [owner](const Reply &reply) {
        // Under the lock the fetcher cannot go between the test and the post.
        QMutexLocker lock(&owner->mutex);
        if (PageFetcher *fetcher = owner->fetcher)
            QMetaObject::invokeMethod(fetcher, [fetcher, reply] { fetcher->Deliver(reply); });
    };
    PageFetcherWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [=] { worker->Start(id, url, maxBytes, keepStart, timeoutMs, done); });
    return id;
}

void PageFetcher::Deliver(const Reply &reply)
{
    // With ids 1 to 5 issued, CancelAll sets the bound to 6: a late reply with id 4 is dropped,
    // and id 6 is emitted.
    if (reply.id >= m_cancelledBelow)
        emit fetched(reply);
}

void PageFetcher::CancelAll()
{
    m_cancelledBelow = m_nextId;
    PageFetcherWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->AbortAll(); });
}
