#include "store/FileFailure.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/ClaimJournal.h"
#include "platform/FileTree.h"
#include "platform/NetworkMount.h"
#include "platform/NonUtf8Names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// As many entries as a message names; the rest are counted.
constexpr int kNamedEntries = 10;

// Whether err says the drive answers no more: a FUSE stick whose driver has
// gone (pulled out) answers ENOTCONN, a request it was serving then
// ECONNABORTED, and a drive taken away under its driver EIO.
bool isDriveGone(int err)
{
    return err == ENOTCONN || err == ECONNABORTED || err == EIO;
}

// What is not there, or answers errors: answers where it can be reached,
// else that its drive or share no longer answers.
int reachCauseId(const QString &path, int answers)
{
    return FileFailure::ReachText(path, answers, IDS_CAUSE_UNREACHABLE, IDS_CAUSE_SHARE_UNREACHABLE);
}

int causeId(int err, const QString &path)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return IDS_CAUSE_NO_SPACE;
    case EROFS: return IDS_CAUSE_READ_ONLY;
    case EACCES:
    case EPERM: return IDS_CAUSE_NOT_PERMITTED;
    case EINVAL:
    case EILSEQ:
    case ENAMETOOLONG: return IDS_CAUSE_NAME_REFUSED;
    // Some drivers (exfat-fuse) answer a name they refuse as missing.
    case ENOENT:
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? IDS_CAUSE_NAME_REFUSED
                                                                 : reachCauseId(path, IDS_CAUSE_MISSING);
    case EEXIST:
    case ENOTEMPTY: return IDS_CAUSE_NAME_TAKEN;
    case ENOTCONN:
    case ECONNABORTED: return reachCauseId(path, IDS_CAUSE_UNREACHABLE);
    // A drive that answers still failed to read or write.
    case EIO: return reachCauseId(path, IDS_CAUSE_IO);
    case EOPNOTSUPP:
    case ENOSYS: return IDS_CAUSE_UNSUPPORTED;
    case ENOLCK: return IDS_CAUSE_NO_CLAIM_RECORD;
    case FileTree::kChanged: return IDS_CAUSE_CHANGED_MEANWHILE;
    default: return 0;
    }
}

QString withCause(const QString &what, int err, const QString &path)
{
    const QString cause = FileFailure::Cause(err, path);
    return cause.isEmpty() ? what : what + QLatin1Char('\n') + cause;
}

} // namespace

bool FileFailure::IsUnreachable(const QString &path)
{
    QByteArray at = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (;;) {
        struct stat st;
        if (::lstat(at.constData(), &st) == 0)
            return false;
        if (errno != ENOENT && errno != ENOTDIR)
            return isDriveGone(errno);
        const qsizetype slash = at.lastIndexOf('/');
        if (slash <= 0)
            return false;
        at.truncate(slash);
    }
}

int FileFailure::ReachText(const QString &path, int answers, int driveGone, int shareGone)
{
    if (path.isEmpty() || !IsUnreachable(path))
        return answers;
    return NetworkMount::Holds(path) ? shareGone : driveGone;
}

QString FileFailure::Cause(int err, const QString &path)
{
    const int id = causeId(err, path);
    if (id == IDS_CAUSE_NO_CLAIM_RECORD) {
        // The journal on the user's own disk refused: where, and why.
        const QString journal = QFile::decodeName(ClaimJournal::folder());
        const int refusal = ClaimJournal::lastRefusal();
        return LoadString(id).arg(journal, refusal && refusal != ENOLCK ? Cause(refusal, journal) : QString());
    }
    return id ? LoadString(id) : QString();
}

QString FileFailure::WriteFailed(int err, const QString &path)
{
    if (err == EACCES && AtomicFile::isWriteProtected(AtomicFile::landingPath(path)))
        return LoadString(IDS_CREATE_FAILED);
    // What was refused before anything was written, or the writing itself.
    const bool creating = err == ENOENT || err == EACCES || err == EPERM || err == EROFS;
    return withCause(LoadString(creating ? IDS_CREATION_FAILED : IDS_WRITE_FAILED), err, path);
}

QString FileFailure::RenameFailed(int err, const QString &newPath)
{
    return withCause(LoadString(IDS_RENAME_FAILED), err, newPath);
}

QString FileFailure::NotFound(const QString &path)
{
    if (NonUtf8Names::IsReadingOfOne(path))
        return LoadString(IDS_NON_UTF8_NAME_NOT_OPENED).arg(path);
    if (!IsUnreachable(path))
        return LoadString(IDS_PATH_NOT_FOUND);
    return withCause(LoadString(IDS_CANNOT_OPEN).arg(QFileInfo(path).fileName()), ENOTCONN, path);
}

QString FileFailure::NoTargetFolder(const QStringList &sources, const QString &folder, bool copy)
{
    if (folder.isEmpty() || !IsUnreachable(folder))
        return LoadString(IDS_NO_TARGET_FOLDER);
    QList<FileOps::Result> results;
    for (const QString &source : sources) {
        FileOps::Result result;
        result.source = source;
        result.errorNumber = ENOTCONN;
        results.append(result);
    }
    return NotMoved(results, folder, copy);
}

QString FileFailure::NotMoved(const QList<FileOps::Result> &results, const QString &folder, bool copy)
{
    // The folder that went meanwhile (a share's, dropped) is why every
    // entry that is still there stayed.
    const int folderGone = QFileInfo(folder).isDir() ? 0 : reachCauseId(folder, IDS_NO_TARGET_FOLDER);
    QStringList stayed, leftBehind;
    int unnamed = 0;
    for (const FileOps::Result &result : results) {
        if (result.status != FileOps::Status::Failed && result.status != FileOps::Status::Refused)
            continue;
        if (stayed.size() + leftBehind.size() == kNamedEntries) {
            ++unnamed;
            continue;
        }
        const QString name = QFileInfo(result.source).fileName();
        // A move whose copy is whole in the new place, while what was left
        // of the entry here could not go: it did not stay where it was.
        if (!result.target.isEmpty()) {
            const QString why = Cause(result.errorNumber, result.source);
            leftBehind.append(why.isEmpty() ? LoadString(IDS_NOT_MOVED_ENTRY).arg(name)
                                            : LoadString(IDS_NOT_MOVED_ENTRY_CAUSE).arg(name, why));
            continue;
        }
        const bool there = QFileInfo(result.source).exists() || QFileInfo(result.source).isSymLink();
        // The system's reason, else the file operation's own words
        // without the path they begin with.
        QString why = !there     ? LoadString(reachCauseId(result.source, IDS_CAUSE_MISSING))
            : folderGone ? LoadString(folderGone)
                         : Cause(result.errorNumber, folder + QLatin1Char('/') + name);
        // A name in the words may hold ": " too.
        const QString prefix = result.source + QLatin1String(": ");
        if (why.isEmpty() && result.errorNumber == 0)
            why = result.error.startsWith(prefix)
                ? result.error.mid(prefix.size()).trimmed()
                : result.error.mid(result.error.lastIndexOf(QLatin1String(": ")) + 1).trimmed();
        stayed.append(why.isEmpty() ? LoadString(IDS_NOT_MOVED_ENTRY).arg(name)
                                    : LoadString(IDS_NOT_MOVED_ENTRY_CAUSE).arg(name, why));
    }
    if (stayed.isEmpty() && leftBehind.isEmpty())
        return {};
    QStringList lines;
    if (!stayed.isEmpty())
        lines << LoadString(copy ? IDS_NOT_COPIED : IDS_NOT_MOVED) << stayed;
    if (!leftBehind.isEmpty())
        lines << LoadString(IDS_MOVED_SOURCE_LEFT) << leftBehind;
    if (unnamed > 0)
        lines.append(LoadString(IDS_NOT_MOVED_MORE).arg(unnamed));
    return lines.join(QLatin1Char('\n'));
}
