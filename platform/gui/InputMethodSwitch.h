#pragma once

class QWidget;

// Switches the desktop's input method on or off for a window, where the
// input method framework lets a program ask for that: fcitx5 does, over the
// session bus, for the input that has the keyboard (its controller's
// Activate and Deactivate). ibus switches its engine for the whole desktop
// and has no switch of a window's own, other frameworks have none at all:
// there nothing is asked, and nothing is started to be asked.
namespace InputMethodSwitch {

// Asks as soon as the window has the keyboard: once the event loop turns,
// when it is active, else after its next activation (a later request for
// the same window replaces one still waiting). Through fcitx5's own module,
// once fcitx5 also has the window's input as the one with the keyboard; the
// window never waits for it.
void SetOpen(QWidget *window, bool open);

} // namespace InputMethodSwitch
