#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// An X server of the test's own (Xvfb), started by the test and ended with
// it, for the desktop-bridge tests. Where none can start, display() is
// empty and the test skips with skipReason().
class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N"
    QString display() const { return m_display; }
    QString skipReason() const { return m_reason; }

    // The environment for a program on this server: DISPLAY and the xcb
    // platform.
    QProcessEnvironment environment() const;
    // Runs xdotool with the arguments on this server; true when it ends well.
    bool xdotool(const QStringList &arguments) const;

private:
    QProcess m_server;
    QString m_display;
    QString m_reason;
};
