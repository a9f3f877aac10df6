#pragma once

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

// Writes every byte to an open descriptor, at offset where one is given
// (else where the descriptor stands), going on after a write the system cut
// short or a signal interrupted; false, with errno set, where the system
// refuses.
inline bool WriteAll(int fd, const char *data, qsizetype size, off_t offset = -1)
{
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size_t(size)) : ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return true;
}

inline bool WriteAll(int fd, const QByteArray &bytes)
{
    return WriteAll(fd, bytes.constData(), bytes.size());
}
