#pragma once

#include <QString>
#include <QThread>

#include <functional>

class QObject;

// Waits, away from the user-interface thread, until a document the browser
// let go of is free (no other program holds it open) and then posts
// WM_VOPA_SHELLOPEN to the frame, which opens it with the desktop. After
// five seconds on the steady clock it gives up and posts the message with
// wParam kTimedOut. It works on its own copy of the path and stops on
// requestInterruption().
class WaitUnlockThread : public QThread
{
    Q_OBJECT

public:
    static constexpr quint64 kTimedOut = 1;
    static constexpr qint64 kTimeLimitMs = 5000;

    WaitUnlockThread(const QString &path, QObject *frame);
    ~WaitUnlockThread() override;

    // Asks the thread to end and waits at most timeoutMs; true when it ended.
    bool stop(int timeoutMs = 2000);

    // The wait itself: isFree is tried until it says yes (true) or until more
    // than kTimeLimitMs passed on nowMs since the first try (false); sleep
    // pauses between tries, stopped ends it early (false).
    static bool WaitForUnlock(const std::function<bool()> &isFree, const std::function<qint64()> &nowMs,
                              const std::function<void(int ms)> &sleep, const std::function<bool()> &stopped);
    // No other program holds path: it opens for reading and writing, and no
    // office program's lock file (".~lock.<name>#") lies beside it.
    static bool IsFree(const QString &path);

protected:
    void run() override;

private:
    const QString m_path;
    QObject *const m_frame;
};
