#include "platform/NoReplaceRename.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_withoutLinks{false};
std::atomic<void (*)()> g_claimed{nullptr};

// The claim is made right after its record: one whose last change lies
// further from the record's is another program's (exFAT keeps the time in
// steps of two seconds).
constexpr time_t kClaimSeconds = 2;

int renameNoReplaceCall(const char *from, const char *to)
{
    if (g_withoutLinks) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int linkCall(const char *from, const char *to)
{
    if (g_withoutLinks) {
        errno = EPERM;
        return -1;
    }
    return ::link(from, to);
}

// Answers of a file system that has no hard links, or none for this file.
bool noHardLinks(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

bool sameEntry(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

QByteArray nameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// The claim of a file: while it is still the empty file made, it is ours.
class FileClaim
{
public:
    explicit FileClaim(const QByteArray &path)
        : m_path(path)
        , m_fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
    }
    ~FileClaim()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileClaim(const FileClaim &) = delete;
    FileClaim &operator=(const FileClaim &) = delete;

    bool made() const { return m_fd >= 0; }
    bool stillOurs() const
    {
        struct stat held, named;
        return ::fstat(m_fd, &held) == 0 && held.st_size == 0
            && ::lstat(m_path.constData(), &named) == 0 && sameEntry(held, named);
    }
    void withdraw() const
    {
        if (stillOurs())
            ::unlink(m_path.constData());
    }

private:
    QByteArray m_path;
    int m_fd;
};

// The record of a claim: what is to take the name, and the name. It lives,
// locked, until the rename has taken place or the claim is withdrawn.
class ClaimRecord
{
public:
    ClaimRecord(const QByteArray &from, const QByteArray &to)
        : m_fd(AtomicFile::openTemporary(to, NoReplaceRename::kRecordMark, m_path))
    {
        const QByteArray text =
            QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(from)))) + '\0'
            + nameOf(to);
        if (m_fd >= 0 && ::write(m_fd, text.constData(), size_t(text.size())) != text.size()) {
            const int err = errno;
            end();
            errno = err == 0 ? ENOSPC : err;
        }
    }
    ~ClaimRecord() { end(); }
    ClaimRecord(const ClaimRecord &) = delete;
    ClaimRecord &operator=(const ClaimRecord &) = delete;

    bool made() const { return m_fd >= 0; }

    // The source and the claimed name a record holds.
    static bool read(int fd, QByteArray &from, QByteArray &name)
    {
        char buffer[2 * PATH_MAX];
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
        const QByteArray text = n > 0 ? QByteArray(buffer, n) : QByteArray();
        const qsizetype zero = text.indexOf('\0');
        if (zero <= 0)
            return false;
        from = text.left(zero);
        name = text.mid(zero + 1);
        return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
    }

private:
    void end()
    {
        if (m_fd < 0)
            return;
        const int err = errno;
        ::unlink(m_path.constData());
        ::close(m_fd);
        m_fd = -1;
        errno = err;
    }

    QByteArray m_path;
    int m_fd;
};

void announceClaim()
{
    if (void (*claimed)() = g_claimed.load())
        claimed();
}

// Takes the name to by a claim, then puts from in its place.
bool claimAndRename(const QByteArray &from, const QByteArray &to, bool folder)
{
    const ClaimRecord record(from, to);
    if (!record.made())
        return false;
    if (folder) {
        if (::mkdir(to.constData(), 0700) != 0)
            return false;
        announceClaim();
        // A folder that someone filled meanwhile is never replaced (ENOTEMPTY).
        if (::rename(from.constData(), to.constData()) == 0)
            return true;
        const int err = errno;
        ::rmdir(to.constData());
        errno = err;
        return false;
    }
    const FileClaim claim(to);
    if (!claim.made())
        return false;
    announceClaim();
    if (!claim.stillOurs()) {
        errno = EEXIST;
        return false;
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    const int err = errno;
    claim.withdraw();
    errno = err;
    return false;
}

} // namespace

bool NoReplaceRename::rename(const QByteArray &from, const QByteArray &to)
{
    if (renameNoReplaceCall(from.constData(), to.constData()) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return false;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        if (linkCall(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        if (!noHardLinks(errno))
            return false;
    }
    return claimAndRename(from, to, folder);
}

void NoReplaceRename::undoClaim(int folderFd, int recordFd, const struct stat &record)
{
    QByteArray from, name;
    if (!ClaimRecord::read(recordFd, from, name))
        return;
    // A rename that took place leaves nothing to undo: its source has gone.
    // A temporary of ours went its own way (a sweep may have taken it first).
    struct stat st;
    if (!AtomicFile::isTemporaryName(nameOf(from)) && ::lstat(from.constData(), &st) != 0)
        return;
    struct stat claim;
    if (::fstatat(folderFd, name.constData(), &claim, AT_SYMLINK_NOFOLLOW) != 0 || claim.st_uid != record.st_uid
        || std::abs(claim.st_mtim.tv_sec - record.st_mtim.tv_sec) > kClaimSeconds)
        return;
    if (S_ISDIR(claim.st_mode))
        ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR); // only when empty
    else if (S_ISREG(claim.st_mode) && claim.st_size == 0)
        ::unlinkat(folderFd, name.constData(), 0);
}

void NoReplaceRename::actWithoutLinks(bool on, void (*claimed)())
{
    g_withoutLinks = on;
    g_claimed = claimed;
}
