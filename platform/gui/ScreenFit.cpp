#include "platform/gui/ScreenFit.h"

#include "platform/gui/WorkArea.h"

#include <QApplication>
#include <QCursor>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// What a window manager draws around a window that is not framed yet,
// where no other window of the program shows its frame: a title bar and
// borders no smaller than openbox's, mutter's or xfwm4's, so that a window
// fitted with it stands whole on the screen (too large a guess only keeps a
// moved window a little further in); and the least of one, a title bar
// alone (mutter and kwin draw no border beside or below a window), that a
// placement kept as it is still shows: a window left touching the screen's
// edges comes back there.
constexpr QMargins kFrameGuess(6, 40, 6, 6);
constexpr QMargins kLeastFrame(0, 20, 0, 0);

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The square of the gap between two rectangles; 0 where they touch or overlap.
qint64 gap(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// The area a rectangle overlaps most, else the nearest; -1 for no areas.
int areaFor(const QRect &rect, const QList<QRect> &areas)
{
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < areas.size(); ++i) {
        if (const qint64 shared = overlap(rect, areas[i]); shared > bestOverlap) {
            best = i;
            bestOverlap = shared;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestGap = -1;
    for (int i = 0; i < areas.size(); ++i) {
        if (const qint64 distance = gap(rect, areas[i]); bestGap < 0 || distance < bestGap) {
            best = i;
            bestGap = distance;
        }
    }
    return best;
}

bool wholeOn(const QRect &rect, const QList<QRect> &areas)
{
    QRegion screens;
    for (const QRect &area : areas)
        screens += area;
    return QRegion(rect).subtracted(screens).isEmpty();
}

// The start that puts a length whole within [low, low + room), where it fits.
int clampInto(int start, int length, int low, int room)
{
    return std::clamp(start, low, low + room - length);
}

bool hasNoFrame(const QWidget *window)
{
    if (window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
        return true;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop;
}

// The frame the window manager drew around a window, where it drew one.
QMargins drawnFrame(const QWidget *window)
{
    if (!window->testAttribute(Qt::WA_WState_Created) || hasNoFrame(window))
        return {};
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The larger of each side of two frames.
QMargins larger(const QMargins &a, const QMargins &b)
{
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
            std::max(a.bottom(), b.bottom())};
}

// A frame drawn around the window or another of the program, where one is.
std::optional<QMargins> knownFrame(const QWidget *window)
{
    if (hasNoFrame(window))
        return QMargins();
    if (const QMargins own = drawnFrame(window); !own.isNull())
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible())
            continue;
        if (const QMargins drawn = drawnFrame(other); !drawn.isNull())
            return drawn;
    }
    return std::nullopt;
}

// The frame a window is fitted with: no smaller than the guess, as a frame
// drawn can grow (openbox adds a handle below a window that becomes
// resizable).
QMargins fitFrame(const std::optional<QMargins> &known)
{
    return known && known->isNull() ? QMargins() : larger(known.value_or(kFrameGuess), kFrameGuess);
}

// Puts a window's frame's corner at corner, its client area of size below
// it, assumed the frame it is fitted with where none is drawn yet. Qt takes
// a position as the frame's corner for a window not made yet, which the
// window manager frames there; a window made is given its client area, in
// one request, as a window manager can take a move and a resize given
// apart as it takes a change of the window's size limits between them.
void placeCorner(QWidget *window, const QPoint &corner, const QSize &size, const QMargins &assumed)
{
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->resize(size);
        window->move(corner);
        return;
    }
    const QMargins drawn = drawnFrame(window);
    const QMargins frame = hasNoFrame(window) || !drawn.isNull() ? drawn : assumed;
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size));
}

// Places a window whose frame would be outer, frame drawn around its
// client area, whole on the screens.
void fitOuter(QWidget *window, const QRect &outer, const QMargins &frame)
{
    const QRect fit = ScreenFit::FitFrame(outer, ScreenFit::WorkAreas());
    placeCorner(window, fit.topLeft(), fit.size().shrunkBy(frame), frame);
}

} // namespace

namespace ScreenFit {

QRect FitFrame(const QRect &frame, const QList<QRect> &givenAreas)
{
    QList<QRect> areas = givenAreas;
    areas.removeIf([](const QRect &area) { return area.isEmpty(); });
    if (frame.isEmpty() || wholeOn(frame, areas))
        return frame;
    const int index = areaFor(frame, areas);
    if (index < 0)
        return frame;
    const QRect area = areas[index];
    const QSize size = frame.size().boundedTo(area.size());
    return {QPoint(clampInto(frame.x(), size.width(), area.x(), area.width()),
                   clampInto(frame.y(), size.height(), area.y(), area.height())),
            size};
}

QList<QRect> WorkAreas()
{
    QList<QRect> areas;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append(WorkArea::Of(primary));
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas.append(WorkArea::Of(screen));
    }
    return areas;
}

QScreen *ScreenFor(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen *screen : screens)
        areas.append(WorkArea::Of(screen));
    const int index = areaFor(rect, areas);
    return index >= 0 ? screens[index] : QGuiApplication::primaryScreen();
}

void SetGeometry(QWidget *window, const QRect &geometry)
{
    // Not framed yet, a placement that shows at least a title bar is kept.
    const std::optional<QMargins> known = knownFrame(window);
    if (wholeOn(geometry.marginsAdded(known.value_or(kLeastFrame)), WorkAreas())) {
        window->setGeometry(geometry);
        return;
    }
    Fit(window, geometry);
}

void Fit(QWidget *window, const QRect &geometry)
{
    const QMargins frame = fitFrame(knownFrame(window));
    fitOuter(window, geometry.marginsAdded(frame), frame);
}

void Place(QWidget *window, const QPoint &framePosition, const QSize &size)
{
    const std::optional<QMargins> known = knownFrame(window);
    if (wholeOn(QRect(framePosition, size.grownBy(known.value_or(kLeastFrame))), WorkAreas())) {
        placeCorner(window, framePosition, size, known.value_or(kLeastFrame));
        return;
    }
    const QMargins frame = fitFrame(known);
    fitOuter(window, QRect(framePosition, size.grownBy(frame)), frame);
}

void CentreWhereThePointerIs(QWidget *window, const QSize &size)
{
    const QScreen *screen = ScreenFor(QRect(QCursor::pos(), QSize(1, 1)));
    if (!screen) {
        window->resize(size);
        return;
    }
    const QRect area = WorkArea::Of(screen);
    const QMargins frame = fitFrame(knownFrame(window));
    QRect outer(QPoint(), size.grownBy(frame).boundedTo(area.size()));
    outer.moveCenter(area.center());
    placeCorner(window, outer.topLeft(), outer.size().shrunkBy(frame), frame);
}

} // namespace ScreenFit
