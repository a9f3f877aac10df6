/*
 * Journals moves between file systems as files in the state folder's "moves" folder. A Flight
 * takes a file from its thread's pool (each file is kept under an exclusive flock) and writes the
 * entries there, with the first source's identity and both folders' places, as NUL-separated
 * fields flushed by fdatasync. The Flight's destructor empties the file and returns it to the
 * pool. At a later start, settleEach reads each non-empty file that no live thread locks, passes
 * the parsed Move to judge, and unlinks the file unless the outcome is Unreachable. watch installs
 * a hook that reach calls at Begun and Copied.
 */
#include "platform/MoveJournal.h"

#include "platform/DescriptorWrite.h"
#include "platform/EncodedPath.h"
#include "platform/FileTree.h"
#include "platform/StateFolder.h"
#include "platform/VolumeIdentity.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kFolder[] = "moves";
constexpr char kEntryEnd[] = ".move";
constexpr char kVersion[] = "1";
// A move holds a few entries of two paths each.
constexpr qsizetype kLongestFile = 1 << 20;
// The fields before the entries', and each entry's.
constexpr qsizetype kHeadFields = 12;
constexpr qsizetype kEntryFields = 3;

// A plain pointer set by watch and read by every mover thread through reach.
void (*g_watch)(MoveJournal::Stage) = nullptr;

void reach(MoveJournal::Stage stage)
{
    if (g_watch)
        g_watch(stage);
}

// The journal's files a thread holds for its moves, each under its flock:
// one is made the first time and serves each move after it; they go when
// the thread ends.
struct ThreadFiles
{
    struct File
    {
        int fd;
        QByteArray name; // its path
    };
    // Files that are empty and already locked, ready for this thread's next move.
    std::vector<File> free;

    ~ThreadFiles()
    {
        for (const File &file : free) {
            ::unlink(file.name.constData());
            ::close(file.fd);
        }
    }

    File take()
    {
        // A reused file keeps its name and its lock, so no new name needs flushing to the folder.
        if (!free.empty()) {
            File file = free.back();
            free.pop_back();
            return file;
        }
        const int folderFd = StateFolder::open(kFolder);
        if (folderFd < 0)
            return {-1, {}};
        File file{-1, {}};
        // Only a name clash (EEXIST) is retried; any other failure, or three clashes, returns fd
        // -1 and the move goes on unjournalled.
        for (int attempt = 0; attempt < 3 && file.fd < 0; ++attempt) {
            // The hex name ends in kEntryEnd so that settleEach picks it up.
            const QByteArray name = QByteArray::number(QRandomGenerator::system()->generate64(), 16) + kEntryEnd;
            file.fd = ::openat(folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            file.name = StateFolder::pathOf(kFolder) + '/' + name;
            if (file.fd < 0 && errno != EEXIST)
                break;
        }
        if (file.fd >= 0) {
            ::flock(file.fd, LOCK_EX);
            // Its name lasts before any move is written into it.
            ::fsync(folderFd);
        }
        ::close(folderFd);
        return file;
    }
};

// At thread exit the destructor unlinks and closes every pooled file; a file that is still
// unlinked but locked shows st_nlink 0 to settleEach.
thread_local ThreadFiles t_files;

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

QByteArray textOf(const MoveJournal::Move &move)
{
    QList<QByteArray> fields = {kVersion,
                                move.from.volume,
                                number(qint64(move.from.device)),
                                move.to.volume,
                                number(qint64(move.to.device)),
                                number(qint64(move.device)),
                                number(qint64(move.inode)),
                                number(move.size),
                                number(qint64(move.written.tv_sec)),
                                number(qint64(move.written.tv_nsec)),
                                number(move.entries.size()),
                                {}};
    for (const MoveJournal::Going &going : move.entries)
        fields << going.source << going.target << number(going.targetWasThere ? 1 : 0);
    // A path cannot contain NUL, so each path field splits back out exactly; read rejects text
    // that lacks the final NUL.
    return fields.join('\0') + '\0';
}

bool readNumber(const QByteArray &field, qint64 &out)
{
    bool ok = false;
    out = field.toLongLong(&ok);
    return ok;
}

bool read(const QByteArray &text, MoveJournal::Move &move)
{
    if (!text.endsWith('\0'))
        return false;
    const QList<QByteArray> fields = text.chopped(1).split('\0');
    qint64 fromDevice = 0, toDevice = 0, device = 0, inode = 0, seconds = 0, nanoseconds = 0, count = 0;
    // The field count must match exactly; for example, count 2 needs 12 + 6 = 18 fields, and count
    // 0 is refused.
    if (fields.size() < kHeadFields || fields[0] != kVersion || !readNumber(fields[2], fromDevice)
        || !readNumber(fields[4], toDevice) || !readNumber(fields[5], device) || !readNumber(fields[6], inode)
        || !readNumber(fields[7], move.size) || !readNumber(fields[8], seconds)
        || !readNumber(fields[9], nanoseconds) || !readNumber(fields[10], count) || count < 1
        || fields.size() != kHeadFields + kEntryFields * count)
        return false;
    move.from = {fields[1], dev_t(fromDevice)};
    move.to = {fields[3], dev_t(toDevice)};
    move.device = dev_t(device);
    move.inode = ino_t(inode);
    move.written = {time_t(seconds), long(nanoseconds)};
    for (qsizetype i = kHeadFields; i < fields.size(); i += kEntryFields) {
        // Only the text "1" marks a target that was there; any other value reads as false.
        const MoveJournal::Going going{fields[i], fields[i + 1], fields[i + 2] == "1"};
        // An entry with a relative path makes the whole file unreadable, so settleEach forgets it.
        if (!going.source.startsWith('/') || !going.target.startsWith('/'))
            return false;
        move.entries.append(going);
    }
    return true;
}

} // namespace

MoveJournal::Place MoveJournal::placeOf(const QByteArray &folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0)
        return {};
    return {VolumeIdentity::of(folder), st.st_dev};
}

MoveJournal::Flight::Flight(const QStringList &sources, const QStringList &targets)
{
    // errno is restored at the end so that a caller checking its own failure is not misled by the
    // journal's calls.
    const int err = errno;
    Move move;
    struct stat st;
    // Pairs are taken up to the shorter list.
    for (qsizetype i = 0; i < sources.size() && i < targets.size(); ++i) {
        const QByteArray target = StateFolder::absolute(QFile::encodeName(targets[i]));
        // Whether the target already existed is judged here, before any copy starts.
        move.entries.append({StateFolder::absolute(QFile::encodeName(sources[i])), target,
                             ::lstat(target.constData(), &st) == 0});
    }
    // Without a first source to lstat, nothing is journalled and m_fd stays -1, so the destructor
    // does nothing.
    if (!move.entries.isEmpty() && ::lstat(move.entries[0].source.constData(), &st) == 0) {
        move.device = st.st_dev;
        move.inode = st.st_ino;
        move.size = st.st_size;
        move.written = st.st_mtim;
        move.from = placeOf(EncodedPath::folderOf(move.entries[0].source));
        move.to = placeOf(EncodedPath::folderOf(move.entries[0].target));
        const ThreadFiles::File file = t_files.take();
        m_fd = file.fd;
        m_name = file.name;
        const QByteArray text = textOf(move);
        if (m_fd >= 0
            && !(text.size() <= kLongestFile && ::ftruncate(m_fd, 0) == 0 && WriteAll(m_fd, text.constData(), text.size(), 0)
                 && ::fdatasync(m_fd) == 0)) {
            ::ftruncate(m_fd, 0);
            t_files.free.push_back({m_fd, m_name});
            m_fd = -1;
        }
    }
    errno = err;
    reach(Stage::Begun);
}

MoveJournal::Flight::~Flight()
{
    if (m_fd < 0)
        return;
    const int err = errno;
    // An empty file holds no move; it need not last before the next step.
    ::ftruncate(m_fd, 0);
    t_files.free.push_back({m_fd, m_name});
    errno = err;
}

void MoveJournal::Flight::copied()
{
    reach(Stage::Copied);
}

void MoveJournal::watch(void (*stage)(Stage))
{
    g_watch = stage;
}

void MoveJournal::settleEach(Outcome (*judge)(const Move &, void *), void *context)
{
    const int folderFd = StateFolder::open(kFolder, StateFolder::Missing::Leave);
    if (folderFd < 0)
        return;
    for (const QByteArray &name : FileTree::names(folderFd).value_or(QList<QByteArray>())) {
        // Only names of the pattern that take produces are considered.
        if (name.startsWith('.') || !name.endsWith(kEntryEnd))
            continue;
        const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // One its mover still holds is under way; one another settle took
        // meanwhile is gone from the journal once held.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        Outcome outcome = Outcome::Settled;
        // A file not owned by this user, not regular, empty, or too long skips judge and keeps the
        // Settled outcome, so it is unlinked.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size > 0 && st.st_size <= kLongestFile) {
            QByteArray text(qsizetype(st.st_size), Qt::Uninitialized);
            Move move;
            // A short read or failed parse also leaves the outcome Settled.
            if (::pread(fd, text.data(), size_t(text.size()), 0) == text.size() && read(text, move))
                outcome = judge(move, context);
        }
        // An Unreachable file stays in the folder for the next start.
        if (outcome == Outcome::Settled)
            ::unlinkat(folderFd, name.constData(), 0);
        ::close(fd);
    }
    ::close(folderFd);
}
