#pragma once

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>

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
// by keys, which leaves the keyboard with the window). The window's new
// place can come as the window manager lets go (openbox and mutter tell it
// only then), so a moment after any of them still counts. On the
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
    // The pointer on the window's frame or its resize borders, with a
    // button held or held by the window manager.
    bool HandOnFrame();
    // Whether an input window of the window manager's (its client's ids)
    // above the frame covers the whole screen, as kwin lays one over it
    // while it moves or resizes a window.
    bool ManagerHoldsPointerOver(quint32 root, quint32 frame);
    // Whether the screens are XWayland's (its outputs are named so).
    static bool OnXWayland();

    QWidget *m_window;
    const bool m_handUnseen;
    // The window manager holds the keyboard the window had.
    bool m_keyboardTaken = false;
    // _NET_SUPPORTING_WM_CHECK, once asked.
    quint32 m_checkAtom = 0;
    // Since the user's hand was last seen.
    QElapsedTimer m_seen;
};
