#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the station puts its small windows (notice, box chooser).
namespace ScreenPlacement {

// GetForegroundMonitorRect: the work area of the screen that holds the
// foreground window; where there is none (or no X11), the pointer's, else
// the primary screen's.
QRect ForegroundMonitorRect();

// The top-left corner of a window of that size centred on the work area as
// the station always placed it: (left + right - width) / 2, the right and
// bottom edges exclusive, the division truncated toward zero.
QPoint CenterIn(const QRect &workArea, const QSize &size);

} // namespace ScreenPlacement
