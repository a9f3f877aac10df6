/*
 * One native filter on the application sees each X key event before Qt hands it to a widget, and
 * swallows those made during the window manager's hold. It records each press per keycode, so that
 * the key's release is swallowed too.
 */
#include "platform/gui/MoveKeyGuard.h"

#include "platform/gui/DisplayConnection.h"
#include "platform/gui/WindowManagerHold.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

void MoveKeyGuard::Install()
{
    if (!DisplayConnection::Xcb())
        return;
    // Following the window manager from now on.
    WindowManagerHold::Instance();
    QCoreApplication::instance()->installNativeEventFilter(new MoveKeyGuard(QCoreApplication::instance()));
}

bool MoveKeyGuard::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit only marks an event sent by another client, so it is masked off to let such key
    // events count as well.
    const quint8 type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Key presses and releases have one layout.
    const quint8 key = static_cast<const xcb_key_press_event_t *>(message)->detail;
    const bool held = WindowManagerHold::Instance().Held();
    if (type == XCB_KEY_PRESS) {
        // A press outside a hold also clears a bit left over from an earlier press.
        m_pressedInMove[key] = held;
        return held;
    }
    const bool moves = held || m_pressedInMove[key];
    m_pressedInMove[key] = false;
    return moves;
}
