#include "tests/support/WindowManager.h"

#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

WindowManager::WindowManager(const XServer &server)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (!server.isRunning() || openbox.isEmpty()) {
        m_reason = server.isRunning() ? QStringLiteral("openbox is not installed") : server.skipReason();
        return;
    }
    m_wm.setProcessEnvironment(server.environment());
    m_wm.setStandardOutputFile(QProcess::nullDevice());
    m_wm.setStandardErrorFile(QProcess::nullDevice());
    m_wm.start(openbox, {QStringLiteral("--sm-disable")});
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
    m_reason = QStringLiteral("openbox does not manage the display");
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
