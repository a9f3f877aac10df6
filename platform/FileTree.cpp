/*
 * Copies, compares and removes trees of entries through open folder descriptors. Each entry is
 * reached by its name relative to a Folder, opened without following a link and checked against
 * the device and inode it was listed with, so anything put in its place during the walk gives
 * kChanged instead of being followed. copy goes by entry type to copyFile (AtomicFile::copyAt),
 * copyLink or copyFolder, which recurses and removes its half-made copy on failure. compare
 * recurses the same way and reads file bytes piece by piece, skipping holes. remove empties each
 * folder depth-first and removes it only if it is still the folder that was emptied. Failures
 * return false or Failed with errno set, and a message from describe where one is asked for.
 */
#include "platform/FileTree.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/EncodedPath.h"
#include "platform/FileAttributes.h"
#include "platform/FileHoles.h"
#include "platform/TempFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

using Folder = FileTree::Folder;
using Compared = FileTree::Compared;

// Device and inode together tell whether what is open now is the entry that was listed.
bool sameEntry(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// errno is set as well as the message, because callers up the recursion (copyFolder, removeFolder)
// read errno after a false.
bool fail(const QByteArray &path, int err, QString *error)
{
    if (error)
        *error = FileTree::describe(path, err);
    errno = err;
    return false;
}

// An open file that closes with the object.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            // errno is saved around close so that the error of a failure path survives the
            // destructor that runs on return.
            const int err = errno;
            ::close(m_fd);
            errno = err;
        }
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The plain file listed at name in folder as listed, opened for reading
// without following a link; -1 with errno (kChanged where something else
// stands there now).
int openListedFile(const Folder &folder, const QByteArray &name, const struct stat &listed)
{
    // Never waits on a pipe put in the file's place.
    const int fd = ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // With O_NOFOLLOW a link gives ELOOP, so a link put in place of the listed file is
        // reported as kChanged.
        if (errno == ELOOP)
            errno = FileTree::kChanged;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    // A file that is not regular, or that has another device or inode than listed, was swapped in
    // after the listing; it is closed and never read.
    if (!S_ISREG(st.st_mode) || !sameEntry(st, listed)) {
        ::close(fd);
        errno = FileTree::kChanged;
        return -1;
    }
    return fd;
}

// What the link at name in folder holds, as written.
std::optional<QByteArray> linkText(const Folder &folder, const QByteArray &name)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlinkat(folder.fd(), name.constData(), text.data(), size_t(text.size()));
    if (n < 0)
        return std::nullopt;
    // readlinkat returns the length and writes no terminating zero, so truncating to n leaves
    // exactly the link's text.
    text.truncate(n);
    return text;
}

// ---- Copying

bool copyEntry(const Folder &from, const QByteArray &name, const Folder &to, const QByteArray &newName,
               const FileTree::Copying &how, QString *error);

bool copyFile(const Folder &from, const QByteArray &name, const struct stat &listed, const Folder &to,
              const QByteArray &newName, const FileTree::Copying &how, QString *error)
{
    // The file is opened against its listed stat, so a file swapped in after statAt fails with
    // kChanged instead of being copied.
    const Descriptor source(openListedFile(from, name, listed));
    if (source.fd() < 0)
        return fail(from.pathOf(name), errno, error);
    struct stat st;
    // copyAt is given the stat of the open file, not the one from the listing.
    if (::fstat(source.fd(), &st) != 0)
        return fail(from.pathOf(name), errno, error);
    return AtomicFile::copyAt(source.fd(), st, to.fd(), to.path(), newName, how.replace, how.asNew, how.progress,
                              error);
}

// A link as a link, with the text it has; one that replaces takes the
// name in one rename, over a file or a link, never through it.
bool copyLink(const Folder &from, const QByteArray &name, const Folder &to, const QByteArray &newName, bool replace,
              QString *error)
{
    const std::optional<QByteArray> text = linkText(from, name);
    // readlinkat fails with EINVAL when the entry is no longer a link, which here means it was
    // replaced: kChanged.
    if (!text)
        return fail(from.pathOf(name), errno == EINVAL ? FileTree::kChanged : errno, error);
    // Without replace, symlinkat fails with EEXIST on a taken name, and the copy fails with it.
    if (!replace) {
        if (::symlinkat(text->constData(), to.fd(), newName.constData()) != 0)
            return fail(to.pathOf(newName), errno, error);
        return true;
    }
    // With replace, the link is made under a hidden random name beside the target and then renamed
    // over newName. rename replaces a file or link in one step and never writes through it. A
    // taken temporary name draws new letters; after 100 taken names the copy fails with EEXIST.
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray letters = QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        const QByteArray temporary = TempFile::hiddenName(newName, ".vopalink-", letters);
        if (::symlinkat(text->constData(), to.fd(), temporary.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return fail(to.pathOf(newName), errno, error);
        }
        if (::renameat(to.fd(), temporary.constData(), to.fd(), newName.constData()) == 0)
            return true;
        // A failed rename leaves no temporary link behind, and the error of rename is the one
        // reported.
        const int err = errno;
        ::unlinkat(to.fd(), temporary.constData(), 0);
        return fail(to.pathOf(newName), err, error);
    }
    return fail(to.pathOf(newName), EEXIST, error);
}

// What the folder copy is given once all it holds is there: the source's
// label and marks, its permissions and times; a copy the user makes is
// created now.
void finishFolder(const Folder &source, const Folder &copy, bool asNew)
{
    // If the source cannot be stated, the copy keeps the mode and times it was made with.
    struct stat st;
    if (::fstat(source.fd(), &st) != 0)
        return;
    FileAttributes::carry(source.fd(), copy.fd());
    // A copy the user makes gets the present as its creation time instead of the source's.
    if (asNew)
        FileAttributes::setCreationTime(copy.fd(), FileTime::now());
    ::fchmod(copy.fd(), st.st_mode & 07777);
    // The source's access and modification times are set last, after the mode and attributes.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(copy.fd(), times);
}

bool copyFolder(const Folder &from, const QByteArray &name, const struct stat &listed, const Folder &to,
                const QByteArray &newName, const FileTree::Copying &how, QString *error)
{
    // The folder is opened against its listed stat, so a folder swapped out, or a link put in its
    // place, fails with kChanged before anything is made.
    const Folder source = Folder::openIn(from, name, &listed);
    if (!source.isOpen())
        return fail(from.pathOf(name), source.error(), error);
    // The names are read before the copy is made, so when the copy lands inside this same folder,
    // its own new entry is not among the names copied.
    const std::optional<QList<QByteArray>> names = FileTree::names(source);
    if (!names)
        return fail(source.path(), errno, error);
    // Writable by its maker while it is filled.
    if (::mkdirat(to.fd(), newName.constData(), (listed.st_mode & 07777) | S_IRWXU) != 0)
        return fail(to.pathOf(newName), errno, error);
    // The new folder is opened without a listed stat; it was made just above.
    const Folder copy = Folder::openIn(to, newName);
    // A new folder that cannot be opened counts as a failure through fail, and is removed below
    // like any other half-made copy.
    bool whole = copy.isOpen() || fail(to.pathOf(newName), copy.error(), error);
    FileTree::Copying inside = how;
    // Entries inside the new folder are made with replace off, so a name that turns up taken there
    // fails instead of being replaced.
    inside.replace = false;
    // The loop stops at the first failure, leaving that entry's message in error.
    for (qsizetype i = 0; whole && i < names->size(); ++i)
        whole = copyEntry(source, names->at(i), copy, names->at(i), inside, error);
    if (!whole) {
        // The half-made copy is removed without touching error, and errno is restored so the
        // caller sees the first failure's reason, not one from the cleanup.
        const int err = errno;
        FileTree::remove(to, newName);
        errno = err;
        return false;
    }
    // This runs only after every entry is in, because adding entries moves the folder's
    // modification time and the owner-writable mode it was made with is needed while it is filled.
    finishFolder(source, copy, how.asNew);
    return true;
}

bool copyEntry(const Folder &from, const QByteArray &name, const Folder &to, const QByteArray &newName,
               const FileTree::Copying &how, QString *error)
{
    struct stat st;
    // statAt does not follow links, so a link is copied as a link.
    if (!FileTree::statAt(from, name, st))
        return fail(from.pathOf(name), errno, error);
    if (S_ISREG(st.st_mode))
        return copyFile(from, name, st, to, newName, how, error);
    if (S_ISLNK(st.st_mode))
        return copyLink(from, name, to, newName, how.replace, error);
    if (S_ISDIR(st.st_mode))
        return copyFolder(from, name, st, to, newName, how, error);
    // Sockets, pipes and devices are not copied: ENOTSUP.
    return fail(from.pathOf(name), ENOTSUP, error);
}

// ---- Comparing

// Reads size bytes at offset; false, with errno 0 where the file is
// shorter now.
bool readAllAt(int fd, char *data, qsizetype size, off_t offset)
{
    // pread may return fewer bytes than asked, so reading loops on; EINTR is retried. A return of
    // 0 is the end of the file before size bytes, and errno 0 tells readFailed this is a
    // difference, not a read error.
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = 0;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Bytes are read, compared and reported to progress in pieces of 1 MiB.
constexpr off_t kComparedPiece = 1 << 20;

// How a read that stopped ends the comparison: a shorter file differs.
Compared readFailed() { return errno == 0 ? Compared::Differs : Compared::Failed; }

Compared stopped()
{
    // A progress callback that answered false ends the comparison as Failed with ECANCELED.
    errno = ECANCELED;
    return Compared::Failed;
}

// Whether fd reads zeros from at to end: its holes are, its bytes are read.
Compared readsZeros(int fd, off_t at, off_t end, off_t size, const FileTree::Progress &progress, QByteArray &buffer)
{
    while (at < end) {
        // Holes are skipped and only runs of data are read. For example, with at 0, end 10 MiB,
        // data at 4 MiB and a hole at 6 MiB, bytes 4 to 6 MiB are read in two pieces, and the walk
        // goes on from 6 MiB.
        const off_t data = FileHoles::nextData(fd, at, end);
        if (data < 0)
            return Compared::Failed;
        if (data >= end)
            return Compared::Same;
        // The run is kept at least one byte long so the walk always moves on.
        const off_t run = std::max(FileHoles::nextHole(fd, data, end), data + 1);
        for (off_t piece = data; piece < run; piece += kComparedPiece) {
            const qsizetype n = qsizetype(std::min(kComparedPiece, run - piece));
            if (!readAllAt(fd, buffer.data(), n, piece))
                return readFailed();
            if (std::any_of(buffer.constData(), buffer.constData() + n, [](char c) { return c != 0; }))
                return Compared::Differs;
            if (progress && !progress(piece + n, size))
                return stopped();
        }
        at = run;
    }
    return Compared::Same;
}

// Whether b holds a's size bytes: only a's runs of bytes are read from
// both; where a has holes, b must read zeros (its own holes are).
Compared sameBytes(int a, int b, off_t size, const FileTree::Progress &progress)
{
    // The buffers hold at least one byte and at most one piece. A 300-byte file gets 300-byte
    // buffers; a 5 MiB file gets 1 MiB ones.
    QByteArray x(qsizetype(std::clamp<off_t>(size, 1, kComparedPiece)), Qt::Uninitialized);
    QByteArray y(x.size(), Qt::Uninitialized);
    // The walk follows a's layout. Each stretch where a has holes (at to data) must read zeros in
    // b, and each run of a's data is compared byte for byte. b's own holes inside those runs read
    // as zeros through pread, so a file and its sparse copy compare Same.
    for (off_t at = 0; at < size;) {
        const off_t data = FileHoles::nextData(a, at, size);
        if (data < 0)
            return Compared::Failed;
        // When a's data starts right at at, the range is empty and readsZeros gives Same without
        // reading.
        if (const Compared hole = readsZeros(b, at, data, size, progress, y); hole != Compared::Same)
            return hole;
        // a holds no data before size, and the rest of b has just been checked for zeros.
        if (data >= size)
            break;
        const off_t run = std::max(FileHoles::nextHole(a, data, size), data + 1);
        for (off_t piece = data; piece < run; piece += kComparedPiece) {
            const qsizetype n = qsizetype(std::min(kComparedPiece, run - piece));
            if (!readAllAt(a, x.data(), n, piece) || !readAllAt(b, y.data(), n, piece))
                return readFailed();
            if (std::memcmp(x.constData(), y.constData(), size_t(n)) != 0)
                return Compared::Differs;
            if (progress && !progress(piece + n, size))
                return stopped();
        }
        at = run;
    }
    return Compared::Same;
}

Compared compareFiles(const Folder &a, const QByteArray &aName, const struct stat &aListed, const Folder &b,
                      const QByteArray &bName, const struct stat &bListed, const FileTree::Progress &progress)
{
    // Both files are opened as listed; an entry swapped in on either side ends the comparison as
    // Failed with kChanged.
    const Descriptor x(openListedFile(a, aName, aListed));
    if (x.fd() < 0)
        return Compared::Failed;
    const Descriptor y(openListedFile(b, bName, bListed));
    if (y.fd() < 0)
        return Compared::Failed;
    struct stat sx, sy;
    if (::fstat(x.fd(), &sx) != 0 || ::fstat(y.fd(), &sy) != 0)
        return Compared::Failed;
    // The sizes come from the open files; differing sizes give Differs without a byte being read.
    if (sx.st_size != sy.st_size)
        return Compared::Differs;
    return sameBytes(x.fd(), y.fd(), sx.st_size, progress);
}

Compared compareFolders(const Folder &a, const QByteArray &aName, const struct stat &aListed, const Folder &b,
                        const QByteArray &bName, const struct stat &bListed, const FileTree::Progress &progress)
{
    const Folder x = Folder::openIn(a, aName, &aListed);
    const Folder y = Folder::openIn(b, bName, &bListed);
    if (!x.isOpen() || !y.isOpen()) {
        // errno is that of the first folder that could not be opened.
        errno = x.isOpen() ? y.error() : x.error();
        return Compared::Failed;
    }
    const std::optional<QList<QByteArray>> names = FileTree::names(x);
    if (!names)
        return Compared::Failed;
    const std::optional<QList<QByteArray>> others = FileTree::names(y);
    if (!others)
        return Compared::Failed;
    // names() returns sorted lists, so equal lists mean the same set of names, and a name on one
    // side only gives Differs before any contents are read.
    if (*names != *others)
        return Compared::Differs;
    // Entries are compared in sorted order, and the first result that is not Same ends the walk.
    for (const QByteArray &name : *names) {
        if (const Compared inside = FileTree::compare(x, name, y, name, progress); inside != Compared::Same)
            return inside;
    }
    return Compared::Same;
}

// ---- Removing

bool removeFolder(const Folder &parent, const QByteArray &name, const struct stat &listed, QString *error)
{
    const Folder folder = Folder::openIn(parent, name, &listed);
    if (!folder.isOpen())
        return fail(parent.pathOf(name), folder.error(), error);
    const std::optional<QList<QByteArray>> names = FileTree::names(folder);
    if (!names)
        return fail(folder.path(), errno, error);
    // Each subfolder is emptied and removed before its parent is.
    for (const QByteArray &inside : *names) {
        struct stat st;
        if (!FileTree::statAt(folder, inside, st)) {
            if (errno == ENOENT)
                continue; // gone meanwhile
            return fail(folder.pathOf(inside), errno, error);
        }
        if (S_ISDIR(st.st_mode)) {
            // A failure below ends the whole removal, and what was not reached stays.
            if (!removeFolder(folder, inside, st, error))
                return false;
        } else if (::unlinkat(folder.fd(), inside.constData(), 0) != 0 && errno != ENOENT) {
            // A folder put in the place of a file listed is left.
            return fail(folder.pathOf(inside), errno == EISDIR ? FileTree::kChanged : errno, error);
        }
    }
    // The folder itself goes only if it is still the one just emptied.
    return FileTree::removeEmptyFolder(parent, name, folder, error);
}

} // namespace

// errno is kept across close, as Descriptor keeps it.
FileTree::Folder::~Folder()
{
    if (m_fd >= 0) {
        const int err = errno;
        ::close(m_fd);
        errno = err;
    }
}

// The moved-from Folder is left at -1, so only one object closes the descriptor.
FileTree::Folder::Folder(Folder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_error(other.m_error)
    , m_path(std::move(other.m_path))
{
}

FileTree::Folder &FileTree::Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        // The descriptor held until now is closed before the other's is taken, so it does not
        // leak.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = other.m_error;
        m_path = std::move(other.m_path);
    }
    return *this;
}

FileTree::Folder FileTree::Folder::open(const QByteArray &path)
{
    Folder folder;
    folder.m_path = path;
    // Unlike openIn, this follows links in the path, so the top folder of a walk may be reached
    // through one. Only entries below it are opened without following.
    folder.m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folder.m_error = folder.m_fd < 0 ? errno : 0;
    return folder;
}

FileTree::Folder FileTree::Folder::openIn(const Folder &parent, const QByteArray &name, const struct stat *listed)
{
    Folder folder;
    folder.m_path = parent.pathOf(name);
    folder.m_fd = ::openat(parent.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder.m_fd < 0) {
        // A link, or something else than a folder, stands there now.
        folder.m_error = errno == ELOOP || errno == ENOTDIR ? kChanged : errno;
        errno = folder.m_error;
        return folder;
    }
    struct stat st;
    // With a listed stat, a folder with another device or inode is closed and reported as
    // kChanged.
    if (listed && (::fstat(folder.m_fd, &st) != 0 || !sameEntry(st, *listed))) {
        ::close(folder.m_fd);
        folder.m_fd = -1;
        folder.m_error = kChanged;
        errno = kChanged;
    }
    return folder;
}

QByteArray FileTree::Folder::pathOf(const QByteArray &name) const
{
    // A folder path that already ends in a slash, such as "/", gets no second one: "/" and "etc"
    // give "/etc".
    return m_path.endsWith('/') ? m_path + name : m_path + '/' + name;
}

bool FileTree::statAt(const Folder &folder, const QByteArray &name, struct stat &st)
{
    if (!folder.isOpen()) {
        // A folder that failed to open gives its own open error, or EBADF when none was kept.
        errno = folder.error() ? folder.error() : EBADF;
        return false;
    }
    return ::fstatat(folder.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<QList<QByteArray>> FileTree::names(const Folder &folder)
{
    if (!folder.isOpen()) {
        errno = folder.error();
        return std::nullopt;
    }
    return names(folder.fd());
}

// Opening "." gives a new descriptor with its own reading position. fdopendir and closedir take
// only that one, so the folder's own descriptor stays open and its position unmoved.
std::optional<QList<QByteArray>> FileTree::names(int folderFd)
{
    // A reading of its own, whatever read the folder's descriptor before.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    QList<QByteArray> names;
    // readdir returns null both at the end and on error; errno is cleared first so the two can be
    // told apart.
    errno = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        errno = err;
        return std::nullopt;
    }
    // Names are sorted bytewise, so two listings can be compared directly and every walk goes in a
    // fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileTree::copy(const Folder &from, const QByteArray &name, const Folder &to, const QByteArray &newName,
                    const Copying &how, QString *error)
{
    // A target folder that failed to open fails the copy with the error kept from its open.
    if (!to.isOpen())
        return fail(to.path(), to.error(), error);
    return copyEntry(from, name, to, newName, how, error);
}

FileTree::Compared FileTree::compare(const Folder &a, const QByteArray &aName, const Folder &b,
                                     const QByteArray &bName, const Progress &progress)
{
    struct stat sa, sb;
    if (!statAt(a, aName, sa) || !statAt(b, bName, sb))
        return errno == ENOENT ? Compared::Differs : Compared::Failed;
    if ((sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT))
        return Compared::Differs;
    switch (sa.st_mode & S_IFMT) {
    case S_IFREG: return compareFiles(a, aName, sa, b, bName, sb, progress);
    case S_IFDIR: return compareFolders(a, aName, sa, b, bName, sb, progress);
    case S_IFLNK: {
        const std::optional<QByteArray> x = linkText(a, aName);
        // b's link is read only if a's was read, so errno is that of the first read that failed.
        const std::optional<QByteArray> y = x ? linkText(b, bName) : std::nullopt;
        if (!x || !y)
            return Compared::Failed;
        return *x == *y ? Compared::Same : Compared::Differs;
    }
    // Pipes, sockets and devices are never counted as Same, even when both sides are the same
    // type.
    default: return Compared::Differs;
    }
}

bool FileTree::remove(const Folder &folder, const QByteArray &name, QString *error)
{
    struct stat st;
    if (!statAt(folder, name, st))
        return fail(folder.pathOf(name), errno, error);
    if (S_ISDIR(st.st_mode))
        return removeFolder(folder, name, st, error);
    // unlinkat fails with EISDIR when a folder now stands at a name stated as something else, so
    // this is reported as kChanged.
    if (::unlinkat(folder.fd(), name.constData(), 0) != 0)
        return fail(folder.pathOf(name), errno == EISDIR ? kChanged : errno, error);
    return true;
}

bool FileTree::remove(const QString &path, QString *error)
{
    // The path is cleaned, so a trailing slash or "/." still gives a real last name. An empty
    // name, "." or ".." is refused with EINVAL.
    const QByteArray encoded = QFile::encodeName(QDir::cleanPath(path));
    const QByteArray name = EncodedPath::nameOf(encoded);
    if (name.isEmpty() || name == "." || name == "..")
        return fail(encoded, EINVAL, error);
    return remove(Folder::open(EncodedPath::folderOf(encoded)), name, error);
}

bool FileTree::removeEmptyFolder(const Folder &parent, const QByteArray &name, const Folder &opened, QString *error)
{
    // Only the folder that was emptied: whatever stands at its name now
    // in its place is left.
    struct stat there, emptied;
    // The name is stated again in the parent and compared with the open folder's own stat.
    if (!statAt(parent, name, there) || ::fstat(opened.fd(), &emptied) != 0)
        return fail(parent.pathOf(name), errno, error);
    if (!sameEntry(there, emptied))
        return fail(parent.pathOf(name), kChanged, error);
    // AT_REMOVEDIR fails if the folder is not empty, for instance when something was added during
    // the walk. ENOTDIR means a non-folder stands at the name now.
    if (::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR) != 0)
        return fail(parent.pathOf(name), errno == ENOTDIR ? kChanged : errno, error);
    return true;
}

QString FileTree::describe(const QByteArray &path, int err)
{
    const QString where = QFile::decodeName(path);
    // kChanged, which is not a system error number, gets this file's own message that the entry
    // was replaced during the work and left as it was. Other errors use the text from strerror.
    if (err == kChanged)
        return QStringLiteral("%1: 作業の途中で別のものに置き換えられたため、そのまま残しました。").arg(where);
    return QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(std::strerror(err)));
}
