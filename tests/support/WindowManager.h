#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class XServer;

// A window manager on a test's X server, for the tests that need what one
// does: activating the windows asked for, keeping windows in the layer
// above the others. Openbox by default; mutter (GNOME's, which on an X
// server acts as on XWayland) for what depends on a window manager's focus
// policy; kwin (KDE's, with a home of its own) for where it places and
// moves windows. Started by the test and ended with it; where none can
// start, isRunning() is false and the test skips with skipReason().
class WindowManager
{
public:
    enum Kind { Openbox, Mutter, Kwin };

    explicit WindowManager(const XServer &server, Kind kind = Openbox);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isRunning() const { return m_running; }
    QString skipReason() const { return m_reason; }

    static const char *name(Kind kind);

private:
    QProcess m_wm;
    QTemporaryDir m_home;
    QString m_reason;
    bool m_running = false;
};
