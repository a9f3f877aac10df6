#include "platform/ipc/DisplayScope.h"

namespace {

// One folder name whatever the value holds (a Wayland socket may be named
// by its whole path).
QString oneComponent(QString value)
{
    return value.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('/'), QStringLiteral("%2F"));
}

// "host:display.screen" as X clients read it: the screen is left out (one
// server, one user's desktop), and "unix" is the local host as an empty one
// is. A value that is no display name stays as it is.
QString x11Server(const QString &display)
{
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return display;
    const QString number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok || value < 0)
        return display;
    QString host = display.left(colon);
    if (host == QLatin1String("unix"))
        host.clear();
    return host + QLatin1Char(':') + QString::number(value);
}

} // namespace

QString DisplayScope::keyOf(const QString &x11Display, const QString &waylandDisplay)
{
    // An X display first: in a Wayland session with XWayland both are set,
    // and the programs running on X there and those running natively are
    // one desktop.
    if (!x11Display.isEmpty())
        return QStringLiteral("x11-") + oneComponent(x11Server(x11Display));
    if (!waylandDisplay.isEmpty())
        return QStringLiteral("wayland-") + oneComponent(waylandDisplay);
    return {};
}

QString DisplayScope::key()
{
    static const QString own = keyOf(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
    return own;
}

bool DisplayScope::meets(const QString &windowKey)
{
    const QString own = key();
    return own.isEmpty() || windowKey.isEmpty() || windowKey == own;
}
