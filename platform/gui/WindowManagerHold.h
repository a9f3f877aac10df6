#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>

#include <chrono>
#include <optional>

class QWindow;

// Whether the window manager holds the pointer over the screen to move or
// resize a window: kwin lays an input-only window of its own over the whole
// screen, above every window, and grabs the pointer on it, for a drag by
// the frame and for a move or resize by keys from its window menu; it takes
// the keys of such a move from the server's raw events and leaves the
// keyboard to the window that has it (openbox and mutter take the keyboard
// instead, which the window hears). mutter keeps an input-only window over
// the whole screen below the windows it shows (its guard window, above
// those it hides): that one holds nothing. So the window must stand above
// the frame of the window asked about.
//
// While a window of the program has the keyboard (where the keys of such a
// move come), the root's children are followed from the server's events on
// Qt's own connection (made, stacked, mapped, unmapped, destroyed), each as
// it is handled: whatever else the server sent in between (a key the user
// pressed while the hold lasted) is handled in the order it was sent, also
// where the window manager lets go on that very key. The windows as they
// stand are read as the keyboard comes, the following ends as it goes: a
// program in the background is not woken by every window moved on the
// desktop. Without the keyboard no key comes, and a question about a frame
// asks the server. Off X11 nothing is held.
class WindowManagerHold : public QObject, public QAbstractNativeEventFilter
{
public:
    using Clock = std::chrono::steady_clock;

    // The program's one, from the first question on.
    static WindowManagerHold &Instance();
    // A window's ancestor on the root: the window manager's frame, the
    // window itself where none framed it; 0 where there is none.
    static quint32 FrameOf(quint32 window);

    // Held over the frame of the program's window that has the keyboard.
    bool Held() const { return m_held; }
    // When the window manager last held the pointer over the frame: now
    // while it holds it, else when it last let go while followed.
    std::optional<Clock::time_point> LastHeldOver(quint32 frame);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // A window of the window manager's on the root.
    struct Managed
    {
        QRect rect;
        bool mapped = false;
        // Input-only, once asked (a window's class never changes).
        std::optional<bool> inputOnly;
    };
    // The requests' sequence numbers, for their replies.
    struct Asked
    {
        unsigned int atom;
        unsigned int root;
        unsigned int size;
    };

    // Its filter goes with it (QAbstractNativeEventFilter's own end).
    explicit WindowManagerHold(QObject *parent);

    // Reads what the start asked and follows the root's children while the
    // program has the keyboard.
    void FinishStart();
    void KeyboardMoved(QWindow *focus);
    void Follow(bool follow);
    // The root's children as the server has them now.
    void Read();
    // A change of one of the root's children (an X event); whether the
    // event was one.
    bool RootChildChanged(const void *event);
    void Restack(quint32 window, quint32 above);
    // Asks for the window manager named on the root
    // (_NET_SUPPORTING_WM_CHECK), forgetting the one known.
    void AskManager();
    // Whether the window is the window manager's (the bits its windows' ids
    // share), once the answer is read.
    bool OfManager(quint32 window);
    void Update();
    // Held above the frame, 0 for that of the window with the keyboard.
    bool HeldAbove(quint32 frame);
    bool Holds(quint32 window, Managed &managed);

    struct xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QRect m_screen;
    std::optional<Asked> m_asked;
    quint32 m_checkAtom = 0;
    quint32 m_idMask = 0;
    // What Qt selected on the root, which the program's connection shares.
    quint32 m_qtSelection = 0;
    // Qt selected no changes of the root's children: only this hears them.
    bool m_ownSelection = false;
    bool m_following = false;
    std::optional<unsigned int> m_managerAsked;
    std::optional<quint32> m_manager;
    // The root's children, lowest first, and the window manager's among
    // them, as followed.
    QList<quint32> m_stack;
    QHash<quint32, Managed> m_managed;
    // The program's window that has the keyboard, and its frame once
    // looked for.
    quint32 m_keyboardWindow = 0;
    quint32 m_keyboardFrame = 0;
    bool m_held = false;
    std::optional<Clock::time_point> m_letGo;
};
