#pragma once

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

// Where a file's bytes are and where its holes are (a sparse file, a disk
// image mostly empty), so that a copy or a comparison goes only through
// the bytes that are there. A file system that cannot tell shows the
// whole file as bytes.
namespace FileHoles {

// The first offset from at (below end) that holds bytes; end where only
// holes are left; -1, with errno set, where the file cannot be read.
inline off_t nextData(int fd, off_t at, off_t end)
{
    const off_t found = ::lseek(fd, at, SEEK_DATA);
    if (found >= 0)
        return found < end ? found : end;
    if (errno == ENXIO)
        return end;
    return errno == EINVAL || errno == EOPNOTSUPP ? at : -1;
}

// The first hole from at (a file's end is one), at most end.
inline off_t nextHole(int fd, off_t at, off_t end)
{
    const off_t found = ::lseek(fd, at, SEEK_HOLE);
    return found >= 0 && found < end ? found : end;
}

} // namespace FileHoles
