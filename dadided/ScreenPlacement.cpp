#include "dadided/ScreenPlacement.h"

#include "platform/desktop/DesktopBridge.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenPlacement {

QRect ForegroundMonitorRect()
{
    QScreen *screen = nullptr;
    if (const auto active = DesktopBridge::instance().activeWindow())
        screen = QGuiApplication::screenAt(active->frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint CenterIn(const QRect &workArea, const QSize &size)
{
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    return {(workArea.x() + right - size.width()) / 2, (workArea.y() + bottom - size.height()) / 2};
}

} // namespace ScreenPlacement
