#pragma once

#include "common/WinTypes.h"
#include "platform/net/IInetLoader.h"
#include "platform/net/IInetTransfer.h"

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
class CInetLoader : public QObject, public IInetTransfer
{
    Q_OBJECT

public:
    // Codes in the high word of the notification's wParam.
    static constexpr WORD kProgress = 0x1000;
    static constexpr WORD kComplete = 4;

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

    void SetMaxSize(qint64 bytes) override { m_maxSize = bytes; }
    void SetTimeouts(int idleMs, int totalMs) override;
    void SetUserAgent(const QString &agent) override { m_userAgent = agent; }

    BOOL Load(const QString &url, IInetLoader *callback) override;
    void Stop() override;
    // Forgets the certificate too.
    void Reset() override;

    bool IsBusy() const override { return m_reply != nullptr; }
    const QByteArray &GetData() const override { return m_data; }
    qint64 GetSize() const { return m_data.size(); }
    int GetStatusCode() const override { return m_nStatusCode; }
    Failure GetFailure() const override { return m_failure; }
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
