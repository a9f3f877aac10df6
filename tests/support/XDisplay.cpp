/*
 * Gives each X display a default xcb connection and a way to run xdotool in that display's
 * environment.
 */
#include "tests/support/XDisplay.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

xcb_connection_t *XDisplay::connect() const
{
    return xcb_connect(display().toLocal8Bit().constData(), nullptr);
}

bool XDisplay::xdotool(const QStringList &arguments) const
{
    // False when xdotool is missing, the display is not running, or the run takes over 20 s,
    // crashes or exits nonzero.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (program.isEmpty() || !isRunning())
        return false;
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(program, arguments);
    return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
