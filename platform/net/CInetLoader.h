#pragma once

#include "common/WinTypes.h"
#include "platform/net/IInetLoader.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;
class QSslCipher;
class QTimer;

// Fetches one https address into memory. The transfer runs in the owner's
// event loop (asynchronous networking, no thread of its own); progress and
// the end are told to an IInetLoader. Only https is fetched, a TLS error
// fails the transfer, the body is capped, and a transfer that goes quiet or
// runs too long is given up. Stop ends a transfer at once, without notice.
class CInetLoader : public QObject
{
    Q_OBJECT

public:
    // Codes in the high word of the notification's wParam.
    static constexpr WORD kProgress = 0x1000;
    static constexpr WORD kComplete = 4;

    static constexpr qint64 kDefaultMaxSize = 64LL * 1024 * 1024;
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kDefaultTotalTimeoutMs = 10 * 60 * 1000;

    // Why the last transfer gave no usable answer. An HTTP error status is
    // not a failure here: its page arrives as data with its status code.
    enum class Failure { None, Refused, Network, Tls, TooLarge, TimedOut };

    // The server certificate of the last https transfer.
    class CCertificateInfo
    {
    public:
        virtual ~CCertificateInfo() = default;

        void Set(const QSslCertificate &certificate, const QSslCipher &cipher);
        void Clear();

        FILETIME m_ftExpiry;
        FILETIME m_ftStart;
        QString m_strSubject;
        QString m_strIssuer;
        QString m_strProtocol;
        QString m_strSignatureAlg;
        QString m_strEncryptionAlg;
        DWORD m_dwKeySize = 0;
    };

    explicit CInetLoader(int id, QObject *parent = nullptr);
    ~CInetLoader() override;

    void SetMaxSize(qint64 bytes) { m_maxSize = bytes; }
    // idle: nothing arrived for one to two such periods; total: the whole
    // transfer. 0 for none.
    void SetTimeouts(int idleMs, int totalMs);
    void SetUserAgent(const QString &agent) { m_userAgent = agent; }

    // Starts fetching url for callback, stopping a transfer that still runs.
    // FALSE, with nothing started, for a null callback or an address that is
    // not https.
    BOOL Load(const QString &url, IInetLoader *callback);
    void Stop();
    // Stops and forgets the data, the state and the certificate.
    void Reset();

    bool IsBusy() const { return m_reply != nullptr; }
    const QByteArray &GetData() const { return m_data; }
    qint64 GetSize() const { return m_data.size(); }
    int GetStatusCode() const { return m_nStatusCode; }
    Failure GetFailure() const { return m_failure; }
    qint64 GetContentLength() const { return m_nContentLength; }
    qint64 GetBytesRead() const { return m_nBytesRead; }
    // The whole-number percentage of the body read (bytes × 100 when the
    // length is unknown, as the divisor is then 1).
    qint64 GetPercent() const;
    const CCertificateInfo &GetCertificateInfo() const { return m_certInfo; }

    // "Mozilla/4.0 (Windows; MSIE ; Linux; InetLoader)": the form the
    // servers know, with this system in the system's place.
    static QString BuildUserAgent(const QString &prefix, const QString &suffix);

private:
    void onMetaData();
    void onReadyRead();
    void checkIdle();
    void onFinished();
    void fail(Failure failure);
    void detachReply();
    void notifyComplete();
    static WPARAM makeWParam(int id, WORD code);

    const int m_nId;
    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_totalTimer;
    // Checks every idle period that something arrived since the last check
    // (Qt's own transfer time-out re-arms a timer through the event queue at
    // every block, which costs a third of the speed).
    QTimer *m_idleTimer;
    qint64 m_activity = 0;
    qint64 m_activitySeen = 0;
    IInetLoader *m_pCallback = nullptr;
    QByteArray m_data;
    QString m_userAgent;
    qint64 m_maxSize = kDefaultMaxSize;
    int m_nStatusCode = 0;
    Failure m_failure = Failure::None;
    qint64 m_nContentLength = 0;
    qint64 m_nBytesRead = 0;
    qint64 m_lastPercent = 0;
    CCertificateInfo m_certInfo;
};
