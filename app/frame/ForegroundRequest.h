#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// Brings the main window to the front with the keyboard, as a paper handed
// over by another start asks: the user has just typed "vopa PATH" in
// another program, which holds the keyboard. On X11 (XWayland included)
// the window manager is asked as a pager asks (the desktop bridge's
// _NET_ACTIVE_WINDOW, the user's own wish, with the server's time, so that
// a window on another workspace brings its workspace along): a program's
// own request for itself (raise and activateWindow) is taken by
// focus-stealing prevention (mutter's, GNOME's, kwin's) as an intrusion,
// and the window only demands attention. Whether the window took the
// keyboard is seen a moment later; when not, it is asked again, six times
// in all, and then put in the layer above the others for a moment, which
// at least lifts it over them, and asked a last time. Where a desktop's
// policy only marks such a request (sway's), the window stays marked until
// the user comes to it.
class ForegroundRequest : public QObject
{
public:
    // stayOnTop: whether the window is to stay in the layer above the
    // others (the topmost setting), where the last try leaves it.
    ForegroundRequest(QWidget *window, std::function<bool()> stayOnTop);

    // Starts the tries anew.
    void Start();

protected:
    // Sees the window's native window made, its first exposure, and its
    // taking the keyboard, which ends the tries.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Try();
    void Ask();
    // Watches the window's native window, once there is one, for its
    // first exposure.
    void WatchNativeWindow();
    // Whether the window manager is asked through the desktop bridge.
    bool AsksThroughBridge() const;
    // Whether the window, or a window of the program it is blocked by, has
    // the keyboard.
    bool HasKeyboard() const;

    QWidget *m_window;
    std::function<bool()> m_stayOnTop;
    QTimer m_check;
    int m_triesLeft = 0;
    bool m_lifted = false; // put in the layer above the others and back
    // The window has been on the screen: the window manager manages it,
    // wherever it keeps it now.
    bool m_shownBefore = false;
};
