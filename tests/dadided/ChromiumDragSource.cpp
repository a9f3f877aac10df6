/*
 * Acts as an XDND drag source on the X server through its own xcb connection. An unmapped
 * input-only window owns XdndSelection and offers the targets that ChromiumLinkDrag lists, serving
 * their bytes on request. The source decides which window is under a point from its own cache of
 * the window tree, and applies the tree's events to that cache only one kTurnMs after they arrive.
 * MoveTo sends Enter, Leave and Position messages from that cache, Pump answers Status, Finished
 * and selection requests at once, and Drop waits for Finished. The calls go in order:
 * construction, Begin, MoveTo until a target accepts, then Drop.
 */
#include "tests/dadided/ChromiumDragSource.h"

#include "tests/dadided/ChromiumLinkDrag.h"

#include <QElapsedTimer>

#include <optional>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Owns an xcb reply, which the library allocates with malloc and the caller must release with
// free.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// The XDND version this source speaks: sent in XdndEnter and required as the least XdndAware value
// of a target.
constexpr uint32_t kXdndVersion = 5;
// A turn of a busy browser's loop: a frame's time.
constexpr qint64 kTurnMs = 16;

} // namespace

// Connects to the default display; if that fails, m_connection is left null and the rest of the
// setup is skipped.
ChromiumDragSource::ChromiumDragSource()
{
    m_clock.start();
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    // The first screen's root window, where the cached tree starts.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The browser's window, never shown: the drag's source.
    m_source = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_source, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // XdndTypeList names every target's atom, and m_offered maps each atom to the bytes that Serve
    // writes for it.
    std::vector<xcb_atom_t> types;
    for (const ChromiumLinkDrag::Target &target : ChromiumLinkDrag::Targets()) {
        const xcb_atom_t atom = Atom(target.name);
        types.push_back(atom);
        m_offered.insert(atom, ChromiumLinkDrag::Bytes(target));
    }
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_source, Atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                        uint32_t(types.size()), types.data());
    // The cache knows the windows there are now, and learns the others by
    // their parents' events.
    const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents);
    // Caches the whole tree from the root down, recursively.
    Watch(m_root, XCB_WINDOW_NONE);
    xcb_flush(m_connection);
}

ChromiumDragSource::~ChromiumDragSource()
{
    // Events still queued for a later turn are owned here, so they are freed before the connection
    // closes.
    for (const Received &received : m_received)
        std::free(received.event);
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Interns each name once and caches the answer, XCB_ATOM_NONE included when the server gives no
// reply, so a name that failed is not asked again.
xcb_atom_t ChromiumDragSource::Atom(const char *name)
{
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.cend())
        return *found;
    auto answer = reply(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), name),
                                              nullptr));
    const xcb_atom_t atom = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    m_atoms.insert(key, atom);
    return atom;
}

void ChromiumDragSource::Select(xcb_window_t window)
{
    // Substructure events report children being created, destroyed, mapped, moved, reparented and
    // restacked; property events report WM_NAME changes.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &events);
}

// Adds a window and its subtree to m_windows: parent, mapping, rectangle, border, whether WM_NAME
// is set, and children in the server's stacking order, bottom first. A window already known is
// skipped. If any of the attribute, geometry or tree replies fails, as for a window destroyed in
// between, its entry is removed.
void ChromiumDragSource::Watch(xcb_window_t window, xcb_window_t parent)
{
    if (m_windows.count(window))
        return;
    Info &info = m_windows[window];
    info.parent = parent;
    // Events first, then what the window is now: nothing falls between.
    Select(window);
    auto attributes = reply(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window),
                                                            nullptr));
    auto geometry = reply(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto tree = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    auto name = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (!attributes || !geometry || !tree) {
        m_windows.erase(window);
        return;
    }
    info.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    info.rect = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
    info.border = geometry->border_width;
    // One item is enough to ask for, since format 0 means the property does not exist.
    info.named = name && name->format != 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    info.children.assign(children, children + xcb_query_tree_children_length(tree.get()));
    const std::vector<xcb_window_t> known = info.children;
    for (const xcb_window_t child : known)
        Watch(child, window);
}

void ChromiumDragSource::Handle(xcb_generic_event_t *event)
{
    // What a client sent is no change of the tree.
    const bool sent = event->response_type & 0x80;
    const uint8_t type = event->response_type & 0x7f;
    const auto info = [this](xcb_window_t window) -> Info * {
        const auto found = m_windows.find(window);
        return found == m_windows.end() ? nullptr : &found->second;
    };
    const auto forget = [](std::vector<xcb_window_t> &list, xcb_window_t window) {
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
    };
    switch (type) {
    case XCB_CREATE_NOTIFY: {
        // Made: unmapped, without children, as the event tells it; its
        // name asked as it is taken in.
        const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
        Info *parent = info(create->parent);
        // Skipped when the parent is not cached, the event was sent by a client, or the window is
        // already known.
        if (!parent || sent || m_windows.count(create->window))
            return;
        // A new window starts on top of its siblings, which is the end of the list.
        parent->children.push_back(create->window);
        Info &made = m_windows[create->window];
        made.parent = create->parent;
        made.rect = QRect(create->x, create->y, create->width, create->height);
        made.border = create->border_width;
        Select(create->window);
        auto name = reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, create->window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr));
        made.named = name && name->format != 0;
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroy = reinterpret_cast<xcb_destroy_notify_event_t *>(event);
        // The window leaves its parent's children and the cache; if it is unknown, nothing
        // changes.
        if (Info *window = info(destroy->window)) {
            if (Info *parent = info(window->parent))
                forget(parent->children, destroy->window);
            m_windows.erase(destroy->window);
        }
        return;
    }
    case XCB_MAP_NOTIFY:
        if (Info *window = info(reinterpret_cast<xcb_map_notify_event_t *>(event)->window); window && !sent)
            window->mapped = true;
        return;
    case XCB_UNMAP_NOTIFY:
        if (Info *window = info(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window); window && !sent)
            window->mapped = false;
        return;
    case XCB_REPARENT_NOTIFY: {
        const auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
        // Moves the window from the old parent's children to the top of the new parent's and takes
        // the position the event gives.
        if (Info *window = info(reparent->window); window && !sent) {
            if (Info *old = info(window->parent))
                forget(old->children, reparent->window);
            if (Info *parent = info(reparent->parent))
                parent->children.push_back(reparent->window);
            window->parent = reparent->parent;
            window->rect.moveTo(reparent->x, reparent->y);
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
        Info *window = info(configure->window);
        if (!window || sent)
            return;
        window->rect = QRect(configure->x, configure->y, configure->width, configure->height);
        window->border = configure->border_width;
        Info *parent = info(window->parent);
        if (!parent)
            return;
        // Restacked above its sibling, or at the bottom; a sibling it does
        // not know leaves the order as it was.
        const bool bottom = configure->above_sibling == XCB_WINDOW_NONE;
        if (!bottom && std::find(parent->children.begin(), parent->children.end(), configure->above_sibling)
                           == parent->children.end())
            return;
        // The sibling is looked up again after the removal, because erasing shifts the vector;
        // e.g. children [a, w, b] with w now above b become [a, b, w].
        forget(parent->children, configure->window);
        const auto above = std::find(parent->children.begin(), parent->children.end(), configure->above_sibling);
        parent->children.insert(bottom ? parent->children.begin() : above + 1, configure->window);
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
        // Only WM_NAME matters here: a named window is what WindowAt can return.
        if (property->atom == XCB_ATOM_WM_NAME) {
            if (Info *window = info(property->window))
                window->named = property->state != XCB_PROPERTY_DELETE;
        }
        return;
    }
    default:
        return;
    }
}

// Answers a request for the drag's data. TARGETS gets the list of atoms, an offered target gets
// its bytes in 8-bit format, and any other target is refused by reporting property None. When the
// requestor names no property, the target atom is used as the property. A SelectionNotify then
// tells the requestor the outcome.
void ChromiumDragSource::Serve(const xcb_selection_request_event_t &request)
{
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == Atom("TARGETS")) {
        std::vector<xcb_atom_t> targets = {Atom("TIMESTAMP"), Atom("TARGETS"), Atom("SAVE_TARGETS"), Atom("MULTIPLE")};
        for (const ChromiumLinkDrag::Target &target : ChromiumLinkDrag::Targets())
            targets.push_back(Atom(target.name));
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            uint32_t(targets.size()), targets.data());
    } else if (const auto bytes = m_offered.constFind(request.target); bytes != m_offered.cend()) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            uint32_t(bytes->size()), bytes->constData());
    } else {
        property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify = {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_flush(m_connection);
}

xcb_timestamp_t ChromiumDragSource::ServerTime()
{
    // A change of a property of its own tells the server's time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_source, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t *>(event)->window == m_source) {
            const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
            std::free(event);
            return time;
        }
        // Events that come first are queued with their arrival time, as in Pump, so Handle still
        // sees them a turn later.
        m_received.push_back({event, m_clock.elapsed()});
    }
    // Reached only when the connection fails, leaving CurrentTime as the time.
    return XCB_CURRENT_TIME;
}

bool ChromiumDragSource::Begin()
{
    const xcb_timestamp_t time = ServerTime();
    // SetSelectionOwner has no reply and does nothing silently if refused, so the owner is asked
    // back; the result is true only if m_source owns XdndSelection.
    xcb_set_selection_owner(m_connection, m_source, Atom("XdndSelection"), time);
    auto owner = reply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, Atom("XdndSelection")),
                                                     nullptr));
    return owner && owner->owner == m_source;
}

// Finds the topmost mapped, named window at point in the cached tree, trying children from the top
// of the stack (the list's end) down. The point is in the parent's coordinates, and the root's
// rectangle is not tested. The outer box grows by twice the border, and the child's coordinates
// drop both position and border: rect (10,20,100,50) with border 1 turns point (15,25) into (4,4).
// An unnamed window with nothing named under the point lets lower siblings be tried.
xcb_window_t ChromiumDragSource::WindowAt(const QPoint &point, xcb_window_t window) const
{
    const auto found = m_windows.find(window);
    if (found == m_windows.end() || !found->second.mapped)
        return XCB_WINDOW_NONE;
    const Info &info = found->second;
    const QRect rect = window == m_root ? info.rect : info.rect.adjusted(0, 0, 2 * info.border, 2 * info.border);
    if (window != m_root && !rect.contains(point))
        return XCB_WINDOW_NONE;
    const QPoint inside = window == m_root ? point : point - info.rect.topLeft() - QPoint(info.border, info.border);
    for (auto child = info.children.rbegin(); child != info.children.rend(); ++child) {
        if (const xcb_window_t at = WindowAt(inside, *child))
            return at;
    }
    return info.named ? window : xcb_window_t(XCB_WINDOW_NONE);
}

// Follows XdndProxy once if it is set, then accepts the window only if XdndAware is at least
// kXdndVersion, so a version of 4 gives None. A property read yields its first 32-bit item, or
// nothing when the property is absent, of another format or empty.
xcb_window_t ChromiumDragSource::DropTarget(xcb_window_t window)
{
    const auto property = [this](xcb_window_t of, const char *name) -> std::optional<uint32_t> {
        auto value = reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, of, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) < 4)
            return std::nullopt;
        return *static_cast<const uint32_t *>(xcb_get_property_value(value.get()));
    };
    if (const std::optional<uint32_t> proxy = property(window, "XdndProxy"))
        window = *proxy;
    const std::optional<uint32_t> version = property(window, "XdndAware");
    return version && *version >= kXdndVersion ? window : xcb_window_t(XCB_WINDOW_NONE);
}

// Each XDND message carries the source window in data32[0], and l1 to l4 fill the other four
// slots. With an empty event mask, the event goes to the client that created the window.
void ChromiumDragSource::Send(xcb_window_t to, const char *message, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = to;
    event.type = Atom(message);
    event.data.data32[0] = m_source;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    xcb_send_event(m_connection, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

xcb_window_t ChromiumDragSource::MoveTo(const QPoint &point)
{
    // Pumps first so the cache and m_accepted reflect what has arrived before the window under
    // point is looked up.
    Pump(0);
    const xcb_window_t under = WindowAt(point, m_root);
    const xcb_window_t target = under ? DropTarget(under) : xcb_window_t(XCB_WINDOW_NONE);
    // On a change of target, the old one gets XdndLeave, and m_accepted is cleared until the new
    // one answers with XdndStatus.
    if (target != m_target) {
        if (m_target)
            Send(m_target, "XdndLeave", 0, 0, 0, 0);
        m_target = target;
        m_accepted = false;
        // More than three types: the target reads XdndTypeList.
        if (m_target)
            Send(m_target, "XdndEnter", kXdndVersion << 24 | 1, 0, 0, 0);
    }
    if (m_target)
        Send(m_target, "XdndPosition", 0, uint32_t(point.x()) << 16 | uint32_t(point.y()), XCB_CURRENT_TIME,
             Atom("XdndActionCopy"));
    return m_target;
}

bool ChromiumDragSource::Drop(int timeoutMs)
{
    // Nothing is sent unless a target exists and its last XdndStatus accepted the drop; then the
    // answer is false.
    if (!m_target || !m_accepted)
        return false;
    m_finished = false;
    Send(m_target, "XdndDrop", 0, XCB_CURRENT_TIME, 0, 0);
    QElapsedTimer clock;
    clock.start();
    // Pumps in 20 ms slices until XdndFinished sets m_finished or timeoutMs has passed, so the
    // wait can run up to one slice over.
    while (!m_finished && clock.elapsed() < timeoutMs)
        Pump(20);
    return m_finished;
}

// Runs at least one pass and repeats until ms have passed, so Pump(0) is a single pass.
void ChromiumDragSource::Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        // The drag's own messages are answered at once; the tree's events
        // are taken in a turn after they came.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const uint8_t type = event->response_type & 0x7f;
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            if (type == XCB_SELECTION_REQUEST)
                Serve(*reinterpret_cast<xcb_selection_request_event_t *>(event));
            else if (type == XCB_CLIENT_MESSAGE && message->type == Atom("XdndStatus"))
                m_accepted = message->data.data32[1] & 1;
            else if (type == XCB_CLIENT_MESSAGE && message->type == Atom("XdndFinished"))
                m_finished = true;
            else {
                // Queued with the time it arrived; the continue skips the free, because the queue
                // now owns the event.
                m_received.push_back({event, m_clock.elapsed()});
                continue;
            }
            std::free(event);
        }
        // Handles queued events in arrival order once kTurnMs have passed since each arrived: one
        // received at 100 ms is applied on the first pass at or after 116 ms.
        while (!m_received.empty() && m_received.front().at + kTurnMs <= m_clock.elapsed()) {
            Handle(m_received.front().event);
            std::free(m_received.front().event);
            m_received.erase(m_received.begin());
        }
        xcb_flush(m_connection);
        pollfd fd = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        const qint64 left = ms - clock.elapsed();
        // Waits for input at most 5 ms at a time, so queued events are applied close to the time
        // they are due.
        if (left > 0)
            poll(&fd, 1, int(qMin<qint64>(left, 5)));
    } while (clock.elapsed() < ms);
}
