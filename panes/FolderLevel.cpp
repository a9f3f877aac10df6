/*
 * Lists the sub-folders of one folder level straight from the file system. It skips names starting
 * with a dot, names ending in ".files" and anything that is not a directory of its own, symbolic
 * links included. walk is the single loop under both Read, which collects, sorts and decodes the
 * names, and HasListedSubFolder, which stops at the first usable one. Probe runs
 * HasListedSubFolder for each entry Read returned. Every loop can be ended between entries by the
 * optional stop flag, and a positive budget caps how many directory entries are looked at.
 */
#include "panes/FolderLevel.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderLevel {

namespace {

// A null flag means the caller cannot stop the walk; relaxed loading is enough because only the
// flag itself is read.
bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// A folder of its own, not a link to one.
bool isRealFolder(int dirFd, const struct dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    // A known type other than directory, a link for example, is not a folder.
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    // Some file systems report DT_UNKNOWN; lstat-style fstatat then decides without following
    // links.
    return ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool endsWithFiles(const QByteArray &name)
{
    static const QByteArray suffix(".files");
    // The size check keeps a name that is just ".files" out of this rule; such a name is dropped
    // by the dot rule anyway.
    return name.size() > suffix.size() && name.right(suffix.size()).toLower() == suffix;
}

constexpr int kUnreadable = -1;
constexpr int kTooLarge = -2;

// Walks the listed sub-folders of folder; visit returns false to stop. The
// number of entries met; kUnreadable, or kTooLarge once more than budget
// (when positive) were met.
template<typename Visit>
int walk(const QString &folder, const std::atomic<bool> *stop, int budget, Visit visit)
{
    // Encodes the path in the file system's local encoding, so opendir gets the bytes it expects.
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return kUnreadable;
    const int dirFd = ::dirfd(dir);
    int met = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (stopped(stop))
            break;
        // Every entry counts against the budget, "." and ".." and skipped names included; with a
        // budget of 0 or less, met is never counted and stays 0.
        if (budget > 0 && ++met > budget) {
            met = kTooLarge;
            break;
        }
        const QByteArray name(entry->d_name);
        // Skipped entries never reach visit, so visit sees only plain, listed folders.
        if (name.startsWith('.') || endsWithFiles(name) || !isRealFolder(dirFd, entry))
            continue;
        if (!visit(name))
            break;
    }
    ::closedir(dir);
    // After a stop this is the count so far, so callers check the stop flag themselves.
    return met;
}

bool decode(const QByteArray &bytes, QString &name)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    name = utf8(bytes);
    // Names whose bytes are not valid UTF-8 are reported as failures, and callers drop them.
    return !utf8.hasError();
}

// The length of the path of a sub-folder of folder without its name:
// folder and one "/".
qsizetype prefixLengthOf(const QString &folder)
{
    // Example: both "/a" and "/a/" give 3, the length of "/a/".
    return folder.size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1);
}

} // namespace

// Names are gathered as raw bytes first, so that sorting and decoding happen only after a
// complete, unstopped walk.
Outcome Read(const QString &folder, QList<Entry> &entries, int budget, const std::atomic<bool> *stop)
{
    entries.clear();
    std::vector<QByteArray> names;
    const int met = walk(folder, stop, budget, [&](const QByteArray &name) {
        names.push_back(name);
        return true;
    });
    if (met == kUnreadable)
        return Outcome::Unreadable;
    if (met == kTooLarge)
        return Outcome::TooLarge;
    // A stopped walk returns an ordinary count, so the flag is checked again here; entries stays
    // empty.
    if (stopped(stop))
        return Outcome::Stopped;
    // The sort is by raw bytes, before decoding, so the order is byte order rather than any locale
    // order.
    std::sort(names.begin(), names.end());
    const qsizetype prefixLength = prefixLengthOf(folder);
    entries.reserve(qsizetype(names.size()));
    for (const QByteArray &bytes : names) {
        Entry entry;
        // Drops undecodable names and any whose full path would pass kPathLimit, so each entry can
        // be opened as a path.
        if (!decode(bytes, entry.name) || prefixLength + entry.name.size() > kPathLimit)
            continue;
        entries.append(std::move(entry));
    }
    return Outcome::Complete;
}

int HasListedSubFolder(const QString &folder, int budget, const std::atomic<bool> *stop)
{
    bool found = false;
    const qsizetype prefixLength = prefixLengthOf(folder);
    const int met = walk(folder, stop, budget, [&](const QByteArray &bytes) {
        QString name;
        // Only the first usable name matters: visit returns false once one is found, which ends
        // the walk.
        found = decode(bytes, name) && prefixLength + name.size() <= kPathLimit;
        return !found;
    });
    if (found)
        return 1;
    // 1 when a usable sub-folder was found, -1 when the budget ran out first, and 0 otherwise, an
    // unreadable folder or a stop included.
    return met == kTooLarge ? -1 : 0;
}

void Probe(const QString &folder, QList<Entry> &entries, int budget, const std::atomic<bool> *stop)
{
    // The separator is added once here rather than for each entry's path.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (Entry &entry : entries) {
        if (stopped(stop))
            return;
        entry.hasChildren = HasListedSubFolder(prefix + entry.name, budget, stop);
    }
}

} // namespace FolderLevel
