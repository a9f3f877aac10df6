#include "platform/RedoRecord.h"

#include "platform/DescriptorWrite.h"
#include "platform/FileAttributes.h"
#include "platform/TempFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// After the new bytes, the old ones and the paper's name: the name's size,
// the old bytes' size, the paper's device and inode, the magic.
constexpr char kMagic[] = "VOPAREDO";
constexpr qsizetype kTrailerBytes = 4 + 8 + 8 + 8 + 8;
static_assert(RedoRecord::kLargestBytes == 2 * kLargestPaperBytes + 255 + kTrailerBytes);
// The in-place write goes in pieces of this size.
constexpr qsizetype kPiece = 1 << 20;

void (*s_pieceWritten)() = nullptr;

// What a record holds.
struct Contents
{
    QByteArray typing; // the new bytes
    QByteArray was;    // the paper's bytes before the write
    QByteArray paper;  // the paper's name in the folder
    dev_t device = 0;
    ino_t inode = 0;
};

QByteArray trailerOf(const QByteArray &was, const QByteArray &paper, const struct stat &st)
{
    QByteArray tail = was + paper;
    tail.resize(was.size() + paper.size() + kTrailerBytes);
    char *p = tail.data() + was.size() + paper.size();
    qToLittleEndian<quint32>(quint32(paper.size()), p);
    qToLittleEndian<quint64>(quint64(was.size()), p + 4);
    qToLittleEndian<quint64>(quint64(st.st_dev), p + 12);
    qToLittleEndian<quint64>(quint64(st.st_ino), p + 20);
    std::memcpy(p + 28, kMagic, 8);
    return tail;
}

bool isPaperName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

bool parse(QByteArray record, Contents &contents)
{
    if (record.size() < kTrailerBytes || std::memcmp(record.constData() + record.size() - 8, kMagic, 8) != 0)
        return false;
    const char *trailer = record.constData() + record.size() - kTrailerBytes;
    const qint64 nameBytes = qFromLittleEndian<quint32>(trailer);
    const auto wasBytes = qint64(qFromLittleEndian<quint64>(trailer + 4));
    const qint64 typingBytes = record.size() - kTrailerBytes - nameBytes - wasBytes;
    if (wasBytes < 0 || typingBytes < 0)
        return false;
    contents.device = dev_t(qFromLittleEndian<quint64>(trailer + 12));
    contents.inode = ino_t(qFromLittleEndian<quint64>(trailer + 20));
    contents.paper = record.mid(typingBytes + wasBytes, nameBytes);
    contents.was = record.mid(typingBytes, wasBytes);
    record.truncate(typingBytes);
    contents.typing = std::move(record);
    return isPaperName(contents.paper);
}

// The record is the user's alone: no other account may read it, write it or
// give it a name, whatever the paper's rights and the folder's default
// access list gave it as it was made.
bool makePrivate(int fd)
{
    ::fremovexattr(fd, "system.posix_acl_access");
    return ::fchmod(fd, 0600) == 0;
}

// The one rule of trust: a plain file of this user's, with one name, that
// no one else may read or write (with an access list, the group's bits are
// its mask, which bounds every entry), and no larger than a record can be.
bool isTheUsersAlone(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 && (st.st_mode & 077) == 0
        && st.st_size <= RedoRecord::kLargestBytes;
}

// Whether the record open at fd, named name in the folder, may be acted
// on: trusted, held by no writer (then locked by us), and still under
// that name. st gets its status.
bool mayActOn(int folderFd, const QByteArray &name, int fd, struct stat &st)
{
    struct stat now;
    return fd >= 0 && ::fstat(fd, &st) == 0 && isTheUsersAlone(st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
        && now.st_ino == st.st_ino;
}

// The whole of the file open at fd, from its start, up to maxBytes.
WholeFile::Bytes readFromStart(int fd, qint64 maxBytes)
{
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        return {};
    return WholeFile::read(file, maxBytes);
}

// Takes room for size bytes in the file fd where the file system can, not
// changing what it holds: a full disk refuses before a byte is written.
bool reserveRoom(int fd, qsizetype size)
{
    return size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0 || errno == EOPNOTSUPP;
}

// Writes data over the file fd from its start and cuts it there, in pieces,
// and flushes it.
bool writePieces(int fd, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += kPiece) {
        const qsizetype size = std::min(kPiece, data.size() - at);
        for (qsizetype done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd, data.constData() + at + done, size_t(size - done), off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        if (s_pieceWritten)
            s_pieceWritten();
    }
    return ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
}

// The paper name in the folder opened (access: O_WRONLY or O_RDWR) for an
// in-place write, where it is still the plain file of device and inode:
// the open file, or -1 (ESTALE where another file has its name).
int openSameFile(int folderFd, const QByteArray &name, int access, dev_t device, ino_t inode)
{
    const int fd = ::openat(folderFd, name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode)
        return fd;
    ::close(fd);
    errno = ESTALE;
    return -1;
}

// Answers of an open of the paper that say the save can never be finished
// there: it went, another file (or a link) has its name, or the user may
// no longer write it.
bool neverToBeFinished(int err)
{
    return err == ENOENT || err == ESTALE || err == ELOOP || err == EISDIR || err == EACCES || err == EPERM;
}

// Whether the paper holds what an in-place write of now over was could
// leave: the new bytes up to some point, the old ones after it, the length
// the longer of the two parts. Anything else is someone's since.
bool leftByTheWrite(const QByteArray &paper, const QByteArray &now, const QByteArray &was)
{
    const qsizetype most = std::min(paper.size(), now.size());
    qsizetype at = 0;
    while (at < most && paper[at] == now[at])
        ++at;
    if (at >= was.size())
        return paper.size() == at;
    return paper.size() == was.size()
        && std::memcmp(paper.constData() + at, was.constData() + at, size_t(was.size() - at)) == 0;
}

// Writes the record's text into its paper where the paper still holds what
// the write left.
RedoRecord::Outcome finish(int folderFd, const Contents &record)
{
    using Outcome = RedoRecord::Outcome;
    const int paperFd = openSameFile(folderFd, record.paper, O_RDWR, record.device, record.inode);
    if (paperFd < 0)
        return neverToBeFinished(errno) ? Outcome::Outdated : Outcome::Left;
    // Never longer than both texts where it is what the write left.
    const WholeFile::Bytes current = readFromStart(paperFd, std::max(record.typing.size(), record.was.size()));
    Outcome outcome = Outcome::Left;
    if (current.tooLarge() || (current.read() && !leftByTheWrite(current.bytes, record.typing, record.was)))
        outcome = Outcome::Outdated;
    else if (current.read()
             && (current.bytes == record.typing
                 || (reserveRoom(paperFd, record.typing.size()) && writePieces(paperFd, record.typing))))
        outcome = Outcome::Finished;
    ::close(paperFd);
    return outcome;
}

} // namespace

bool RedoRecord::writeInPlace(TempFile &temp, int folderFd, const QByteArray &name, int oldFd,
                              const struct stat &old, const QByteArray &data, quint32 windowsMarks)
{
    // What a sweep could not read back is never written this way.
    if (data.size() > kLargestPaperBytes) {
        errno = EFBIG;
        return false;
    }
    WholeFile::Bytes was = readFromStart(oldFd, kLargestPaperBytes);
    if (!was.read()) {
        errno = was.tooLarge() ? EFBIG : EIO;
        return false;
    }
    if (!makePrivate(temp.fd()))
        return false;
    const int fd = openSameFile(folderFd, name, O_WRONLY, old.st_dev, old.st_ino);
    if (fd < 0)
        return false;
    const QByteArray tail = trailerOf(was.bytes, name, old);
    if (!reserveRoom(fd, data.size()) || ::lseek(temp.fd(), 0, SEEK_END) < 0 || !WriteAll(temp.fd(), tail)
        || !temp.takeMark(kMark)) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    if (!writePieces(fd, data)) {
        const int err = errno;
        ::close(fd);
        temp.leave(); // part written: the next sweep finishes it
        errno = err;
        return false;
    }
    if (windowsMarks)
        FileAttributes::changeWindowsAttributes(fd, windowsMarks, 0);
    ::close(fd);
    return true; // the record goes with temp
}

RedoRecord::Outcome RedoRecord::settle(int folderFd, const QByteArray &name, Unfinished *unfinished)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    Contents record;
    Outcome outcome = Outcome::Left;
    // Its size was known to fit before a byte of it is read.
    if (mayActOn(folderFd, name, fd, st)) {
        WholeFile::Bytes bytes = readFromStart(fd, kLargestBytes);
        if (bytes.read() && parse(std::move(bytes.bytes), record))
            outcome = finish(folderFd, record);
    }
    if (outcome == Outcome::Finished && ::unlinkat(folderFd, name.constData(), 0) != 0)
        outcome = Outcome::Left;
    if (outcome == Outcome::Outdated && unfinished)
        *unfinished = {name, record.paper, std::move(record.typing), st.st_dev, st.st_ino};
    if (fd >= 0)
        ::close(fd);
    return outcome;
}

bool RedoRecord::forget(int folderFd, const Unfinished &unfinished)
{
    const int fd = ::openat(folderFd, unfinished.record.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    const bool forgotten = mayActOn(folderFd, unfinished.record, fd, st) && st.st_dev == unfinished.device
        && st.st_ino == unfinished.inode && ::unlinkat(folderFd, unfinished.record.constData(), 0) == 0;
    if (fd >= 0)
        ::close(fd);
    return forgotten;
}

bool RedoRecord::isRecordName(const QByteArray &name)
{
    return TempFile::hasMark(name, kMark);
}

void RedoRecord::watchPieces(void (*pieceWritten)())
{
    s_pieceWritten = pieceWritten;
}
