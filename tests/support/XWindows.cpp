#include "tests/support/XWindows.h"

#include "tests/support/XDisplay.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XWindows::XWindows(const XDisplay &display)
{
    m_c = display.connect();
    if (!xcb_connection_has_error(m_c))
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
}

XWindows::~XWindows()
{
    xcb_disconnect(m_c);
}

bool XWindows::isManaged()
{
    return !values(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
}

QList<quint32> XWindows::windowsOf(qint64 pid)
{
    QList<quint32> candidates = values(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
    if (!isManaged()) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
                candidates.append(children[i]);
            std::free(attributes);
        }
        std::free(tree);
    }
    QList<quint32> windows;
    for (const quint32 window : std::as_const(candidates)) {
        if (values(window, "_NET_WM_PID", XCB_ATOM_CARDINAL).value(0) == quint32(pid))
            windows.append(window);
    }
    return windows;
}

quint32 XWindows::inputFocus()
{
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
    const quint32 focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

int XWindows::popupsShown()
{
    int shown = 0;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    const xcb_window_t *children = tree ? xcb_query_tree_children(tree) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect)
            ++shown;
        std::free(attributes);
    }
    std::free(tree);
    return shown;
}

bool XWindows::screenCovered()
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    const int count = tree ? xcb_query_tree_children_length(tree) : 0;
    const QRect screen = rootRect(m_root);
    bool covered = false;
    // The topmost shown window decides.
    for (int i = count - 1; i >= 0; --i) {
        const xcb_window_t window = xcb_query_tree_children(tree)[i];
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        covered = shown && attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY && rootRect(window).contains(screen);
        std::free(attributes);
        if (shown)
            break;
    }
    std::free(tree);
    return covered;
}

quint32 XWindows::activeWindow()
{
    return values(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).value(0);
}

bool XWindows::isAbove(quint32 window)
{
    return values(window, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_ABOVE"));
}

bool XWindows::isNormal(quint32 window)
{
    constexpr quint32 kNormalState = 1;
    return values(window, "WM_STATE", atom("WM_STATE")).value(0) == kNormalState;
}

int XWindows::currentDesktop()
{
    const QList<quint32> current = values(m_root, "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    return current.isEmpty() ? -1 : int(current.first());
}

QRect XWindows::rootRect(quint32 window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
    QRect rect;
    if (geometry && origin)
        rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    return rect;
}

QRect XWindows::clientOf(quint32 window)
{
    return rootRect(window);
}

QRect XWindows::frameOf(quint32 window)
{
    // What the window manager draws around the window, as it names it:
    // mutter's frame window is larger, by the borders the pointer takes
    // for resizing.
    const QList<quint32> extents = values(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (extents.size() == 4)
        return rootRect(window).adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    return rootRect(window);
}

quint32 XWindows::frameWindowOf(quint32 window)
{
    quint32 child = window;
    for (int depth = 0; child && depth < 8; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, child), nullptr);
        const quint32 parent = tree ? tree->parent : 0;
        std::free(tree);
        if (!parent || parent == m_root)
            return parent ? child : 0;
        child = parent;
    }
    return 0;
}

bool XWindows::exists(quint32 window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
    std::free(attributes);
    return attributes != nullptr;
}

bool XWindows::isMaximized(quint32 window)
{
    const QList<quint32> state = values(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    return state.contains(atom("_NET_WM_STATE_MAXIMIZED_VERT")) && state.contains(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void XWindows::requestRestore(quint32 window)
{
    constexpr quint32 kRemove = 0;
    constexpr quint32 kFromApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = kRemove;
    message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    message.data.data32[3] = kFromApplication;
    xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_c);
}

QRect XWindows::toldPlace(quint32 window)
{
    if (!m_told.contains(window)) {
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        m_told.insert(window, QRect());
        xcb_flush(m_c);
    }
    readEvents();
    return m_told.value(window);
}

void XWindows::requestClose(quint32 window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(m_c);
}

void XWindows::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
        const bool synthetic = event->response_type & 0x80;
        const quint8 type = event->response_type & 0x7F;
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (type == XCB_CONFIGURE_NOTIFY && m_told.contains(configure->window)) {
            // The server's own tells the place in the frame: the size is
            // what it tells, the place on the screen is the window's now.
            const QPoint place = synthetic ? QPoint(configure->x, configure->y)
                                           : rootRect(configure->window).topLeft();
            m_told.insert(configure->window, QRect(place, QSize(configure->width, configure->height)));
        }
        std::free(event);
    }
}

quint32 XWindows::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(std::strlen(name)), name), nullptr);
    const quint32 value = reply ? reply->atom : quint32(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

QList<quint32> XWindows::values(quint32 window, const char *property, quint32 type)
{
    QList<quint32> list;
    if (!m_root)
        return list;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(property), type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            list.append(data[i]);
    }
    std::free(reply);
    return list;
}
