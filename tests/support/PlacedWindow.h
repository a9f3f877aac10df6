#pragma once

#include "tests/support/ScreenShare.h"
#include "tests/support/XDisplay.h"
#include "tests/support/XWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Where a window of the program stands, told by a child that runs on an X
// server of the test's own (GUI test programs only): for the windows placed
// from a stored or computed position. What the X server says, not what Qt
// read of it: a window manager's frame can leave Qt a window's place in the
// frame for its place on the screen.
namespace PlacedWindow {

// The display this process runs on.
class ThisDisplay : public XDisplay
{
public:
    bool isRunning() const override { return !display().isEmpty(); }
    QString display() const override { return qEnvironmentVariable("DISPLAY"); }
    QString skipReason() const override { return QStringLiteral("no DISPLAY"); }
    QProcessEnvironment environment() const override { return QProcessEnvironment::systemEnvironment(); }
};

// The window's own rectangle and its frame's (the window's where it has
// none), in the screen's coordinates.
inline QRect ClientOf(const QWidget *window)
{
    XWindows windows{ThisDisplay()};
    return windows.clientOf(quint32(window->winId()));
}

inline QRect FrameOf(const QWidget *window)
{
    XWindows windows{ThisDisplay()};
    return windows.frameOf(quint32(window->winId()));
}

inline QList<QRect> Screens()
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    return screens;
}

// Empty when the window stands whole on the screens with its title bar on
// them; else where it stands.
inline QString WholeOnTheScreens(const QWidget *window)
{
    const QRect frame = FrameOf(window);
    const QList<QRect> screens = Screens();
    if (ScreenShare::Of(frame, screens) == 1.0 && ScreenShare::TitleBarOn(frame, ClientOf(window), screens))
        return {};
    return QStringLiteral("%1 at %2 (%3 % on the screens)")
        .arg(window->windowTitle().isEmpty() ? window->metaObject()->className() : window->windowTitle(),
             QString::fromStdString(ScreenShare::Text(frame)))
        .arg(qRound(100 * ScreenShare::Of(frame, screens)));
}

// Waits until the window is shown and, where it has a frame, framed.
inline bool Shown(QWidget *window, int ms = 10000)
{
    if (!QTest::qWaitForWindowExposed(window, ms))
        return false;
    const bool frameless = window->windowFlags() & Qt::FramelessWindowHint;
    return frameless || QTest::qWaitFor([&] { return FrameOf(window) != ClientOf(window); }, ms);
}

// Waits a while for the window to stand whole on the screens (where a
// window manager moves it, it does as the window maps); empty when it does,
// else where it stands.
inline QString WaitWholeOnTheScreens(QWidget *window)
{
    if (!Shown(window))
        return QStringLiteral("%1 never showed").arg(window->metaObject()->className());
    (void)QTest::qWaitFor([&] { return WholeOnTheScreens(window).isEmpty(); }, 2000);
    return WholeOnTheScreens(window);
}

} // namespace PlacedWindow
