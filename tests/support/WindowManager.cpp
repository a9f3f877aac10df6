#include "tests/support/WindowManager.h"

#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

WindowManager::WindowManager(const XServer &server, Kind kind)
{
    const QString name = kind == Mutter ? QStringLiteral("mutter") : QStringLiteral("openbox");
    const QString program = QStandardPaths::findExecutable(name);
    if (!server.isRunning() || program.isEmpty()) {
        m_reason = server.isRunning() ? name + QStringLiteral(" is not installed") : server.skipReason();
        return;
    }
    QProcessEnvironment environment = server.environment();
    QStringList arguments{QStringLiteral("--sm-disable")};
    if (kind == Mutter) {
        arguments += {QStringLiteral("--x11"), QStringLiteral("--replace")};
        // Mutter manages windows without a session bus; given none and a
        // display, GLib would start one through X11 autolaunch that
        // outlives the test. A socket that is not there fails at once.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }
    m_wm.setProcessEnvironment(environment);
    m_wm.setStandardOutputFile(QProcess::nullDevice());
    m_wm.setStandardErrorFile(QProcess::nullDevice());
    m_wm.start(program, arguments);
    // Ready once it names its check window on the root.
    XWindows windows(server);
    const QDeadlineTimer deadline(20000);
    while (m_wm.waitForStarted(10000) && m_wm.state() == QProcess::Running && !deadline.hasExpired()) {
        if (windows.isManaged()) {
            m_running = true;
            return;
        }
        QThread::msleep(20);
    }
    m_reason = name + QStringLiteral(" does not manage the display");
}

WindowManager::~WindowManager()
{
    if (m_wm.state() == QProcess::NotRunning)
        return;
    m_wm.terminate();
    if (!m_wm.waitForFinished(5000)) {
        m_wm.kill();
        m_wm.waitForFinished(5000);
    }
}
