#include "platform/gui/UserMoveWatch.h"

#include "platform/gui/DisplayConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

constexpr quint16 kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;
// A window's depth below the root, as deep as any window manager's frame goes.
constexpr int kDeepestFrame = 16;

} // namespace

UserMoveWatch::UserMoveWatch(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_handUnseen(OnXWayland())
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

UserMoveWatch::~UserMoveWatch()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool UserMoveWatch::UserMoving()
{
    if (m_handUnseen)
        return true;
    if (m_keyboardTaken || HandOnFrame())
        m_seen.start();
    return m_seen.isValid() && m_seen.elapsed() < kAfterMs;
}

bool UserMoveWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7F;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events have one layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    if (focus->event != m_window->internalWinId() || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    const bool taken = type == XCB_FOCUS_OUT && focus->mode == XCB_NOTIFY_MODE_GRAB;
    const bool givenBack = type == XCB_FOCUS_IN && focus->mode == XCB_NOTIFY_MODE_UNGRAB;
    if (taken || givenBack)
        m_seen.start();
    // Any other change of the keyboard's owner ends the grab for the window.
    m_keyboardTaken = taken;
    return false;
}

bool UserMoveWatch::OnXWayland()
{
    if (!DisplayConnection::Xcb())
        return false;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [](const QScreen *screen) { return screen->name().startsWith(QLatin1String("XWAYLAND")); });
}

bool UserMoveWatch::HandOnFrame()
{
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (!connection || !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    // The frame is the window's ancestor on the root, the window itself
    // where no window manager framed it.
    xcb_window_t frame = xcb_window_t(m_window->internalWinId());
    xcb_window_t root = XCB_WINDOW_NONE;
    for (int depth = 0; depth < kDeepestFrame; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree)
            return false;
        root = tree->root;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    const xcb_query_pointer_cookie_t pointerAsked = xcb_query_pointer(connection, root);
    const xcb_get_geometry_cookie_t frameAsked = xcb_get_geometry(connection, frame);
    const Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, pointerAsked, nullptr));
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, frameAsked, nullptr));
    if (!pointer || !geometry)
        return false;
    const int border = geometry->border_width;
    const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    if (!outer.adjusted(-kBorderReach, -kBorderReach, kBorderReach, kBorderReach)
             .contains(pointer->root_x, pointer->root_y))
        return false;
    return (pointer->mask & kButtons) || ManagerHoldsPointerOver(root, frame);
}

bool UserMoveWatch::ManagerHoldsPointerOver(quint32 root, quint32 frame)
{
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (m_checkAtom == XCB_ATOM_NONE) {
        static constexpr char kName[] = "_NET_SUPPORTING_WM_CHECK";
        const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr));
        if (!atom)
            return false;
        m_checkAtom = atom->atom;
    }
    const xcb_get_property_cookie_t checkAsked =
        xcb_get_property(connection, 0, root, m_checkAtom, XCB_ATOM_WINDOW, 0, 1);
    const xcb_query_tree_cookie_t stackAsked = xcb_query_tree(connection, root);
    const xcb_get_geometry_cookie_t rootAsked = xcb_get_geometry(connection, root);
    const Reply<xcb_get_property_reply_t> check(xcb_get_property_reply(connection, checkAsked, nullptr));
    const Reply<xcb_query_tree_reply_t> stack(xcb_query_tree_reply(connection, stackAsked, nullptr));
    const Reply<xcb_get_geometry_reply_t> screen(xcb_get_geometry_reply(connection, rootAsked, nullptr));
    if (!check || !stack || !screen || xcb_get_property_value_length(check.get()) != 4)
        return false;
    // The ids a client makes share the bits outside the server's id mask.
    const quint32 idMask = xcb_get_setup(connection)->resource_id_mask;
    const quint32 manager = *static_cast<const quint32 *>(xcb_get_property_value(check.get())) & ~idMask;
    const xcb_window_t *windows = xcb_query_tree_children(stack.get());
    const int count = xcb_query_tree_children_length(stack.get());
    const int frameAt = int(std::find(windows, windows + count, frame) - windows);
    // The window manager's windows above the frame, lowest first.
    struct Asked
    {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Asked> above;
    for (int i = frameAt + 1; i < count; ++i) {
        if ((windows[i] & ~idMask) == manager)
            above.push_back(
                {xcb_get_window_attributes(connection, windows[i]), xcb_get_geometry(connection, windows[i])});
    }
    // kwin's input window for a move or resize covers the whole screen; the
    // one it keeps above a frame for its resize borders only the frame.
    const QRect whole(0, 0, screen->width, screen->height);
    bool held = false;
    for (const Asked &asked : above) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, asked.attributes, nullptr));
        const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, asked.geometry, nullptr));
        held = held
            || (attributes && geometry && attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY
                && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && QRect(geometry->x, geometry->y, geometry->width, geometry->height).contains(whole));
    }
    return held;
}
