#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

// While it lives, the first read of the file at path waits for act to run
// (the kernel's permission events, root only): what another user does in
// that moment, done at the worst time.
class FirstRead
{
public:
    FirstRead(const QString &path, std::function<void()> act)
        : m_act(std::move(act))
    {
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (m_fd >= 0
            && ::fanotify_mark(m_fd, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, QFile::encodeName(path).constData())
                != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0)
            m_thread = std::thread([this] { answer(); });
    }
    ~FirstRead()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FirstRead(const FirstRead &) = delete;
    FirstRead &operator=(const FirstRead &) = delete;

    bool watching() const { return m_fd >= 0; }
    bool acted() const { return m_acted; }

private:
    void answer()
    {
        while (!m_stop) {
            struct pollfd ready = {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(struct fanotify_event_metadata) char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            auto *event = reinterpret_cast<struct fanotify_event_metadata *>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (!m_acted.exchange(true))
                    m_act();
                const struct fanotify_response allow = {event->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t written = ::write(m_fd, &allow, sizeof allow);
                if (event->fd >= 0)
                    ::close(event->fd);
            }
        }
    }

    std::function<void()> m_act;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_acted{false};
    std::thread m_thread;
};
