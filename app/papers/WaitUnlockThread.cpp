/*
 * Polls on a worker until a file opens for reading and writing and has no .~lock.<name># file
 * beside it, then posts WM_VOPA_SHELLOPEN with 0, or with kTimedOut once kTimeLimitMs passes.
 * WaitForUnlock takes its check, clock, sleep and stop test as functions, so the loop runs the
 * same with fakes.
 */
#include "app/papers/WaitUnlockThread.h"

#include "common/Messages.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kFirstPauseMs = 100;
constexpr int kRetryMs = 500;
constexpr int kSettleMs = 300;

} // namespace

WaitUnlockThread::WaitUnlockThread(const QString &path, QObject *frame)
    : m_path(path)
    , m_frame(frame)
{
}

WaitUnlockThread::~WaitUnlockThread()
{
    // Requests interruption and waits through stop.
    stop();
}

bool WaitUnlockThread::stop(int timeoutMs)
{
    requestInterruption();
    return wait(QDeadlineTimer(timeoutMs));
}

bool WaitUnlockThread::IsFree(const QString &path)
{
    const QFileInfo info(path);
    if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#')))
        return false;
    QFile file(path);
    // ExistingOnly keeps a missing file from being created; it then counts as not free.
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly);
}

bool WaitUnlockThread::WaitForUnlock(const std::function<bool()> &isFree, const std::function<qint64()> &nowMs,
                                     const std::function<void(int)> &sleep, const std::function<bool()> &stopped)
{
    sleep(kFirstPauseMs);
    const qint64 start = nowMs();
    while (!stopped()) {
        // Time counts from after the first pause; once past the limit it returns false without
        // testing the file again.
        if (nowMs() - start > kTimeLimitMs)
            return false;
        if (isFree())
            return true;
        sleep(kRetryMs);
    }
    return false;
}

void WaitUnlockThread::run()
{
    // A steady clock: a change of the wall clock neither ends the wait early
    // nor makes it endless.
    QElapsedTimer clock;
    clock.start();
    const bool free = WaitForUnlock([this] { return IsFree(m_path); }, [&clock] { return clock.elapsed(); },
                                    [this](int ms) {
                                        // Once interrupted no new pause starts, so stop() waits
                                        // only for a pause already under way.
                                        if (!isInterruptionRequested())
                                            msleep(ms);
                                    },
                                    [this] { return isInterruptionRequested(); });
    // An interrupted wait posts nothing, so a stopped thread never starts an open.
    if (isInterruptionRequested())
        return;
    if (free)
        msleep(kSettleMs);
    PostWindowMessage(m_frame, WM_VOPA_SHELLOPEN, free ? 0 : kTimedOut);
}
