#pragma once

#include "tests/support/ScreenShare.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Where a window of the program stands, told by a child that runs on an X
// server of the test's own (GUI test programs only): for the windows placed
// from a stored or computed position.
namespace PlacedWindow {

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
    const QRect frame = window->frameGeometry();
    const QList<QRect> screens = Screens();
    if (ScreenShare::Of(frame, screens) == 1.0 && ScreenShare::TitleBarOn(frame, window->geometry(), screens))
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
    return frameless || QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, ms);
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
