#include "tests/support/TestHttpsServer.h"

#include "platform/net/http/NetTls.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

// 256 KiB is both the most written in one call and the limit on unsent bytes before pump waits for
// the socket to drain.
constexpr qint64 kChunk = 256 * 1024;

// The test authority and the two server certificates, made once per test
// program in a private folder.
struct Pki
{
    // ok stays false when any openssl step fails; the folder goes away with the Pki at program
    // exit.
    QTemporaryDir dir;
    bool ok = false;

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs in dir, so the relative file names below land there; on failure, openssl's output is
    // printed to stderr.
    bool run(const QStringList &args) const
    {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        openssl.start(QStringLiteral("openssl"), args);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            std::fprintf(stderr, "openssl %s failed: %s\n", qPrintable(args.join(u' ')),
                         openssl.readAll().constData());
            return false;
        }
        return true;
    }

    Pki()
    {
        // P-256 EC keys; -nodes leaves them unencrypted, so no passphrase is asked for.
        const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const QString names = QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1");
        QFile ext(path(QStringLiteral("server.ext")));
        ok = ext.open(QIODevice::WriteOnly)
            && ext.write(names.toUtf8() + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") > 0;
        ext.close();
        // The authority is made first, then the server's request, which the authority's key then
        // signs. The && chain stops at the first failure with ok false. "other" is self-signed for
        // the same names and has no tie to the authority.
        ok = ok
            && run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                 QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Vopa Test Authority"),
                                 QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                 QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign")})
            && run(QStringList{QStringLiteral("req")} + ec
                   + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                 QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=localhost")})
            && run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-set_serial"),
                    QStringLiteral("2"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    QStringLiteral("server.ext"), QStringLiteral("-out"), QStringLiteral("server.crt")})
            && run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                   + QStringList{QStringLiteral("-keyout"), QStringLiteral("other.key"), QStringLiteral("-out"),
                                 QStringLiteral("other.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                                 QStringLiteral("-addext"), names});
    }

    QSslConfiguration serverConfiguration(TestHttpsServer::Certificate which) const
    {
        // Trusted picks the authority-signed pair, anything else picks "other"; a plain server
        // never gets here.
        const QString name = which == TestHttpsServer::Certificate::Trusted ? QStringLiteral("server")
                                                                              : QStringLiteral("other");
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The server does not ask clients for certificates.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setLocalCertificateChain(QSslCertificate::fromPath(path(name + QStringLiteral(".crt"))));
        QFile key(path(name + QStringLiteral(".key")));
        // If the key cannot be read, the configuration has no private key.
        if (key.open(QIODevice::ReadOnly))
            tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        return tls;
    }
};

Pki &pki()
{
    // Made on first call, e.g. by the first TLS server or by authorityFile.
    static Pki instance;
    return instance;
}

} // namespace

// Lives in the server's thread: accepts connections and answers requests.
class TestHttpsServerWorker : public QObject
{
public:
    explicit TestHttpsServerWorker(std::shared_ptr<TestHttpsServer::Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    // Plain HTTP without a configuration.
    quint16 listen(const std::optional<QSslConfiguration> &tls)
    {
        // With a configuration it listens with TLS; without one, with plain TCP.
        if (tls) {
            auto *server = new QSslServer(this);
            server->setSslConfiguration(*tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // One signal can cover several waiting sockets, so all pending connections are taken.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                adopt(socket);
        });
        // Port 0 lets the system choose; 0 is returned on failure, which isListening reports.
        return m_server->listen(QHostAddress::LocalHost, 0) ? m_server->serverPort() : 0;
    }

private:
    // Per-socket state held by shared_ptr in every lambda, so it lives as long as those
    // connections. sent is the offset into body already written; answering is set once the head
    // has been parsed.
    struct Connection
    {
        QByteArray request;
        QByteArray body;
        qint64 sent = 0;
        bool answering = false;
    };

    void adopt(QTcpSocket *socket)
    {
        // Parented to the worker, so deleting the worker deletes open sockets.
        socket->setParent(this);
        auto connection = std::make_shared<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] { read(socket, *connection); });
        // A TLS socket reports progress when its encrypted bytes leave, a plain one through
        // bytesWritten; either way pump runs again.
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this,
                    [this, socket, connection] { pump(socket, *connection); });
        else
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, connection] { pump(socket, *connection); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Data that arrived before the connections were made is read now.
        read(socket, *connection);
    }

    // What waits to go out, encrypted bytes in a buffer of their own.
    static qint64 unsent(QTcpSocket *socket)
    {
        const auto *tls = qobject_cast<QSslSocket *>(socket);
        return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
    }

    void read(QTcpSocket *socket, Connection &connection)
    {
        connection.request += socket->readAll();
        // The headers end at the first blank line; request bodies are never read.
        const qsizetype end = connection.request.indexOf("\r\n\r\n");
        // Once answering is set, later data never causes a second answer.
        if (connection.answering || end < 0)
            return;
        connection.answering = true;
        const QList<QByteArray> lines = connection.request.left(end).split('\n');
        // The target is the request line's second word: "GET /a?b=1 HTTP/1.1" gives "/a?b=1".
        const QByteArray target = lines.value(0).split(' ').value(1);
        QByteArray agent;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                agent = line.mid(11).trimmed();
        }
        TestHttpsServer::Response response;
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests.append(QString::fromUtf8(target));
            m_shared->userAgents.append(agent);
            // The query is dropped for the lookup: "/a?b=1" matches the route "/a".
            const QString path = QString::fromUtf8(target.split('?').value(0));
            response = m_shared->routes.value(path, TestHttpsServer::Response{404, "not found"});
        }
        // answering is already set, so a held request is never answered and stays open until the
        // client closes.
        if (response.hold)
            return;
        // The reason phrase is always "Status"; Connection: close means each connection carries
        // one request.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nContent-Type: "
            + response.contentType + "\r\nConnection: close\r\n";
        // Without Content-Length, the client can only find the body's end by the close.
        if (response.withLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        connection.body = response.body;
        pump(socket, connection);
    }

    // Writes the body a piece at a time as the socket takes it, so a large
    // body never sits in the socket's buffer whole.
    static void pump(QTcpSocket *socket, Connection &connection)
    {
        // Write signals that come before the head is sent are ignored.
        if (!connection.answering)
            return;
        // For a 600 KiB body, 256 KiB is written at once; the loop then stops until the socket
        // drains and signals again.
        while (unsent(socket) < kChunk && connection.sent < connection.body.size()) {
            const qint64 n = qMin(kChunk, connection.body.size() - connection.sent);
            socket->write(connection.body.constData() + connection.sent, n);
            connection.sent += n;
        }
        // The connection closes only after the whole body has been written and every buffer has
        // drained; disconnected then deletes the socket.
        if (connection.sent == connection.body.size() && unsent(socket) == 0)
            socket->disconnectFromHost();
    }

    std::shared_ptr<TestHttpsServer::Shared> m_shared;
    QTcpServer *m_server = nullptr;
};

TestHttpsServer::TestHttpsServer(Certificate certificate)
    : m_shared(std::make_shared<Shared>())
    , m_plain(certificate == Certificate::None)
{
    // A plain server never needs certificates; a TLS server without them creates no worker and
    // keeps port 0.
    if (!m_plain && !pki().ok)
        return;
    m_worker = new TestHttpsServerWorker(m_shared);
    // Moved before the thread starts, so every event of the worker runs in that thread.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    const std::optional<QSslConfiguration> tls =
        m_plain ? std::nullopt : std::optional<QSslConfiguration>(pki().serverConfiguration(certificate));
    // BlockingQueuedConnection runs listen in the worker's thread and waits for it, so m_port is
    // set before the constructor returns.
    QMetaObject::invokeMethod(
        m_worker, [this, tls] { m_port = m_worker->listen(tls); }, Qt::BlockingQueuedConnection);
}

TestHttpsServer::~TestHttpsServer()
{
    if (m_worker) {
        // Deleted in its own thread, where its server and sockets live; the call blocks until that
        // is done.
        QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    }
    // Runs even when no worker was made.
    m_thread.quit();
    m_thread.wait();
}

QString TestHttpsServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString TestHttpsServer::url(const QString &path) const
{
    return (m_plain ? QStringLiteral("http://") : QStringLiteral("https://")) + host()
        + (path.startsWith(u'/') ? path : u'/' + path);
}

void TestHttpsServer::setResponse(const QString &path, const Response &response)
{
    QMutexLocker lock(&m_shared->mutex);
    // Paths are normalized the same way, so "x" and "/x" are one route; setting a route again
    // replaces it.
    m_shared->routes.insert(path.startsWith(u'/') ? path : u'/' + path, response);
}

void TestHttpsServer::setBody(const QString &path, const QByteArray &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    setResponse(path, response);
}

QStringList TestHttpsServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    // A copy is taken under the lock, so the worker may keep appending.
    return m_shared->requests;
}

QList<QByteArray> TestHttpsServer::userAgents() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->userAgents;
}

void TestHttpsServer::trustAuthority()
{
    NetTls::SetTestCertificateAuthority(QSslCertificate::fromPath(authorityFile()));
}

QString TestHttpsServer::authorityFile()
{
    // Empty when openssl failed; the first call makes the certificates.
    return pki().ok ? pki().path(QStringLiteral("ca.crt")) : QString();
}
