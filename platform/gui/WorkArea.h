#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QScreen;

// The part of a monitor that the desktop's panels leave to windows. Qt
// gives the desktop's work area (_NET_WORKAREA) only while there is one
// monitor, and the whole monitor where there are more, panels and all. The
// window manager tells more: the struts of the panels
// (_NET_WM_STRUT_PARTIAL of the windows it lists) and, where the desktop
// gives them, the work area of each monitor (_GTK_WORKAREAS_D<n>,
// mutter's).
namespace WorkArea {

// A strip along one edge of the whole screen that a panel keeps for itself.
struct Strip
{
    Qt::Edge edge;
    QRect rect;
};

// What the desktop says of its work areas, in the X server's pixels.
struct Desktop
{
    // The current workspace's work area (_NET_WORKAREA), where named and
    // there is one monitor: with more it is the part of the whole screen
    // that no panel keeps (openbox's), which would cut every monitor by the
    // panels of the others.
    std::optional<QRect> workArea;
    // The strips the panels keep.
    QList<Strip> strips;
    // The work area of each monitor, where the desktop names one for each
    // of them (mutter names one for the whole screen where it takes the
    // monitors for one).
    QList<QRect> monitorAreas;
};

// The strips a panel keeps, from its _NET_WM_STRUT_PARTIAL (12 values) or
// _NET_WM_STRUT (4, the whole edge), on a screen (root window) of that size.
QList<Strip> StripsOf(const QList<quint32> &strut, const QSize &screen);

// The work area of a monitor: the monitor within the desktop's work area
// and the area the desktop names for that monitor, less the strips of the
// panels on it; whichever of them the window manager has brought up to date
// last, no panel is covered. A strip that covers the whole monitor is
// another monitor's, along an edge between the two.
QRect OnMonitor(const QRect &monitor, const Desktop &desktop);

// The work area of a screen in Qt's coordinates, read from the X server
// now; off X11, what Qt says.
QRect Of(const QScreen *screen);

} // namespace WorkArea
