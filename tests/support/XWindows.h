#pragma once

#include <QHash>
#include <QList>
#include <QRect>

class XDisplay;

// What a test reads of the windows on its X display, through a connection
// of its own, read anew at each question.
class XWindows
{
public:
    explicit XWindows(const XDisplay &display);
    ~XWindows();
    XWindows(const XWindows &) = delete;
    XWindows &operator=(const XWindows &) = delete;

    // Whether a window manager names itself on the root.
    bool isManaged();
    // The shown top-level windows of a process (by _NET_WM_PID): the
    // window manager's clients, or the root's mapped children where none
    // runs.
    QList<quint32> windowsOf(qint64 pid);
    quint32 inputFocus();
    // How many popups (menus: override-redirect windows on the root) show.
    int popupsShown();
    // Whether an input-only window covers the whole screen above every
    // other window, as kwin lays one over it while it moves a window.
    bool screenCovered();
    // What a window manager announces: the active window, and whether a
    // window's _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
    quint32 activeWindow();
    bool isAbove(quint32 window);
    // Whether the window manager shows the window (WM_STATE normal: not
    // minimised, not kept unmapped on another workspace).
    bool isNormal(quint32 window);
    // The workspace shown (_NET_CURRENT_DESKTOP), -1 where none is named.
    int currentDesktop();
    // Where a top-level window stands on the screen: its own rectangle, and
    // the window manager's frame around it (the window itself where none
    // frames it), in the root's coordinates.
    QRect clientOf(quint32 window);
    QRect frameOf(quint32 window);
    // Whether the window manager shows the window maximised, and the
    // request that it no longer does, as its title bar's button asks.
    bool isMaximized(quint32 window);
    void requestRestore(quint32 window);
    // The root's child that holds a top-level window: the window manager's
    // frame, or the window itself where none frames it; and whether a
    // window still exists on the display.
    quint32 frameWindowOf(quint32 window);
    bool exists(quint32 window);
    // The window's place as its program was last told (a ConfigureNotify:
    // the window manager's own for a move, in the root's coordinates, the
    // server's for a new size), heard from the first question about the
    // window on; empty before. What the test has heard, the program has
    // been sent too.
    QRect toldPlace(quint32 window);
    // Asks the window's program to close it, as the window manager's close
    // button does (WM_DELETE_WINDOW): the program hears it after every
    // event the server sent it before.
    void requestClose(quint32 window);

private:
    void readEvents();

    quint32 atom(const char *name);
    QRect rootRect(quint32 window);
    QList<quint32> values(quint32 window, const char *property, quint32 type);

    struct xcb_connection_t *m_c = nullptr;
    quint32 m_root = 0;
    QHash<quint32, QRect> m_told;
};
