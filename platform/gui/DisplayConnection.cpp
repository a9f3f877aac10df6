#include "platform/gui/DisplayConnection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

xcb_connection_t *DisplayConnection::Xcb()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void DisplayConnection::SendQueued()
{
    if (xcb_connection_t *connection = Xcb())
        xcb_flush(connection);
}

void DisplayConnection::SetTransientFor(unsigned window, unsigned owner)
{
    xcb_connection_t *connection = Xcb();
    if (!connection)
        return;
    const xcb_window_t value = owner;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &value);
    xcb_flush(connection);
}
