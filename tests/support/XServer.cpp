/*
 * Runs an Xvfb server of the test's own and gives tests small X helpers over xcb. The constructor
 * tries random display numbers until start() sees Xvfb report the one it was given, and
 * setMonitors() then splits the screen with xrandr. stackingOrder() and transientFor() each open a
 * connection for one query. Window and Panel each keep a connection for their whole life, so their
 * window lasts until they are destroyed.
 */
#include "tests/support/XServer.h"

#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XServer::XServer(const QSize &screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_reason = QStringLiteral("Xvfb is not installed");
        return;
    }
    // A display number of its own, far from the ones servers pick by
    // themselves: a server that ends while another starts on its freed
    // number could take the new one's socket with it.
    for (int attempt = 0; attempt < 8 && m_display.isEmpty(); ++attempt)
        start(xvfb, 1000 + int(QRandomGenerator::global()->bounded(30000)), screen);
    // Reached when Xvfb is found but all eight tries failed.
    if (m_display.isEmpty())
        m_reason = QStringLiteral("Xvfb does not start");
}

// On any failure the server is killed and m_display stays empty, so the constructor tries another
// number.
void XServer::start(const QString &xvfb, int number, const QSize &screen)
{
    // The server writes the number to standard output once it accepts
    // connections. It never resets: a reset as the last client (an xdotool
    // run) leaves would refuse the programs connecting meanwhile.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    // -nolisten tcp keeps the server to local sockets; the screen is 24 bits deep, e.g.
    // 1280x800x24.
    m_server.start(xvfb, {QStringLiteral(":%1").arg(number), QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    if (!m_server.waitForStarted(10000))
        return;
    QByteArray output;
    // Each wait lasts up to 20 s; if Xvfb dies, the wait fails and the output stays without a
    // newline.
    while (!output.contains('\n') && m_server.waitForReadyRead(20000))
        output += m_server.readAllStandardOutput();
    bool ok = false;
    // Example: given 12345, Xvfb prints 12345 and a newline, which trims to 12345 and matches; any
    // other number, or none, ends this try.
    if (output.trimmed().toInt(&ok) == number && ok && m_server.state() == QProcess::Running) {
        m_display = QStringLiteral(":%1").arg(number);
        return;
    }
    m_server.kill();
    m_server.waitForFinished(5000);
}

XServer::~XServer()
{
    stop();
}

void XServer::stop()
{
    // Asks the server to terminate, and kills it after 5 s.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool XServer::setMonitors(const QList<QRect> &monitors)
{
    const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
    if (xrandr.isEmpty() || !isRunning()) {
        // When the server is not running, its own reason stays.
        m_reason = isRunning() ? QStringLiteral("xrandr is not installed") : m_reason;
        return false;
    }
    // Runs xrandr the same way XDisplay::xdotool runs xdotool, with the same 20 s limit.
    const auto run = [&](const QStringList &arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(xrandr, arguments);
        return tool.waitForFinished(20000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    };
    // The first monitor takes the server's one output, which ends the
    // monitor RandR made of it; the others have none, as on a server whose
    // outputs are not monitors of their own.
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect &m = monitors[i];
        // Width/mm x height/mm +x+y, the millimetres a quarter of the pixels: QRect(1280, 0, 640,
        // 800) gives 640/160x800/200+1280+0.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(m.width())
                                     .arg(m.width() / 4)
                                     .arg(m.height())
                                     .arg(m.height() / 4)
                                     .arg(m.x())
                                     .arg(m.y());
        // Monitors are set in order; a failure returns with the earlier ones already set.
        if (!run({QStringLiteral("--setmonitor"), QStringLiteral("monitor%1").arg(i), geometry,
                  i == 0 ? QStringLiteral("screen") : QStringLiteral("none")})) {
            m_reason = QStringLiteral("xrandr does not set the monitors");
            return false;
        }
    }
    return true;
}

QProcessEnvironment XServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QList<quint32> XServer::stackingOrder(const QByteArray &display)
{
    // The root's children as the server lists them, bottom of the stack first; empty when the
    // query gets no reply.
    QList<quint32> windows;
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        windows = QList<quint32>(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    xcb_disconnect(c);
    return windows;
}

quint32 XServer::transientFor(const QByteArray &display, quint32 window)
{
    // 0 when the window has no WM_TRANSIENT_FOR, or its value is not exactly one 32-bit window (4
    // bytes).
    quint32 owner = 0;
    xcb_connection_t *c = xcb_connect(display.constData(), nullptr);
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (xcb_get_property_value_length(reply) == 4)
            owner = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        std::free(reply);
    }
    xcb_disconnect(c);
    return owner;
}

XServer::Window::Window(const XServer &server, const QByteArray &title, const QByteArray &windowClass, quint32 pid,
                        const QRect &frame)
{
    // Creates a top-level window at frame, names it, sets its class and pid, maps it and gives it
    // the focus. A round trip makes sure it exists before the constructor returns.
    const QByteArray display = server.display().toLocal8Bit();
    m_c = xcb_connect(display.constData(), nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    m_root = screen->root;
    m_window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, qint16(frame.x()), qint16(frame.y()),
                      quint16(frame.width()), quint16(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    setProperty(m_window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, quint32(title.size()), title.constData());
    setProperty(m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, quint32(windowClass.size()), windowClass.constData());
    setProperty(m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(m_c, m_window);
    // Focus reverts to the pointer's root if this window goes.
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
    sync();
}

XServer::Window::~Window()
{
    // Closing the connection lets the server destroy the window with it.
    xcb_disconnect(m_c);
}

void XServer::Window::announceActive(quint32 window)
{
    // Sets the root's active window as a window manager would, then syncs.
    setProperty(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
    sync();
}

void XServer::Window::tookTyping()
{
    // The server's time is that of an event: a change of a property of
    // the window's own, watched for.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_c, m_window, XCB_CW_EVENT_MASK, &mask);
    const quint32 clock = atom("VOPA_TEST_CLOCK");
    // A zero-length append changes nothing, but it still yields a PropertyNotify carrying the
    // server's time.
    xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, clock, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_c);
    quint32 now = 0;
    // Other events are discarded; if the connection breaks, the wait gives null and now stays 0.
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_c)) {
        // Masking with 0x7f drops the bit that marks an event sent by a client.
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == clock;
        if (found)
            now = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (found)
            break;
    }
    // That time becomes the window's _NET_WM_USER_TIME.
    setProperty(m_window, atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &now);
    sync();
}

quint32 XServer::Window::atom(const char *name)
{
    // Creates the atom if it does not exist; gives XCB_ATOM_NONE when no reply comes.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

void XServer::Window::setProperty(quint32 window, quint32 property, quint32 type, quint8 format, quint32 length,
                                  const void *data)
{
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, type, format, length, data);
}

void XServer::Window::sync()
{
    // A GetInputFocus round trip: its reply comes only after the server has handled every earlier
    // request on this connection.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

namespace {

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    // Same as Window::atom, for a bare connection.
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace

XServer::Panel::Panel(const XServer &server, const QRect &rect, Qt::Edge edge, quint32 pid)
{
    // Makes a black dock window on rect that reserves a strip along edge through
    // _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, then maps it and does a round trip.
    const QByteArray display = server.display().toLocal8Bit();
    m_c = xcb_connect(display.constData(), nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    xcb_get_geometry_reply_t *root = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, screen->root), nullptr);
    // The root's size comes from its geometry, or from the screen's when there is no reply.
    const int width = root ? root->width : screen->width_in_pixels;
    const int height = root ? root->height : screen->height_in_pixels;
    std::free(root);
    m_window = xcb_generate_id(m_c);
    const quint32 background = screen->black_pixel;
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, qint16(rect.x()), qint16(rect.y()),
                      quint16(rect.width()), quint16(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    // left, right, top, bottom, then where each strip begins and ends along
    // its edge.
    quint32 strut[12] = {};
    switch (edge) {
    case Qt::LeftEdge:
        // Example: on the left edge, QRect(0, 0, 40, 800) reserves 40 pixels from y 0 to 799.
        strut[0] = quint32(rect.right() + 1);
        strut[4] = quint32(rect.top());
        strut[5] = quint32(rect.bottom());
        break;
    case Qt::RightEdge:
        // Right and bottom strips count from the far edge: with the root 1280 wide, a panel at x
        // 1240 reserves 40.
        strut[1] = quint32(width - rect.left());
        strut[6] = quint32(rect.top());
        strut[7] = quint32(rect.bottom());
        break;
    case Qt::TopEdge:
        strut[2] = quint32(rect.bottom() + 1);
        strut[8] = quint32(rect.left());
        strut[9] = quint32(rect.right());
        break;
    case Qt::BottomEdge:
        strut[3] = quint32(height - rect.top());
        strut[10] = quint32(rect.left());
        strut[11] = quint32(rect.right());
        break;
    }
    const xcb_atom_t dock = internAtom(m_c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                        32, 1, &dock);
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // The older property takes only the first four values, the widths.
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL,
                        32, 4, strut);
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, internAtom(m_c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &pid);
    xcb_map_window(m_c, m_window);
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

XServer::Panel::~Panel()
{
    // Closing the connection lets the server destroy the panel with it.
    xcb_disconnect(m_c);
}
