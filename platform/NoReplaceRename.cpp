#include "platform/NoReplaceRename.h"

#include "platform/AtomicFile.h"
#include "platform/ClaimJournal.h"
#include "platform/DiskIdentity.h"
#include "platform/EncodedPath.h"
#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Claim = ClaimJournal::Claim;
using Outcome = ClaimJournal::Outcome;

std::atomic<bool> g_withoutLinks{false};
std::atomic<bool> g_respellingIgnored{false};
std::atomic<void (*)()> g_claimed{nullptr};
std::atomic<void (*)()> g_renamed{nullptr};

// A claim's last-write time: an even second (FAT keeps steps of two) of
// the 1980s, drawn at random, which tells it from every paper.
constexpr qint64 kMarkerFirst = 315964800; // 1980-01-06
constexpr quint64 kMarkerSteps = 10 * 365 * 24 * 3600 / 2;

qint64 newMarker() { return kMarkerFirst + 2 * qint64(QRandomGenerator::system()->bounded(kMarkerSteps)); }

// A claim whose own time never reached its stick has the time it was made:
// at most this long after the entry was written (and a FAT time may be up
// to two seconds before it).
constexpr qint64 kClaimMadeWithin = 10;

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

int respellCall(const char *from, const char *to) { return g_respellingIgnored ? 0 : ::rename(from, to); }

// Answers of a file system that has no hard links, or none for this file.
bool noHardLinks(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

// Answers that say a name holds nothing, rather than that it cannot be reached.
bool gone(int err) { return err == ENOENT || err == ENOTDIR; }

bool sameEntry(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

using EncodedPath::folderOf;
using EncodedPath::nameOf;

QByteArray absolute(const QByteArray &path)
{
    return QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(path))));
}

// The names folder lists that equal name in any case.
QList<QByteArray> namesLike(const QByteArray &folder, const QByteArray &name)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    const QString wanted = QFile::decodeName(name);
    while (const struct dirent *entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name).compare(wanted, Qt::CaseInsensitive) == 0)
            names.append(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

void announce(const std::atomic<void (*)()> &hook)
{
    if (void (*run)() = hook.load())
        run();
}

// The claim of a file: while it is still the empty file made, it is ours.
class FileClaim
{
public:
    FileClaim(const QByteArray &path, qint64 marker)
        : m_path(path)
        , m_fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        const struct timespec times[2] = {{time_t(marker), 0}, {time_t(marker), 0}};
        if (m_fd >= 0)
            ::futimens(m_fd, times);
    }
    ~FileClaim()
    {
        const int err = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        errno = err;
    }
    FileClaim(const FileClaim &) = delete;
    FileClaim &operator=(const FileClaim &) = delete;

    bool made() const { return m_fd >= 0; }

    // What the claimed name holds: the claim, another's file, or what
    // cannot be told (its stick went away; errno says so).
    enum class Holds { Claim, Another, Unknown };
    Holds holds() const
    {
        struct stat held, named;
        if (::fstat(m_fd, &held) != 0)
            return Holds::Unknown;
        if (::lstat(m_path.constData(), &named) != 0) {
            // Its name gone while the claim still has one: its folder went
            // (renamed away, or its stick pulled out) with the claim in it.
            return gone(errno) && held.st_nlink == 0 ? Holds::Another : Holds::Unknown;
        }
        return held.st_size == 0 && sameEntry(held, named) ? Holds::Claim : Holds::Another;
    }
    // Takes the claim away while it is ours; false when that cannot be
    // told or done, which leaves it to the sweep.
    bool withdraw() const
    {
        switch (holds()) {
        case Holds::Claim: return ::unlink(m_path.constData()) == 0 || gone(errno);
        case Holds::Another: return true;
        case Holds::Unknown: break;
        }
        return false;
    }

private:
    QByteArray m_path;
    int m_fd;
};

// Whether folder is the top folder of a mounted file system.
bool isMountTop(const QByteArray &folder)
{
    struct stat top, below;
    return ::stat(folder.constData(), &top) == 0 && ::stat((folder + "/..").constData(), &below) == 0
        && top.st_dev != below.st_dev;
}

// Whether the folder of a claim can be reached: there, and still on its
// file system where that was mounted on it.
bool reachable(const Claim &claim)
{
    struct stat st;
    const QByteArray folder = folderOf(claim.name);
    return ::stat(folder.constData(), &st) == 0 && (!claim.atMountTop || isMountTop(folder));
}

Claim claimOf(const QByteArray &from, const QByteArray &to, Claim::Kind kind)
{
    Claim claim;
    claim.kind = kind;
    claim.madeAt = ::time(nullptr);
    claim.name = absolute(to);
    claim.source = absolute(from);
    claim.atMountTop = isMountTop(folderOf(claim.name));
    claim.volume = VolumeIdentity::of(folderOf(claim.name));
    claim.disk = DiskIdentity::of(folderOf(claim.name));
    return claim;
}

Claim claimOf(const QByteArray &from, const QByteArray &to, const struct stat &source)
{
    Claim claim = claimOf(from, to, S_ISDIR(source.st_mode) ? Claim::Kind::Folder : Claim::Kind::File);
    claim.marker = newMarker();
    claim.sourceSize = source.st_size;
    claim.sourceTime = source.st_mtim;
    return claim;
}

// No claim is made without its entry: where the journal refuses it, the
// rename is refused too.
bool refusedEntry(const ClaimJournal::Entry &entry)
{
    if (entry.made())
        return false;
    errno = ENOLCK;
    return true;
}

// Takes the name to by a claim, then puts from in its place.
bool claimAndRename(const QByteArray &from, const QByteArray &to, const struct stat &source)
{
    const Claim claim = claimOf(from, to, source);
    ClaimJournal::Entry entry(claim);
    if (refusedEntry(entry))
        return false;
    if (claim.kind == Claim::Kind::Folder) {
        if (::mkdir(to.constData(), 0700) != 0)
            return false;
        const struct timespec times[2] = {{time_t(claim.marker), 0}, {time_t(claim.marker), 0}};
        ::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
        announce(g_claimed);
        // A folder that someone filled meanwhile is never replaced (ENOTEMPTY).
        if (::rename(from.constData(), to.constData()) == 0) {
            announce(g_renamed);
            return true;
        }
        const int err = errno;
        if (::rmdir(to.constData()) != 0 && !gone(errno))
            entry.keep();
        errno = err;
        return false;
    }
    const FileClaim fileClaim(to, claim.marker);
    if (!fileClaim.made())
        return false;
    announce(g_claimed);
    const FileClaim::Holds holds = fileClaim.holds();
    if (holds == FileClaim::Holds::Claim && ::rename(from.constData(), to.constData()) == 0) {
        announce(g_renamed);
        return true;
    }
    // Written into or replaced meanwhile: the name is another's.
    const int err = holds == FileClaim::Holds::Another ? EEXIST : errno;
    if (!fileClaim.withdraw())
        entry.keep();
    errno = err;
    return false;
}

// A hidden name in the entry's folder that nothing else has: the
// respelling's way.
QByteArray hiddenNameBeside(const QByteArray &to)
{
    return folderOf(absolute(to)) + "/.vopaname-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

// Renames from to its own name in another spelling: in place, else (the
// system refused or ignored it) by way of a hidden name, journalled so that
// a kill on the way leaves the entry under one of its names.
bool respell(const QByteArray &from, const QByteArray &to)
{
    if (respellCall(from.constData(), to.constData()) == 0) {
        if (namesLike(folderOf(absolute(to)), nameOf(to)).contains(nameOf(to)))
            return true;
    } else if (gone(errno)) {
        return false;
    }
    Claim claim = claimOf(from, to, Claim::Kind::Respelling);
    claim.via = hiddenNameBeside(to);
    ClaimJournal::Entry entry(claim);
    if (refusedEntry(entry) || !NoReplaceRename::rename(from, claim.via))
        return false;
    if (NoReplaceRename::rename(claim.via, to))
        return true;
    const int err = errno;
    if (!NoReplaceRename::rename(claim.via, from))
        entry.keep();
    errno = err;
    return false;
}

Outcome removed(int result)
{
    if (result == 0)
        return Outcome::Undone;
    return gone(errno) || errno == ENOTEMPTY || errno == EEXIST ? Outcome::Settled : Outcome::Unreachable;
}

// Whether named was made as the claim was: the time a claim has where its
// own time never reached the stick.
bool madeWithClaim(const Claim &claim, const struct stat &named)
{
    const qint64 made = named.st_mtim.tv_sec;
    return claim.madeAt > 0 && made >= claim.madeAt - 2 && made <= claim.madeAt + kClaimMadeWithin;
}

// Whether folder holds nothing (or cannot be read).
bool holdsNothing(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return true;
    bool empty = true;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Whether the empty entry at the claimed name may be the source itself,
// renamed there, with another empty entry made since in the source's
// place: only a source that held nothing can be, and it keeps its time.
// A source that held something is never the empty claim, however close
// their times (a new paper's text and its claim are written in the same
// second, which is all a FAT time tells).
bool mayBeTheSourceRenamed(const Claim &claim, const struct stat &named, const struct stat &source)
{
    if (sameEntry(named, source))
        return true;
    const bool heldNothing =
        claim.kind == Claim::Kind::Folder ? holdsNothing(claim.source) : claim.sourceSize == 0;
    return heldNothing && sameTime(named.st_mtim, source.st_mtim);
}

// Whether the claim's source stands where it stood, as it was, and is not
// what the claimed name shows: then the rename never took place.
bool sourceStaysBeside(const Claim &claim, const struct stat &named, const struct stat &source)
{
    const bool folder = claim.kind == Claim::Kind::Folder;
    return (folder ? S_ISDIR(source.st_mode) : S_ISREG(source.st_mode) && source.st_size == claim.sourceSize)
        && sameTime(source.st_mtim, claim.sourceTime) && !mayBeTheSourceRenamed(claim, named, source);
}

Outcome judgeClaimed(const Claim &claim)
{
    struct stat named, source;
    if (!reachable(claim))
        return Outcome::Unreachable; // the stick is not there (now)
    if (::lstat(claim.name.constData(), &named) != 0)
        return gone(errno) ? Outcome::Settled : Outcome::Unreachable;
    const bool isFolder = claim.kind == Claim::Kind::Folder;
    if (isFolder ? !S_ISDIR(named.st_mode) : !S_ISREG(named.st_mode) || named.st_size != 0)
        return Outcome::Settled; // the rename took place, or another program wrote there
    // The claim, by its own time; or an empty entry made as the claim was,
    // while the source stayed where it was (a stick pulled out before the
    // time was set). An empty paper made at another time, after the claim
    // went elsewhere, is the user's.
    if (named.st_mtim.tv_sec != claim.marker) {
        if (claim.source.isEmpty() || !madeWithClaim(claim, named))
            return Outcome::Settled;
        if (::lstat(claim.source.constData(), &source) != 0)
            return gone(errno) ? Outcome::Settled : Outcome::Unreachable;
        if (!sourceStaysBeside(claim, named, source))
            return Outcome::Settled;
    }
    return removed(isFolder ? ::rmdir(claim.name.constData()) : ::unlink(claim.name.constData()));
}

// A respelling stopped halfway leaves the entry under the hidden name: it
// takes the name it was to have, else its own again.
Outcome judgeRespelling(const Claim &claim)
{
    struct stat st;
    if (!reachable(claim))
        return Outcome::Unreachable;
    if (::lstat(claim.source.constData(), &st) == 0)
        return Outcome::Settled; // it never left its name, or has its new one
    if (!gone(errno))
        return Outcome::Unreachable;
    if (::lstat(claim.via.constData(), &st) != 0)
        return gone(errno) ? Outcome::Settled : Outcome::Unreachable;
    if (NoReplaceRename::rename(claim.via, claim.name) || NoReplaceRename::rename(claim.via, claim.source))
        return Outcome::Undone;
    return Outcome::Unreachable;
}

// A temporary of ours its writer could not remove: whatever holds its name
// (of our temporaries' form, random) is that copy.
Outcome judgeTemporary(const Claim &claim)
{
    struct stat st;
    if (!reachable(claim))
        return Outcome::Unreachable;
    if (::lstat(claim.name.constData(), &st) != 0)
        return gone(errno) ? Outcome::Settled : Outcome::Unreachable;
    if (!S_ISREG(st.st_mode) || !AtomicFile::isTemporaryName(nameOf(claim.name)))
        return Outcome::Settled;
    return removed(::unlink(claim.name.constData()));
}

Outcome judge(const Claim &claim)
{
    switch (claim.kind) {
    case Claim::Kind::Respelling: return judgeRespelling(claim);
    case Claim::Kind::Temporary: return judgeTemporary(claim);
    case Claim::Kind::File:
    case Claim::Kind::Folder: break;
    }
    return judgeClaimed(claim);
}

} // namespace

bool NoReplaceRename::rename(const QByteArray &from, const QByteArray &to)
{
    if (renameNoReplaceCall(from.constData(), to.constData()) == 0)
        return true;
    const int err = errno;
    if ((err == EEXIST || err == EINVAL) && isOwnName(from, to))
        return respell(from, to);
    errno = err;
    if (err != EINVAL)
        return false;
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        if (linkCall(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return true;
        }
        if (!noHardLinks(errno))
            return false;
    }
    return claimAndRename(from, to, st);
}

bool NoReplaceRename::renameAt(int fromFolder, const QByteArray &fromName, int toFolder, const QByteArray &toName,
                               const QByteArray &fromPath, const QByteArray &toPath)
{
    if (!g_withoutLinks
        && ::renameat2(fromFolder, fromName.constData(), toFolder, toName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Not here, or the entry's own name in another spelling.
    if (g_withoutLinks || errno == EINVAL || errno == EEXIST)
        return rename(fromPath, toPath);
    return false;
}

bool NoReplaceRename::isOwnName(const QByteArray &from, const QByteArray &to)
{
    const QByteArray fromPath = absolute(from), toPath = absolute(to);
    const QByteArray fromName = nameOf(fromPath), toName = nameOf(toPath);
    if (folderOf(fromPath) != folderOf(toPath) || fromName == toName
        || QFile::decodeName(fromName).compare(QFile::decodeName(toName), Qt::CaseInsensitive) != 0)
        return false;
    // Found under the new spelling, which the folder does not list: the
    // system compared without regard to case, and found from's entry.
    struct stat st;
    return ::lstat(toPath.constData(), &st) == 0 && namesLike(folderOf(toPath), toName) == QList{fromName};
}

bool NoReplaceRename::isOtherSpelling(const QByteArray &pathIn)
{
    const QByteArray path = absolute(pathIn);
    const QByteArray name = nameOf(path);
    const QString spelled = QFile::decodeName(name);
    QString other = spelled.toUpper();
    if (other == spelled)
        other = spelled.toLower();
    // A name without case has no other spelling; and where its other case
    // finds nothing, the system tells case apart and found this name. Only
    // then is the folder read.
    struct stat st;
    const QByteArray folder = folderOf(path);
    const QByteArray otherPath = (folder == "/" ? folder : folder + '/') + QFile::encodeName(other);
    if (other == spelled || ::lstat(otherPath.constData(), &st) != 0)
        return false;
    const QList<QByteArray> names = namesLike(folder, name);
    return !names.isEmpty() && !names.contains(name);
}

void NoReplaceRename::leftBehind(const QByteArray &temporary)
{
    Claim claim;
    claim.kind = Claim::Kind::Temporary;
    claim.name = claim.source = absolute(temporary);
    claim.madeAt = ::time(nullptr);
    ClaimJournal::Entry entry(claim);
    entry.keep();
}

int NoReplaceRename::settleClaims(const QByteArray &folder)
{
    return ClaimJournal::settle(folder.isEmpty() ? QByteArray() : absolute(folder), judge);
}

void NoReplaceRename::actWithoutLinks(bool on, void (*claimed)(), void (*renamed)())
{
    g_withoutLinks = on;
    g_claimed = claimed;
    g_renamed = renamed;
}

void NoReplaceRename::ignoreRespelling(bool on)
{
    g_respellingIgnored = on;
}
