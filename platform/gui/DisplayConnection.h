#pragma once

// The programs' connection to the display server. On X11, Qt's requests wait
// in the connection's buffer until its next round trip or the event loop's
// next turn. SendQueued sends them at once, so that the server can begin
// work the program will wait for later (a new window's backing store, set up
// as its first paint begins) while the program goes on painting. Elsewhere
// it does nothing.
namespace DisplayConnection {

void SendQueued();

} // namespace DisplayConnection
