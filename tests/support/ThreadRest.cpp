/*
 * Measures how long CPU work goes on after a moment, using CPU clocks rather than wall time. The
 * calling thread sits in a QEventLoop while a helper thread appends a Sample every 20 ms. Each
 * sample holds the monotonic time, the calling thread's CPU clock and the process CPU clock. The
 * helper stops once process CPU over the last quietMs falls under a twentieth, or after limitMs,
 * and then queues a quit to the loop. The caller reads samples only after join. lastBusy then
 * finds, for each clock, when its last busy stretch ended.
 */
#include "tests/support/ThreadRest.h"

#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

namespace ThreadRest {

namespace {

constexpr qint64 kSampleNs = 20'000'000;
constexpr qint64 kStretchNs = 500'000'000;
// A stretch is busy above a tenth of it; the process is quiet below a
// twentieth.
constexpr qint64 kBusyPart = 10;
constexpr qint64 kQuietPart = 20;

struct Sample
{
    // at is monotonic time; window and process are CPU times. All three are in nanoseconds.
    qint64 at = 0;
    qint64 window = 0;
    qint64 process = 0;
};

qint64 nsOf(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The end of the last busy stretch of one clock of the samples: the last
// sample in it at which that clock still moved by more than a tenth of
// the time between samples. 0 when no stretch was busy.
template <typename Clock>
qint64 lastBusy(const std::vector<Sample> &samples, Clock clock)
{
    qint64 rest = 0;
    size_t from = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // from moves forward so the stretch from samples[from] to samples[i] spans at most 500 ms.
        while (samples[i].at - samples[from].at > kStretchNs)
            ++from;
        const qint64 span = samples[i].at - samples[from].at;
        // A stretch is busy when its CPU time is over a tenth of its span: over 500 ms, 60 ms of
        // CPU gives 600 > 500 (busy), while 40 ms gives 400 (not busy).
        if (span <= 0 || (clock(samples[i]) - clock(samples[from])) * kBusyPart <= span)
            continue;
        // Walks back to the latest pair of neighbouring samples inside the stretch where the clock
        // moved more than a tenth of their gap, which is more than 2 ms over 20 ms.
        for (size_t k = i; k > from; --k) {
            if ((clock(samples[k]) - clock(samples[k - 1])) * kBusyPart > samples[k].at - samples[k - 1].at) {
                // The time is measured from the first sample, and max keeps the latest end found.
                rest = std::max(rest, samples[k].at - samples[0].at);
                break;
            }
        }
    }
    return rest;
}

} // namespace

Rest Watch(int quietMs, int limitMs)
{
    clockid_t windowClock;
    // Without a CPU clock for this thread, the answer is an all-default Rest with quiet false.
    if (::pthread_getcpuclockid(::pthread_self(), &windowClock) != 0)
        return {};
    std::vector<Sample> samples;
    // Capacity for the samples limitMs allows: 900000 ms gives 45002.
    samples.reserve(size_t(limitMs) * 1'000'000 / size_t(kSampleNs) + 2);
    QEventLoop loop;
    std::atomic<bool> quiet = false;
    const auto sample = [&] {
        samples.push_back({nsOf(CLOCK_MONOTONIC), nsOf(windowClock), nsOf(CLOCK_PROCESS_CPUTIME_ID)});
    };
    // This first sample is the start that every limit and figure counts from.
    sample();
    std::thread watch([&] {
        const qint64 quietNs = qint64(quietMs) * 1'000'000;
        const qint64 limitNs = qint64(limitMs) * 1'000'000;
        size_t from = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kSampleNs));
            sample();
            const Sample &now = samples.back();
            if (now.at - samples.front().at > limitNs)
                break;
            // from becomes the latest sample at least quietNs old; with a positive quietMs, the
            // newest sample always ends this scan.
            while (now.at - samples[from + 1].at >= quietNs)
                ++from;
            // Quiet means process CPU under a twentieth of the window, for example under 150 ms
            // over 3000 ms.
            if (now.at - samples[from].at >= quietNs
                && (now.process - samples[from].process) * kQuietPart < now.at - samples[from].at) {
                quiet = true;
                break;
            }
        }
        // The quit is queued, so it runs on the loop's thread and still takes effect if it is
        // posted before exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    watch.join();

    Rest rest;
    rest.quiet = quiet;
    rest.windowRestS = double(lastBusy(samples, [](const Sample &s) { return s.window; })) / 1e9;
    rest.processRestS = double(lastBusy(samples, [](const Sample &s) { return s.process; })) / 1e9;
    rest.windowCpuS = double(samples.back().window - samples.front().window) / 1e9;
    rest.processCpuS = double(samples.back().process - samples.front().process) / 1e9;
    return rest;
}

} // namespace ThreadRest
