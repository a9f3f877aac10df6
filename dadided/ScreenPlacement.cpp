#include "dadided/ScreenPlacement.h"

#include "platform/desktop/DesktopBridge.h"
#include "platform/gui/WorkArea.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The screen whose pixels hold a point of the root window, as the desktop
// bridge gives it: a screen keeps its origin at any scale and scales its
// size.
QScreen *screenAtPixel(const QPoint &pixel)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (QRect(geometry.topLeft(), geometry.size() * screen->devicePixelRatio()).contains(pixel))
            return screen;
    }
    return nullptr;
}

} // namespace

namespace ScreenPlacement {

QRect ForegroundMonitorRect()
{
    QScreen *screen = nullptr;
    if (const auto active = DesktopBridge::instance().activeWindow())
        screen = screenAtPixel(active->frame.center());
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? WorkArea::Of(screen) : QRect();
}

QPoint CenterIn(const QRect &workArea, const QSize &size)
{
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    return {(workArea.x() + right - size.width()) / 2, (workArea.y() + bottom - size.height()) / 2};
}

} // namespace ScreenPlacement
