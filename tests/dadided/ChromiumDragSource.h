#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <map>
#include <vector>

// A drag source on an X server that drags as Chromium does, for the drop
// window's tests: it owns XdndSelection and answers the recorded targets
// byte for byte (ChromiumLinkDrag.h), and finds the window under a point
// through a cache of the window tree that it keeps from the events of the
// windows it knows, as Chromium's does. The windows there are when it
// starts it asks about; a window made since it knows as its parent's event
// tells it (made, unmapped; its name asked), and from then on by its
// parent's events (shown, moved into another). It takes those events in a
// turn of its loop after they came, as a busy browser does. A window that a
// window manager frames while the drag runs is shown inside a frame made a
// moment before, whose events the cache does not watch yet by then: it
// stays hidden to it.
class ChromiumDragSource
{
public:
    ChromiumDragSource();
    ~ChromiumDragSource();

    bool IsConnected() const { return m_connection != nullptr; }
    // Takes XdndSelection: the drag begins.
    bool Begin();
    // The pointer at point (on the root): the messages to the window found
    // there; the window, 0 for none that takes drops.
    xcb_window_t MoveTo(const QPoint &point);
    // Whether the window under the drag said it takes the drop.
    bool Accepted() const { return m_accepted; }
    // Drops, and serves the data until the target says it finished (at
    // most timeoutMs); whether it did.
    bool Drop(int timeoutMs);
    // Handles what the X server sent, within ms.
    void Pump(int ms);
    // Readable when the X server sent something.
    int FileDescriptor() const { return xcb_get_file_descriptor(m_connection); }

private:
    struct Info
    {
        xcb_window_t parent = XCB_WINDOW_NONE;
        bool mapped = false;
        QRect rect;
        int border = 0;
        bool named = false;
        std::vector<xcb_window_t> children;
    };

    struct Received
    {
        xcb_generic_event_t *event;
        qint64 at;
    };

    xcb_atom_t Atom(const char *name);
    // A window there is now, with its children.
    void Watch(xcb_window_t window, xcb_window_t parent);
    void Select(xcb_window_t window);
    void Handle(xcb_generic_event_t *event);
    void Serve(const xcb_selection_request_event_t &request);
    xcb_window_t WindowAt(const QPoint &point, xcb_window_t window) const;
    xcb_window_t DropTarget(xcb_window_t window);
    void Send(xcb_window_t to, const char *message, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4);
    xcb_timestamp_t ServerTime();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_source = XCB_WINDOW_NONE;
    xcb_window_t m_target = XCB_WINDOW_NONE;
    bool m_accepted = false;
    bool m_finished = false;
    std::map<xcb_window_t, Info> m_windows;
    std::vector<Received> m_received; // the tree's events not taken in yet
    QElapsedTimer m_clock;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    QHash<xcb_atom_t, QByteArray> m_offered; // target -> bytes
};
