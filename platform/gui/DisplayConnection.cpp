#include "platform/gui/DisplayConnection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

void DisplayConnection::SendQueued()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}
