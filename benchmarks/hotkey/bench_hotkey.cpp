// A hot key pressed through XTest until it reaches the station's handler
// (the hook program grabs it and posts the station), beside a bare client
// that grabs a key on its own connection and reacts to it. Run it as it is:
// it starts its own X server and keeps to a private home.
#include "common/Names.h"
#include "dadided/CMainWnd.h"
#include "dadided/CaptureSequence.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/XServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// How long pressAndWait waits for the signal before giving up; a miss ends the benchmark with an
// error.
constexpr int kWaitMs = 5000;

// AfterHotKey runs the command at once, so a hot key reaches the station's handler without any
// capture. Every other member does nothing.
class NoCapture : public CaptureSequence
{
public:
    void StartOneShot(const DadidedCommandLine &) override {}
    void OnCommand(int) override {}
    void AfterHotKey(std::function<void()> command) override { command(); }
    LRESULT OnMessage(UINT, WPARAM, LPARAM, const QByteArray &) override { return 0; }
};

// Shared by both benchmarks: setUp fills it, and tearDown and the end of main release it. The
// typist connection only sends keys; the bare connection grabs Ctrl+Alt+8 itself.
struct World
{
    std::unique_ptr<XServer> x;
    std::unique_ptr<CMainWnd> station;
    std::unique_ptr<QProcess> hooker;
    std::unique_ptr<DesktopBridge> typist;
    std::unique_ptr<DesktopBridge> bare;
};

// main points this at its World before setUp runs, and the benchmarks dereference it.
World *s_world = nullptr;

// Presses the key and waits for the signal; the time between.
template <typename Sender, typename Signal>
double pressAndWait(const DesktopBridge::HotKey &key, Sender *sender, Signal signal)
{
    QEventLoop loop;
    // Connected before the key is sent, so a signal that comes at once still ends the loop, with
    // exit code 0.
    const QMetaObject::Connection done = QObject::connect(sender, signal, &loop, [&loop] { loop.quit(); });
    // If no signal comes within kWaitMs, the loop exits with 1, and the function then returns -1.
    QTimer::singleShot(kWaitMs, &loop, [&loop] { loop.exit(1); });
    QElapsedTimer clock;
    clock.start();
    s_world->typist->sendKeyStroke(key);
    const int failed = loop.exec();
    // The measured span runs from just before the keystroke to the loop's return, so it includes
    // event delivery back to this process.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QObject::disconnect(done);
    return failed ? -1 : seconds;
}

void BM_StationHandler(benchmark::State &state)
{
    // Free text, Alt+2: the hook program's message WM_VOPA_HOTKEY6.
    const DesktopBridge::HotKey key{DesktopBridge::keysymOfVirtualKey('2'), DesktopBridge::Alt};
    for (auto _ : state) {
        const double seconds = pressAndWait(key, s_world->station.get(), &CMainWnd::hotKeyReceived);
        if (seconds < 0) {
            state.SkipWithError("the hot key did not arrive");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
// With manual time, the result is only the span pressAndWait measured, not the loop around it.
// MinTime keeps pressing for at least 2 seconds.
BENCHMARK(BM_StationHandler)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BareGrabClient(benchmark::State &state)
{
    // Must match the grab made at the end of setUp, or no key arrives.
    const DesktopBridge::HotKey key{DesktopBridge::keysymOfVirtualKey('8'),
                                    DesktopBridge::Control | DesktopBridge::Alt};
    for (auto _ : state) {
        const double seconds = pressAndWait(key, s_world->bare.get(), &DesktopBridge::hotKeyPressed);
        if (seconds < 0) {
            state.SkipWithError("the key did not arrive");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_BareGrabClient)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The order matters: the hook program needs the station's window id, and the key connections come
// only after the hook program has announced its window. Any failure returns false, and main then
// skips the benchmarks.
bool setUp(World &world)
{
    world.x = std::make_unique<XServer>();
    if (!world.x->isRunning()) {
        std::fprintf(stderr, "no X server: %s\n", qPrintable(world.x->skipReason()));
        return false;
    }
    // No message may wait for a user while the keys are timed.
    static Prompt::Script answered;
    world.station = std::make_unique<CMainWnd>(false);
    world.station->SetCapture(std::make_unique<NoCapture>());
    world.station->Create();

    world.hooker = std::make_unique<QProcess>();
    world.hooker->setProcessEnvironment(world.x->environment());
    world.hooker->start(QStringLiteral(VOPA_BIN_DIR "/") + VopaNames::kHookerProgram,
                        {QString::number(world.station->windowId())});
    QElapsedTimer clock;
    clock.start();
    // Polls events in 50 ms slices, for at most 20 seconds.
    while (!world.station->HookerWindow() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!world.station->HookerWindow()) {
        std::fprintf(stderr, "the hook program did not come\n");
        return false;
    }
    world.typist = std::make_unique<DesktopBridge>(world.x->display());
    world.bare = std::make_unique<DesktopBridge>(world.x->display());
    return world.bare->grabHotKey(1, {DesktopBridge::keysymOfVirtualKey('8'),
                                      DesktopBridge::Control | DesktopBridge::Alt});
}

void tearDown(World &world)
{
    // The hook program is first asked through its window to stop. It is killed only if it has not
    // finished within 5 seconds.
    if (world.station && world.station->HookerWindow())
        PostMessage(world.station->HookerWindow(), WM_COMMAND, ID_HOOKER_STOP, 0);
    if (world.hooker && !world.hooker->waitForFinished(5000))
        world.hooker->kill();
    world.station.reset();
}

} // namespace

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    // With DISPLAY unset and the offscreen platform, the application itself opens no display; X is
    // reached only through the XServer's display.
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World world;
    s_world = &world;
    // Stays 1 when setUp fails; tearDown and cleanup run either way.
    int code = 1;
    if (setUp(world)) {
        benchmark::RunSpecifiedBenchmarks();
        code = 0;
    }
    tearDown(world);
    benchmark::Shutdown();
    TestEnvironment::cleanup();
    return code;
}
