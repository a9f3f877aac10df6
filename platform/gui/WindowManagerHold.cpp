/*
 * A single instance, parented to the application, follows the root window's children to tell when
 * the window manager lays a mapped input-only window of its own over the whole screen, above a
 * window's frame. The constructor sends three requests, and the first xcb event finishes the start
 * in FinishStart. m_stack holds the root's children from bottom to top, and m_managed holds those
 * made by the same client as the _NET_SUPPORTING_WM_CHECK window; both are kept up to date from
 * substructure events on the root. These events are selected only while a Qt window has the
 * keyboard, unless Qt already selects them. Update records whether a hold is on and when it ended,
 * and LastHeldOver reports that time.
 */
#include "platform/gui/WindowManagerHold.h"

#include "platform/gui/DisplayConnection.h"
#include "platform/gui/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

namespace {

// A window's depth below the root, as deep as any window manager's frame goes.
constexpr int kDeepestFrame = 16;

// A guarded pointer: once the instance is deleted along with the application, Instance makes a new
// one rather than handing back a dangling one.
QPointer<WindowManagerHold> &theOne()
{
    static QPointer<WindowManagerHold> one;
    return one;
}

} // namespace

WindowManagerHold &WindowManagerHold::Instance()
{
    QPointer<WindowManagerHold> &one = theOne();
    // Made on first use with the application as its parent, which deletes it.
    if (!one)
        one = new WindowManagerHold(QCoreApplication::instance());
    return *one;
}

WindowManagerHold::WindowManagerHold(QObject *parent)
    : QObject(parent)
    , m_connection(DisplayConnection::Xcb())
{
    // Off X11 nothing is asked and no filter is installed, so m_asked stays empty.
    if (!m_connection)
        return;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // The first screen's root.
    m_root = xcb_setup_roots_iterator(setup).data->root;
    // resource_id_mask holds the bits a client varies within its own ids; the other bits tell the
    // client.
    m_idMask = setup->resource_id_mask;
    // Asked now, read as the first event is handled: the program's start
    // waits on no answer of the server.
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    // Only the sequence numbers are kept; FinishStart rebuilds the cookies from them.
    m_asked = {xcb_intern_atom(m_connection, 0, sizeof kCheck - 1, kCheck).sequence,
               xcb_get_window_attributes(m_connection, m_root).sequence,
               xcb_get_geometry(m_connection, m_root).sequence};
    DisplayConnection::SendQueued();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// Climbs from the window through its parents until the parent is the root or none; the last window
// below the root is the frame. It returns 0 when any query fails, and after kDeepestFrame steps it
// stops at the window it has reached.
quint32 WindowManagerHold::FrameOf(quint32 window)
{
    xcb_connection_t *connection = DisplayConnection::Xcb();
    if (!connection)
        return 0;
    xcb_window_t frame = window;
    for (int depth = 0; depth < kDeepestFrame; ++depth) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, frame), nullptr));
        if (!tree)
            return 0;
        // A window whose parent is already the root is its own frame, so a window never reparented
        // gives its own id.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    return frame;
}

void WindowManagerHold::FinishStart()
{
    // Cleared before the replies are read, so no later event calls this again; a failed reply ends
    // the start without following anything.
    const Asked asked = *m_asked;
    m_asked.reset();
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(m_connection, {asked.atom}, nullptr));
    const XcbReply<xcb_get_window_attributes_reply_t> root(
        xcb_get_window_attributes_reply(m_connection, {asked.root}, nullptr));
    const XcbReply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(m_connection, {asked.size}, nullptr));
    if (!atom || !root || !size)
        return;
    m_checkAtom = atom->atom;
    m_screen = QRect(0, 0, size->width, size->height);
    // your_event_mask is what this client (Qt) has selected on the root; every later change of the
    // mask keeps these bits.
    m_qtSelection = root->your_event_mask;
    // Where Qt already selects substructure events on the root, they are not selected again, and
    // the events are handed on to Qt.
    m_ownSelection = !(m_qtSelection & XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    AskManager();
    // From here on, every change of the keyboard's window decides again whether to follow the
    // root.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowManagerHold::KeyboardMoved);
    KeyboardMoved(QGuiApplication::focusWindow());
}

void WindowManagerHold::KeyboardMoved(QWindow *focus)
{
    // The frame is looked up only when HeldAbove needs it, so it is reset here.
    m_keyboardWindow = focus ? quint32(focus->winId()) : 0;
    m_keyboardFrame = 0;
    // Where Qt hears the root's children anyway, they cost nothing more.
    const bool follow = focus || !m_ownSelection;
    // Only a change in following selects again and reads again; otherwise the hold is judged again
    // with the current lists.
    if (follow != m_following)
        Follow(follow);
    else
        Update();
}

void WindowManagerHold::Follow(bool follow)
{
    m_following = follow;
    if (m_ownSelection) {
        // Qt's own bits are kept, and substructure notify is added only while following.
        const quint32 selection = m_qtSelection | (follow ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0);
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &selection);
    }
    // Read after the selection: what changes after the reading comes as
    // events, some of them the reading's own again, which change nothing.
    if (follow) {
        Read();
    } else {
        // Without the events, the lists would go stale, so they are dropped.
        m_stack.clear();
        m_managed.clear();
    }
    Update();
}

void WindowManagerHold::Read()
{
    // query_tree lists the root's children from bottom to top, the order m_stack keeps: a higher
    // index stands higher.
    m_stack.clear();
    m_managed.clear();
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    m_stack = QList<quint32>(children, children + xcb_query_tree_children_length(tree.get()));
    struct Window
    {
        xcb_window_t id;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Window> windows;
    // The attribute and geometry requests for every managed child go out before any reply is read,
    // so the read waits one round trip rather than one per window.
    for (const quint32 child : std::as_const(m_stack)) {
        if (OfManager(child))
            windows.push_back(
                {child, xcb_get_window_attributes(m_connection, child), xcb_get_geometry(m_connection, child)});
    }
    for (const Window &window : windows) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, window.attributes, nullptr));
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, window.geometry, nullptr));
        // A child whose replies fail is left out of m_managed but stays in m_stack.
        if (attributes && geometry)
            m_managed.insert(window.id, {QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                                         attributes->map_state != XCB_MAP_STATE_UNMAPPED,
                                         attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY});
    }
}

std::optional<WindowManagerHold::Clock::time_point> WindowManagerHold::LastHeldOver(quint32 frame)
{
    // Before the start is finished, or when its replies failed, nothing is known and nothing is
    // reported.
    if (m_checkAtom == XCB_ATOM_NONE)
        return std::nullopt;
    // When not following, the lists are read for this one question and dropped afterwards, as no
    // events would keep them current.
    if (!m_following)
        Read();
    const bool held = HeldAbove(frame);
    if (!m_following) {
        m_stack.clear();
        m_managed.clear();
    }
    if (held)
        return Clock::now();
    // Not held now: this is the moment the last hold seen by Update ended, if any hold was seen.
    return m_letGo;
}

bool WindowManagerHold::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    // Every xcb event checks this; only the first does the work.
    if (m_asked)
        FinishStart();
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Events another client made up are not the server's account.
    if (event->response_type & 0x80)
        return false;
    if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        // A change of the check property on the root may name a new window manager, so its id base
        // is asked again and the managed windows are read again.
        if (property->window == m_root && property->atom == m_checkAtom) {
            AskManager();
            if (m_following)
                Read();
            Update();
        }
        return false;
    }
    // Only changes among the root's children go further; every other event passes on to Qt.
    if (!RootChildChanged(message))
        return false;
    // Qt forgets a window that had the keyboard as it goes, without a word.
    if (m_following && !QGuiApplication::focusWindow())
        KeyboardMoved(nullptr);
    // Qt never asked for them: handed on, a change of any window on the
    // root would have it read the screens anew.
    return m_ownSelection;
}

bool WindowManagerHold::RootChildChanged(const void *message)
{
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        const auto *created = static_cast<const xcb_create_notify_event_t *>(message);
        if (created->parent != m_root)
            return false;
        // A new window stands above the others.
        if (m_following) {
            // Appended at the top as unmapped; its class is left unknown until Holds asks for it.
            m_stack.append(created->window);
            if (OfManager(created->window))
                m_managed.insert(created->window,
                                 {QRect(created->x, created->y, created->width, created->height), false, {}});
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configured = static_cast<const xcb_configure_notify_event_t *>(message);
        if (configured->event != m_root)
            return false;
        // The root's own configure event carries the screen size, which Holds needs; the event
        // itself goes on to Qt.
        if (configured->window == m_root) {
            m_screen = QRect(0, 0, configured->width, configured->height);
            Update();
            return false;
        }
        if (m_following) {
            // above_sibling is the window it now stands directly above, or none for the bottom.
            Restack(configured->window, configured->above_sibling);
            const auto managed = m_managed.find(configured->window);
            if (managed != m_managed.end())
                managed->rect = QRect(configured->x, configured->y, configured->width, configured->height);
            Update();
        }
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto *circulated = static_cast<const xcb_circulate_notify_event_t *>(message);
        if (circulated->event != m_root || circulated->window == m_root)
            return false;
        // Only a window already in the stack is moved: to the top for PlaceOnTop, to the bottom
        // otherwise.
        if (m_following && m_stack.removeOne(circulated->window)) {
            if (circulated->place == XCB_PLACE_ON_TOP)
                m_stack.append(circulated->window);
            else
                m_stack.prepend(circulated->window);
            Update();
        }
        return true;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
        // Map and unmap events have one layout, as far as the window.
        const auto *mapped = static_cast<const xcb_map_notify_event_t *>(message);
        if (mapped->event != m_root || mapped->window == m_root)
            return false;
        const auto managed = m_managed.find(mapped->window);
        if (managed != m_managed.end()) {
            // Only the map state of managed windows is kept; the event still counts as a root
            // child's change.
            managed->mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
            Update();
        }
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->event != m_root || destroyed->window == m_root)
            return false;
        // Removed whether or not the lists are followed; with empty lists this does nothing.
        m_stack.removeOne(destroyed->window);
        m_managed.remove(destroyed->window);
        Update();
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *reparented = static_cast<const xcb_reparent_notify_event_t *>(message);
        if (reparented->event != m_root || reparented->window == m_root)
            return false;
        if (m_following) {
            // A child reparented away leaves the root's stack.
            m_stack.removeOne(reparented->window);
            m_managed.remove(reparented->window);
            // Put on the root it stands above the others.
            if (reparented->parent == m_root)
                m_stack.append(reparented->window);
            // The window with the keyboard framed now.
            if (reparented->window == m_keyboardFrame)
                m_keyboardFrame = 0;
            Update();
        }
        return true;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto *moved = static_cast<const xcb_gravity_notify_event_t *>(message);
        // A gravity move changes nothing kept here but counts as a root child's change, so it is
        // taken out when the events are this object's own.
        return moved->event == m_root && moved->window != m_root;
    }
    default:
        return false;
    }
}

// Moves window to stand just above above, or to the bottom when above is none. Unknown windows are
// left alone, as is a window already directly above its sibling; with none, a window at index 0 is
// already at the bottom, as -1 is 0 - 1. For example, with the stack [a, b, c], Restack(a, c)
// removes a to give [b, c], then inserts it at c's index + 1 = 2, giving [b, c, a].
void WindowManagerHold::Restack(quint32 window, quint32 above)
{
    const qsizetype at = m_stack.indexOf(window);
    const qsizetype sibling = above == XCB_WINDOW_NONE ? -1 : m_stack.indexOf(above);
    if (at < 0 || (above != XCB_WINDOW_NONE && sibling < 0) || sibling == at - 1)
        return;
    m_stack.removeAt(at);
    // The sibling's index is looked up again, as removing the window may have moved it down by
    // one.
    m_stack.insert(above == XCB_WINDOW_NONE ? 0 : m_stack.indexOf(above) + 1, window);
}

void WindowManagerHold::AskManager()
{
    // The manager's id base and the managed windows are forgotten until OfManager reads the
    // property's answer.
    m_manager.reset();
    m_managed.clear();
    if (m_checkAtom != XCB_ATOM_NONE)
        m_managerAsked = xcb_get_property(m_connection, 0, m_root, m_checkAtom, XCB_ATOM_WINDOW, 0, 1).sequence;
}

// Whether a window was made by the same client as the window manager's check window.
bool WindowManagerHold::OfManager(quint32 window)
{
    if (m_managerAsked) {
        const XcbReply<xcb_get_property_reply_t> check(
            xcb_get_property_reply(m_connection, {*m_managerAsked}, nullptr));
        m_managerAsked.reset();
        // A WINDOW property of one item is 4 bytes long; any other answer leaves the manager
        // unknown, and then no window counts as the manager's.
        if (check && xcb_get_property_value_length(check.get()) == 4)
            m_manager = *static_cast<const quint32 *>(xcb_get_property_value(check.get())) & ~m_idMask;
    }
    // The ids a client makes share the bits outside the server's id mask.
    return m_manager && (window & ~m_idMask) == *m_manager;
}

void WindowManagerHold::Update()
{
    // When not following, nothing is held; here the hold is judged against the frame of the window
    // with the keyboard (frame 0).
    const bool held = m_following && HeldAbove(0);
    // A hold that ends stamps m_letGo, the moment the move or resize finished.
    if (m_held && !held)
        m_letGo = Clock::now();
    m_held = held;
}

// Whether a managed window that holds the screen stands above the frame in m_stack; frame 0 means
// the frame of the window with the keyboard.
bool WindowManagerHold::HeldAbove(quint32 frame)
{
    std::optional<qsizetype> frameAt;
    for (auto managed = m_managed.begin(); managed != m_managed.end(); ++managed) {
        if (!Holds(managed.key(), managed.value()))
            continue;
        // The frame is looked for only where a window might hold the screen.
        if (!frameAt) {
            // FrameOf's round trips are paid once per keyboard window: the result stays in
            // m_keyboardFrame until the keyboard moves or that frame is reparented.
            if (frame == 0 && m_keyboardFrame == 0 && m_keyboardWindow != 0)
                m_keyboardFrame = FrameOf(m_keyboardWindow);
            frameAt = m_stack.indexOf(frame == 0 ? m_keyboardFrame : frame);
        }
        // A frame that is not in the stack (index -1) is never held.
        if (*frameAt >= 0 && m_stack.indexOf(managed.key()) > *frameAt)
            return true;
    }
    return false;
}

bool WindowManagerHold::Holds(quint32 window, Managed &managed)
{
    // Only a mapped window covering the whole screen holds it: with a 1920×1080 screen, a
    // 1920×1080 window at 0, 0 qualifies, and one 1919 wide does not.
    if (!managed.mapped || !managed.rect.contains(m_screen))
        return false;
    // The class is asked once, only for windows whose class is still unknown (those made after the
    // read), and is then kept.
    if (!managed.inputOnly) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        // One gone already was a hold as short as the program's answer was
        // late (a busy program hears of a whole move at once): it counts
        // until its end, which the server sent after the keys of the move.
        managed.inputOnly = !attributes || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    }
    return *managed.inputOnly;
}
