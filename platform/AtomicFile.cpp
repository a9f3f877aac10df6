#include "platform/AtomicFile.h"

#include "common/FileTime.h"
#include "platform/DescriptorWrite.h"
#include "platform/FileAccess.h"
#include "platform/FileAttributes.h"
#include "platform/EncodedPath.h"
#include "platform/NoReplaceRename.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

using EncodedPath::folderOf;
using EncodedPath::nameOf;

// Our temporary files are named ".<target name>.vopatmp-XXXXXX", so that a
// sweep can tell them from anything else in a folder.
constexpr char kTempMark[] = ".vopatmp-";
// A paper written in place (see writeInPlace) first gets its new bytes
// whole beside it under ".<name>.voparedo-XXXXXX", then its old bytes, its
// name and the trailer below, so that a writer killed in the middle leaves
// them where the next sweep of the folder finds them and finishes the
// write: only while the paper still holds what the write left of the two.
constexpr char kRedoMark[] = ".voparedo-";
constexpr char kRedoMagic[] = "VOPAREDO";
// Name size, old size, device, inode, magic.
constexpr qsizetype kRedoTrailerBytes = 4 + 8 + 8 + 8 + 8;
// The in-place write goes in pieces of this size.
constexpr qsizetype kInPlacePiece = 1 << 20;
constexpr qsizetype kTempRandom = 6;
constexpr qsizetype kTempNameBytes = 200;
// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

void setError(QString *error, const QString &path, int err)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
    errno = err;
}

// The devices whose file system refused a shared extent: they are not
// asked again, for asking costs a call per copy.
std::vector<dev_t> &cloneRefused()
{
    thread_local std::vector<dev_t> devices;
    return devices;
}

// The bytes of source into the empty target: a shared extent where the
// file system has them (Btrfs, XFS), so nothing is written twice, else
// copied in the kernel, else through a buffer; up to the end of source.
bool copyBytes(int source, int target, const struct stat &st)
{
    std::vector<dev_t> &refused = cloneRefused();
    if (std::find(refused.begin(), refused.end(), st.st_dev) == refused.end()) {
        if (::ioctl(target, FICLONE, source) == 0)
            return true;
        if (errno == EOPNOTSUPP || errno == ENOTTY)
            refused.push_back(st.st_dev);
    }
    for (off_t left = st.st_size; left > 0;) {
        const ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, size_t(left), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // not here (or the source got shorter): the buffer takes the rest
        left -= n;
    }
    static constexpr off_t kChunk = 1 << 20;
    QByteArray buffer(qsizetype(std::clamp<off_t>(st.st_size + 1, 1, kChunk)), Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || !WriteAll(target, buffer.constData(), n))
            return false;
    }
}

// The first bytes of a UTF-8 name, never cutting a character in two.
QByteArray nameStart(const QByteArray &name, qsizetype maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(name.at(end)) & 0xC0) == 0x80)
        --end;
    return name.left(end);
}

// Where a replacing write of path lands: a symbolic link (a link to a link
// too) is followed to its final target, which takes the new bytes while the
// link stays a link. A path that names nothing yet is a new file; a chain
// of links that ends at nothing (ENOENT) or never ends (ELOOP) is refused,
// so no file is made in a place the user never chose. path takes each step:
// it names the file reached, or the missing one.
bool followLinks(QByteArray &path)
{
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            return hops == 0;
        if (!S_ISLNK(st.st_mode))
            return true;
        QByteArray text(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
        if (n <= 0)
            return false;
        text.truncate(n);
        path = text.startsWith('/') ? text : folderOf(path) + '/' + text;
    }
    errno = ELOOP;
    return false;
}

// A file without write permission, or one Windows marks read-only, is
// never replaced (Windows refused to open it for writing; a rename here
// would not ask), not even by root. A file of the program's own (boxsOwn)
// that another member of a shared box wrote last is the box's, not that
// member's: only the mark refuses it, and the folder decides.
bool refusedReplacing(const QString &path, const QByteArray &target, QString *error, bool boxsOwn = false)
{
    struct stat st;
    if (::stat(target.constData(), &st) != 0)
        return false;
    int why = FileAttributes::isMarkedReadOnly(target, st) ? EACCES : 0;
    const bool othersOwn = boxsOwn && st.st_uid != ::geteuid();
    if (why == 0 && !othersOwn && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        why = errno;
    if (why == 0)
        return false;
    setError(error, path, why);
    return true;
}

qint64 secondsSince(const struct timespec &t)
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) - qint64(t.tv_sec);
}

void (*s_inPlacePieceWritten)() = nullptr;

// A folder opened once: the names of a write are taken in it, whatever
// happens to the path that led there meanwhile.
class Folder
{
public:
    explicit Folder(const QByteArray &path)
        : m_path(path)
        , m_fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const QByteArray &path() const { return m_path; }
    QByteArray pathOf(const QByteArray &name) const { return m_path + '/' + name; }

private:
    QByteArray m_path;
    int m_fd;
};

QByteArray randomLetters()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray letters(kTempRandom, Qt::Uninitialized);
    for (char &c : letters)
        c = kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return letters;
}

QByteArray hiddenName(const QByteArray &name, const char *mark, const QByteArray &letters)
{
    return '.' + nameStart(name, kTempNameBytes) + mark + letters;
}

// A hidden temporary file beside its target. It takes the target's name in
// one rename when it is committed, and is removed when it is not. While it
// lives its writer holds it locked, which tells a sweep it is not stale.
// It is made in the folder itself, exclusively and never through a link.
class TempFile
{
public:
    // name: the name in folder the file is to have.
    TempFile(const Folder &folder, const QByteArray &name)
        : m_folder(folder)
        , m_target(name)
    {
        for (int tries = 0; m_fd < 0 && tries < 100; ++tries) {
            m_letters = randomLetters();
            m_name = hiddenName(name, kTempMark, m_letters);
            m_fd = ::openat(folder.fd(), m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~TempFile()
    {
        if (m_fd < 0)
            return;
        const int err = errno;
        ::close(m_fd);
        // Its stick went away under it: the next settle there removes it.
        if (::unlinkat(m_folder.fd(), m_name.constData(), 0) != 0 && errno != ENOENT)
            NoReplaceRename::leftBehind(m_folder.pathOf(m_name));
        errno = err;
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Flushes the file (unless the caller will) and gives it the target's
    // name; without replace an existing target stays and errno says EEXIST.
    bool commit(bool replace, bool flush = true)
    {
        if (flush && ::fsync(m_fd) != 0)
            return false;
        if (!(replace ? ::renameat(m_folder.fd(), m_name.constData(), m_folder.fd(), m_target.constData()) == 0
                      : NoReplaceRename::rename(m_folder.pathOf(m_name), m_folder.pathOf(m_target))))
            return false;
        ::close(m_fd);
        m_fd = -1;
        if (flush)
            ::fsync(m_folder.fd());
        return true;
    }

    // Makes the file, which holds the new bytes, the record of an in-place
    // write of the target (old, the target's status; oldBytes, what it
    // holds): the old bytes and the trailer are added, the whole flushed,
    // and the file takes its redo name.
    bool becomeRedo(const struct stat &old, const QByteArray &oldBytes)
    {
        QByteArray trailer = oldBytes + m_target;
        trailer.resize(oldBytes.size() + m_target.size() + kRedoTrailerBytes);
        char *p = trailer.data() + oldBytes.size() + m_target.size();
        qToLittleEndian<quint32>(quint32(m_target.size()), p);
        qToLittleEndian<quint64>(quint64(oldBytes.size()), p + 4);
        qToLittleEndian<quint64>(quint64(old.st_dev), p + 12);
        qToLittleEndian<quint64>(quint64(old.st_ino), p + 20);
        std::memcpy(p + 28, kRedoMagic, 8);
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        if (end < 0 || !WriteAll(m_fd, trailer.constData(), trailer.size()) || ::fsync(m_fd) != 0)
            return false;
        const QByteArray redo = hiddenName(m_target, kRedoMark, m_letters);
        if (::renameat(m_folder.fd(), m_name.constData(), m_folder.fd(), redo.constData()) != 0)
            return false;
        m_name = redo;
        ::fsync(m_folder.fd());
        return true;
    }

    // Lets the file stay, unlocked, for the next sweep of its folder.
    void leave()
    {
        ::close(m_fd);
        m_fd = -1;
    }

private:
    const Folder &m_folder;
    QByteArray m_target;
    QByteArray m_name;
    QByteArray m_letters;
    int m_fd = -1;
};

// Takes room for size bytes in the file fd where the file system can, not
// changing what it holds: a full disk refuses before a byte is written.
bool reserveRoom(int fd, qsizetype size)
{
    return size == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0 || errno == EOPNOTSUPP;
}

// Writes data over the file fd from its start and cuts it there, in pieces,
// and flushes it.
bool writeInPlace(int fd, const QByteArray &data)
{
    for (qsizetype at = 0; at < data.size(); at += kInPlacePiece) {
        const qsizetype size = std::min(kInPlacePiece, data.size() - at);
        for (qsizetype done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd, data.constData() + at + done, size_t(size - done), off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        if (s_inPlacePieceWritten)
            s_inPlacePieceWritten();
    }
    return ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
}

// The paper name in folder opened (access: O_WRONLY or O_RDWR) for an
// in-place write, where it is still the plain file of device and inode:
// the open file, or -1.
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

// What lies at a name of a folder before a replacing write.
struct Old
{
    int fd = -1; // the plain file there, open for reading; -1 where there is none
    struct stat st {};
    ~Old()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool AtomicFile::isWriteProtected(const QString &path)
{
    return refusedReplacing(path, QFile::encodeName(path), nullptr);
}

QString AtomicFile::landingPath(const QString &path)
{
    QByteArray target = QFile::encodeName(path);
    followLinks(target);
    return QFile::decodeName(target);
}

bool AtomicFile::target(const QString &path, bool replace, Links links, QByteArray &target, QString *error)
{
    target = QFile::encodeName(path);
    if (!replace || links == Links::Replace || followLinks(target))
        return true;
    setError(error, path, errno);
    return false;
}

namespace {

// What lies at name in folder before a replacing write of path: a plain
// file is opened for what the new one keeps of it, once it is known it may
// be replaced. Anything else (a link in the place of a file of ours, where
// the link is not followed) is replaced by the rename, or refused by it.
// boxsOwn: the file is one of the program's own (see refusedReplacing).
// False, with errno and error set, where the write is refused.
bool openOld(const Folder &folder, const QByteArray &name, const QString &path, bool boxsOwn, Old &old,
             QString *error)
{
    if (::fstatat(folder.fd(), name.constData(), &old.st, AT_SYMLINK_NOFOLLOW) != 0) {
        old.st = {};
        if (errno == ENOENT)
            return true;
        setError(error, path, errno);
        return false;
    }
    if (!S_ISREG(old.st.st_mode))
        return true;
    if (refusedReplacing(path, folder.pathOf(name), error, boxsOwn))
        return false;
    old.fd = ::openat(folder.fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old.fd >= 0)
        ::fstat(old.fd, &old.st);
    return true;
}

bool isFile(const Old &old)
{
    return S_ISREG(old.st.st_mode);
}

// Gives the new file what the old one had: who may read and write it (its
// owner and group where this process can give them: the answer), its
// label, creation time and the marks Windows set on it.
bool keepWhatTheOldHad(const Old &old, int fd)
{
    const bool owned = FileAccess::carry(old.fd, old.st, fd);
    if (old.fd >= 0)
        FileAttributes::carry(old.fd, fd);
    return owned;
}

// The whole of the file open at fd, from its start: false where it cannot
// be read or holds more than maxBytes.
bool readFromStart(int fd, QByteArray &bytes, qint64 maxBytes)
{
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !file.seek(0))
        return false;
    WholeFile::Bytes read = WholeFile::read(file, maxBytes);
    bytes = std::move(read.bytes);
    return read.read();
}

// Writes data into the old file itself, whose owner or group the new file
// could not be given (another user's paper that this user may write): the
// new bytes, whole in temp, become its redo record first, with the old
// ones, so that a writer killed in the middle leaves them to the next
// sweep of the folder.
bool replaceInPlace(TempFile &temp, const Folder &folder, const QByteArray &name, const Old &old,
                    const QByteArray &data, quint32 windowsMarks)
{
    QByteArray oldBytes;
    if (!readFromStart(old.fd, oldBytes, kLargestPaperBytes))
        return false;
    const int fd = openSameFile(folder.fd(), name, O_WRONLY, old.st.st_dev, old.st.st_ino);
    if (fd < 0)
        return false;
    if (!reserveRoom(fd, data.size()) || !temp.becomeRedo(old.st, oldBytes)) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
    }
    if (!writeInPlace(fd, data)) {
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
    return paper.size() == was.size() && std::memcmp(paper.constData() + at, was.constData() + at, size_t(was.size() - at)) == 0;
}

// Finishes the in-place write whose record a killed writer of ours left in
// the folder: the paper it names, still the same file and still holding
// what the write left, gets the record's bytes, and the record goes. A
// record whose paper went, was replaced or was written by someone since
// stays, with the user's text in it.
bool settleRedo(int folderFd, const QByteArray &name)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st, now;
    bool settled = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
    QByteArray record;
    if (settled) {
        QFile file;
        settled = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        record = file.readAll();
    }
    const char *end = record.constData() + record.size();
    settled = settled && record.size() >= kRedoTrailerBytes && std::memcmp(end - 8, kRedoMagic, 8) == 0;
    if (settled) {
        const qint64 nameBytes = qFromLittleEndian<quint32>(end - kRedoTrailerBytes);
        const auto oldBytes = qint64(qFromLittleEndian<quint64>(end - 32));
        const auto device = dev_t(qFromLittleEndian<quint64>(end - 24));
        const auto inode = ino_t(qFromLittleEndian<quint64>(end - 16));
        const qint64 dataBytes = record.size() - kRedoTrailerBytes - nameBytes - oldBytes;
        const bool sizesFit = nameBytes >= 0 && oldBytes >= 0 && dataBytes >= 0;
        const QByteArray paper = sizesFit ? record.mid(dataBytes + oldBytes, nameBytes) : QByteArray();
        const QByteArray was = sizesFit ? record.mid(dataBytes, oldBytes) : QByteArray();
        record.truncate(std::max<qint64>(dataBytes, 0));
        const int paperFd = !sizesFit || paper.isEmpty() || paper.contains('/') || paper == "." || paper == ".."
            ? -1
            : openSameFile(folderFd, paper, O_RDWR, device, inode);
        settled = paperFd >= 0;
        QByteArray current;
        // Never longer than both texts where it is what the write left.
        settled = settled && readFromStart(paperFd, current, std::max(record.size(), was.size()))
            && leftByTheWrite(current, record, was);
        if (settled && current != record)
            settled = reserveRoom(paperFd, record.size()) && writeInPlace(paperFd, record);
        if (paperFd >= 0)
            ::close(paperFd);
    }
    settled = settled && ::unlinkat(folderFd, name.constData(), 0) == 0;
    ::close(fd);
    return settled;
}

} // namespace

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Follow, error);
}

bool AtomicFile::writeHidden(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Follow, error, FileAttributes::kHidden);
}

bool AtomicFile::writeOwn(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error);
}

bool AtomicFile::writeOwnHidden(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error, FileAttributes::kHidden);
}

QByteArray AtomicFile::readOwn(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QFile file;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
        && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!plain) {
        ::close(fd);
        return {};
    }
    return WholeFile::read(file).bytes;
}

bool AtomicFile::create(const QString &path, const QByteArray &data, QString *error, mode_t mode)
{
    return put(path, data, false, Links::Follow, error, 0, mode);
}

bool AtomicFile::writeOwnPrivate(const QString &path, const QByteArray &data, QString *error)
{
    return put(path, data, true, Links::Replace, error, 0, 0600, 0700);
}

bool AtomicFile::put(const QString &path, const QByteArray &data, bool replace, Links links, QString *error,
                     quint32 windowsMarks, mode_t newMode, mode_t modeLimit)
{
    QByteArray target;
    if (!AtomicFile::target(path, replace, links, target, error))
        return false;
    const Folder folder(folderOf(target));
    const QByteArray name = nameOf(target);
    Old old;
    if (!folder.isOpen()) {
        setError(error, path, errno);
        return false;
    }
    if (replace && !openOld(folder, name, path, links == Links::Replace, old, error))
        return false;
    TempFile temp(folder, name);
    if (!temp.isOpen() || !WriteAll(temp.fd(), data.constData(), data.size())) {
        setError(error, path, errno);
        return false;
    }
    bool owned = true;
    if (isFile(old)) {
        owned = keepWhatTheOldHad(old, temp.fd());
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(temp.fd(), newMode & ~mask);
    }
    struct stat made;
    if (::fstat(temp.fd(), &made) == 0 && (made.st_mode & ~modeLimit & 07777))
        ::fchmod(temp.fd(), made.st_mode & modeLimit);
    if (windowsMarks)
        FileAttributes::changeWindowsAttributes(temp.fd(), windowsMarks, 0);
    // The program's own files are the box's, not a colleague's paper: the
    // user's copy takes the name of the last member's, as the folder allows.
    const bool inPlace = !owned && links == Links::Follow;
    if (!(inPlace ? replaceInPlace(temp, folder, name, old, data, windowsMarks) : temp.commit(replace))) {
        setError(error, path, errno);
        return false;
    }
    sweepBesideLinkTarget(path, target);
    return true;
}

void AtomicFile::sweepBesideLinkTarget(const QString &path, const QByteArray &target)
{
    // The temporary of a write through a link lies beside the link's
    // target, often outside every box, where no scan of a box finds it: a
    // write through the link takes the stale ones of that target.
    if (target == QFile::encodeName(path))
        return;
    sweep(folderOf(target), nameStart(nameOf(target), kTempNameBytes), kStaleSeconds);
}

bool AtomicFile::copy(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::Same, Flush::Now, error);
}

bool AtomicFile::copyUnflushed(const QString &from, const QString &to, QString *error)
{
    return copyFile(from, to, false, Copy::Own, Flush::ByCaller, error);
}

bool AtomicFile::copyAsNew(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::AsNew, Flush::Now, error);
}

bool AtomicFile::copyOwn(const QString &from, const QString &to, bool replace, QString *error)
{
    return copyFile(from, to, replace, Copy::Own, Flush::Now, error);
}

bool AtomicFile::copyFile(const QString &from, const QString &to, bool replace, Copy kind, Flush flush,
                          QString *error)
{
    QByteArray target;
    if (!AtomicFile::target(to, replace, kind == Copy::Own ? Links::Replace : Links::Follow, target, error))
        return false;
    const Folder folder(folderOf(target));
    const QByteArray name = nameOf(target);
    Old old;
    if (!folder.isOpen()) {
        setError(error, to, errno);
        return false;
    }
    if (replace && !openOld(folder, name, to, kind == Copy::Own, old, error))
        return false;
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        setError(error, from, errno);
        return false;
    }
    struct stat st;
    TempFile temp(folder, name);
    bool ok = ::fstat(source, &st) == 0 && temp.isOpen() && copyBytes(source, temp.fd(), st);
    if (ok) {
        // The same file in another place keeps who may read and write it
        // (its owner and group where this process can give them); the
        // user's copy and the program's are their own, with the source's
        // permissions. All keep the last-write time, label and Windows'
        // marks; the creation time is the source's, or now for a new file.
        if (kind == Copy::Same)
            FileAccess::carry(source, st, temp.fd());
        else
            ::fchmod(temp.fd(), st.st_mode & 07777);
        FileAttributes::carry(source, temp.fd());
        if (kind == Copy::AsNew)
            FileAttributes::setCreationTime(temp.fd(), FileTime::now());
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(temp.fd(), times);
        ok = temp.commit(replace, flush == Flush::Now);
    }
    const int err = errno;
    ::close(source);
    if (!ok)
        setError(error, to, err);
    else
        sweepBesideLinkTarget(to, target);
    return ok;
}

bool AtomicFile::renameNoReplace(const QString &from, const QString &to, QString *error)
{
    if (NoReplaceRename::rename(QFile::encodeName(from), QFile::encodeName(to)))
        return true;
    setError(error, from, errno);
    return false;
}

namespace {

// Whether name ends with mark and the random letters after it.
bool hasMark(const QByteArray &name, const char *mark)
{
    const qsizetype markAt = name.size() - kTempRandom - qsizetype(std::strlen(mark));
    if (!name.startsWith('.') || markAt < 1 || !QByteArrayView(name).sliced(markAt).startsWith(mark))
        return false;
    for (const char c : QByteArrayView(name).last(kTempRandom)) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

// Whether a temporary or redo record name is that of a file whose name
// begins with stem (as far as the name keeps it).
bool isNamedFor(const QByteArray &name, const QByteArray &stem)
{
    const qsizetype rest = name.size() - 1 - stem.size() - kTempRandom;
    return name.startsWith('.' + stem)
        && (rest == qsizetype(sizeof kTempMark - 1) || rest == qsizetype(sizeof kRedoMark - 1));
}

} // namespace

bool AtomicFile::isTemporaryName(const QByteArray &name)
{
    return hasMark(name, kTempMark) || hasMark(name, kRedoMark);
}

bool AtomicFile::removeStaleTemporary(int folderFd, const QByteArray &name, qint64 minAgeSeconds)
{
    if (hasMark(name, kRedoMark))
        return settleRedo(folderFd, name); // whatever its age: no writer holds it
    if (!hasMark(name, kTempMark))
        return false;
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a plain file of ours that no writer holds, and still under that name.
    struct stat st, now;
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && secondsSince(st.st_mtim) >= minAgeSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev
        && now.st_ino == st.st_ino;
    const bool removed = stale && ::unlinkat(folderFd, name.constData(), 0) == 0;
    ::close(fd);
    return removed;
}

int AtomicFile::removeStaleTemporaries(const QString &folder, qint64 minAgeSeconds)
{
    return sweep(QFile::encodeName(folder), {}, minAgeSeconds);
}

int AtomicFile::sweep(const QByteArray &folder, const QByteArray &stem, qint64 minAgeSeconds)
{
    // The claims of killed writers first: a claim's source may be one of
    // the temporaries that go below.
    int removed = NoReplaceRename::settleClaims(folder);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return removed;
    // The names first: the folder is not changed while it is read.
    QList<QByteArray> names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryName(name) && (stem.isEmpty() || isNamedFor(name, stem)))
            names.append(name);
    }
    for (const QByteArray &name : std::as_const(names))
        removed += removeStaleTemporary(::dirfd(dir), name, minAgeSeconds) ? 1 : 0;
    ::closedir(dir);
    return removed;
}

void AtomicFile::watchInPlaceWrites(void (*pieceWritten)())
{
    s_inPlacePieceWritten = pieceWritten;
}
