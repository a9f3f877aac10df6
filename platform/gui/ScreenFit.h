#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Where a window that the programs place themselves, from a stored or a
// computed position, comes: on a screen, whole where it fits, its title bar
// reachable. What Windows does with a placement off every monitor (one that
// was on a monitor now gone, or at another size or scale), for window
// managers that leave such a window where it is asked to be.
namespace ScreenFit {

// A window's outer rectangle (its frame where it has one) fitted to the
// screens' work areas: kept as it is where it lies whole on them; else
// put on the area it overlaps most (the nearest where it overlaps none), no
// larger than that area, moved as little as puts it whole on it.
QRect FitFrame(const QRect &frame, const QList<QRect> &areas);

// The work areas of the screens now, the primary's first.
QList<QRect> WorkAreas();

// The screen whose work area a rectangle overlaps most, else the nearest
// one; the primary where there is no screen to choose from.
QScreen *ScreenFor(const QRect &rect);

// Gives the window its client rectangle geometry, fitted to the screens: a
// placement on them (its client area whole on them, room for a title bar
// above it) is applied exactly; one that is moved is applied with its
// frame's corner where the fit puts it, so the title bar is on the screen
// whatever frame the window manager draws.
void SetGeometry(QWidget *window, const QRect &geometry);

// Gives the window its client rectangle geometry as a placement that was
// not on the screens (one read at their edge): kept only where the frame it
// is fitted with (the frame drawn, no smaller than the guess) lies whole on
// them, else moved as SetGeometry moves one.
void Fit(QWidget *window, const QRect &geometry);

// Gives the window its frame's corner (as move takes it) and its client
// size, fitted to the screens.
void Place(QWidget *window, const QPoint &framePosition, const QSize &size);

// Gives a window that has no place of its own its size, no larger than the
// work area of the screen holding the pointer, where the user works, and
// centres it there.
void CentreWhereThePointerIs(QWidget *window, const QSize &size);

} // namespace ScreenFit
