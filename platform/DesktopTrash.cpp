#include "platform/DesktopTrash.h"

#include "platform/AtomicFile.h"
#include "platform/DescriptorWrite.h"
#include "platform/EncodedPath.h"
#include "platform/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
// The longest name in the trash whose note still fits the system's limit.
constexpr qsizetype kLongestName = NAME_MAX - qsizetype(sizeof kInfoSuffix - 1);
// A longer run after the last dot is no extension to keep.
constexpr qsizetype kLongestExtension = 32;
// Numbers tried for a name before the trash counts as full.
constexpr int kNumbers = 1000;

// A folder's descriptor, closed when it goes.
class Folder
{
public:
    Folder() = default;
    explicit Folder(int fd) : m_fd(fd) {}
    Folder(Folder &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Folder &operator=(Folder &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A trash: its folder, and its "files" and "info" open.
struct Trash
{
    QByteArray path;
    Folder files;
    Folder info;
};

// A sub-folder of at, made (0700) where it is missing, opened without
// following a link; with ownOnly it must be this user's.
Folder subFolder(int at, const char *name, bool ownOnly)
{
    if (::mkdirat(at, name, 0700) != 0 && errno != EEXIST)
        return Folder();
    Folder folder(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return folder;
    struct stat st;
    if (::fstat(folder.fd(), &st) != 0)
        return Folder();
    if (ownOnly && st.st_uid != ::getuid()) {
        errno = EPERM;
        return Folder();
    }
    return folder;
}

// The trash whose folder is open as root: its "files" and "info".
std::optional<Trash> openTrash(const QByteArray &path, Folder root)
{
    if (!root.valid())
        return std::nullopt;
    Trash trash{path, subFolder(root.fd(), "files", true), Folder()};
    if (!trash.files.valid())
        return std::nullopt;
    trash.info = subFolder(root.fd(), "info", true);
    if (!trash.info.valid())
        return std::nullopt;
    return trash;
}

std::optional<Trash> openHomeTrash()
{
    const QByteArray path = QFile::encodeName(DesktopTrash::homeTrash());
    // The home's trash is the user's own, wherever a link of theirs puts it.
    QDir().mkpath(QFile::decodeName(EncodedPath::folderOf(path)));
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return openTrash(path, Folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
}

QByteArray uidName() { return QByteArray::number(::getuid()); }

// "$top/.Trash/<uid>" where "$top/.Trash" is a real folder with the sticky
// bit, which the administrator made for every user.
// (base: the top's path without its last slash, empty for the root.)
std::optional<Trash> sharedTopTrash(const QByteArray &base, const Folder &topFolder)
{
    Folder shared(::openat(topFolder.fd(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!shared.valid() || ::fstat(shared.fd(), &st) != 0 || !(st.st_mode & S_ISVTX))
        return std::nullopt;
    const QByteArray uid = uidName();
    return openTrash(base + "/.Trash/" + uid, subFolder(shared.fd(), uid.constData(), true));
}

std::optional<Trash> topTrash(const QByteArray &top)
{
    const Folder topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder.valid())
        return std::nullopt;
    const QByteArray base = top == "/" ? QByteArray() : top;
    if (std::optional<Trash> shared = sharedTopTrash(base, topFolder))
        return shared;
    const QByteArray own = ".Trash-" + uidName();
    return openTrash(base + '/' + own, subFolder(topFolder.fd(), own.constData(), true));
}

std::optional<dev_t> deviceOf(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// The device the home's trash is or will be made on: that of its nearest
// folder there is.
std::optional<dev_t> homeTrashDevice()
{
    QByteArray path = QFile::encodeName(DesktopTrash::homeTrash());
    for (;;) {
        if (const std::optional<dev_t> device = deviceOf(path))
            return device;
        if (errno != ENOENT || path == "/" || path == ".")
            return std::nullopt;
        path = EncodedPath::folderOf(path);
    }
}

// The top of the file system that holds folder (an absolute path without
// links): the last folder above it on the same device.
QByteArray topOf(const QByteArray &folder, dev_t device)
{
    QByteArray top = folder;
    while (top != "/") {
        const QByteArray above = EncodedPath::folderOf(top);
        if (deviceOf(above) != device)
            break;
        top = above;
    }
    return top;
}

QByteArray noteText(const QByteArray &notedPath, const QByteArray &deletionDate)
{
    return "[Trash Info]\nPath=" + notedPath.toPercentEncoding("/") + "\nDeletionDate=" + deletionDate + '\n';
}

QByteArray deletionDateNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
}

enum class Claim { Made, Taken, Failed };

// The note for name, made exclusively; with flush it is on the disk when
// this returns, else the caller syncs the notes of a group together.
Claim writeNote(const Trash &trash, const QByteArray &name, const QByteArray &text, bool flush)
{
    const QByteArray note = name + kInfoSuffix;
    const int fd = ::openat(trash.info.fd(), note.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            0600);
    if (fd < 0)
        return errno == EEXIST ? Claim::Taken : Claim::Failed;
    const bool written = WriteAll(fd, text) && (!flush || ::fsync(fd) == 0);
    const int err = errno;
    ::close(fd);
    if (written)
        return Claim::Made;
    ::unlinkat(trash.info.fd(), note.constData(), 0);
    errno = err;
    return Claim::Failed;
}

// The entry into the trash's "files" under name, never over an entry there.
// Only this user writes into that folder, and its note claimed the name: a
// file system without a no-replace rename is asked first.
Claim moveIn(const QByteArray &entry, const Trash &trash, const QByteArray &name)
{
    if (::renameat2(AT_FDCWD, entry.constData(), trash.files.fd(), name.constData(), RENAME_NOREPLACE) == 0)
        return Claim::Made;
    if (errno == EEXIST)
        return Claim::Taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Claim::Failed;
    struct stat st;
    if (::fstatat(trash.files.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Claim::Taken;
    if (errno != ENOENT)
        return Claim::Failed;
    return ::renameat(AT_FDCWD, entry.constData(), trash.files.fd(), name.constData()) == 0 ? Claim::Made
                                                                                            : Claim::Failed;
}

// A refusal with its reason; a step that failed without one counts as an
// error of the disk.
DesktopTrash::Outcome failed(int err) { return {false, QString(), err ? err : EIO}; }

// The trash of one file system, opened once for all the entries it takes.
struct Place
{
    std::optional<Trash> trash;
    int errorNumber = 0; // why it cannot be used
    // What the notes leave out of an entry's path: nothing in the home's
    // trash, the top and its slash in another file system's, so that the
    // entry goes back wherever the stick is mounted next.
    qsizetype notedFrom = 0;
};

// Many entries into their trashes: each folder's place is found once, each
// trash opened once, and the notes of a group of entries are made durable
// together before any of those entries moves.
class Trashing
{
public:
    // holdNotes: the trashes are held (a shared lock on their "info") while
    // their notes wait for their entries, so that no settling of notes
    // takes them for a killed trashing's.
    explicit Trashing(const std::function<bool(qsizetype)> &goOn, bool holdNotes = true)
        : m_goOn(goOn)
        , m_holdNotes(holdNotes)
    {
    }

    QList<DesktopTrash::Outcome> putAll(const QStringList &paths)
    {
        m_outcomes = QList<DesktopTrash::Outcome>(paths.size(), failed(ECANCELED));
        for (qsizetype start = 0; start < paths.size(); start += kGroup) {
            if (!mayGo(start))
                return m_outcomes;
            std::vector<Entry> group;
            for (qsizetype i = start; i < std::min(paths.size(), start + kGroup); ++i) {
                if (std::optional<Entry> entry = prepare(i, paths[i]))
                    group.push_back(std::move(*entry));
            }
            if (!putGroup(group))
                return m_outcomes;
        }
        return m_outcomes;
    }

private:
    // Entries whose notes are synced together: few enough that a stop
    // waits for no more than one sync, many enough that the syncs cost
    // little beside the moves.
    static constexpr qsizetype kGroup = 256;

    // An entry made ready to go.
    struct Entry
    {
        qsizetype index = 0;
        QByteArray original; // its whole path, the folder without links
        QByteArray name;
        const Place *place = nullptr;
        bool isFolder = false;
        int number = 0;     // of the name its note claimed
        QByteArray claimed; // that name
    };

    bool mayGo(qsizetype index)
    {
        if (!m_goOn || m_goOn(index))
            return true;
        for (qsizetype i = index; i < m_outcomes.size(); ++i)
            m_outcomes[i] = failed(ECANCELED);
        return false;
    }

    std::optional<Entry> prepare(qsizetype index, const QString &pathIn)
    {
        const QFileInfo info(QDir::cleanPath(QFileInfo(pathIn).absoluteFilePath()));
        struct stat st;
        if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0)
            return refuse(index, errno);
        const auto [folderPath, place] = placeOf(info.path());
        if (!place)
            return refuse(index, folderPath.isEmpty() ? ENOENT : errno);
        if (!place->trash)
            return refuse(index, place->errorNumber);
        Entry entry;
        entry.index = index;
        entry.name = QFile::encodeName(info.fileName());
        entry.original = (folderPath == "/" ? QByteArray() : folderPath) + '/' + entry.name;
        entry.place = place;
        entry.isFolder = S_ISDIR(st.st_mode);
        return entry;
    }

public:
    // The folder without links (the note's path and the top of its file
    // system are where the entry really is) and the trash its entries go
    // to; no place where the folder cannot be read (errno says why).
    std::pair<QByteArray, const Place *> placeOf(const QString &folder)
    {
        const auto known = m_folders.constFind(folder);
        if (known != m_folders.constEnd())
            return *known;
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        std::pair<QByteArray, const Place *> found{QFile::encodeName(canonical), nullptr};
        const std::optional<dev_t> device = canonical.isEmpty() ? std::nullopt : deviceOf(found.first);
        if (!device)
            return found;
        if (!m_homeDeviceKnown) {
            m_homeDevice = homeTrashDevice();
            m_homeDeviceKnown = true;
        }
        const QByteArray top = m_homeDevice == device ? QByteArray() : topOf(found.first, *device);
        found.second = placeAt(top);
        m_folders.insert(folder, found);
        return found;
    }

private:
    std::nullopt_t refuse(qsizetype index, int err)
    {
        m_outcomes[index] = failed(err);
        return std::nullopt;
    }

    // The trash of the home (top empty) or of the file system whose top
    // that is.
    const Place *placeAt(const QByteArray &top)
    {
        const auto known = m_places.find(top);
        if (known != m_places.end())
            return &known->second;
        Place place;
        place.trash = top.isEmpty() ? openHomeTrash() : topTrash(top);
        place.errorNumber = place.trash ? 0 : (errno ? errno : EIO);
        if (place.trash && m_holdNotes)
            ::flock(place.trash->info.fd(), LOCK_SH);
        place.notedFrom = top.isEmpty() ? 0 : top == "/" ? 1 : top.size() + 1;
        return &m_places.emplace(top, std::move(place)).first->second;
    }

    // The group's notes first, made durable together (each on its own
    // where the group is one entry), then the entries beside them. False
    // where a stop left the rest.
    bool putGroup(std::vector<Entry> &group)
    {
        const QByteArray date = deletionDateNow();
        const bool flushEach = group.size() == 1;
        std::vector<Entry *> claimed;
        for (Entry &entry : group) {
            if (claim(entry, date, 1, flushEach))
                claimed.push_back(&entry);
        }
        if (!flushEach) {
            if (const int err = syncNotes(claimed)) {
                for (Entry *entry : claimed)
                    unclaim(*entry, err);
                return true;
            }
        }
        for (size_t at = 0; at < claimed.size(); ++at) {
            if (!mayGo(claimed[at]->index)) {
                for (size_t rest = at; rest < claimed.size(); ++rest)
                    unclaim(*claimed[rest], ECANCELED);
                return false;
            }
            move(*claimed[at], date);
        }
        return true;
    }

    // A note for the entry under the first free name from number on.
    bool claim(Entry &entry, const QByteArray &date, int from, bool flush)
    {
        const Trash &trash = *entry.place->trash;
        const QByteArray text = noteText(entry.original.mid(entry.place->notedFrom), date);
        for (int number = from; number <= kNumbers; ++number) {
            const QByteArray name = DesktopTrash::trashName(entry.name, number, entry.isFolder);
            const Claim note = writeNote(trash, name, text, flush);
            if (note == Claim::Taken)
                continue;
            if (note == Claim::Failed) {
                refuse(entry.index, errno);
                return false;
            }
            entry.number = number;
            entry.claimed = name;
            return true;
        }
        refuse(entry.index, EEXIST);
        return false;
    }

    void unclaim(const Entry &entry, int err)
    {
        ::unlinkat(entry.place->trash->info.fd(), (entry.claimed + kInfoSuffix).constData(), 0);
        m_outcomes[entry.index] = failed(err);
    }

    // One sync of each file system whose trash took notes; the first
    // failure's reason, else 0.
    static int syncNotes(const std::vector<Entry *> &claimed)
    {
        std::vector<const Place *> synced;
        for (const Entry *entry : claimed) {
            if (std::find(synced.begin(), synced.end(), entry->place) != synced.end())
                continue;
            synced.push_back(entry->place);
            if (::syncfs(entry->place->trash->info.fd()) != 0)
                return errno ? errno : EIO;
        }
        return 0;
    }

    // The entry beside its note; a name an entry took meanwhile (one
    // without a note) moves it on to the next number, whose note is
    // flushed on its own before it moves.
    void move(Entry &entry, const QByteArray &date)
    {
        const Trash &trash = *entry.place->trash;
        for (;;) {
            const Claim moved = moveIn(entry.original, trash, entry.claimed);
            if (moved == Claim::Made) {
                m_outcomes[entry.index] = {true, QFile::decodeName(trash.path + "/files/" + entry.claimed), 0};
                return;
            }
            const int err = errno;
            unclaim(entry, err);
            if (moved == Claim::Failed || !claim(entry, date, entry.number + 1, true))
                return;
        }
    }

    const std::function<bool(qsizetype)> &m_goOn;
    const bool m_holdNotes;
    QList<DesktopTrash::Outcome> m_outcomes;
    QHash<QString, std::pair<QByteArray, const Place *>> m_folders;
    std::map<QByteArray, Place> m_places;
    std::optional<dev_t> m_homeDevice;
    bool m_homeDeviceKnown = false;
};

// The largest note read: a path's bytes percent-encoded, and the rest.
constexpr qsizetype kLargestNote = 3 * PATH_MAX + 256;

// The original path a note of this user's names (percent-decoded), read
// without following a link; empty for anything else. note: its status.
QByteArray notedPath(int infoFd, const QByteArray &name, struct stat &note)
{
    const int fd = ::openat(infoFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text;
    if (::fstat(fd, &note) == 0 && S_ISREG(note.st_mode) && note.st_uid == ::getuid() && note.st_size <= kLargestNote) {
        text.resize(qsizetype(note.st_size));
        const ssize_t n = ::read(fd, text.data(), size_t(text.size()));
        text.truncate(n < 0 ? 0 : n);
    }
    ::close(fd);
    if (!text.startsWith("[Trash Info]\n"))
        return {};
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("Path="))
            return QByteArray::fromPercentEncoding(line.mid(5));
    }
    return {};
}

// The names of the notes in the trash's "info".
QList<QByteArray> noteNames(const Trash &trash)
{
    QList<QByteArray> names;
    for (const QByteArray &name : FileTree::names(trash.info.fd()).value_or(QList<QByteArray>())) {
        if (name.size() > qsizetype(sizeof kInfoSuffix - 1) && name.endsWith(kInfoSuffix))
            names.append(name);
    }
    return names;
}

bool entryIsMissing(const Trash &trash, const QByteArray &entry)
{
    struct stat st;
    return ::fstatat(trash.files.fd(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

} // namespace

int DesktopTrash::settleNotes(const QString &folder)
{
    const std::function<bool(qsizetype)> noStop;
    Trashing trashing(noStop, false);
    const auto [canonical, place] = trashing.placeOf(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!place || !place->trash)
        return 0;
    const Trash &trash = *place->trash;
    // A trashing of ours under way holds notes whose entries come next.
    if (::flock(trash.info.fd(), LOCK_EX | LOCK_NB) != 0)
        return 0;
    // Its entries' notes name "<folder>/<name>", as the trashing wrote them.
    const QByteArray noted = ((canonical == "/" ? QByteArray() : canonical) + '/').mid(place->notedFrom);
    int removed = 0;
    for (const QByteArray &name : noteNames(trash)) {
        const QByteArray entry = name.chopped(qsizetype(sizeof kInfoSuffix - 1));
        if (!entryIsMissing(trash, entry))
            continue;
        struct stat note {};
        const QByteArray path = notedPath(trash.info.fd(), name, note);
        if (!path.startsWith(noted) || path.indexOf('/', noted.size()) >= 0 || path.size() == noted.size())
            continue;
        // Still that note, and still without its entry.
        struct stat now;
        if (::fstatat(trash.info.fd(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == note.st_dev
            && now.st_ino == note.st_ino && entryIsMissing(trash, entry)
            && ::unlinkat(trash.info.fd(), name.constData(), 0) == 0)
            ++removed;
    }
    ::flock(trash.info.fd(), LOCK_UN);
    return removed;
}

QString DesktopTrash::homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

QByteArray DesktopTrash::trashName(const QByteArray &name, int number, bool isFolder)
{
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf('.');
    const bool hasExtension = dot > 0 && name.size() - dot <= kLongestExtension;
    const QByteArray extension = hasExtension ? name.mid(dot) : QByteArray();
    QByteArray stem = hasExtension ? name.left(dot) : name;
    const QByteArray numbered = number > 1 ? " (" + QByteArray::number(number) + ')' : QByteArray();
    const qsizetype room = kLongestName - numbered.size() - extension.size();
    if (stem.size() > room) {
        // Cut before a character, never inside one (UTF-8).
        qsizetype cut = room;
        for (int back = 0; back < 3 && cut > 0 && (uchar(stem[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        stem.truncate(cut);
    }
    return stem + numbered + extension;
}

DesktopTrash::Outcome DesktopTrash::put(const QString &path)
{
    return putAll({path}).constFirst();
}

QList<DesktopTrash::Outcome> DesktopTrash::putAll(const QStringList &paths, const std::function<bool(qsizetype)> &goOn)
{
    return Trashing(goOn).putAll(paths);
}

bool DesktopTrash::takeBack(const QString &trashed, const QString &original)
{
    if (!AtomicFile::renameNoReplace(trashed, original))
        return false;
    // The note lies in "info" beside "files", named after the entry.
    const QFileInfo entry(trashed);
    QFile::remove(QFileInfo(entry.path()).path() + QStringLiteral("/info/") + entry.fileName()
                  + QLatin1String(kInfoSuffix));
    return true;
}
