#include "platform/gui/WorkArea.h"

#include "platform/gui/DisplayConnection.h"
#include "platform/gui/XcbReply.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

// As many values of a list property as are read: 4 for each of up to 64
// workspaces or monitors, and the windows a desktop lists.
constexpr quint32 kMostValues = 4096;

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The area of the list that overlaps the monitor most, within it; empty
// where none does.
QRect mostOn(const QRect &monitor, const QList<QRect> &areas)
{
    QRect best;
    for (const QRect &area : areas) {
        if (overlap(area, monitor) > overlap(best, monitor))
            best = area.intersected(monitor);
    }
    return best;
}

// The area less a strip of a panel on the monitor, unless the strip covers
// the monitor from edge to edge.
QRect cut(const QRect &area, const QRect &monitor, const WorkArea::Strip &strip)
{
    const QRect on = strip.rect.intersected(monitor);
    if (on.isEmpty())
        return area;
    QRect left = area;
    switch (strip.edge) {
    case Qt::LeftEdge:
        if (on.right() < monitor.right())
            left.setLeft(std::max(area.left(), on.right() + 1));
        break;
    case Qt::RightEdge:
        if (on.left() > monitor.left())
            left.setRight(std::min(area.right(), on.left() - 1));
        break;
    case Qt::TopEdge:
        if (on.bottom() < monitor.bottom())
            left.setTop(std::max(area.top(), on.bottom() + 1));
        break;
    case Qt::BottomEdge:
        if (on.top() > monitor.top())
            left.setBottom(std::min(area.bottom(), on.top() - 1));
        break;
    }
    return left;
}

// The atoms asked for, by name, on Qt's one connection; interned together
// the first time.
class Atoms
{
public:
    explicit Atoms(xcb_connection_t *connection)
        : m_connection(connection)
    {
    }

    xcb_connection_t *connection() const { return m_connection; }

    xcb_atom_t operator[](const QByteArray &name)
    {
        if (const auto known = m_known.constFind(name); known != m_known.cend())
            return *known;
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(name.size()), name.constData()), nullptr));
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        if (atom != XCB_ATOM_NONE)
            m_known.insert(name, atom);
        return atom;
    }

    void ask(std::initializer_list<const char *> names)
    {
        std::vector<std::pair<QByteArray, xcb_intern_atom_cookie_t>> asked;
        for (const char *name : names) {
            if (!m_known.contains(name))
                asked.emplace_back(name, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name));
        }
        for (const auto &[name, cookie] : asked) {
            const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
            if (reply && reply->atom != XCB_ATOM_NONE)
                m_known.insert(name, reply->atom);
        }
    }

private:
    xcb_connection_t *m_connection;
    QHash<QByteArray, xcb_atom_t> m_known;
};

Atoms &atomsOf(xcb_connection_t *connection)
{
    static std::unique_ptr<Atoms> atoms;
    if (!atoms || atoms->connection() != connection)
        atoms = std::make_unique<Atoms>(connection);
    return *atoms;
}

xcb_get_property_cookie_t askValues(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type)
{
    return xcb_get_property(connection, 0, window, property, type, 0, kMostValues);
}

// The 32-bit values of a property asked for; none where it is not set.
QList<quint32> valuesOf(xcb_connection_t *connection, xcb_get_property_cookie_t cookie)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Rectangles of four values each (x, y, width, height).
QList<QRect> rectsOf(const QList<quint32> &values)
{
    QList<QRect> rects;
    for (qsizetype i = 0; i + 3 < values.size(); i += 4)
        rects.append(QRect(int(values[i]), int(values[i + 1]), int(values[i + 2]), int(values[i + 3])));
    return rects;
}

// What the desktop on the X server says of its work areas now, with
// monitors in all.
WorkArea::Desktop readDesktop(xcb_connection_t *connection, qsizetype monitors)
{
    Atoms &atoms = atomsOf(connection);
    atoms.ask({"_NET_CURRENT_DESKTOP", "_NET_WORKAREA", "_NET_CLIENT_LIST", "_NET_WM_STRUT_PARTIAL",
               "_NET_WM_STRUT"});
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_property_cookie_t currentAsked =
        askValues(connection, root, atoms["_NET_CURRENT_DESKTOP"], XCB_ATOM_CARDINAL);
    const xcb_get_property_cookie_t workAreasAsked =
        askValues(connection, root, atoms["_NET_WORKAREA"], XCB_ATOM_CARDINAL);
    const xcb_get_property_cookie_t clientsAsked =
        askValues(connection, root, atoms["_NET_CLIENT_LIST"], XCB_ATOM_WINDOW);
    const xcb_get_geometry_cookie_t rootAsked = xcb_get_geometry(connection, root);
    const QList<quint32> current = valuesOf(connection, currentAsked);
    const QList<QRect> workAreas = rectsOf(valuesOf(connection, workAreasAsked));
    const QList<quint32> clients = valuesOf(connection, clientsAsked);
    const XcbReply<xcb_get_geometry_reply_t> rootGeometry(xcb_get_geometry_reply(connection, rootAsked, nullptr));
    const QSize screen = rootGeometry ? QSize(rootGeometry->width, rootGeometry->height) : QSize();

    const qsizetype workspace = current.isEmpty() ? 0 : qsizetype(current.first());
    WorkArea::Desktop desktop;
    if (monitors == 1 && workspace < workAreas.size())
        desktop.workArea = workAreas[workspace];
    const xcb_atom_t monitorAreasAtom = atoms["_GTK_WORKAREAS_D" + QByteArray::number(workspace)];
    const xcb_get_property_cookie_t monitorAreasAsked =
        askValues(connection, root, monitorAreasAtom, XCB_ATOM_CARDINAL);
    struct StrutAsked
    {
        xcb_get_property_cookie_t partial;
        xcb_get_property_cookie_t whole;
    };
    std::vector<StrutAsked> struts;
    for (const quint32 client : clients) {
        struts.push_back({askValues(connection, client, atoms["_NET_WM_STRUT_PARTIAL"], XCB_ATOM_CARDINAL),
                          askValues(connection, client, atoms["_NET_WM_STRUT"], XCB_ATOM_CARDINAL)});
    }
    if (const QList<QRect> named = rectsOf(valuesOf(connection, monitorAreasAsked)); named.size() == monitors)
        desktop.monitorAreas = named;
    for (const StrutAsked &asked : struts) {
        const QList<quint32> partial = valuesOf(connection, asked.partial);
        const QList<quint32> whole = valuesOf(connection, asked.whole);
        desktop.strips += WorkArea::StripsOf(partial.size() >= 12 ? partial : whole, screen);
    }
    return desktop;
}

// A point of the X server's pixels in a screen's Qt coordinates, whose
// origin a screen keeps at any scale; rounded toward the inside of an area
// from its start or from its end.
int toScreen(int pixel, int origin, qreal ratio, bool start)
{
    const qreal scaled = (pixel - origin) / ratio;
    return origin + int(start ? std::ceil(scaled) : std::floor(scaled));
}

} // namespace

namespace WorkArea {

QList<Strip> StripsOf(const QList<quint32> &strut, const QSize &screen)
{
    if (strut.size() < 4 || screen.isEmpty())
        return {};
    // From where to where along its edge a strip runs; the whole edge for
    // _NET_WM_STRUT, and where a panel names no stretch.
    const auto span = [&](int index, int length) {
        if (strut.size() < 12 || (strut[index] == 0 && strut[index + 1] == 0))
            return std::pair<int, int>(0, length);
        return std::pair<int, int>(int(strut[index]), int(strut[index + 1]) + 1 - int(strut[index]));
    };
    const int left = int(strut[0]);
    const int right = int(strut[1]);
    const int top = int(strut[2]);
    const int bottom = int(strut[3]);
    QList<Strip> strips;
    if (left > 0) {
        const auto [y, height] = span(4, screen.height());
        strips.append({Qt::LeftEdge, QRect(0, y, left, height)});
    }
    if (right > 0) {
        const auto [y, height] = span(6, screen.height());
        strips.append({Qt::RightEdge, QRect(screen.width() - right, y, right, height)});
    }
    if (top > 0) {
        const auto [x, width] = span(8, screen.width());
        strips.append({Qt::TopEdge, QRect(x, 0, width, top)});
    }
    if (bottom > 0) {
        const auto [x, width] = span(10, screen.width());
        strips.append({Qt::BottomEdge, QRect(x, screen.height() - bottom, width, bottom)});
    }
    strips.removeIf([](const Strip &strip) { return strip.rect.isEmpty(); });
    return strips;
}

QRect OnMonitor(const QRect &monitor, const Desktop &desktop)
{
    // An area that leaves nothing of the monitor is not for it (a window
    // manager's idea of struts along an edge between two monitors).
    QRect area = monitor;
    if (desktop.workArea) {
        if (const QRect within = area.intersected(*desktop.workArea); !within.isEmpty())
            area = within;
    }
    if (const QRect named = mostOn(monitor, desktop.monitorAreas).intersected(area); !named.isEmpty())
        area = named;
    for (const Strip &strip : desktop.strips)
        area = cut(area, monitor, strip);
    return area.isEmpty() ? monitor : area;
}

QRect Of(const QScreen *screen)
{
    if (!screen)
        return {};
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (!connection)
        return screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    const QRect monitor(geometry.topLeft(), (QSizeF(geometry.size()) * ratio).toSize());
    const QRect area = OnMonitor(monitor, readDesktop(connection, QGuiApplication::screens().size()));
    const QPoint origin = geometry.topLeft();
    const int left = toScreen(area.x(), origin.x(), ratio, true);
    const int top = toScreen(area.y(), origin.y(), ratio, true);
    const int right = toScreen(area.x() + area.width(), origin.x(), ratio, false);
    const int bottom = toScreen(area.y() + area.height(), origin.y(), ratio, false);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace WorkArea
