#include "platform/TempJournal.h"

#include "platform/DescriptorWrite.h"
#include "platform/FileTree.h"
#include "platform/StateFolder.h"

#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFolder[] = "temps";
constexpr char kEntryEnd[] = ".temp";
constexpr char kVersion[] = "1";
// An entry holds a path and a name.
constexpr qsizetype kLongestEntry = 2 * 4096 + 256;

QByteArray entryName(const QByteArray &letters)
{
    return letters + kEntryEnd;
}

struct Record
{
    QByteArray folder;
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
};

bool read(int fd, Record &record)
{
    QByteArray bytes(kLongestEntry, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    if (n <= 0)
        return false;
    const QList<QByteArray> fields = bytes.left(n).split('\0');
    bool deviceRead = false, inodeRead = false;
    if (fields.size() != 6 || fields[0] != kVersion || !fields[5].isEmpty())
        return false;
    record.folder = fields[1];
    record.name = fields[2];
    record.device = dev_t(fields[3].toULongLong(&deviceRead));
    record.inode = ino_t(fields[4].toULongLong(&inodeRead));
    return deviceRead && inodeRead && record.folder.startsWith('/') && !record.name.isEmpty()
        && !record.name.contains('/');
}

// An entry of the journal that no writer holds, locked by this process:
// its descriptor, or -1 (missing, held, or not the user's own entry).
int takeLeftEntry(int folderFd, const QByteArray &name)
{
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    // Still in the journal once held: the sweep that held it before may
    // have forgotten it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_uid != ::geteuid() || st.st_nlink == 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the entry held as fd, where its name is still that entry.
void forgetEntry(int folderFd, const QByteArray &name, int fd)
{
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::fstatat(folderFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlinkat(folderFd, name.constData(), 0);
}

} // namespace

TempJournal::Entry::Entry(const QByteArray &letters)
{
    const int err = errno;
    const int folderFd = StateFolder::open(kFolder);
    if (folderFd >= 0) {
        m_name = entryName(letters);
        m_fd = ::openat(folderFd, m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        m_taken = m_fd < 0 && errno == EEXIST;
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
        ::close(folderFd);
    }
    errno = err;
}

TempJournal::Entry::~Entry()
{
    if (m_fd < 0)
        return;
    const int err = errno;
    // Removed while still held, so that no sweep meanwhile takes it for
    // one a killed writer left.
    const int folderFd = StateFolder::open(kFolder, StateFolder::Missing::Leave);
    if (folderFd >= 0) {
        forgetEntry(folderFd, m_name, m_fd);
        ::close(folderFd);
    }
    ::close(m_fd);
    errno = err;
}

void TempJournal::Entry::record(const QByteArray &folder, const QByteArray &name, int fd)
{
    struct stat st;
    if (m_fd < 0 || ::fstat(fd, &st) != 0)
        return;
    const int err = errno;
    const QByteArray text = QByteArray(kVersion) + '\0' + StateFolder::absolute(folder) + '\0' + name + '\0'
        + QByteArray::number(quint64(st.st_dev)) + '\0' + QByteArray::number(quint64(st.st_ino)) + '\0';
    WriteAll(m_fd, text);
    errno = err;
}

TempJournal::Left::Left(const QByteArray &letters, const struct stat &st)
{
    m_folderFd = StateFolder::open(kFolder, StateFolder::Missing::Leave);
    if (m_folderFd < 0)
        return;
    m_name = entryName(letters);
    m_fd = takeLeftEntry(m_folderFd, m_name);
    Record record;
    if (m_fd >= 0 && !(read(m_fd, record) && record.device == st.st_dev && record.inode == st.st_ino)) {
        ::close(m_fd);
        m_fd = -1;
    }
}

TempJournal::Left::~Left()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

void TempJournal::Left::forget()
{
    if (m_fd >= 0)
        forgetEntry(m_folderFd, m_name, m_fd);
}

int TempJournal::settle(Remove remove)
{
    const int folderFd = StateFolder::open(kFolder, StateFolder::Missing::Leave);
    if (folderFd < 0)
        return 0;
    int removed = 0;
    for (const QByteArray &name : FileTree::names(folderFd).value_or(QList<QByteArray>())) {
        if (name.startsWith('.') || !name.endsWith(kEntryEnd))
            continue;
        const int fd = takeLeftEntry(folderFd, name);
        if (fd < 0)
            continue;
        // An entry its writer had not named a temporary in yet, or one
        // whose folder is gone, goes as it is.
        Record record;
        if (read(fd, record)) {
            const int temporaryFolder = ::open(record.folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (temporaryFolder >= 0) {
                removed += remove(temporaryFolder, record.name, record.device, record.inode) ? 1 : 0;
                ::close(temporaryFolder);
            }
        }
        forgetEntry(folderFd, name, fd);
        ::close(fd);
    }
    ::close(folderFd);
    return removed;
}
