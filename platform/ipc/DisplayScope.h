#pragma once

#include <QString>

// The display a program runs on, by which the programs of one user meet.
// One user may be logged in on several displays at once (a remote desktop
// beside the local one) with one home and one runtime folder: a program
// finds, hands over to and guards itself against the programs of its own
// display only, so that a start on each display brings its own windows
// there. Every lookup and guard between the programs takes its display
// from here.
//
// The key names the X display as an X client connects to it (DISPLAY:
// host and display number, the screen aside, so ":0" and ":0.0" are one),
// else the Wayland desktop (WAYLAND_DISPLAY, a socket's name in the runtime
// folder XDG_RUNTIME_DIR or its whole path, so "wayland-0" and
// "$XDG_RUNTIME_DIR/wayland-0" are one); a program with neither (run
// offscreen, a test's) is on no display. It is one name of a folder.
class DisplayScope
{
public:
    // This process's key, taken from its environment at the first call and
    // kept for the process's life; empty on no display.
    static QString key();

    // The key of those environment values. A Wayland socket in runtimeFolder
    // is named by its name there, however it was spelt; one elsewhere (or
    // with no runtime folder given) by its path.
    static QString keyOf(const QString &x11Display, const QString &waylandDisplay,
                         const QString &runtimeFolder = QString());

    // Whether a window of a program on that display is one this process
    // meets: one of its own display. A program on no display meets every
    // display and is met by every one (the tests' programs, offscreen).
    static bool meets(const QString &windowKey);
};
