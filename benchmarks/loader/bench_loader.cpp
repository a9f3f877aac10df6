// The loader fetching a 50 MB file from a local HTTPS server into memory,
// beside curl fetching the same file from the same server. The loader's
// counter "extra_MB" is how far the process grew during a transfer beyond
// the body it must hold: what it buffers on the way. Most of the gap to
// curl is Qt's: its TLS socket signals every 4 KB it decrypts, and its
// network thread hands each such block to the owner's thread. Run with
// --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true on
// a shared machine.

#include "platform/net/http/CInetLoader.h"
#include "tests/support/TestHttpsServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kSize = 50LL * 1024 * 1024;

class Fixture
{
public:
    static Fixture &get()
    {
        static Fixture fixture;
        return fixture;
    }

    TestHttpsServer server;
    QString url;

private:
    Fixture()
    {
        TestHttpsServer::trustAuthority();
        QByteArray body(kSize, Qt::Uninitialized);
        for (qint64 i = 0; i < kSize; ++i)
            body[i] = char((i * 131) >> 3);
        server.setBody(QStringLiteral("/setup.bin"), body);
        url = server.url(QStringLiteral("/setup.bin"));
    }
};

// The resident set in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Ends the loop when the transfer is over and samples the resident set at
// every step of progress.
class Sink : public IInetLoader
{
public:
    void OnLoadComplete(int, int) override { loop.quit(); }
    void OnLoadNotify(UINT, WPARAM, LPARAM) override { peak = qMax(peak, residentBytes()); }

    QEventLoop loop;
    qint64 peak = 0;
};

void BM_CInetLoader(benchmark::State &state)
{
    Fixture &fixture = Fixture::get();
    if (!fixture.server.isListening()) {
        state.SkipWithError("no test server (openssl missing?)");
        return;
    }
    qint64 extra = 0;
    for (auto _ : state) {
        CInetLoader loader(0);
        loader.SetMaxSize(2 * kSize);
        Sink sink;
        const qint64 before = residentBytes();
        loader.Load(fixture.url, &sink);
        sink.loop.exec();
        if (loader.GetSize() != kSize) {
            state.SkipWithError("short transfer");
            return;
        }
        extra = qMax(extra, sink.peak - before - kSize);
    }
    state.counters["extra_MB"] = double(extra) / (1024 * 1024);
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Curl(benchmark::State &state)
{
    Fixture &fixture = Fixture::get();
    if (!fixture.server.isListening()) {
        state.SkipWithError("no test server (openssl missing?)");
        return;
    }
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"),
                                            QStringLiteral("--cacert"), TestHttpsServer::authorityFile(),
                                            QStringLiteral("--output"), QStringLiteral("/dev/null"), fixture.url});
        // The server runs in its own thread; this one only waits.
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

} // namespace

BENCHMARK(BM_CInetLoader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
