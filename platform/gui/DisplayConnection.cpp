/*
 * Each call looks up Qt's X11 interface afresh; SendQueued flushes through it and skips when none
 * is found.
 */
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
