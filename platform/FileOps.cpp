#include "platform/FileOps.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopTrash.h"
#include "platform/FileAttributes.h"
#include "platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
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

Kind kindOf(const QString &path, struct stat *out = nullptr)
{
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Unreachable;
    if (out)
        *out = st;
    if (S_ISREG(st.st_mode))
        return Kind::File;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    return Kind::Other;
}

QString systemError(const QString &path, int err)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
}

QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QStringList children(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a link holds, as written (a relative link stays relative).
QByteArray linkText(const QString &path)
{
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlink(encoded(path).constData(), text.data(), size_t(text.size()));
    text.truncate(n < 0 ? 0 : n);
    return text;
}

int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    return type == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

// Removes a file, a link (not what it points to) or a whole folder.
bool removeTree(const QString &path, QString *error)
{
    if (::nftw(encoded(path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0)
        return true;
    if (error)
        *error = systemError(path, errno);
    return false;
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

bool sameFileContents(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    static constexpr qint64 kChunk = 1 << 20;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        if (x.isEmpty() || x != fb.read(kChunk))
            return false;
    }
    return true;
}

// Whether dst holds everything src holds, byte for byte.
bool sameTree(const QString &src, const QString &dst)
{
    const Kind kind = kindOf(src);
    if (kind != kindOf(dst))
        return false;
    switch (kind) {
    case Kind::File: return sameFileContents(src, dst);
    case Kind::Link: return linkText(src) == linkText(dst);
    case Kind::Folder: {
        const QStringList names = children(src);
        if (names != children(dst))
            return false;
        for (const QString &name : names) {
            if (!sameTree(childPath(src, name), childPath(dst, name)))
                return false;
        }
        return true;
    }
    default: return false;
    }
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

Step copyLink(const QString &src, const QString &dst, QString *error)
{
    if (::symlink(linkText(src).constData(), encoded(dst).constData()) != 0)
        return failure(dst, error);
    return Step::Done;
}

// Copies a file; asNew makes it a new file (created now) rather than the
// same file in another place.
bool copyFile(const QString &src, const QString &dst, bool replace, bool asNew, QString *error)
{
    return asNew ? AtomicFile::copyAsNew(src, dst, replace, error) : AtomicFile::copy(src, dst, replace, error);
}

// Copies src to dst, which must not exist yet. A folder that cannot be
// copied whole is removed again.
Step copyTree(const QString &src, const QString &dst, bool asNew, QString *error)
{
    struct stat st;
    switch (kindOf(src, &st)) {
    case Kind::File: return stepFrom(copyFile(src, dst, false, asNew, error));
    case Kind::Link: return copyLink(src, dst, error);
    case Kind::Folder: break;
    case Kind::Missing:
        errno = ENOENT;
        return failure(src, error);
    case Kind::Unreachable: return failure(src, error);
    case Kind::Other:
        errno = ENOTSUP;
        return failure(src, error);
    }
    if (::mkdir(encoded(dst).constData(), (st.st_mode & 07777) | S_IRWXU) != 0)
        return failure(dst, error);
    for (const QString &name : children(src)) {
        if (copyTree(childPath(src, name), childPath(dst, name), asNew, error) != Step::Done) {
            removeTree(dst, nullptr);
            return Step::Failed;
        }
    }
    FileAttributes::carry(src, dst);
    if (asNew)
        FileAttributes::setCreationTime(dst, FileTime::now());
    ::chmod(encoded(dst).constData(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, encoded(dst).constData(), times, 0);
    return Step::Done;
}

// One move or copy of a list, with the answers given so far.
class Transfer
{
public:
    Transfer(const FileOps::Options &options, bool move) : m_options(options), m_move(move) {}

    FileOps::Result run(const QString &source, const QString &folder)
    {
        FileOps::Result result{source, {}, Status::Failed, {}};
        if (!mayStart(source, folder, result))
            return result;
        const bool ownFolder = canonical(QFileInfo(source).absolutePath()) == canonical(folder);
        if (m_move && ownFolder) {
            result.status = Status::Skipped;
            return result;
        }
        QString target = childPath(folder, QFileInfo(source).fileName());
        const Kind kind = kindOf(source);
        result.status = place(source, target, ownFolder, &result.error);
        finish(source, target, kind, result);
        return result;
    }

    // The entry to the exact path target, which may give it another name.
    FileOps::Result runTo(const QString &source, const QString &target)
    {
        FileOps::Result result{source, {}, Status::Failed, {}};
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
        QString placedAt = target;
        const Kind kind = kindOf(source);
        result.status = place(source, placedAt, false, &result.error);
        finish(source, placedAt, kind, result);
        return result;
    }

private:
    void finish(const QString &source, const QString &target, Kind kind, FileOps::Result &result)
    {
        if (result.status == Status::Done)
            placed(source, target, kind, result);
        else if (result.status == Status::Failed)
            result.errorNumber = m_errorNumber;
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

    // Puts src at target: a taken name is numbered or, with the user's yes,
    // replaced (files) or merged (folders).
    Status place(const QString &src, QString &target, bool numbered, QString *error)
    {
        const Kind kind = kindOf(src);
        const QString folder = QFileInfo(target).path();
        const QString name = QFileInfo(target).fileName();
        for (int attempt = 0; attempt < 100; ++attempt) {
            bool replace = false;
            const Kind existing = kindOf(target);
            if (existing == Kind::Unreachable)
                return failed(target, errno, error);
            // The entry's own name in another spelling is no other entry's.
            if (existing != Kind::Missing && !NoReplaceRename::isOwnName(encoded(src), encoded(target))) {
                if (numbered || m_options.renameOnCollision) {
                    target = FileOps::freePath(folder, name, kind == Kind::Folder);
                } else {
                    const Answer answer = ask({Question::Replace, src, target, 1});
                    if (answer == Answer::Cancel)
                        return Status::Cancelled;
                    if (answer == Answer::No)
                        return Status::Skipped;
                    if (kind == Kind::Folder && existing == Kind::Folder)
                        return merge(src, target, error);
                    if (kind == Kind::Folder || existing == Kind::Folder)
                        return failed(target, EEXIST, error);
                    replace = true;
                }
            }
            const Step step = m_move ? moveOne(src, target, kind, replace, error) : copyOne(src, target, kind, replace, error);
            if (step == Step::Failed)
                m_errorNumber = errno;
            if (step != Step::Taken)
                return step == Step::Done ? Status::Done : Status::Failed;
        }
        return failed(target, EEXIST, error);
    }

    Status failed(const QString &path, int err, QString *error)
    {
        *error = systemError(path, err);
        m_errorNumber = err;
        return Status::Failed;
    }

    Status merge(const QString &src, const QString &target, QString *error)
    {
        bool anyFailed = false, skipped = false;
        for (const QString &name : children(src)) {
            QString childTarget = childPath(target, name);
            const Status s = place(childPath(src, name), childTarget, false, error);
            anyFailed |= s == Status::Failed;
            skipped |= s == Status::Skipped || s == Status::Cancelled;
        }
        if (anyFailed)
            return Status::Failed;
        if (skipped)
            return m_cancelled ? Status::Cancelled : Status::Skipped;
        if (m_move && ::rmdir(encoded(src).constData()) != 0)
            return failed(src, errno, error);
        return Status::Done;
    }

    // A copy the user asked for is a new paper; a move's copy to another
    // file system is the same paper in its new place.
    Step copyOne(const QString &src, const QString &target, Kind kind, bool replace, QString *error)
    {
        if (kind == Kind::File)
            return stepFrom(copyFile(src, target, replace, !m_move, error));
        if (replace && ::unlink(encoded(target).constData()) != 0)
            return failure(target, error);
        return copyTree(src, target, !m_move, error);
    }

    Step moveOne(const QString &src, const QString &target, Kind kind, bool replace, QString *error)
    {
        const bool ok = replace ? ::rename(encoded(src).constData(), encoded(target).constData()) == 0
                                : AtomicFile::renameNoReplace(src, target);
        if (ok)
            return Step::Done;
        if (errno != EXDEV)
            return failure(src, error);
        // Another file system: copy, check the copy, and only then let the
        // source go.
        const Step copied = copyOne(src, target, kind, replace, error);
        if (copied != Step::Done)
            return copied;
        if (!sameTree(src, target)) {
            if (!replace)
                removeTree(target, nullptr);
            *error = QStringLiteral("%1: 写しが元と一致しません。").arg(target);
            errno = EIO;
            return Step::Failed;
        }
        if (removeTree(src, error))
            return Step::Done;
        // The source could not go (its folder refuses): while it is still
        // whole, the move did not happen and the copy goes again.
        const int err = errno;
        if (!replace && sameTree(src, target))
            removeTree(target, nullptr);
        errno = err;
        return Step::Failed;
    }

    const FileOps::Options &m_options;
    const bool m_move;
    bool m_replaceAll = false;
    bool m_cancelled = false;
    int m_errorNumber = 0;
    QHash<QString, QString> m_canonical;
};

QList<FileOps::Result> transferAll(const QStringList &sources, const QString &folder, const FileOps::Options &options,
                                   bool move)
{
    QList<FileOps::Result> results;
    FileOps::Result refused;
    if (!isTargetFolder(folder, refused)) {
        for (const QString &source : sources) {
            refused.source = source;
            results.append(refused);
        }
        return results;
    }
    Transfer transfer(options, move);
    bool goesOn = true;
    for (const QString &source : sources) {
        if (!goesOn) {
            results.append({source, {}, FileOps::Status::Cancelled, {}});
            continue;
        }
        results.append(transfer.run(QDir::cleanPath(source), QDir::cleanPath(folder)));
        goesOn = !options.progress || options.progress(results.size(), sources.size());
    }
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
    Answer forGood = Answer::No;
    if (!toTrash && !paths.isEmpty())
        forGood = ask({Question::DeletePermanently, paths.first(), {}, int(paths.size())});
    bool cancelled = forGood == Answer::Cancel;
    for (const QString &path : paths) {
        Result result{path, {}, Status::Skipped, {}};
        DesktopTrash::Outcome trashed;
        if (cancelled) {
            result.status = Status::Cancelled;
        } else if (notThere(path, kindOf(path), result)) {
            // missing, or out of reach: said in result
        } else if (toTrash && (trashed = DesktopTrash::put(path)).done) {
            result.status = Status::Done;
        } else {
            Answer answer = forGood;
            if (toTrash) {
                answer = ask({Question::NoTrash, path, {}, 1});
                cancelled = answer == Answer::Cancel;
            }
            if (cancelled)
                result.status = Status::Cancelled;
            else if (answer == Answer::Yes || answer == Answer::YesToAll)
                result.status = removeTree(path, &result.error) ? Status::Done : Status::Failed;
            if (result.status == Status::Failed) {
                result.errorNumber = errno;
            } else if (toTrash && result.status == Status::Skipped) {
                // Kept where it was: why the trash could not take it.
                result.errorNumber = trashed.errorNumber;
                result.error = QStringLiteral("%1: ゴミ箱に入れられません（%2）。")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(trashed.errorNumber)));
            }
        }
        results.append(result);
    }
    return results;
}

QList<FileOps::Result> FileOps::moveTo(const QString &source, const QString &target, const Options &options)
{
    Transfer transfer(options, true);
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
    // A name the system cannot answer for ends the search: what is done
    // there fails with the system's reason.
    const auto taken = [](const QString &path) {
        const Kind kind = kindOf(path);
        return kind != Kind::Missing && kind != Kind::Unreachable;
    };
    QString path = childPath(folder, fileName);
    for (int n = 2; taken(path); ++n)
        path = childPath(folder, numberedName(fileName, n, isFolder));
    return path;
}

bool FileOps::allDone(const QList<Result> &results)
{
    return std::all_of(results.begin(), results.end(), [](const Result &r) { return r.done(); });
}
