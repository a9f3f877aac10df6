#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QRect>

#include <chrono>
#include <optional>

// Whether the window manager holds the pointer over the screen to move or
// resize a window: kwin lays an input-only window of its own over the whole
// screen, above every window, and grabs the pointer on it, for a drag by
// the frame and for a move or resize by keys from its window menu; it takes
// the keys of such a move from the server's raw events and leaves the
// keyboard to the window that has it (openbox and mutter take the keyboard
// instead, which the window hears). mutter keeps an input-only window over
// the whole screen below every other (its guard window): that one holds
// nothing.
//
// Followed from the server's events on Qt's own connection (the root's
// children made, stacked, mapped, unmapped and destroyed), each as it is
// handled: whatever else the server sent in between (a key the user
// pressed while the hold lasted) is handled in the order it was sent, also
// where the window manager lets go on that very key. The window manager's
// windows made before the program started are not followed; it makes a
// new one for each hold. Off X11 nothing is held.
class WindowManagerHold : public QObject, public QAbstractNativeEventFilter
{
public:
    using Clock = std::chrono::steady_clock;

    // The program's one, following the server from the first question on.
    static WindowManagerHold &Instance();

    bool Held() const { return m_held; }
    // When the window manager last held the pointer: now while it holds it,
    // none where it never did since the program started.
    std::optional<Clock::time_point> LastHeld() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // A window of the window manager's on the root.
    struct Managed
    {
        QRect rect;
        bool mapped = false;
        // Below every other window on the root.
        bool lowest = false;
        // Input-only, once asked (a window's class never changes).
        std::optional<bool> inputOnly;
    };

    // Its filter goes with it (QAbstractNativeEventFilter's own end).
    explicit WindowManagerHold(QObject *parent);

    // The requests' sequence numbers, for their replies.
    struct Asked
    {
        unsigned int atom;
        unsigned int root;
        unsigned int size;
    };

    // Reads what the start asked and follows the root's children from then.
    void FinishStart();
    // A change of one of the root's children (an X event); whether the
    // event was one.
    bool RootChildChanged(const void *event);
    // Asks for the window manager named on the root
    // (_NET_SUPPORTING_WM_CHECK), forgetting the one known.
    void AskManager();
    // Whether the window is the window manager's (the bits its windows' ids
    // share), once the answer is read.
    bool OfManager(quint32 window);
    void Update();
    bool Holds(quint32 window, Managed &managed);

    struct xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QRect m_screen;
    std::optional<Asked> m_asked;
    quint32 m_checkAtom = 0;
    quint32 m_idMask = 0;
    std::optional<unsigned int> m_managerAsked;
    std::optional<quint32> m_manager;
    QHash<quint32, Managed> m_managed;
    // The program selected the root's children's changes itself: no one
    // else on its connection hears them.
    bool m_ownSelection = false;
    bool m_held = false;
    std::optional<Clock::time_point> m_letGo;
};
