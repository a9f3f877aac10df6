#pragma once

#include "tests/support/XDisplay.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// GNOME's compositor on Wayland (mutter, headless on a 1280x800 virtual
// monitor) with its own XWayland, where the programs run as they do in a
// GNOME session on Wayland, for what depends on that window manager's
// focus policy. It runs in a mount and network namespace of its own
// (unshare, which needs root), so its XWayland's sockets, the abstract one
// too, touch no display of the machine; the test reaches that XWayland
// through a display number of its own, whose socket leads into the
// namespace. Started by the test and ended with it (its session also ends
// when the test's process does); where it cannot start, isRunning() is
// false and the test skips with skipReason().
class WaylandDesktop : public XDisplay
{
public:
    WaylandDesktop();
    ~WaylandDesktop() override;
    WaylandDesktop(const WaylandDesktop &) = delete;
    WaylandDesktop &operator=(const WaylandDesktop &) = delete;

    bool isRunning() const override { return !m_display.isEmpty(); }
    QString display() const override { return m_display; }
    QString skipReason() const override { return m_reason; }
    QProcessEnvironment environment() const override;
    xcb_connection_t *connect() const override;
    // Starts a child of the test program (TestChild) inside the session's
    // namespace, on its session bus, for what a test asks of mutter there
    // (its remote-desktop input moves the pointer as the user's hand does,
    // where xdotool's reaches only the X clients); the caller owns it.
    QProcess *startChildInside(const QString &name, const QStringList &args) const;

private:
    QString start();
    // What the session's first program was given: the XWayland display in
    // the namespace, its authority file, and the program's and mutter's
    // pids; empty while it has not told.
    QStringList sessionInfo() const;
    // A free display number outside, taken with its lock file as an X
    // server takes one, whose socket is a link to the XWayland's.
    bool linkDisplay(const QString &inside);
    bool readCookie();
    // The end of what the session wrote, for a reason to skip.
    QString lastWords() const;
    void removeLink();

    QTemporaryDir m_runtime;
    QProcess m_session;
    QString m_display;
    QString m_authority;
    QString m_bus;
    QByteArray m_cookie;
    QString m_lock;
    QString m_socket;
    qint64 m_firstProgram = 0;
    qint64 m_mutter = 0;
    QString m_reason;
};
