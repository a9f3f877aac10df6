/*
 * Runs one GET at a time through its own QNetworkAccessManager in the owner's event loop. Load
 * resets the previous state, checks the address with NetPolicy, sends the request and connects the
 * reply. onMetaData takes the status and length and reserves the buffer, onReadyRead appends each
 * block and reports changes of percentage, and onFinished classifies the result. Two timers bound
 * the transfer. fail and onFinished both end through detachReply, then notifyComplete; Stop only
 * detaches, so it reports nothing.
 */
#include "platform/net/http/CInetLoader.h"

#include "common/FileTime.h"
#include "platform/net/NetPolicy.h"
#include "platform/net/http/NetTls.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// A large body's buffer is fresh memory that the copy touches page by page;
// large pages make that a few hundred faults instead of tens of thousands.
void adviseLargePages(QByteArray &buffer)
{
    static const quintptr page = quintptr(::sysconf(_SC_PAGESIZE));
    constexpr quintptr kLargePage = 2 * 1024 * 1024;
    if (buffer.capacity() < qsizetype(2 * kLargePage))
        return;
    const quintptr start = quintptr(buffer.data());
    // madvise needs a page-aligned range, so the range shrinks to whole pages inside the buffer:
    // with 4 KiB pages and data at 0x1010, from is 0x2000.
    const quintptr from = (start + page - 1) & ~(page - 1);
    const quintptr to = (start + quintptr(buffer.capacity())) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

// An error page: the server answered, with a status of its own.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Relies on Qt keeping the content errors (such as 404) and the server errors (such as 500)
    // each in one contiguous range of the enum.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

void CInetLoader::CCertificateInfo::Set(const QSslCertificate &certificate, const QSslCipher &cipher)
{
    m_ftExpiry = FileTime::fromDateTime(certificate.expiryDate());
    m_ftStart = FileTime::fromDateTime(certificate.effectiveDate());
    m_strSubject = certificate.subjectDisplayName();
    m_strIssuer = certificate.issuerDisplayName();
    m_strProtocol = cipher.protocolString();
    m_strSignatureAlg = cipher.authenticationMethod();
    m_strEncryptionAlg = cipher.encryptionMethod();
    // Clamped before the unsigned conversion, so a negative bit count becomes 0 and not a huge
    // DWORD.
    m_dwKeySize = DWORD(qMax(0, cipher.usedBits()));
}

void CInetLoader::CCertificateInfo::Clear()
{
    *this = CCertificateInfo();
}

CInetLoader::CInetLoader(int id, QObject *parent)
    : QObject(parent)
    , m_nId(id)
    , m_manager(new QNetworkAccessManager(this))
    , m_totalTimer(new QTimer(this))
    , m_idleTimer(new QTimer(this))
{
    m_manager->setCookieJar(nullptr);
    m_totalTimer->setSingleShot(true);
    m_totalTimer->setInterval(kDefaultTotalTimeoutMs);
    connect(m_totalTimer, &QTimer::timeout, this, [this] { fail(Failure::TimedOut); });
    // The idle timer repeats. A block that arrives just after one check still counts at the next,
    // so silence ends the transfer after one to two intervals.
    m_idleTimer->setInterval(kDefaultIdleTimeoutMs);
    connect(m_idleTimer, &QTimer::timeout, this, &CInetLoader::checkIdle);
}

CInetLoader::~CInetLoader()
{
    Stop();
}

void CInetLoader::SetTimeouts(int idleMs, int totalMs)
{
    m_idleTimer->setInterval(idleMs);
    m_totalTimer->setInterval(totalMs);
}

BOOL CInetLoader::Load(const QString &url, IInetLoader *callback)
{
    // Drops any earlier reply without notice and clears its results before this Load can set a
    // failure.
    Reset();
    const QUrl address(url, QUrl::StrictMode);
    // A refusal sends no notification; the caller learns of it only through FALSE and GetFailure.
    if (!callback || !NetPolicy::IsFetchableUrl(address)) {
        m_failure = Failure::Refused;
        return FALSE;
    }
    m_pCallback = callback;
    if (m_userAgent.isEmpty())
        m_userAgent = BuildUserAgent(QStringLiteral("Mozilla/4.0"), QStringLiteral("InetLoader"));

    QNetworkRequest request(address);
    request.setSslConfiguration(NetTls::Configuration());
    // Follows redirects only to the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setRawHeader("Accept", "*/*");
    // The bytes exactly as the server holds them: digests are taken of them.
    request.setRawHeader("Accept-Encoding", "identity");

    // No read-buffer limit: with one, Qt's network thread hands over each
    // block with a round trip, which costs a third of the speed. Every block
    // is taken here as it comes, so little waits unread, and the cap bounds
    // what can.
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CInetLoader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &CInetLoader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CInetLoader::onFinished);
    // The certificate is recorded at the handshake, before any data arrives.
    connect(m_reply, &QNetworkReply::encrypted, this, [this] {
        const QSslConfiguration tls = m_reply->sslConfiguration();
        m_certInfo.Set(tls.peerCertificate(), tls.sessionCipher());
    });
    // A zero or negative interval leaves its timer off for this transfer.
    if (m_totalTimer->interval() > 0)
        m_totalTimer->start();
    // Zeroed so that the first idle tick fails unless a signal has come.
    m_activity = m_activitySeen = 0;
    if (m_idleTimer->interval() > 0)
        m_idleTimer->start();
    return TRUE;
}

void CInetLoader::Stop()
{
    detachReply();
}

void CInetLoader::Reset()
{
    Stop();
    m_data = QByteArray();
    m_nStatusCode = 0;
    m_failure = Failure::None;
    m_nContentLength = 0;
    m_nBytesRead = 0;
    m_lastPercent = 0;
    m_certInfo.Clear();
}

qint64 CInetLoader::GetPercent() const
{
    // Example: 150 of 600 bytes gives 25, and 37 bytes of an unknown length gives 3700.
    const qint64 divisor = m_nContentLength > 0 ? m_nContentLength : 1;
    return m_nBytesRead * 100 / divisor;
}

QString CInetLoader::BuildUserAgent(const QString &prefix, const QString &suffix)
{
    return QStringLiteral("%1 (Windows; MSIE %2; %3; %4)")
        .arg(prefix, QString(), QSysInfo::kernelType().left(128), suffix);
}

void CInetLoader::onMetaData()
{
    ++m_activity;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_nStatusCode = status.toInt();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing length is 0, meaning unknown: nothing is reserved, the early cap check cannot
    // trip, and onFinished skips the length comparison.
    m_nContentLength = length.isValid() ? length.toLongLong() : 0;
    if (m_nContentLength > m_maxSize) {
        fail(Failure::TooLarge);
        return;
    }
    // One buffer of the announced size: no growing on the way.
    if (m_nContentLength > m_data.capacity()) {
        m_data.reserve(m_nContentLength);
        adviseLargePages(m_data);
    }
}

void CInetLoader::onReadyRead()
{
    ++m_activity;
    const qint64 available = m_reply->bytesAvailable();
    // Checked before copying: with a cap of 1000, 900 bytes read and 150 available, the transfer
    // fails.
    if (m_nBytesRead + available > m_maxSize) {
        fail(Failure::TooLarge);
        return;
    }
    const qint64 before = m_data.size();
    m_data.resize(before + available);
    const qint64 read = m_reply->read(m_data.data() + before, available);
    // The buffer shrinks back to what was actually read, and a negative (failed) read counts as
    // nothing.
    m_data.resize(before + qMax<qint64>(read, 0));
    m_nBytesRead = m_data.size();
    const qint64 percent = GetPercent();
    // With a known length this notifies at most 101 times; with an unknown length the value moves
    // at almost every block.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        if (m_pCallback)
            m_pCallback->OnLoadNotify(WM_COMMAND, makeWParam(m_nId, kProgress), 0);
    }
}

void CInetLoader::checkIdle()
{
    if (m_activity == m_activitySeen) {
        fail(Failure::TimedOut);
        return;
    }
    m_activitySeen = m_activity;
}

void CInetLoader::onFinished()
{
    // onReadyRead can fail and detach here, which clears m_reply.
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    if (!m_reply)
        return; // the rest was too much
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool answered = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::SslHandshakeFailedError)
        m_failure = Failure::Tls;
    else if (error == QNetworkReply::TimeoutError)
        m_failure = Failure::TimedOut;
    else if (error != QNetworkReply::NoError && !(answered && isHttpStatusError(error)))
        m_failure = Failure::Network;
    else if (m_nContentLength > 0 && m_nBytesRead != m_nContentLength)
        m_failure = Failure::Network;
    if (m_failure != Failure::None)
        m_data.clear();
    // Detached before the notice, so during the callback IsBusy is false and the callback can
    // start another Load.
    detachReply();
    notifyComplete();
}

void CInetLoader::fail(Failure failure)
{
    m_failure = failure;
    m_data.clear();
    detachReply();
    notifyComplete();
}

void CInetLoader::detachReply()
{
    m_totalTimer->stop();
    m_idleTimer->stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected first so the signals the abort raises no longer reach this loader.
    reply->disconnect(this);
    reply->abort();
    // Deferred because this may run inside one of the reply's own signals.
    reply->deleteLater();
}

void CInetLoader::notifyComplete()
{
    // Copied to locals so the second call reads no member after the first callback has run.
    IInetLoader *callback = m_pCallback;
    if (!callback)
        return;
    const int id = m_nId;
    callback->OnLoadComplete(id, m_nStatusCode);
    callback->OnLoadNotify(WM_COMMAND, makeWParam(id, kComplete), 0);
}

WPARAM CInetLoader::makeWParam(int id, WORD code)
{
    // The id is cut to its low 16 bits: id 7 with kComplete (4) gives 0x00040007.
    return WPARAM(WORD(id)) | (WPARAM(code) << 16);
}
