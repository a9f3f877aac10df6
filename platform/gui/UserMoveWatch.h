#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <chrono>
#include <optional>

class QWidget;

// Whether the user moves or resizes a window through its window manager,
// which tells a program where the window went, never who moved it. On X11
// the user's hand shows in one of three ways: the window manager takes the
// keyboard from the window while it moves or resizes it by its frame or by
// keys (openbox and mutter do; the window hears its keyboard grabbed and
// given back), a mouse button is held with the pointer on the window's
// frame or the resize borders around it, or the window manager holds the
// pointer on the frame through an input window of its own laid over the
// screen (kwin grabs only the pointer, for a drag and for a move or resize
// by keys, which leaves the keyboard with the window: WindowManagerHold).
// The window's new place can come as the window manager lets go (openbox
// and mutter tell it only then, kwin puts the window back for Escape), so
// a moment after any of them still counts. On the
// XWayland of a Wayland session the compositor moves a window with a hand
// the X server never sees (no grab, no button): there every change counts.
// Off X11 nothing counts.
class UserMoveWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    // How long after the user's hand was last seen a change is still theirs.
    static constexpr int kAfterMs = 1000;
    // How far outside a window's frame its resize borders reach.
    static constexpr int kBorderReach = 16;

    explicit UserMoveWatch(QWidget *window);
    ~UserMoveWatch() override;

    // Whether the user moves or resizes the window now, or did a moment ago.
    bool UserMoving();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    using Clock = std::chrono::steady_clock;

    // When the user's hand was last seen on the window's frame or its resize
    // borders (the pointer there): now with a button held, when the window
    // manager last held the pointer over the frame; none without either.
    std::optional<Clock::time_point> HandOnFrame();
    // Whether the screens are XWayland's (its outputs are named so).
    static bool OnXWayland();

    QWidget *m_window;
    const bool m_handUnseen;
    // The window manager holds the keyboard the window had.
    bool m_keyboardTaken = false;
    // When the user's hand was last seen.
    std::optional<Clock::time_point> m_seen;
};
