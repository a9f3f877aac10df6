/*
 * Watches a path through a fanotify permission group and answers its events on a thread of its
 * own. The constructor sets up the descriptor and starts answer(), which polls the descriptor and
 * asks m_act once per event until it returns true. It allows every access. The destructor stops
 * and joins that thread before it closes the descriptor the thread reads.
 */
#include "tests/support/HeldAccess.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

HeldAccess::HeldAccess(const QString &path, On on, std::function<bool()> act)
    : m_act(std::move(act))
{
    m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
    const uint64_t mask = (on == On::Opening ? FAN_OPEN_PERM : FAN_ACCESS_PERM) | FAN_ONDIR;
    // A mark that fails closes the group and leaves watching() false, and no thread is started.
    if (m_fd >= 0
        && ::fanotify_mark(m_fd, FAN_MARK_ADD, mask, AT_FDCWD, QFile::encodeName(path).constData()) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd >= 0)
        m_thread = std::thread([this] { answer(); });
}

HeldAccess::~HeldAccess()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void HeldAccess::answer()
{
    while (!m_stop) {
        struct pollfd ready = {m_fd, POLLIN, 0};
        // The 20 ms timeout lets the loop see m_stop soon after the destructor sets it.
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        alignas(struct fanotify_event_metadata) char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        auto *event = reinterpret_cast<struct fanotify_event_metadata *>(buffer);
        for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            if (!m_acted && m_act())
                m_acted = true;
            // Every event is allowed, whether m_act was asked or not, since an unanswered
            // permission event would keep the reader blocked.
            const struct fanotify_response allow = {event->fd, FAN_ALLOW};
            [[maybe_unused]] const ssize_t written = ::write(m_fd, &allow, sizeof allow);
            if (event->fd >= 0)
                ::close(event->fd);
        }
    }
}
