#include "platform/ipc/UnixSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// As many connections as may wait to be taken (Qt's local server took 50).
constexpr int kBacklog = 50;
// How long a connection waits before it asks a full listener again.
constexpr int kConnectRetryMs = 5;
// What one receive takes at most, so that a peer that never stops sending
// cannot keep the event loop from everything else.
constexpr qsizetype kReceiveChunk = 64 * 1024;
constexpr qsizetype kReceiveAtOnce = 16 * kReceiveChunk;

bool fillAddress(const QByteArray &name, sockaddr_un &address)
{
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    // The rest of the zeroed address ends the name.
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

} // namespace

UnixSocket::~UnixSocket()
{
    close();
}

UnixSocket::UnixSocket(UnixSocket &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

UnixSocket &UnixSocket::operator=(UnixSocket &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void UnixSocket::close()
{
    // Linux frees the descriptor even when close is interrupted: never
    // closed twice.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

UnixSocket UnixSocket::listen(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (!fillAddress(name, address))
        return {};
    UnixSocket socket(newSocket());
    if (!socket.isOpen())
        return {};
    // Bound in a private folder of its own beside path, so that nobody can
    // reach it before it is 0700; linked to path, which fails when path
    // exists, and never replaced.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {};
    const QByteArray staging = folder + "/s";
    sockaddr_un stagingAddress {};
    const bool placed = fillAddress(staging, stagingAddress)
        && ::bind(socket.m_fd, reinterpret_cast<const sockaddr *>(&stagingAddress), sizeof stagingAddress) == 0
        && ::listen(socket.m_fd, kBacklog) == 0 && ::chmod(staging.constData(), S_IRWXU) == 0
        && ::link(staging.constData(), name.constData()) == 0;
    ::unlink(staging.constData());
    ::rmdir(folder.constData());
    return placed ? std::move(socket) : UnixSocket();
}

UnixSocket UnixSocket::connect(const QString &path, int timeoutMs)
{
    sockaddr_un address {};
    if (!fillAddress(QFile::encodeName(path), address))
        return {};
    UnixSocket socket(newSocket());
    if (!socket.isOpen())
        return {};
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::connect(socket.m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return socket;
        if (errno == EINTR)
            continue;
        // A local connection is made at once or refused; EAGAIN says that
        // the listener's queue is full, until it takes what waits there.
        if (!wouldBlock() || deadline.hasExpired())
            return {};
        QThread::msleep(qMin<qint64>(kConnectRetryMs, deadline.remainingTime()));
    }
}

UnixSocket::Status UnixSocket::accept(UnixSocket &connection) const
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            connection = UnixSocket(fd);
            return Status::Ok;
        }
        // A connection whose peer gave up while it waited is skipped.
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        return wouldBlock() ? Status::Wait : Status::Gone;
    }
}

std::optional<qint64> UnixSocket::sameUserPeer() const
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    if (credentials.uid != ::getuid())
        return std::nullopt;
    return qint64(credentials.pid);
}

qint64 UnixSocket::send(const char *data, qint64 size) const
{
    for (;;) {
        const ssize_t sent = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent >= 0)
            return sent;
        if (errno != EINTR)
            return wouldBlock() ? 0 : -1;
    }
}

bool UnixSocket::sendAll(const QByteArray &bytes, int idleTimeoutMs) const
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const qint64 now = send(bytes.constData() + sent, bytes.size() - sent);
        if (now < 0 || (now == 0 && !waitFor(POLLOUT, idleTimeoutMs)))
            return false;
        sent += now;
    }
    return true;
}

UnixSocket::Status UnixSocket::receive(QByteArray &buffer) const
{
    for (qsizetype taken = 0; taken < kReceiveAtOnce;) {
        const qsizetype before = buffer.size();
        buffer.resize(before + kReceiveChunk);
        const ssize_t got = ::recv(m_fd, buffer.data() + before, size_t(kReceiveChunk), 0);
        buffer.resize(before + qMax<ssize_t>(got, 0));
        if (got > 0) {
            taken += got;
            continue;
        }
        if (got == 0)
            return Status::Gone;
        if (errno != EINTR)
            return wouldBlock() ? Status::Ok : Status::Gone;
    }
    return Status::Ok;
}

bool UnixSocket::waitFor(short events, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    pollfd entry {m_fd, events, 0};
    for (;;) {
        // A broken socket counts as ready: the next call finds out how.
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}
