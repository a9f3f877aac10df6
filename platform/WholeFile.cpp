/*
 * Reads a file whole into memory, giving up with TooLarge as soon as the stat size or the bytes
 * actually read pass a bound; open, stat or read errors give an empty Bytes value. The first loop
 * fills a buffer sized from fstat, and the second collects whatever the file gained since.
 */
#include "platform/WholeFile.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Each read call into the preallocated buffer asks for at most 1 MiB.
constexpr qint64 kChunk = 1 << 20;

} // namespace

WholeFile::Bytes WholeFile::read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return read(file, maxBytes);
}

WholeFile::Bytes WholeFile::read(QFile &file, qint64 maxBytes)
{
    struct stat st;
    if (::fstat(file.handle(), &st) != 0)
        return {};
    // Only the bytes after the current position count. A pipe or other non-regular file reports 0,
    // so all of its data comes through the second loop.
    const qint64 expected = S_ISREG(st.st_mode) ? std::max<qint64>(qint64(st.st_size) - file.pos(), 0) : 0;
    if (expected > maxBytes)
        return {Outcome::TooLarge, {}};
    Bytes result{Outcome::Read, {}};
    QByteArray &bytes = result.bytes;
    // The bytes the file had when it was asked,
    bytes.resize(qsizetype(expected));
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 n = file.read(bytes.data() + at, std::min<qint64>(kChunk, bytes.size() - at));
        if (n < 0)
            return {};
        if (n == 0)
            bytes.truncate(at);
        at += qsizetype(n);
    }
    // and what it gained since, up to the bound.
    char chunk[1 << 16];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0)
            return {};
        if (n == 0)
            return result;
        // Growth past the bound is refused even though part of the file was already read.
        if (bytes.size() + n > maxBytes)
            return {Outcome::TooLarge, {}};
        bytes.append(chunk, qsizetype(n));
    }
}

bool WholeFile::isTooLarge(const QString &path, qint64 maxBytes)
{
    struct stat st;
    // stat follows links; a missing path or a non-regular file is never reported as too large.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > maxBytes;
}

QByteArray ReadWholeFile(const QString &path)
{
    return WholeFile::read(path).bytes;
}
