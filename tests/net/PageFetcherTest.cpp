/*
 * Tests PageFetcher over HTTPS through TestHttpsServer and over plain HTTP through a small
 * in-thread PlainServer. The fixture collects every reply from the fetched signal, and fetch()
 * starts a request and waits for the reply with its id. The tests cover which addresses are
 * refused, how the size cap and keepStart decide the body, redirects, errors, silence and
 * untrusted certificates as failures, and that cancelled fetches never answer.
 */
#include "platform/net/http/NetTls.h"
#include "platform/net/http/PageFetcher.h"
#include "tests/support/TestHttpsServer.h"
#include "tests/support/TestWait.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

// A plain HTTP server in the test's own thread: one fixed answer.
class PlainServer : public QTcpServer
{
public:
    // Listens on a free port of the local machine. Once the request so far holds the blank line
    // ending the headers, it writes the fixed answer and closes. m_request gathers the bytes of
    // every connection.
    explicit PlainServer(const QByteArray &answer) : m_answer(answer)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    socket->write(m_answer);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
    QByteArray request() const { return m_request; }

private:
    QByteArray m_answer;
    QByteArray m_request;
};

class PageFetcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHttpsServer::trustAuthority();
        QObject::connect(&fetcher, &PageFetcher::fetched, [this](const PageFetcher::Reply &reply) { replies.append(reply); });
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

    // A returned id of 0 means the fetch was refused at once. The helper then records a failure
    // and waits for a reply that never comes, ending with an empty Reply.
    PageFetcher::Reply fetch(const QString &url, qint64 max = 1024, bool keepStart = false, int timeoutMs = 10000)
    {
        const int id = fetcher.Fetch(QUrl(url), max, keepStart, timeoutMs);
        EXPECT_NE(id, 0) << url.toStdString();
        const auto found = [&] {
            for (const PageFetcher::Reply &reply : std::as_const(replies)) {
                if (reply.id == id)
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitUntil(found));
        for (const PageFetcher::Reply &reply : std::as_const(replies)) {
            if (reply.id == id)
                return reply;
        }
        return {};
    }

    PageFetcher fetcher;
    QList<PageFetcher::Reply> replies;
};

} // namespace

// The same fetcher serves HTTPS and plain HTTP. The plain request must carry no cookie and must
// ask for identity encoding, so the body arrives as stored.
TEST_F(PageFetcherTest, PagesComeOverHttpsAndHttp)
{
    TestHttpsServer server;
    ASSERT_TRUE(server.isListening());
    TestHttpsServer::Response page;
    page.body = "<html><head><title>t</title></head></html>";
    page.contentType = "text/html; charset=utf-8";
    server.setResponse("/page.html", page);
    const PageFetcher::Reply secure = fetch(server.url("/page.html"));
    EXPECT_TRUE(secure.ok);
    EXPECT_EQ(secure.status, 200);
    EXPECT_EQ(secure.body, page.body);
    EXPECT_EQ(secure.contentType, QByteArray("text/html; charset=utf-8"));

    PlainServer plain("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    const PageFetcher::Reply reply = fetch(plain.url("/p"));
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.body, QByteArray("hello"));
    // No cookie, no credentials, the bytes as they are stored.
    EXPECT_FALSE(plain.request().toLower().contains("cookie"));
    EXPECT_TRUE(plain.request().toLower().contains("accept-encoding: identity"));
}

// Each address here is refused synchronously: Fetch returns 0 and no request is started.
TEST_F(PageFetcherTest, OnlyWebAddressesWithoutUsersAreFetched)
{
    for (const char *url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "https://user:pw@127.0.0.1/x", "http:///x",
                            "javascript:alert(1)"})
        EXPECT_EQ(fetcher.Fetch(QUrl(url), 1024, false, 1000), 0) << url;
}

// With keepStart, a 5000-byte body over a 1000-byte cap still succeeds with its first 1000 bytes;
// without it the fetch fails and keeps nothing.
TEST_F(PageFetcherTest, TheCapDecidesWhatArrives)
{
    TestHttpsServer server;
    server.setBody("/big", QByteArray(5000, 'x'));
    const PageFetcher::Reply start = fetch(server.url("/big"), 1000, true);
    EXPECT_TRUE(start.ok);
    EXPECT_EQ(start.body, QByteArray(1000, 'x'));
    const PageFetcher::Reply whole = fetch(server.url("/big"), 1000, false);
    EXPECT_FALSE(whole.ok);
    EXPECT_TRUE(whole.body.isEmpty());
}

// A 301 is not followed: the server sees only "/moved". A path with no body set, a held response
// past a 300 ms timeout, and an untrusted certificate also fail.
TEST_F(PageFetcherTest, RedirectsErrorsAndSilenceAreFailures)
{
    TestHttpsServer server;
    server.setBody("/moved", "elsewhere", 301);
    EXPECT_FALSE(fetch(server.url("/moved")).ok);
    EXPECT_EQ(server.requests(), QStringList{"/moved"});
    EXPECT_FALSE(fetch(server.url("/missing")).ok);

    TestHttpsServer::Response silent;
    silent.hold = true;
    server.setResponse("/silent", silent);
    EXPECT_FALSE(fetch(server.url("/silent"), 1024, false, 300).ok);

    TestHttpsServer untrusted(TestHttpsServer::Certificate::Untrusted);
    untrusted.setBody("/x", "x");
    EXPECT_FALSE(fetch(untrusted.url("/x")).ok);
}

// The held fetch is cancelled before it can answer, so the only reply collected is the later
// fetch's.
TEST_F(PageFetcherTest, CancelledFetchesNeverAnswer)
{
    TestHttpsServer server;
    TestHttpsServer::Response silent;
    silent.hold = true;
    server.setResponse("/silent", silent);
    server.setBody("/page", "page");
    fetcher.Fetch(QUrl(server.url("/silent")), 1024, false, 10000);
    fetcher.CancelAll();
    const PageFetcher::Reply later = fetch(server.url("/page"));
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(replies.size(), 1);
}
