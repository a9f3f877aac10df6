#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

// What the capture programs need of the desktop, on X11 through a connection
// of their own to the X server named by DISPLAY: global hot keys (key grabs
// on the root window), synthetic key strokes (XTest), the active window with
// its title, class and process, and the pointer. Without an X server every
// call answers "unsupported" (false or none), and the caller takes its
// failure path.
class DesktopBridge : public QObject
{
    Q_OBJECT

public:
    enum Modifier : quint8 { NoModifier = 0, Shift = 1, Control = 2, Alt = 4 };

    struct HotKey
    {
        quint32 keysym = 0;
        quint8 modifiers = NoModifier;
    };

    struct WindowInfo
    {
        quint32 window = 0;  // the top-level client window
        QString title;       // _NET_WM_NAME, else WM_NAME
        QString windowClass; // the class part of WM_CLASS
        qint64 pid = 0;      // _NET_WM_PID, 0 when the window does not say
        QRect frame;         // in root coordinates
    };

    // Connects to the display; an empty name is DISPLAY.
    explicit DesktopBridge(const QString &display = QString(), QObject *parent = nullptr);
    ~DesktopBridge() override;

    // The bridge of this process, connected on first use.
    static DesktopBridge &instance();

    bool isSupported() const;

    // Grabs the key with exactly these modifiers (Caps Lock and Num Lock
    // aside) on the root window, so that it reaches this program whichever
    // window has the focus. False when there is no X server, the key is not
    // on the keyboard or another program holds it.
    bool grabHotKey(int id, const HotKey &key);
    // Lets every grabbed key go.
    void releaseHotKeys();

    // Presses and releases the key with its modifiers, as if typed.
    bool sendKeyStroke(const HotKey &key);
    // Lets go of every Shift, Control and Alt key held down (the user's
    // hot key, say), so that keys sent next arrive as they are meant.
    bool releaseHeldModifiers();
    // Whether a key other than a modifier (Shift, Control, Alt, the locks
    // and whatever else the modifier map names) is down: while the key of a
    // hot key is held, its grab sends every key to the program holding it.
    bool keyHeld();

    // Whether the selection ("PRIMARY", "CLIPBOARD") is held by a window of
    // the program (the X client) that made the window: a program's
    // selection is owned by a hidden window of its own, not by the window
    // the user sees. False without X11 or where no one holds it.
    bool selectionHeldByClientOf(const char *selection, quint32 window);
    // Watches which programs take the primary selection and the clipboard
    // (XFixes), for holdsNewSelection. False without X11 or XFixes.
    bool watchSelections();
    // Whether the program of the window holds the primary selection and
    // took it after it last took the clipboard: what is selected in it was
    // not copied yet. A selection taken before the watch began is new until
    // the program takes the clipboard.
    bool holdsNewSelection(quint32 window);
    // Whether it holds the selection whose last copy a capture took (see
    // noteCopyCaptured): the same selection, or none any more, since a
    // program that clears its selection keeps holding it.
    bool holdsCapturedSelection(quint32 window);
    // A capture has taken the copy of the program of the window.
    void noteCopyCaptured(quint32 window);

    // Makes the window the active one: asks the window manager as a pager
    // asks, for the window's workspace and then the window, with the
    // server's time now (with no time, mutter only marks a window on
    // another workspace), or without one gives the window the input focus.
    // False when X refused, and where the window manager does not manage
    // the window (not mapped yet, or withdrawn), which would drop the
    // request.
    bool activateWindow(quint32 window);

    // Watches drags of any program on the desktop (the owner of the drag
    // selection, XFixes): dragStarted when one begins, dragEnded when no
    // mouse button is held any more. False without X11 or XFixes.
    bool watchDrags();

    // The window that has the keyboard (the window manager's active window,
    // else the input focus); none without X11 or when no window has it.
    std::optional<WindowInfo> activeWindow();
    std::optional<WindowInfo> windowInfo(quint32 window);
    std::optional<QPoint> pointer();

    // Keysyms of the keys the hot keys and key strokes use.
    static quint32 keysymOfVirtualKey(int virtualKey);

signals:
    void hotKeyPressed(int id);
    void dragStarted();
    void dragEnded();

private:
    struct Grab
    {
        HotKey key;
        QList<quint8> keycodes;
    };

    void readEvents();
    void handleEvent(void *event);
    // Events that arrived while a reply was awaited wait in the
    // connection's queue, where the socket notifier does not see them.
    void scheduleQueuedEvents();
    void handleDeferredEvents();
    bool grabKeycodes(Grab &grab);
    void ungrabKeycodes(const Grab &grab);
    QList<quint8> keycodesOf(quint32 keysym);
    // The key table anew, after the keyboard map changed.
    void renewKeySymbols();
    quint32 atom(const char *name);
    QByteArray property(quint32 window, quint32 property, quint32 type, quint32 maxLength = 4096);
    quint32 topLevelOf(quint32 window);
    bool hasWindowManager();
    // Whether the window manager keeps the window in its normal or
    // iconic state (WM_STATE), shown or not (on another workspace kwin
    // keeps it unmapped).
    bool isManaged(quint32 window);
    // A window's CARDINAL property of that name; none where it is not set.
    std::optional<quint32> cardinal(quint32 window, const char *name);
    // Sends the window manager a client message about the window (EWMH);
    // false when X refused it.
    bool askWindowManager(quint32 window, const char *message, std::initializer_list<quint32> data);
    // The server's time now, as pagers take it: a change of a property of
    // a window of the bridge's own, whose notice carries the time; 0
    // (CurrentTime) when none came.
    quint32 serverTime();
    void pollDrag();
    // Asks the server for the changes of owner of the selection (XFixes).
    bool watchOwners(const char *selection);
    // A change of owner: a drag begins, or the time a program took the
    // primary selection or the clipboard.
    void noteOwner(const void *event);
    // A client that held a selection has gone.
    void forgetClient(quint32 client);
    // The bits of an id that tell the client that made it.
    quint32 clientOf(quint32 window) const;

    struct Connection;
    std::unique_ptr<Connection> m_x;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, Grab> m_grabs;
    QHash<QByteArray, quint32> m_atoms;
    // Events read while serverTime waited, handled before those queued.
    QList<void *> m_deferred;
    bool m_drainScheduled = false;
    quint8 m_xfixesEvent = 0;   // the first event number of XFixes, 0 when not watching
    QTimer *m_dragPoll = nullptr;
    // The server time each client last took the primary selection and the
    // clipboard, by client.
    QHash<quint32, quint32> m_primaryTaken;
    QHash<quint32, quint32> m_clipboardTaken;
    // The server time a capture last took a client's copy.
    QHash<quint32, quint32> m_copyCaptured;
    // The client that holds each watched selection, as last told.
    QHash<quint32, quint32> m_selectionOwners;
};
