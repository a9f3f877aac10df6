/*
 * Tests CInetLoader against a local TestHttpsServer whose test authority is trusted in SetUp and
 * forgotten again in TearDown. Each test starts a transfer through load(), which waits until the
 * RecordingSink sees a completion, and then checks the loader's failure, status, data and size
 * together with what the sink recorded. Other tests cover refused addresses, untrusted
 * certificates, size caps, progress arithmetic, Stop and timeouts.
 */
#include "platform/net/http/CInetLoader.h"
#include "platform/net/http/NetTls.h"
#include "tests/net/NetTestSupport.h"
#include "tests/support/TestHttpsServer.h"

#include <gtest/gtest.h>

namespace {

class CInetLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHttpsServer::trustAuthority();
        ASSERT_TRUE(server.isListening());
        // The sink reads GetPercent from this loader on each progress notification, so it must
        // point here before any transfer starts.
        sink.loader = &loader;
    }
    void TearDown() override { NetTls::SetTestCertificateAuthority({}); }

    // A false Load means the transfer never started, so there is no completion to wait for and the
    // helper returns at once.
    bool load(const QString &url)
    {
        if (!loader.Load(url, &sink))
            return false;
        return WaitUntil([this] { return sink.ended(); });
    }

    TestHttpsServer server;
    // The 7 given here comes back as the id in OnLoadComplete, which the first test checks through
    // sink.lastId.
    CInetLoader loader{7};
    RecordingSink sink;
};

// Fills the bytes with (i*31 + i/7) & 0xff, for example 0, 31, 62 for i = 0, 1, 2 and 218 for i =
// 7, so a dropped or reordered chunk changes the data compared.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 7) & 0xff);
    return bytes;
}

} // namespace

// A 300 KB body arrives whole. Its percents never fall and end at 100, the query string reaches
// the server unchanged, and OnLoadComplete comes just before the kComplete notification, once.
TEST_F(CInetLoaderTest, FetchesABodyIntoMemoryWithProgressAndOneCompletion)
{
    const QByteArray body = pattern(300 * 1024);
    server.setBody(QStringLiteral("/setup.bin"), body);
    ASSERT_TRUE(load(server.url(QStringLiteral("/setup.bin?p=1"))));

    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::None);
    EXPECT_EQ(loader.GetStatusCode(), 200);
    EXPECT_EQ(sink.lastStatus, 200);
    EXPECT_EQ(sink.lastId, 7);
    EXPECT_EQ(loader.GetData(), body);
    EXPECT_EQ(loader.GetContentLength(), body.size());
    EXPECT_GT(sink.progress, 0);
    EXPECT_EQ(sink.percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(sink.percents.begin(), sink.percents.end()));
    // The end is told once, complete before its notification.
    EXPECT_EQ(sink.completions, 1);
    EXPECT_EQ(sink.order.last(), QStringLiteral("notify-complete"));
    EXPECT_EQ(sink.order.at(sink.order.size() - 2), QStringLiteral("complete"));
    // Every notification the loader sends is a WM_COMMAND; progress and completion differ only in
    // the code in the high word of wParam.
    EXPECT_TRUE(sink.messages.count(WM_COMMAND) == sink.messages.size());
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/setup.bin?p=1")});
    EXPECT_TRUE(server.userAgents().value(0).startsWith("Mozilla/4.0 (Windows; MSIE ;"));
    EXPECT_TRUE(server.userAgents().value(0).endsWith("; InetLoader)"));
    EXPECT_FALSE(loader.GetCertificateInfo().m_strIssuer.isEmpty());
}

// Plain http, file, ftp, credentials in the address, a missing host, a missing colon after the
// scheme and an empty address all fail in Load itself with Failure::Refused, and the loader is
// left idle.
TEST_F(CInetLoaderTest, RefusesEverythingButHttpsBeforeConnecting)
{
    const QString path = QStringLiteral("/x");
    server.setBody(path, "x");
    const QString hostPath = server.host() + path;
    const QStringList refused = {
        QStringLiteral("http://") + hostPath,
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("file://") + hostPath,
        QStringLiteral("ftp://") + hostPath,
        QStringLiteral("https://user:secret@") + hostPath,
        QStringLiteral("https:///nohost"),
        QStringLiteral("HTTPS//") + hostPath,
        QString(),
    };
    for (const QString &url : refused) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_FALSE(loader.Load(url, &sink));
        EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::Refused);
        EXPECT_FALSE(loader.IsBusy());
    }
    // A good address with no sink is refused as well; processEvents lets any queued notification
    // through, and none may count as a completion or reach the server.
    EXPECT_FALSE(loader.Load(server.url(path), nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.completions, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CInetLoaderTest, ACertificateNoAuthorityVouchesForFailsTheTransfer)
{
    // A good transfer first: its status must not carry over.
    server.setBody(QStringLiteral("/x"), "secret");
    ASSERT_TRUE(load(server.url(QStringLiteral("/x"))));
    ASSERT_EQ(loader.GetStatusCode(), 200);
    // A fresh sink, so the first transfer's completion and status 200 cannot pass the checks that
    // follow.
    sink = RecordingSink();

    TestHttpsServer untrusted(TestHttpsServer::Certificate::Untrusted);
    untrusted.setBody(QStringLiteral("/x"), "secret");
    ASSERT_TRUE(load(untrusted.url(QStringLiteral("/x"))));
    EXPECT_EQ(sink.lastStatus, 0);
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::Tls);
    EXPECT_EQ(loader.GetStatusCode(), 0);
    EXPECT_TRUE(loader.GetData().isEmpty());
    // The handshake fails before any request is sent, so the untrusted server records none and the
    // status falls back to 0.
    EXPECT_TRUE(untrusted.requests().isEmpty());

    // Without the test authority the good server is a stranger too (to a
    // loader that has not met it: a verified session may be resumed).
    NetTls::SetTestCertificateAuthority({});
    // A new loader with id 8 has no session to resume, so without the test authority it fails with
    // Tls, and the trusted server still holds only the one request of the first transfer.
    CInetLoader stranger(8);
    RecordingSink strangerSink;
    ASSERT_TRUE(stranger.Load(server.url(QStringLiteral("/x")), &strangerSink));
    ASSERT_TRUE(WaitUntil([&strangerSink] { return strangerSink.ended(); }));
    EXPECT_EQ(stranger.GetFailure(), CInetLoader::Failure::Tls);
    EXPECT_EQ(server.requests().size(), 1);
}

// A 404 is no failure of the loader: its body is kept as data and its status is reported like any
// other.
TEST_F(CInetLoaderTest, AnErrorPageArrivesAsDataWithItsStatus)
{
    server.setBody(QStringLiteral("/missing"), "<h1>gone</h1>", 404);
    ASSERT_TRUE(load(server.url(QStringLiteral("/missing"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::None);
    EXPECT_EQ(loader.GetStatusCode(), 404);
    EXPECT_EQ(sink.lastStatus, 404);
    EXPECT_EQ(loader.GetData(), QByteArray("<h1>gone</h1>"));
}

// With a cap of 1000 bytes, an announced length of 1001 fails with TooLarge and keeps no data. A
// 200 KB body without a length also fails once the count passes the cap, and a body of exactly
// 1000 bytes succeeds.
TEST_F(CInetLoaderTest, ABodyOverTheCapFailsWithNothingKept)
{
    loader.SetMaxSize(1000);
    server.setBody(QStringLiteral("/announced"), pattern(1001));
    ASSERT_TRUE(load(server.url(QStringLiteral("/announced"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::TooLarge);
    EXPECT_TRUE(loader.GetData().isEmpty());

    // Without a length the cap is found on the way.
    sink = RecordingSink();
    TestHttpsServer::Response unannounced;
    unannounced.body = pattern(200 * 1024);
    unannounced.withLength = false;
    server.setResponse(QStringLiteral("/unannounced"), unannounced);
    ASSERT_TRUE(load(server.url(QStringLiteral("/unannounced"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::TooLarge);
    EXPECT_TRUE(loader.GetData().isEmpty());

    // Exactly the cap is fine.
    sink = RecordingSink();
    server.setBody(QStringLiteral("/exact"), pattern(1000));
    ASSERT_TRUE(load(server.url(QStringLiteral("/exact"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::None);
    EXPECT_EQ(loader.GetSize(), 1000);
}

// Without a Content-Length the content length is 0 and each percent is bytes times 100, so the
// last is 614400 * 100 = 61,440,000.
TEST_F(CInetLoaderTest, WithoutALengthEveryChunkIsProgress)
{
    TestHttpsServer::Response response;
    response.body = pattern(600 * 1024);
    response.withLength = false;
    server.setResponse(QStringLiteral("/stream"), response);
    ASSERT_TRUE(load(server.url(QStringLiteral("/stream"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::None);
    EXPECT_EQ(loader.GetData(), response.body);
    EXPECT_EQ(loader.GetContentLength(), 0);
    ASSERT_GT(sink.progress, 0);
    // The divisor is 1: the value is the byte count times 100.
    EXPECT_EQ(sink.percents.last(), response.body.size() * 100);
}

// 48 MB is 50,331,648 bytes, and 100 times that is 5,033,164,800, above the 4,294,967,296 that 32
// bits hold. The percents must still rise to exactly 100, and there are at most 100 progress
// notifications.
TEST_F(CInetLoaderTest, ProgressPastFortyThreeMegabytesStaysRight)
{
    // 100 times the byte count no longer fits 32 bits above about 43 MB.
    const QByteArray body(48 * 1024 * 1024, 'v');
    server.setBody(QStringLiteral("/big"), body);
    ASSERT_TRUE(load(server.url(QStringLiteral("/big"))));
    ASSERT_EQ(loader.GetFailure(), CInetLoader::Failure::None);
    EXPECT_EQ(loader.GetSize(), body.size());
    EXPECT_TRUE(std::is_sorted(sink.percents.begin(), sink.percents.end()));
    EXPECT_EQ(sink.percents.last(), 100);
    EXPECT_LE(sink.progress, 100);
}

// The held response lets the request reach the server with no answer; Stop then leaves the loader
// idle with no completion even after events run. The same loader and unreset sink then see exactly
// one completion for the next transfer.
TEST_F(CInetLoaderTest, StopEndsAWaitingTransferWithoutNotice)
{
    TestHttpsServer::Response held;
    held.hold = true;
    server.setResponse(QStringLiteral("/held"), held);
    ASSERT_TRUE(loader.Load(server.url(QStringLiteral("/held")), &sink));
    ASSERT_TRUE(WaitUntil([this] { return server.requests().size() == 1; }));
    loader.Stop();
    EXPECT_FALSE(loader.IsBusy());
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.completions, 0);

    // The loader serves the next transfer.
    server.setBody(QStringLiteral("/next"), "next");
    ASSERT_TRUE(load(server.url(QStringLiteral("/next"))));
    EXPECT_EQ(loader.GetData(), QByteArray("next"));
    EXPECT_EQ(sink.completions, 1);
}

TEST_F(CInetLoaderTest, AServerThatGoesQuietTimesOut)
{
    TestHttpsServer::Response held;
    held.hold = true;
    server.setResponse(QStringLiteral("/held"), held);
    // With the timeouts set to 300 and 0, a server that never answers ends the transfer with
    // TimedOut and one completion.
    loader.SetTimeouts(300, 0);
    ASSERT_TRUE(load(server.url(QStringLiteral("/held"))));
    EXPECT_EQ(loader.GetFailure(), CInetLoader::Failure::TimedOut);
    EXPECT_EQ(sink.completions, 1);
}
