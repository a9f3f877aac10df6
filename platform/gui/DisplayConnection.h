#pragma once

struct xcb_connection_t;

// The programs' connection to the display server: Qt's own, on X11.
namespace DisplayConnection {

// Qt's X11 connection; none without an application object or off X11.
xcb_connection_t *Xcb();

// Qt's requests wait in the connection's buffer until its next round trip
// or the event loop's next turn. This sends them at once, so that the server
// can begin work the program will wait for later (a new window's backing
// store, set up as its first paint begins) while the program goes on
// painting. Off X11 it does nothing.
void SendQueued();

} // namespace DisplayConnection
