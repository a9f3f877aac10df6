#pragma once

#include <QProcess>
#include <QString>

class XServer;

// A window manager on a test's X server (openbox), for the tests that need
// what one does: activating the windows asked for, keeping windows in the
// layer above the others. Started by the test and ended with it; where
// none can start, isRunning() is false and the test skips with
// skipReason().
class WindowManager
{
public:
    explicit WindowManager(const XServer &server);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isRunning() const { return m_running; }
    QString skipReason() const { return m_reason; }

private:
    QProcess m_wm;
    QString m_reason;
    bool m_running = false;
};
