#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class TestHttpsServerWorker;

// A small HTTPS server for the tests of the network parts, on 127.0.0.1 in
// a thread of its own, with a certificate from a test authority made by
// openssl when the test program first needs one. The authority is trusted
// by this process only (NetPolicy), never by the system.
class TestHttpsServer
{
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        bool hold = false;       // accept the request and never answer
        bool withLength = true;  // Content-Length, else the close ends the body
        QByteArray contentType = "application/octet-stream";
    };

    // Trusted: a certificate of the test authority; Untrusted: a
    // self-signed one for the same name, which every client must refuse;
    // None: plain HTTP, as a page served from the machine (which a process
    // of its own reaches without the test authority).
    enum class Certificate { Trusted, Untrusted, None };

    explicit TestHttpsServer(Certificate certificate = Certificate::Trusted);
    ~TestHttpsServer();

    bool isListening() const { return m_port != 0; }
    // "127.0.0.1:<port>", as the host settings hold it.
    QString host() const;
    QString url(const QString &path) const;

    void setResponse(const QString &path, const Response &response);
    void setBody(const QString &path, const QByteArray &body, int status = 200);
    // The request targets (path and query) in the order they came.
    QStringList requests() const;
    QList<QByteArray> userAgents() const;

    // Makes the test authority trusted in this process.
    static void trustAuthority();
    // The authority's certificate file, for outside clients (curl).
    static QString authorityFile();

    struct Shared
    {
        mutable QMutex mutex;
        QHash<QString, Response> routes;
        QStringList requests;
        QList<QByteArray> userAgents;
    };

private:
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    TestHttpsServerWorker *m_worker = nullptr;
    quint16 m_port = 0;
    bool m_plain = false;
};
