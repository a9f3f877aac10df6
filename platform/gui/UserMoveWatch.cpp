/*
 * Decides whether a window's move or resize is the user's from three signs. The first is the
 * keyboard grab that the window manager takes and gives back, seen as focus events in a native
 * event filter. The second is a mouse button held with the pointer on or near the frame, and the
 * third is WindowManagerHold's report of an input window held over the frame. Each sign stamps
 * m_seen, and UserMoving counts for kAfterMs after the latest stamp. On XWayland every change
 * counts.
 */
#include "platform/gui/UserMoveWatch.h"

#include "platform/gui/DisplayConnection.h"
#include "platform/gui/WindowManagerHold.h"
#include "platform/gui/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <xcb/xcb.h>

namespace {

// The first three buttons; a pointer query's mask has these bits set while they are pressed.
constexpr quint16 kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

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
    // On XWayland the hand cannot be seen, so every change counts as the user's.
    if (m_handUnseen)
        return true;
    const Clock::time_point now = Clock::now();
    // While the grab lasts, the hand is seen now, and each call moves m_seen forward.
    if (m_keyboardTaken)
        m_seen = now;
    else if (const std::optional<Clock::time_point> hand = HandOnFrame())
        m_seen = std::max(m_seen.value_or(*hand), *hand);
    // With kAfterMs at 1000, a stamp 400 ms old counts and one 1200 ms old does not.
    return m_seen && now - *m_seen < std::chrono::milliseconds(kAfterMs);
}

bool UserMoveWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Until the native window exists there is no id to match.
    if (eventType != "xcb_generic_event_t" || !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks events sent by another client; with it masked off, those count like the
    // server's own.
    const quint8 type = event->response_type & 0x7F;
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT)
        return false;
    // Focus-in and focus-out events have one layout.
    const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
    // Focus events with pointer detail come from the window under the pointer, not from a change
    // of the keyboard's owner.
    if (focus->event != m_window->internalWinId() || focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    const bool taken = type == XCB_FOCUS_OUT && focus->mode == XCB_NOTIFY_MODE_GRAB;
    const bool givenBack = type == XCB_FOCUS_IN && focus->mode == XCB_NOTIFY_MODE_UNGRAB;
    if (taken || givenBack)
        m_seen = Clock::now();
    // Any other change of the keyboard's owner ends the grab for the window.
    m_keyboardTaken = taken;
    return false;
}

bool UserMoveWatch::OnXWayland()
{
    // Without an X connection this is not XWayland.
    if (!DisplayConnection::Xcb())
        return false;
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [](const QScreen *screen) { return screen->name().startsWith(QLatin1String("XWAYLAND")); });
}

std::optional<UserMoveWatch::Clock::time_point> UserMoveWatch::HandOnFrame()
{
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (!connection || !m_window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // The frame is the window manager's child of the root that holds this window.
    const xcb_window_t frame = WindowManagerHold::FrameOf(quint32(m_window->internalWinId()));
    if (frame == XCB_WINDOW_NONE)
        return std::nullopt;
    // Both requests are sent before either reply is awaited, so they share one round trip.
    const xcb_query_pointer_cookie_t pointerAsked = xcb_query_pointer(connection, frame);
    const xcb_get_geometry_cookie_t frameAsked = xcb_get_geometry(connection, frame);
    const XcbReply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(connection, pointerAsked, nullptr));
    const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, frameAsked, nullptr));
    if (!pointer || !geometry)
        return std::nullopt;
    const int border = geometry->border_width;
    // The frame's rectangle takes in its border on every side and is then grown by kBorderReach: a
    // frame 200 wide with a border of 1 covers 202 pixels, and 234 with the reach.
    const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    if (!outer.adjusted(-kBorderReach, -kBorderReach, kBorderReach, kBorderReach)
             .contains(pointer->root_x, pointer->root_y))
        return std::nullopt;
    // A button held with the pointer there means the hand is on the frame now.
    if (pointer->mask & kButtons)
        return Clock::now();
    // Otherwise this is the window manager's latest hold over the frame, if there was one.
    return WindowManagerHold::Instance().LastHeldOver(frame);
}
