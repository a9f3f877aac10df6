#pragma once

#include <QProcess>
#include <QString>

class XServer;

// A window manager on a test's X server, for the tests that need what one
// does: activating the windows asked for, keeping windows in the layer
// above the others. Openbox by default; mutter (GNOME's, which on an X
// server acts as on XWayland) for what depends on a window manager's focus
// policy. Started by the test and ended with it; where none can start,
// isRunning() is false and the test skips with skipReason().
class WindowManager
{
public:
    enum Kind { Openbox, Mutter };

    explicit WindowManager(const XServer &server, Kind kind = Openbox);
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
