#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <bitset>

// While the window manager holds the pointer to move or resize a window
// (WindowManagerHold), the keys pressed are the move's: kwin moves the
// window by the arrows and ends the move on Return, Space or Escape, but
// leaves every key to the window that has the keyboard, where openbox
// and mutter take the keyboard for the move. No window of the program hears
// any of them (the arrows would move the caret, a Return write into the
// paper, make one or answer a question), nor the release of a key pressed
// then, which comes after the window manager let go; the next key is the
// window's again. Decided as the server's key event is handled, in its
// order among the hold's own events: Qt hands a key to the widgets only
// after it has read the events that came with it, the hold's end among
// them.
class MoveKeyGuard : public QObject, public QAbstractNativeEventFilter
{
public:
    // The program's one, for all its windows (the program's start installs
    // it). Off X11 it does nothing.
    static void Install();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    using QObject::QObject;

    // The keys (by keycode) whose press was the move's, until released.
    std::bitset<256> m_pressedInMove;
};
