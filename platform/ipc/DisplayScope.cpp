#include "platform/ipc/DisplayScope.h"

#include <QDir>
#include <QFileInfo>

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

// A path with its links, "." and ".." resolved as far as it exists: a
// socket not made yet is named in its folder's resolved path.
QString resolved(const QString &path)
{
    const QFileInfo info(path);
    const QString whole = info.canonicalFilePath();
    if (!whole.isEmpty())
        return whole;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(path) : folder + QLatin1Char('/') + info.fileName();
}

// The Wayland socket as a client finds it (a relative name lies in the
// runtime folder), named by its name in that folder where it lies there,
// else by its path.
QString waylandSocket(const QString &display, const QString &runtimeFolder)
{
    const bool hasRuntime = QDir::isAbsolutePath(runtimeFolder);
    if (!QDir::isAbsolutePath(display) && !hasRuntime)
        return display;
    const QString path = resolved(QDir::isAbsolutePath(display) ? display : runtimeFolder + QLatin1Char('/') + display);
    if (!hasRuntime)
        return path;
    const QString inRuntime = QDir(resolved(runtimeFolder)).relativeFilePath(path);
    const bool outside = inRuntime == QLatin1String("..") || inRuntime.startsWith(QLatin1String("../"));
    return outside ? path : inRuntime;
}

} // namespace

QString DisplayScope::keyOf(const QString &x11Display, const QString &waylandDisplay, const QString &runtimeFolder)
{
    // An X display first: in a Wayland session with XWayland both are set,
    // and the programs running on X there and those running natively are
    // one desktop.
    if (!x11Display.isEmpty())
        return QStringLiteral("x11-") + oneComponent(x11Server(x11Display));
    if (!waylandDisplay.isEmpty())
        return QStringLiteral("wayland-") + oneComponent(waylandSocket(waylandDisplay, runtimeFolder));
    return {};
}

QString DisplayScope::key()
{
    static const QString own = keyOf(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                                     qEnvironmentVariable("XDG_RUNTIME_DIR"));
    return own;
}

bool DisplayScope::meets(const QString &windowKey)
{
    const QString own = key();
    return own.isEmpty() || windowKey.isEmpty() || windowKey == own;
}
