#include "platform/FileOps.h"

#include "platform/AtomicFile.h"
#include "platform/DesktopTrash.h"
#include "platform/EncodedPath.h"
#include "platform/FileTree.h"
#include "platform/MoveJournal.h"
#include "platform/NoReplaceRename.h"
#include "platform/WindowsName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Status = FileOps::Status;
using Question = FileOps::Question;
using Answer = FileOps::Answer;

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// Unreachable: the system cannot say (a stick whose driver is gone answers
// ENOTCONN or EIO); errno keeps its answer.
enum class Kind { Missing, Unreachable, File, Folder, Link, Other };

Kind kindOf(const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return Kind::File;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    return Kind::Other;
}

Kind kindOf(const QString &path)
{
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreachable;
    return kindOf(st);
}

QString systemError(const QString &path, int err)
{
    return FileTree::describe(encoded(path), err);
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// What a link holds, as written (a relative link stays relative).
QByteArray linkText(const QString &path)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(encoded(path).constData(), text.data(), size_t(text.size()));
    text.truncate(n < 0 ? 0 : n);
    return text;
}

// Removes a file, a link (not what it points to) or a whole folder, by
// descriptor: a link, or a folder put in the place of one listed, is
// never followed and stops the removal (FileTree).
bool removeTree(const QString &path, QString *error)
{
    return FileTree::remove(path, error);
}

// Whether an entry of that kind is missing (refused, ENOENT) or out of
// the system's reach (failed, with its reason); result says which.
bool notThere(const QString &path, Kind kind, FileOps::Result &result)
{
    if (kind != Kind::Missing && kind != Kind::Unreachable)
        return false;
    result.errorNumber = kind == Kind::Missing ? ENOENT : errno;
    result.status = kind == Kind::Missing ? Status::Refused : Status::Failed;
    result.error = systemError(path, result.errorNumber);
    return true;
}

// Whether folder is a folder to put entries in; result says why not.
bool isTargetFolder(const QString &folder, FileOps::Result &result)
{
    struct stat st;
    const bool reached = ::stat(encoded(folder).constData(), &st) == 0;
    const int err = errno;
    if (reached && S_ISDIR(st.st_mode))
        return true;
    if (!reached && err != ENOENT && err != ENOTDIR) {
        result.status = Status::Failed;
        result.errorNumber = err;
        result.error = systemError(folder, err);
        return false;
    }
    result.status = Status::Refused;
    result.error = QStringLiteral("%1: 送り先のフォルダが存在しません。").arg(folder);
    result.errorNumber = ENOENT;
    return false;
}

// The companion that goes with the entry at path: a folder there under
// the name the options give it. Only a file (or a link) has one.
QString companionOf(const FileOps::Options &options, const QString &path, Kind kind)
{
    if (!options.companion || (kind != Kind::File && kind != Kind::Link))
        return {};
    const QString companion = options.companion(path);
    return !companion.isEmpty() && QFileInfo(companion).isDir() ? companion : QString();
}

// The listed companions of listed entries, each with its entry's place in
// the list: they go with their entries, never on their own.
QHash<QString, qsizetype> listedCompanions(const QStringList &paths, const FileOps::Options &options)
{
    QHash<QString, qsizetype> listed;
    if (!options.companion)
        return listed;
    const QSet<QString> names(paths.begin(), paths.end());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString companion = companionOf(options, paths[i], kindOf(paths[i]));
        if (!companion.isEmpty() && names.contains(companion))
            listed.insert(companion, i);
    }
    return listed;
}

// A listed companion's result: what became of its entry.
FileOps::Result companionResult(const QString &companion, const FileOps::Result &entry)
{
    FileOps::Result result = entry;
    result.source = companion;
    result.target = entry.companion;
    result.companion.clear();
    return result;
}

// Entries into the desktop's trash together, each with its companion
// just before it, one outcome per entry. A pair never parts: the entry
// goes wherever its companion went without being asked again, an entry
// whose companion stayed comes back to it, and a companion whose entry
// stayed comes back to that.
QList<DesktopTrash::Outcome> trashAll(const QStringList &paths, const QStringList &companions,
                                      const std::function<bool(qsizetype)> &goOn)
{
    QStringList list;
    QList<qsizetype> entryOf;     // for each of the list, its entry
    QList<qsizetype> companionAt; // for each entry, its companion's place in the list, or -1
    for (qsizetype k = 0; k < paths.size(); ++k) {
        companionAt.append(companions[k].isEmpty() ? -1 : list.size());
        if (!companions[k].isEmpty()) {
            list.append(companions[k]);
            entryOf.append(k);
        }
        list.append(paths[k]);
        entryOf.append(k);
    }
    const QList<DesktopTrash::Outcome> outcomes = DesktopTrash::putAll(list, [&](qsizetype n) {
        return (n > 0 && entryOf[n - 1] == entryOf[n]) || goOn(entryOf[n]);
    });
    QList<DesktopTrash::Outcome> results;
    for (qsizetype n = 0; n < list.size(); ++n) {
        if (n + 1 < list.size() && entryOf[n + 1] == entryOf[n])
            continue; // a companion: its entry answers for it
        const qsizetype k = entryOf[n];
        DesktopTrash::Outcome entry = outcomes[n];
        if (companionAt[k] >= 0) {
            const DesktopTrash::Outcome &folder = outcomes[companionAt[k]];
            if (folder.done && !entry.done)
                DesktopTrash::takeBack(folder.trashed, companions[k]);
            else if (!folder.done && entry.done && DesktopTrash::takeBack(entry.trashed, paths[k]))
                entry = folder;
        }
        results.append(entry);
    }
    return results;
}

// An entry deleted for good with its companion, the companion first: an
// entry whose companion could not go whole stays with what is left of it.
bool removeWith(const QString &path, const QString &companion, QString *error)
{
    return (companion.isEmpty() || removeTree(companion, error)) && removeTree(path, error);
}

// The outcome of one step: Taken when the target name was claimed in the
// meantime (the caller picks the next free name).
enum class Step { Done, Taken, Failed };

Step stepFrom(bool ok) { return ok ? Step::Done : errno == EEXIST ? Step::Taken : Step::Failed; }

// A failed step, with its reason in words; errno is kept for the caller.
Step failure(const QString &path, QString *error)
{
    const int err = errno;
    if (error)
        *error = systemError(path, err);
    errno = err;
    return stepFrom(false);
}

using Folder = FileTree::Folder;

// An entry's place: the folder it is in, open, and its name there as
// bytes. Below the entries of a list every place is reached from its
// folder's descriptor, never by a path (FileTree), and every name is
// carried as its bytes.
struct Spot
{
    std::shared_ptr<const Folder> folder;
    QByteArray name;

    QByteArray encodedPath() const { return folder->pathOf(name); }
    QString path() const { return QFile::decodeName(encodedPath()); }
    Spot named(const QByteArray &other) const { return {folder, other}; }
};

std::shared_ptr<const Folder> shared(Folder folder) { return std::make_shared<const Folder>(std::move(folder)); }

// The place of an entry of a list, or of its target: the folder the path
// names (a folder the user chose; its links followed) and the last name.
Spot spotOf(const QString &path)
{
    const QByteArray bytes = encoded(path);
    return {shared(Folder::open(EncodedPath::folderOf(bytes))), EncodedPath::nameOf(bytes)};
}

Kind kindOf(const Spot &spot)
{
    struct stat st;
    if (!FileTree::statAt(*spot.folder, spot.name, st))
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreachable;
    return kindOf(st);
}

// The first of name, name (2), ... that is free in target's folder, and
// whose companion's name is free too where the entry has one.
Spot freeSpotFor(const Spot &target, const QByteArray &name, bool isFolder,
                 const std::function<QString(const QString &)> &companion)
{
    // A name the system cannot answer for ends the search: what is done
    // there fails with the system's reason.
    const auto taken = [&](const Spot &spot) {
        const Kind kind = kindOf(spot);
        const Kind companionKind = companion ? kindOf(companion(spot.path())) : Kind::Missing;
        return (kind != Kind::Missing && kind != Kind::Unreachable)
            || (companionKind != Kind::Missing && companionKind != Kind::Unreachable);
    };
    const QString fileName = QFile::decodeName(name);
    Spot spot = target.named(name);
    for (int n = 2; taken(spot); ++n)
        spot = target.named(encoded(FileOps::numberedName(fileName, n, isFolder)));
    return spot;
}

// Renames an entry of one open folder into another, never over anything.
bool renameNoReplace(const Spot &from, const Spot &to)
{
    return NoReplaceRename::renameAt(from.folder->fd(), from.name, to.folder->fd(), to.name, from.encodedPath(),
                                     to.encodedPath());
}

// One move or copy of a list, with the answers given so far.
class Transfer
{
public:
    Transfer(const FileOps::Options &options, bool move) : m_options(options), m_move(move) {}

    FileOps::Result run(const QString &source, const QString &folder)
    {
        FileOps::Result result{source, {}, Status::Failed, {}};
        m_leftAtSource = false;
        if (!mayStart(source, folder, result))
            return result;
        const bool ownFolder = canonical(QFileInfo(source).absolutePath()) == canonical(folder);
        if (m_move && ownFolder) {
            result.status = Status::Skipped;
            return result;
        }
        const Kind kind = kindOf(source);
        const QString companion = companionOf(m_options, source, kind);
        const QString name = nameIn(folder, source, kind, companion, result);
        if (name.isEmpty())
            return result;
        // A name fitted for Windows is not the entry's own: where it is
        // taken, the entry is numbered, not asked about.
        Spot target = spotOf(childPath(folder, name));
        result.status = place(spotOf(source), target, ownFolder || name != QFileInfo(source).fileName(), companion,
                              &result.error);
        finish(source, target.path(), kind, result);
        if (!result.target.isEmpty() && !companion.isEmpty())
            result.companion = m_options.companion(result.target);
        return result;
    }

    // The entry to the exact path target, which may give it another name.
    FileOps::Result runTo(const QString &source, const QString &target)
    {
        FileOps::Result result{source, {}, Status::Failed, {}};
        m_leftAtSource = false;
        const QString folder = QFileInfo(target).path();
        if (!mayStart(source, folder, result))
            return result;
        if (!isTargetFolder(folder, result))
            return result;
        const QString self = childPath(canonical(QFileInfo(source).absolutePath()), QFileInfo(source).fileName());
        if (childPath(QFileInfo(folder).canonicalFilePath(), QFileInfo(target).fileName()) == self) {
            result.status = Status::Skipped;
            return result;
        }
        Spot placedAt = spotOf(target);
        const Kind kind = kindOf(source);
        result.status = place(spotOf(source), placedAt, false, {}, &result.error);
        finish(source, placedAt.path(), kind, result);
        return result;
    }

private:
    // One entry to go from src to target.
    struct Going
    {
        Spot src;
        Spot target;
        Kind kind;
        bool replace;
    };

    void finish(const QString &source, const QString &target, Kind kind, FileOps::Result &result)
    {
        if (result.status == Status::Done) {
            placed(source, target, kind, result);
        } else if (result.status == Status::Failed) {
            result.errorNumber = m_errorNumber;
            // Its copy is whole there, and what is left of it here stays.
            if (m_leftAtSource)
                result.target = target;
        }
    }

    // The entry went from source to target. A link that is an entry of its
    // own points where it pointed: a relative link whose text would miss
    // its file from the new folder is made anew there, relative still (the
    // links inside a folder keep their text, as what they point to goes
    // along).
    void placed(const QString &source, const QString &target, Kind kind, FileOps::Result &result)
    {
        result.target = target;
        const QByteArray text = linkText(target);
        if (kind != Kind::Link || text.isEmpty() || text.startsWith('/'))
            return;
        const QString pointed =
            QDir::cleanPath(canonical(QFileInfo(source).absolutePath()) + QLatin1Char('/') + QFile::decodeName(text));
        const QByteArray anew = encoded(QDir(canonical(QFileInfo(target).absolutePath())).relativeFilePath(pointed));
        if (anew == text)
            return;
        // Put in its place in one rename; where that cannot be, the link
        // stays as it came.
        const QByteArray temporary = encoded(childPath(
            QFileInfo(target).path(), QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".vopalink")));
        if (::symlink(anew.constData(), temporary.constData()) == 0
            && ::rename(temporary.constData(), encoded(target).constData()) != 0)
            ::unlink(temporary.constData());
    }

    // The name source takes in folder: its own, or where Windows reads the
    // folder's names, the one Windows opens (a dot or blank at its end, a
    // device name). Empty, with why in result, where its name holds a
    // character Windows refuses in any name (the name is the user's to
    // choose, as exfat-fuse refuses it and ntfs-3g would carry it), where it
    // would carry names Windows cannot open below it (a folder's entries, a
    // page's pictures keep their names as they go) or none is left; already
    // on that disk, a move writes no name below it.
    QString nameIn(const QString &folder, const QString &source, Kind kind, const QString &companion,
                   FileOps::Result &result)
    {
        const QString name = QFileInfo(source).fileName();
        const auto known = m_windowsDisk.constFind(folder);
        const bool windows =
            known != m_windowsDisk.constEnd() ? *known : *m_windowsDisk.insert(folder, WindowsName::isWindowsDisk(folder));
        if (!windows)
            return name;
        if (WindowsName::holdsRefusedCharacter(name)) {
            result.status = Status::Refused;
            result.errorNumber = EINVAL;
            result.error = systemError(childPath(folder, name), EINVAL);
            return {};
        }
        struct stat from, into;
        const bool across = !m_move || ::lstat(encoded(source).constData(), &from) != 0
            || ::stat(encoded(folder).constData(), &into) != 0 || from.st_dev != into.st_dev;
        QString below;
        if (across && kind == Kind::Folder)
            below = WindowsName::firstUnopenableWithin(source);
        if (across && below.isEmpty() && !companion.isEmpty()) {
            below = WindowsName::firstUnopenableWithin(companion);
            below = below.isEmpty() ? below : QFileInfo(companion).fileName() + QLatin1Char('/') + below;
        }
        const QString fitted = WindowsName::fitted(name);
        if (below.isEmpty() && !fitted.isEmpty())
            return fitted;
        result.status = Status::Refused;
        result.error = below.isEmpty()
            ? QStringLiteral("%1: Windowsで開ける名前にできないため、このドライブには置けません。").arg(source)
            : QStringLiteral("%1: 中の「%2」はWindowsでは開けない名前です。名前を変えてから、もう一度どうぞ。")
                  .arg(source, below);
        return {};
    }

    // Whether source may go into folder at all: it must exist, and a folder
    // never goes into itself or below itself.
    bool mayStart(const QString &source, const QString &folder, FileOps::Result &result)
    {
        if (m_cancelled) {
            result.status = Status::Cancelled;
            return false;
        }
        const Kind kind = kindOf(source);
        if (notThere(source, kind, result))
            return false;
        const QString into = canonical(folder);
        const QString self = childPath(canonical(QFileInfo(source).absolutePath()), QFileInfo(source).fileName());
        if (kind == Kind::Folder && (into == self || into.startsWith(self + QLatin1Char('/')))) {
            result.status = Status::Refused;
            result.error = QStringLiteral("%1: 送り先のフォルダが送り元のフォルダの中にあります。").arg(source);
            return false;
        }
        return true;
    }

    // A folder with its links resolved; the folders of one list are
    // resolved once.
    QString canonical(const QString &folder)
    {
        const auto found = m_canonical.constFind(folder);
        if (found != m_canonical.constEnd())
            return *found;
        return *m_canonical.insert(folder, QFileInfo(folder).canonicalFilePath());
    }

    Answer ask(const FileOps::Confirmation &question)
    {
        if (m_cancelled)
            return Answer::Cancel;
        if (m_replaceAll)
            return Answer::Yes;
        const Answer answer = m_options.confirm ? m_options.confirm(question) : Answer::No;
        m_replaceAll = answer == Answer::YesToAll;
        m_cancelled = answer == Answer::Cancel;
        return answer;
    }

    // What stands where the entry's companion would go beside target.
    Kind companionThere(const QString &companion, const Spot &target) const
    {
        return companion.isEmpty() ? Kind::Missing : kindOf(m_options.companion(target.path()));
    }

    // The progress of a long copy or comparison, asked of the caller; a
    // stop there stops the whole list.
    FileTree::Progress progress()
    {
        if (!m_options.goOnCopying)
            return {};
        return [this](qint64 done, qint64 total) {
            m_cancelled = m_cancelled || !m_options.goOnCopying(done, total);
            return !m_cancelled;
        };
    }

    // Puts src (with its companion, where it has one) at target: a taken
    // name is numbered or, with the user's yes, replaced (files) or merged
    // (folders). Only the same name is asked about: one taken in another
    // case, or by a folder of the companion's name, is another entry's,
    // and the entry takes a number. So is an entry whose companion's place
    // holds anything but a folder: a link there is never merged through.
    Status place(const Spot &src, Spot &target, bool numbered, const QString &companion, QString *error)
    {
        if (m_cancelled)
            return Status::Cancelled;
        const Kind kind = kindOf(src);
        const QByteArray name = target.name;
        for (int attempt = 0; attempt < 100; ++attempt) {
            bool replace = false;
            const Kind existing = kindOf(target);
            if (existing == Kind::Unreachable)
                return failed(target.path(), errno, error);
            // The entry's own name in another spelling is no other entry's.
            const bool taken =
                existing != Kind::Missing && !NoReplaceRename::isOwnName(src.encodedPath(), target.encodedPath());
            const Kind companionKind = companionThere(companion, target);
            if (taken || companionKind != Kind::Missing) {
                if (numbered || m_options.renameOnCollision || !taken
                    || (companionKind != Kind::Missing && companionKind != Kind::Folder)
                    || NoReplaceRename::isOtherSpelling(target.encodedPath())) {
                    target = freeSpotFor(target, name, kind == Kind::Folder,
                                         companion.isEmpty() ? nullptr : m_options.companion);
                } else {
                    const Answer answer = ask({Question::Replace, src.path(), target.path(), 1});
                    if (answer == Answer::Cancel)
                        return Status::Cancelled;
                    if (answer == Answer::No)
                        return Status::Skipped;
                    if (kind == Kind::Folder && existing == Kind::Folder)
                        return merge(src, target, error);
                    if (kind == Kind::Folder || existing == Kind::Folder)
                        return failed(target.path(), EEXIST, error);
                    replace = true;
                }
            }
            const Step step = carry(src, target, kind, replace, companion, error);
            if (step == Step::Failed)
                m_errorNumber = errno;
            if (step != Step::Taken)
                return step == Step::Done ? Status::Done : m_cancelled ? Status::Cancelled : Status::Failed;
        }
        return failed(target.path(), EEXIST, error);
    }

    Status failed(const QString &path, int err, QString *error)
    {
        *error = systemError(path, err);
        m_errorNumber = err;
        return Status::Failed;
    }

    // What src holds into the folder at target, each entry as place()
    // puts it. Both are entered only as real folders (never through a link
    // put there), and each name is carried as its bytes.
    Status merge(const Spot &src, const Spot &target, QString *error)
    {
        Folder from = Folder::openIn(*src.folder, src.name);
        if (!from.isOpen())
            return failed(src.path(), from.error(), error);
        Folder into = Folder::openIn(*target.folder, target.name);
        if (!into.isOpen())
            return failed(target.path(), into.error(), error);
        const std::optional<QList<QByteArray>> names = FileTree::names(from);
        if (!names)
            return failed(src.path(), errno, error);
        const std::shared_ptr<const Folder> source = shared(std::move(from));
        const std::shared_ptr<const Folder> folder = shared(std::move(into));
        bool anyFailed = false, skipped = false;
        ++m_merging;
        for (const QByteArray &name : *names) {
            Spot childTarget{folder, name};
            const Status s = place({source, name}, childTarget, false, {}, error);
            anyFailed |= s == Status::Failed;
            skipped |= s == Status::Skipped || s == Status::Cancelled;
        }
        --m_merging;
        if (anyFailed)
            return Status::Failed;
        if (skipped)
            return m_cancelled ? Status::Cancelled : Status::Skipped;
        if (m_move && !FileTree::removeEmptyFolder(*src.folder, src.name, *source, error)) {
            m_errorNumber = errno;
            return Status::Failed;
        }
        return Status::Done;
    }

    // The entry to target, and its companion to the name that matches
    // target: both or neither.
    Step carry(const Spot &src, const Spot &target, Kind kind, bool replace, const QString &companion,
               QString *error)
    {
        const Going entry{src, target, kind, replace};
        if (companion.isEmpty())
            return m_move ? moveOne(entry, error) : copyOne(entry, error);
        const Going folder{spotOf(companion), spotOf(m_options.companion(target.path())), kindOf(companion), false};
        if (const Kind there = kindOf(folder.target); there != Kind::Missing) {
            if (replace && there == Kind::Folder)
                return replaceWithCompanion(entry, folder, error);
            // Taken meanwhile: the next free name.
            errno = EEXIST;
            return Step::Taken;
        }
        return m_move ? moveTogether(entry, folder, error) : copyAll({folder, entry}, error);
    }

    // The user's yes to replacing the entry is a yes for what its
    // companion holds: the companion merges into the one of the entry it
    // replaces, pictures of the same name replaced, the others kept.
    Step replaceWithCompanion(const Going &entry, const Going &folder, QString *error)
    {
        const bool replaceAll = m_replaceAll;
        m_replaceAll = true;
        const Status merged = merge(folder.src, folder.target, error);
        m_replaceAll = replaceAll;
        if (merged != Status::Done) {
            errno = m_errorNumber ? m_errorNumber : EEXIST;
            return Step::Failed;
        }
        return m_move ? moveOne(entry, error) : copyOne(entry, error);
    }

    // Renamed where one file system holds both, the companion first and
    // put back where the entry cannot follow it; else both copied and
    // checked before either source goes.
    Step moveTogether(const Going &entry, const Going &folder, QString *error)
    {
        if (renameNoReplace(folder.src, folder.target)) {
            const Step step = moveOne(entry, error);
            if (step != Step::Done) {
                const int err = errno;
                renameNoReplace(folder.target, folder.src);
                errno = err;
            }
            return step;
        }
        if (errno != EXDEV)
            return failure(folder.src.path(), error);
        return moveAcross({entry, folder}, error);
    }

    // A copy the user asked for is a new paper; a move's copy to another
    // file system is the same paper in its new place. A yes to replacing
    // replaces what stands at the name, a link as a link, and never
    // writes through it.
    Step copyOne(const Going &e, QString *error)
    {
        FileTree::Copying how;
        how.replace = e.replace;
        how.asNew = !m_move;
        how.progress = progress();
        return stepFrom(FileTree::copy(*e.src.folder, e.src.name, *e.target.folder, e.target.name, how, error));
    }

    // Each entry copied in turn; where one cannot be, the copies made
    // before it go again.
    Step copyAll(const QList<Going> &entries, QString *error)
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Step copied = copyOne(entries[i], error);
            if (copied != Step::Done) {
                const int err = errno;
                takeCopiesBack(entries.first(i));
                errno = err;
                return copied;
            }
        }
        return Step::Done;
    }

    // What was copied goes again, as far as its disk lets it.
    static void takeCopiesBack(const QList<Going> &entries)
    {
        for (const Going &e : entries) {
            if (!e.replace)
                FileTree::remove(*e.target.folder, e.target.name);
        }
    }

    Step moveOne(const Going &e, QString *error)
    {
        const bool ok = e.replace ? ::renameat(e.src.folder->fd(), e.src.name.constData(), e.target.folder->fd(),
                                               e.target.name.constData())
                == 0
                                  : renameNoReplace(e.src, e.target);
        if (ok)
            return Step::Done;
        if (errno != EXDEV)
            return failure(e.src.path(), error);
        return moveAcross({e}, error);
    }

    // To another file system: every entry copied, the entry itself last,
    // once its companion is whole (a copy cut short, as by a stick pulled
    // out, leaves no entry without its companion), and each copy checked;
    // only then the sources let go, the entry first. While the entry is
    // still whole (its folder refuses), nothing moved and the copies go
    // again. Once the entry went, its copy is whole in the new place; what
    // cannot go of a companion (a folder that changed under the removal)
    // stays, and the move fails, saying so.
    Step moveAcross(const QList<Going> &entries, QString *error)
    {
        // Written down before anything is copied: a move cut off in the
        // middle is settled at the next start.
        QStringList sources, targets;
        for (const Going &e : entries)
            sources.append(e.src.path()), targets.append(e.target.path());
        MoveJournal::Flight flight(sources, targets);
        const QList<Going> arriving(entries.crbegin(), entries.crend());
        const Step copied = copyAll(arriving, error);
        if (copied != Step::Done)
            return copied;
        for (const Going &e : arriving) {
            const FileTree::Compared compared =
                FileTree::compare(*e.src.folder, e.src.name, *e.target.folder, e.target.name, progress());
            if (compared == FileTree::Compared::Same)
                continue;
            const int err = compared == FileTree::Compared::Differs ? EIO : errno;
            takeCopiesBack(entries);
            if (compared == FileTree::Compared::Differs)
                *error = QStringLiteral("%1: 写しが元と一致しません。").arg(e.target.path());
            else
                *error = systemError(e.src.path(), err);
            errno = err;
            return Step::Failed;
        }
        flight.copied();
        const Going &first = entries.first();
        if (!FileTree::remove(*first.src.folder, first.src.name, error)) {
            const int err = errno;
            if (FileTree::compare(*first.src.folder, first.src.name, *first.target.folder, first.target.name)
                == FileTree::Compared::Same)
                takeCopiesBack(entries);
            else
                leftAtSource();
            errno = err;
            return Step::Failed;
        }
        for (const Going &e : entries.sliced(1)) {
            if (!FileTree::remove(*e.src.folder, e.src.name, error)) {
                leftAtSource();
                return Step::Failed;
            }
        }
        return Step::Done;
    }

    // The entry of the list is whole in its new place, and what is left of
    // its source stays where it was.
    void leftAtSource()
    {
        if (m_merging == 0)
            m_leftAtSource = true;
    }

    const FileOps::Options &m_options;
    const bool m_move;
    bool m_replaceAll = false;
    bool m_cancelled = false;
    bool m_leftAtSource = false;
    int m_merging = 0;
    int m_errorNumber = 0;
    QHash<QString, QString> m_canonical;
    QHash<QString, bool> m_windowsDisk; // of each target folder
};

QList<FileOps::Result> transferAll(const QStringList &sourcesIn, const QString &folder, const FileOps::Options &options,
                                   bool move)
{
    QList<FileOps::Result> results;
    FileOps::Result refused;
    if (!isTargetFolder(folder, refused)) {
        for (const QString &source : sourcesIn) {
            refused.source = source;
            results.append(refused);
        }
        return results;
    }
    QStringList sources;
    for (const QString &source : sourcesIn)
        sources.append(QDir::cleanPath(source));
    const QHash<QString, qsizetype> listed = listedCompanions(sources, options);
    Transfer transfer(options, move);
    // A stop asked before an entry leaves it and those after it where they
    // are; a listed companion goes with its entry, whose result it takes.
    bool goesOn = true;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString &source = sources[i];
        if (listed.contains(source)) {
            results.append(FileOps::Result{});
            continue;
        }
        goesOn = goesOn && (!options.goOn || options.goOn(i));
        if (!goesOn) {
            FileOps::Result stopped;
            stopped.source = source;
            stopped.status = FileOps::Status::Cancelled;
            results.append(stopped);
            continue;
        }
        results.append(transfer.run(source, QDir::cleanPath(folder)));
    }
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        results[sources.indexOf(it.key())] = companionResult(it.key(), results[it.value()]);
    return results;
}

} // namespace

QList<FileOps::Result> FileOps::move(const QStringList &sources, const QString &folder, const Options &options)
{
    return transferAll(sources, folder, options, true);
}

QList<FileOps::Result> FileOps::copy(const QStringList &sources, const QString &folder, const Options &options)
{
    return transferAll(sources, folder, options, false);
}

QList<FileOps::Result> FileOps::remove(const QStringList &paths, bool toTrash, const Options &options)
{
    QList<Result> results;
    const auto ask = [&](const Confirmation &c) { return options.confirm ? options.confirm(c) : Answer::No; };
    const auto goOn = [&](qsizetype index) { return !options.goOn || options.goOn(index); };
    const QHash<QString, qsizetype> listed = listedCompanions(paths, options);
    Answer forGood = Answer::No;
    if (!toTrash && !paths.isEmpty())
        forGood = ask({Question::DeletePermanently, paths.first(), {}, int(paths.size() - listed.size())});
    bool cancelled = forGood == Answer::Cancel;
    // The entries that are there go to the trash together, which makes
    // their notes last with one sync.
    QList<qsizetype> present;
    QStringList companions;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        results.append({paths[i], {}, cancelled ? Status::Cancelled : Status::Skipped, {}});
        if (listed.contains(paths[i]))
            continue; // goes with its entry
        const Kind kind = kindOf(paths[i]);
        if (!cancelled && !notThere(paths[i], kind, results.last())) {
            present.append(i);
            companions.append(companionOf(options, paths[i], kind));
        }
    }
    QList<DesktopTrash::Outcome> trashed;
    if (toTrash && !cancelled) {
        QStringList there;
        for (const qsizetype i : present)
            there.append(paths[i]);
        trashed = trashAll(there, companions, [&](qsizetype k) { return goOn(present[k]); });
    }
    bool forGoodToAll = false;
    for (qsizetype k = 0; k < present.size(); ++k) {
        Result &result = results[present[k]];
        const QString &path = result.source;
        const DesktopTrash::Outcome outcome = toTrash ? trashed[k] : DesktopTrash::Outcome();
        if (outcome.done) {
            result.status = Status::Done;
            continue;
        }
        if (cancelled || (toTrash && outcome.errorNumber == ECANCELED)) {
            result.status = Status::Cancelled;
            continue;
        }
        Answer answer = forGood;
        if (toTrash) {
            answer = forGoodToAll ? Answer::YesToAll : ask({Question::NoTrash, path, {}, 1});
            forGoodToAll = answer == Answer::YesToAll;
            cancelled = answer == Answer::Cancel;
        }
        const bool yes = answer == Answer::Yes || answer == Answer::YesToAll;
        if (cancelled || (yes && !goOn(present[k])))
            result.status = Status::Cancelled;
        else if (yes)
            result.status = removeWith(path, companions[k], &result.error) ? Status::Done : Status::Failed;
        if (result.status == Status::Failed) {
            result.errorNumber = errno;
        } else if (toTrash && result.status == Status::Skipped) {
            // Kept where it was: why the trash could not take it.
            result.errorNumber = outcome.errorNumber;
            result.error = QStringLiteral("%1: ゴミ箱に入れられません（%2）。")
                               .arg(path, QString::fromLocal8Bit(std::strerror(outcome.errorNumber)));
        }
    }
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        results[paths.indexOf(it.key())] = companionResult(it.key(), results[it.value()]);
    return results;
}

QList<FileOps::Result> FileOps::moveTo(const QString &source, const QString &target, const Options &options)
{
    Transfer transfer(options, true);
    return {transfer.runTo(QDir::cleanPath(source), QDir::cleanPath(target))};
}

QList<FileOps::Result> FileOps::copyTo(const QString &source, const QString &target, const Options &options)
{
    Transfer transfer(options, false);
    return {transfer.runTo(QDir::cleanPath(source), QDir::cleanPath(target))};
}

FileOps::Result FileOps::makeFolder(const QString &path)
{
    Result result{path, QDir::cleanPath(path), Status::Done, {}};
    // Folders reached through links count as folders.
    if (QFileInfo(result.target).isDir()) {
        result.status = Status::Skipped;
        return result;
    }
    // Each missing folder from the top down, so that the error names the
    // one that could not be made.
    const QStringList parts = result.target.split(QLatin1Char('/'));
    QString made = result.target.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        made = made.isEmpty() ? part : childPath(made, part);
        if (QFileInfo(made).isDir())
            continue;
        if (::mkdir(encoded(made).constData(), 0777) != 0 && !QFileInfo(made).isDir()) {
            result.status = Status::Failed;
            result.errorNumber = errno;
            result.error = systemError(made, result.errorNumber);
            result.target.clear();
            return result;
        }
    }
    return result;
}

FileOps::Result FileOps::rename(const QString &path, const QString &newPath)
{
    Result result{path, {}, Status::Done, {}};
    const QString from = QDir::cleanPath(path);
    if (notThere(path, kindOf(path), result))
        return result;
    if (QDir::cleanPath(newPath).startsWith(from + QLatin1Char('/'))) {
        result.status = Status::Refused;
        result.error = QStringLiteral("%1: 送り先のフォルダが送り元のフォルダの中にあります。").arg(path);
    } else if (AtomicFile::renameNoReplace(path, newPath, &result.error)) {
        result.target = newPath;
    } else {
        result.status = Status::Failed;
        result.errorNumber = errno;
    }
    return result;
}

QString FileOps::numberedName(const QString &fileName, int n, bool isFolder)
{
    const qsizetype dot = isFolder ? -1 : fileName.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral(" (%1)").arg(n);
    if (dot <= 0)
        return fileName + number;
    return fileName.left(dot) + number + fileName.mid(dot);
}

QString FileOps::freePath(const QString &folder, const QString &fileName, bool isFolder)
{
    const Spot first = spotOf(childPath(folder, fileName));
    return freeSpotFor(first, first.name, isFolder, nullptr).path();
}

bool FileOps::allDone(const QList<Result> &results)
{
    return std::all_of(results.begin(), results.end(), [](const Result &r) { return r.done(); });
}
