#include "tests/support/WindowManager.h"

#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

WindowManager::WindowManager(const XServer &server, Kind kind)
{
    const QString program = QStandardPaths::findExecutable(
        kind == Kwin ? QStringLiteral("kwin_x11") : QString::fromLatin1(name(kind)));
    if (!server.isRunning() || program.isEmpty()) {
        m_reason = server.isRunning() ? QString::fromLatin1(name(kind)) + QStringLiteral(" is not installed")
                                      : server.skipReason();
        return;
    }
    QProcessEnvironment environment = server.environment();
    QStringList arguments{QStringLiteral("--sm-disable")};
    if (kind != Openbox) {
        // Both manage windows without a session bus; given none and a
        // display, GLib or Qt would start one through X11 autolaunch that
        // outlives the test. A socket that is not there fails at once.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    }
    if (kind == Mutter)
        arguments += {QStringLiteral("--x11"), QStringLiteral("--replace")};
    if (kind == Kwin) {
        // Its settings go to a home of its own, its drawing stays plain.
        arguments = {QStringLiteral("--replace")};
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        // Its window menu in English, whose keys the tests press.
        environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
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
    m_reason = QString::fromLatin1(name(kind)) + QStringLiteral(" does not manage the display");
}

const char *WindowManager::name(Kind kind)
{
    switch (kind) {
    case Mutter:
        return "mutter";
    case Kwin:
        return "kwin";
    default:
        return "openbox";
    }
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
