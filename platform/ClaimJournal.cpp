#include "platform/ClaimJournal.h"

#include "platform/DiskIdentity.h"
#include "platform/EncodedPath.h"
#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kEntryEnd[] = ".claim";
// Entries of older builds lack the claim's device (version 3; this one
// keeps it after the volume, in the same field), its volume too (version
// 2), and the time the claim was made too (version 1).
constexpr char kVersion[] = "4";
constexpr char kVersionWithoutDisk[] = "3";
constexpr char kVersionWithoutVolume[] = "2";
constexpr char kVersionWithoutTime[] = "1";
// An entry holds three paths and a few numbers.
constexpr qsizetype kLongestEntry = 3 * PATH_MAX + 256;

using EncodedPath::folderOf;
using EncodedPath::nameOf;

thread_local int t_lastRefusal = 0;

// The volume a folder lies on, and the device that holds it.
struct Place
{
    QByteArray volume;
    QByteArray disk;

    static Place of(const QByteArray &folder) { return {VolumeIdentity::of(folder), DiskIdentity::of(folder)}; }

    // Whether this is where claim was made, as far as it recorded that: a
    // stick's image written to another stick has the serial number of the
    // claim's, not its device. Where the volume is not there (a stick
    // pulled out) it is not.
    bool holds(const ClaimJournal::Claim &claim) const
    {
        return (claim.volume.isEmpty() || claim.volume == volume) && (claim.disk.isEmpty() || claim.disk == disk);
    }
};

QByteArray text(const ClaimJournal::Claim &claim)
{
    const QList<QByteArray> fields = {kVersion,
                                      QByteArray::number(int(claim.kind)),
                                      QByteArray::number(claim.marker),
                                      QByteArray::number(claim.sourceSize),
                                      QByteArray::number(qint64(claim.sourceTime.tv_sec)),
                                      QByteArray::number(qint64(claim.sourceTime.tv_nsec)),
                                      QByteArray::number(int(claim.atMountTop)),
                                      claim.name,
                                      claim.source,
                                      claim.via,
                                      QByteArray::number(claim.madeAt),
                                      claim.volume + '\n' + claim.disk};
    QByteArray joined;
    for (const QByteArray &field : fields)
        joined += field + '\0';
    return joined;
}

bool number(const QByteArray &field, qint64 &out)
{
    bool ok = false;
    out = field.toLongLong(&ok);
    return ok;
}

bool read(const QByteArray &text, ClaimJournal::Claim &claim)
{
    QList<QByteArray> fields = text.split('\0');
    const QByteArray version = fields.value(0);
    if (version == kVersionWithoutTime)
        fields.insert(10, "0");
    if (version == kVersionWithoutTime || version == kVersionWithoutVolume)
        fields.insert(11, QByteArray());
    qint64 kind = 0, seconds = 0, nanoseconds = 0, atMountTop = 0;
    if (fields.size() != 13
        || (version != kVersion && version != kVersionWithoutDisk && version != kVersionWithoutVolume
            && version != kVersionWithoutTime)
        || !fields[12].isEmpty()
        || !number(fields[1], kind) || !number(fields[10], claim.madeAt) || kind < 0
        || kind > int(ClaimJournal::Claim::Kind::Temporary) || !number(fields[2], claim.marker)
        || !number(fields[3], claim.sourceSize) || !number(fields[4], seconds) || !number(fields[5], nanoseconds)
        || !number(fields[6], atMountTop))
        return false;
    claim.kind = ClaimJournal::Claim::Kind(kind);
    claim.sourceTime = {time_t(seconds), long(nanoseconds)};
    claim.atMountTop = atMountTop != 0;
    claim.name = fields[7];
    claim.source = fields[8];
    claim.via = fields[9];
    // The volume's identity holds no line end; the device's follows it.
    const qsizetype end = version == kVersion ? fields[11].indexOf('\n') : -1;
    claim.volume = end < 0 ? fields[11] : fields[11].left(end);
    claim.disk = end < 0 ? QByteArray() : fields[11].mid(end + 1);
    const bool respelling = claim.kind == ClaimJournal::Claim::Kind::Respelling;
    return claim.name.startsWith('/') && claim.source.startsWith('/') && respelling == claim.via.startsWith('/');
}

// The journal's folder, made private to the user where it is missing.
bool makeFolder(const QByteArray &folder)
{
    QDir().mkpath(QFile::decodeName(folderOf(folder)));
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

ClaimJournal::Claim ClaimJournal::relocated(const Claim &claim, const QByteArray &folder)
{
    const QByteArray was = folderOf(claim.name);
    const auto moved = [&](const QByteArray &path) {
        return folderOf(path) == was ? folder + '/' + nameOf(path) : QByteArray();
    };
    Claim there = claim;
    there.name = moved(claim.name);
    there.source = moved(claim.source);
    there.via = claim.via.isEmpty() ? QByteArray() : moved(claim.via);
    return there;
}

int ClaimJournal::lastRefusal()
{
    return t_lastRefusal;
}

QByteArray ClaimJournal::folder()
{
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = QFile::encodeName(QDir::homePath()) + "/.local/state";
    return state + "/Qel/Vopa/claims";
}

ClaimJournal::Entry::Entry(const Claim &claim)
{
    const int err = errno;
    const QByteArray folder = ClaimJournal::folder();
    const int folderFd = makeFolder(folder) ? ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    const QByteArray bytes = text(claim);
    // A sweep that met the entry before its writer held it took it for one
    // a killed writer left empty: the writer makes another.
    int refusal = folderFd >= 0 ? 0 : errno;
    for (int attempt = 0; folderFd >= 0 && attempt < 3 && m_fd < 0; ++attempt) {
        const QByteArray name = QByteArray::number(QRandomGenerator::system()->generate64(), 16) + kEntryEnd;
        const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        refusal = errno;
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        ::flock(fd, LOCK_EX);
        struct stat st;
        const ssize_t n = ::write(fd, bytes.constData(), size_t(bytes.size()));
        const bool written = n == bytes.size() && ::fdatasync(fd) == 0;
        // A short write is a full disk's.
        refusal = written ? EEXIST : n >= 0 && n < bytes.size() ? ENOSPC : errno;
        if (written && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            m_fd = fd;
            m_path = folder + '/' + name;
            ::fsync(folderFd);
            break;
        }
        ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
        if (!written)
            break;
    }
    if (folderFd >= 0)
        ::close(folderFd);
    t_lastRefusal = m_fd >= 0 ? 0 : refusal;
    errno = m_fd >= 0 ? err : refusal;
}

ClaimJournal::Entry::~Entry()
{
    if (m_fd < 0)
        return;
    const int err = errno;
    if (!m_kept)
        ::unlink(m_path.constData());
    ::close(m_fd);
    errno = err;
}

int ClaimJournal::settle(const QByteArray &folder, Outcome (*judge)(const Claim &))
{
    DIR *dir = ::opendir(ClaimJournal::folder().constData());
    if (!dir)
        return 0;
    QList<QByteArray> names;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && name.endsWith(kEntryEnd))
            names.append(name);
    }
    int undone = 0;
    // Whether folder lies on the volume and device a claim was made on,
    // both recorded (asked once).
    std::optional<Place> place;
    const auto inPlaceOf = [&](const Claim &claim) {
        if (!place)
            place = Place::of(folder);
        return !claim.volume.isEmpty() && !claim.disk.isEmpty() && place->holds(claim);
    };
    // Settles one entry; false when another holds it (with wait, once that
    // one lets go).
    const auto settleEntry = [&](const QByteArray &name, bool wait) {
        const int fd = ::openat(::dirfd(dir), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return true;
        if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // Only an entry still in the journal (its writer may have let go).
        struct stat st;
        if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            return true;
        }
        QByteArray bytes(kLongestEntry, Qt::Uninitialized);
        const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
        Claim claim;
        const bool readable = S_ISREG(st.st_mode) && n > 0 && read(bytes.left(n), claim);
        Outcome outcome = Outcome::Settled;
        if (!readable)
            outcome = Outcome::Settled;
        else if (folder.isEmpty() || folderOf(claim.name) == folder)
            outcome = Place::of(folderOf(claim.name)).holds(claim) ? judge(claim) : Outcome::Unreachable;
        else if (!inPlaceOf(claim) || (outcome = judge(relocated(claim, folder))) != Outcome::Undone)
            outcome = Outcome::Unreachable; // its own place may still hold it
        if (outcome != Outcome::Unreachable)
            ::unlinkat(::dirfd(dir), name.constData(), 0);
        undone += outcome == Outcome::Undone ? 1 : 0;
        ::close(fd);
        return true;
    };
    QList<QByteArray> held;
    for (const QByteArray &name : std::as_const(names)) {
        if (!settleEntry(name, false))
            held.append(name);
    }
    // The settle of every folder runs apart from the window: an entry a
    // writer or a folder's settle holds meanwhile is waited for, last.
    if (folder.isEmpty()) {
        for (const QByteArray &name : std::as_const(held))
            settleEntry(name, true);
    }
    ::closedir(dir);
    return undone;
}
