#pragma once

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

// Writes every byte to an open descriptor, going on after a write the
// system cut short or a signal interrupted; false, with errno set, where
// the system refuses.
inline bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

inline bool WriteAll(int fd, const QByteArray &bytes)
{
    return WriteAll(fd, bytes.constData(), bytes.size());
}
