/*
 * Compares two entry trees, or removes one of them, through folder descriptors rather than paths.
 * compareAt walks a pair of folders down to kDeepest levels and rates each child Same, Within or
 * Other. removeAt walks the same way but unlinks only a file with the same bytes or a link with
 * the same text on the kept side, and removes a folder once all its children are gone. Each entry
 * is stat'ed without following links and reopened through openListed, so a name swapped since it
 * was listed yields no match rather than the wrong entry.
 */
#include "platform/MatchingTree.h"

#include "platform/FileTree.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MatchingTree {

namespace {

// Deeper than any picture folder; a tree deeper still is not the move's.
constexpr int kDeepest = 64;

bool statAt(int folderFd, const QByteArray &name, struct stat &st)
{
    return ::fstatat(folderFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool sameEntry(const struct stat &a, const struct stat &b)
{
    // Two entries are the same entry when device and inode both agree.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry name as listed (st), opened without following a link; -1
// where another stands there now.
int openListed(int folderFd, const QByteArray &name, const struct stat &st, int flags)
{
    // O_NONBLOCK stops a FIFO or device swapped in under the name from blocking the open; the
    // fstat check then rejects it.
    const int fd = ::openat(folderFd, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened;
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !sameEntry(opened, st))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sameBytes(int a, int b)
{
    // Both files are read in pieces of 262144 bytes at the same offset. Differing read lengths, an
    // error or differing bytes give false; both reaching the end together (n == 0) gives true.
    static constexpr qsizetype kPiece = 1 << 18;
    QByteArray x(kPiece, Qt::Uninitialized), y(kPiece, Qt::Uninitialized);
    for (off_t at = 0;; at += kPiece) {
        const ssize_t n = ::pread(a, x.data(), size_t(kPiece), at);
        const ssize_t m = ::pread(b, y.data(), size_t(kPiece), at);
        if (n < 0 || n != m || std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

bool sameFile(int folderFd, const QByteArray &name, const struct stat &st, int otherFd,
              const QByteArray &otherName, const struct stat &other)
{
    // Files of different sizes are never opened.
    if (st.st_size != other.st_size)
        return false;
    const int a = openListed(folderFd, name, st, O_RDONLY);
    const int b = a >= 0 ? openListed(otherFd, otherName, other, O_RDONLY) : -1;
    const bool same = b >= 0 && sameBytes(a, b);
    if (a >= 0)
        ::close(a);
    if (b >= 0)
        ::close(b);
    return same;
}

QByteArray linkTextAt(int folderFd, const QByteArray &name)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(folderFd, name.constData(), text.data(), size_t(text.size()));
    // readlinkat returns at most PATH_MAX bytes and no terminator, so the text is cut to the count
    // it read.
    return n < 0 ? QByteArray() : text.left(n);
}

bool sameLink(int folderFd, const QByteArray &name, int otherFd, const QByteArray &otherName)
{
    const QByteArray text = linkTextAt(folderFd, name);
    // An unreadable or empty link text never matches, not even another unreadable one.
    return !text.isEmpty() && text == linkTextAt(otherFd, otherName);
}

// The names in an open folder; false where it cannot be read whole.
bool namesIn(int folderFd, QList<QByteArray> &names)
{
    std::optional<QList<QByteArray>> read = FileTree::names(folderFd);
    if (read)
        names = std::move(*read);
    return read.has_value();
}

int kindOf(const struct stat &st)
{
    return int(st.st_mode & S_IFMT);
}

// Two folders opened as listed, for what is in them.
struct FolderPair
{
    int fd = -1;
    int other = -1;
    FolderPair(int folderFd, const QByteArray &name, const struct stat &st, int otherFd, const QByteArray &otherName,
               const struct stat &otherSt)
        : fd(openListed(folderFd, name, st, O_RDONLY | O_DIRECTORY))
        , other(fd >= 0 ? openListed(otherFd, otherName, otherSt, O_RDONLY | O_DIRECTORY) : -1)
    {
    }
    ~FolderPair()
    {
        if (fd >= 0)
            ::close(fd);
        if (other >= 0)
            ::close(other);
    }
    bool open() const { return fd >= 0 && other >= 0; }
};

Match compareAt(int folderFd, const QByteArray &name, int otherFd, const QByteArray &otherName, int depth)
{
    struct stat st, other;
    if (!statAt(folderFd, name, st))
        return errno == ENOENT ? Match::Missing : Match::Other;
    if (!statAt(otherFd, otherName, other) || kindOf(st) != kindOf(other))
        return Match::Other;
    if (S_ISREG(st.st_mode))
        return sameFile(folderFd, name, st, otherFd, otherName, other) ? Match::Same : Match::Other;
    if (S_ISLNK(st.st_mode))
        return sameLink(folderFd, name, otherFd, otherName) ? Match::Same : Match::Other;
    // Sockets, FIFOs, devices and folders at kDeepest rate Other.
    if (!S_ISDIR(st.st_mode) || depth >= kDeepest)
        return Match::Other;
    const FolderPair folders(folderFd, name, st, otherFd, otherName, other);
    QList<QByteArray> names, otherNames;
    if (!folders.open() || !namesIn(folders.fd, names) || !namesIn(folders.other, otherNames))
        return Match::Other;
    // Example: names {a,b} against {a,b,c} starts as Within. With equal counts and every name
    // found on the other side, the name sets are equal and Same holds unless a child is Within.
    Match match = names.size() == otherNames.size() ? Match::Same : Match::Within;
    for (const QByteArray &child : std::as_const(names)) {
        if (!otherNames.contains(child))
            return Match::Other;
        const Match m = compareAt(folders.fd, child, folders.other, child, depth + 1);
        // A child gone since listing (Missing) makes the whole folder Other.
        if (m == Match::Other || m == Match::Missing)
            return Match::Other;
        if (m == Match::Within)
            match = Match::Within;
    }
    return match;
}

// Removes the entry listed as st where its name still holds it.
bool removeListed(int folderFd, const QByteArray &name, const struct stat &st, int flags)
{
    struct stat now;
    // Checked again just before unlinking, so an entry replaced since listing stays.
    return statAt(folderFd, name, now) && sameEntry(now, st) && ::unlinkat(folderFd, name.constData(), flags) == 0;
}

bool removeAt(int folderFd, const QByteArray &name, int keepFd, const QByteArray &keepName, int depth)
{
    struct stat st, keep;
    if (!statAt(folderFd, name, st))
        return errno == ENOENT;
    // Both names reaching one inode means removing would lose the only copy, so nothing goes.
    if (!statAt(keepFd, keepName, keep) || kindOf(st) != kindOf(keep) || sameEntry(st, keep))
        return false;
    if (S_ISREG(st.st_mode))
        return sameFile(folderFd, name, st, keepFd, keepName, keep) && removeListed(folderFd, name, st, 0);
    if (S_ISLNK(st.st_mode))
        return sameLink(folderFd, name, keepFd, keepName) && removeListed(folderFd, name, st, 0);
    if (!S_ISDIR(st.st_mode) || depth >= kDeepest)
        return false;
    bool allGone = true;
    {
        const FolderPair folders(folderFd, name, st, keepFd, keepName, keep);
        QList<QByteArray> names;
        if (!folders.open() || !namesIn(folders.fd, names))
            return false;
        for (const QByteArray &child : std::as_const(names))
            allGone = removeAt(folders.fd, child, folders.other, child, depth + 1) && allGone;
    }
    return allGone && removeListed(folderFd, name, st, AT_REMOVEDIR);
}

} // namespace

Match compare(int folderFd, const QByteArray &name, int otherFolderFd, const QByteArray &otherName)
{
    // Recursion starts at depth 0, bounded by kDeepest.
    return compareAt(folderFd, name, otherFolderFd, otherName, 0);
}

bool removeWhatIsIn(int folderFd, const QByteArray &name, int keepFolderFd, const QByteArray &keepName)
{
    // Recursion starts at depth 0; a tree beyond kDeepest is left in place.
    return removeAt(folderFd, name, keepFolderFd, keepName, 0);
}

} // namespace MatchingTree
