#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct xcb_connection_t;

// An X display a test runs programs on: an X server of its own (XServer),
// or the XWayland of a Wayland desktop of its own (WaylandDesktop).
class XDisplay
{
public:
    virtual ~XDisplay() = default;

    virtual bool isRunning() const = 0;
    // ":N"
    virtual QString display() const = 0;
    virtual QString skipReason() const = 0;
    // The environment for a program on this display: DISPLAY, what the
    // server asks of its clients, and the xcb platform.
    virtual QProcessEnvironment environment() const = 0;
    // A connection of the test's own to the display (xcb_disconnect it).
    virtual xcb_connection_t *connect() const;

    // Runs xdotool with the arguments on this display; true when it ends
    // well.
    bool xdotool(const QStringList &arguments) const;
};
