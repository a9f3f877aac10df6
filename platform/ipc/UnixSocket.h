#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// One local stream socket (AF_UNIX) between the programs: never blocking,
// closed on exec, and never raising SIGPIPE. Where a caller has to wait, it
// waits here with a time-out, so a peer that hangs cannot hold it for ever;
// a call a signal interrupted is taken up again. The descriptor is closed
// with the object.
class UnixSocket
{
public:
    enum class Status { Ok, Wait, Gone };

    UnixSocket() = default;
    ~UnixSocket();
    UnixSocket(UnixSocket &&other) noexcept;
    UnixSocket &operator=(UnixSocket &&other) noexcept;
    UnixSocket(const UnixSocket &) = delete;
    UnixSocket &operator=(const UnixSocket &) = delete;

    // A socket that takes connections at path, for this user only: it is
    // bound under a temporary name, made 0700, and only then moved to path,
    // which must not exist. Closed when that fails.
    static UnixSocket listen(const QString &path);
    // A connection to the socket at path; closed when nobody takes it
    // there within timeoutMs.
    static UnixSocket connect(const QString &path, int timeoutMs);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    void close();

    // On a listening socket: Ok with the next waiting connection, Wait when
    // none waits, Gone when it could not be taken (out of descriptors).
    Status accept(UnixSocket &connection) const;
    // The peer's process when it runs as this user; none for anyone else.
    std::optional<qint64> sameUserPeer() const;

    // Sends what the socket takes now: the count of bytes sent (0 when it
    // is full), -1 when the peer is gone.
    qint64 send(const char *data, qint64 size) const;
    // Sends all of bytes, failing when the peer is gone or took nothing for
    // idleTimeoutMs.
    bool sendAll(const QByteArray &bytes, int idleTimeoutMs) const;
    // Appends what has arrived to buffer: Ok while the connection stands,
    // Gone once the peer closed it (what came before is appended) or it
    // broke.
    Status receive(QByteArray &buffer) const;
    // Waits until the socket is ready for events (poll's POLLIN, POLLOUT)
    // or broken; false when the time ran out first.
    bool waitFor(short events, int timeoutMs) const;

private:
    explicit UnixSocket(int fd)
        : m_fd(fd)
    {
    }

    int m_fd = -1;
};
