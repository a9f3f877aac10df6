#include "platform/FolderLevel.h"

#include "platform/FileAttributes.h"
#include "platform/NonUtf8Names.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderLevel {

namespace {

bool stopped(const std::atomic<bool> *stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// A folder of its own, not a link to one.
bool isRealFolder(int dirFd, const struct dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool endsWithFiles(std::string_view name)
{
    constexpr std::string_view suffix(".files");
    if (name.size() <= suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b; });
}

// Whether Windows' marks leave the sub-folder name of the folder at
// folderPath out: hidden ones always, system ones unless system folders
// are shown.
bool leftOutByWindowsMarks(const QByteArray &folderPath, std::string_view name, bool systemFolders)
{
    QByteArray path = folderPath;
    path.append('/').append(name.data(), qsizetype(name.size()));
    const quint32 marks = FileAttributes::windowsAttributes(path).value_or(0);
    return (marks & FileAttributes::kHidden) || ((marks & FileAttributes::kSystem) && !systemFolders);
}

constexpr int kUnreadable = -1;
constexpr int kTooLarge = -2;

// Walks the listed sub-folders of folder; visit returns false to stop. The
// number of entries met; kUnreadable, or kTooLarge once more than budget
// (when positive) were met.
template<typename Visit>
int walk(const QString &folder, const std::atomic<bool> *stop, int budget, bool systemFolders, Visit visit)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return kUnreadable;
    const int dirFd = ::dirfd(dir);
    // Asked once of the folder: elsewhere no entry costs more.
    const bool windowsMarks = FileAttributes::keepsWindowsOwn(dirFd);
    int met = 0;
    while (const struct dirent *entry = ::readdir(dir)) {
        if (stopped(stop))
            break;
        if (budget > 0 && ++met > budget) {
            met = kTooLarge;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name.front() == '.' || endsWithFiles(name) || !isRealFolder(dirFd, entry)
            || (windowsMarks && leftOutByWindowsMarks(path, name, systemFolders)))
            continue;
        if (!visit(name))
            break;
    }
    ::closedir(dir);
    return met;
}

// The names of a level, kept in one buffer, with a sort key each: its
// first sixteen bytes as two numbers that compare as the bytes do, so most
// names are told apart without comparing their texts, and the sort moves
// small keys rather than strings.
class SortedNames
{
public:
    // Empty, keeping the room of the last level: a thread reads one level
    // after another.
    void Clear()
    {
        m_keys.clear();
        m_starts.clear();
        m_bytes.clear();
    }
    void Add(std::string_view name)
    {
        char head[16] = {};
        std::memcpy(head, name.data(), std::min<size_t>(name.size(), sizeof head));
        m_keys.push_back({qFromBigEndian<quint64>(head), qFromBigEndian<quint64>(head + 8), quint32(m_starts.size())});
        m_starts.push_back(m_bytes.size());
        m_bytes.append(name);
    }
    void Sort()
    {
        m_starts.push_back(m_bytes.size());
        std::sort(m_keys.begin(), m_keys.end(), [this](const Key &a, const Key &b) {
            if (a.high != b.high)
                return a.high < b.high;
            if (a.low != b.low)
                return a.low < b.low;
            return Name(a.index) < Name(b.index);
        });
    }
    size_t Size() const { return m_keys.size(); }
    // The i-th name in byte order, once sorted.
    std::string_view At(size_t i) const { return Name(m_keys[i].index); }

private:
    struct Key
    {
        quint64 high;
        quint64 low;
        quint32 index;
    };
    std::string_view Name(quint32 index) const
    {
        return std::string_view(m_bytes).substr(m_starts[index], m_starts[index + 1] - m_starts[index]);
    }

    std::vector<Key> m_keys;
    std::vector<size_t> m_starts;
    std::string m_bytes;
};

// A name that is not UTF-8 is left out, as the folder scan leaves it.
bool isUtf8(std::string_view bytes)
{
    return NonUtf8Names::IsUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QString decode(std::string_view bytes)
{
    return QString::fromUtf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// The length of the path of a sub-folder of folder without its name:
// folder and one "/".
qsizetype prefixLengthOf(const QString &folder)
{
    return folder.size() + (folder.endsWith(QLatin1Char('/')) ? 0 : 1);
}

// The names, in their order, as the entries of a level whose sub-folder
// paths are prefixLength and the name long. One allocation serves a level's
// names, not one each (a large level's thousands of small blocks cost more
// to make and free than the reading): a name holds no NUL, so the names are
// decoded in one piece, each ended by one, and every entry's name is its
// slice of that text, ended as a string's text is. The last name holding
// the text may grow in place: no other name is left to see it.
void AddEntries(const SortedNames &names, qsizetype prefixLength, QList<Entry> &entries)
{
    thread_local std::string joined;
    joined.clear();
    for (size_t i = 0; i < names.Size(); ++i) {
        joined.append(names.At(i));
        joined.push_back('\0');
    }
    // Checked whole; a level that holds a name that is not UTF-8 is joined
    // again without it.
    if (!isUtf8(joined)) {
        joined.clear();
        for (size_t i = 0; i < names.Size(); ++i) {
            if (!isUtf8(names.At(i)))
                continue;
            joined.append(names.At(i));
            joined.push_back('\0');
        }
    }
    const QString all = decode(joined);
    entries.reserve(qsizetype(names.Size()));
    const QChar *const text = all.constData();
    const QChar *const end = text + all.size();
    for (const QChar *from = text, *nul; from < end; from = nul + 1) {
        nul = std::find(from, end, QChar());
        if (prefixLength + (nul - from) > kPathLimit)
            continue;
        QString::DataPointer slice = all.data_ptr();
        slice.setBegin(slice.data() + (from - text));
        slice.size = nul - from;
        entries.append(Entry{QString(std::move(slice))});
    }
}

} // namespace

Outcome Read(const QString &folder, QList<Entry> &entries, int budget, const std::atomic<bool> *stop,
             bool systemFolders)
{
    entries.clear();
    thread_local SortedNames names;
    names.Clear();
    const int met = walk(folder, stop, budget, systemFolders, [&](std::string_view name) {
        names.Add(name);
        return true;
    });
    if (met == kUnreadable)
        return Outcome::Unreadable;
    if (met == kTooLarge)
        return Outcome::TooLarge;
    if (stopped(stop))
        return Outcome::Stopped;
    names.Sort();
    AddEntries(names, prefixLengthOf(folder), entries);
    return Outcome::Complete;
}

bool HasManySubFolders(const QString &folder, int budget)
{
    // A folder's link count is 2 and one per sub-folder where the file
    // system counts them; 1 where it does not.
    struct stat st;
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_nlink > 2
        && st.st_nlink - 2 > nlink_t(budget);
}

int HasListedSubFolder(const QString &folder, int budget, const std::atomic<bool> *stop, bool systemFolders)
{
    bool found = false;
    const qsizetype prefixLength = prefixLengthOf(folder);
    const int met = walk(folder, stop, budget, systemFolders, [&](std::string_view bytes) {
        found = isUtf8(bytes) && prefixLength + decode(bytes).size() <= kPathLimit;
        return !found;
    });
    if (found)
        return 1;
    return met == kTooLarge ? -1 : 0;
}

void Probe(const QString &folder, QList<Entry> &entries, int budget, const std::atomic<bool> *stop,
           bool systemFolders)
{
    const QList<int> answers = Probe(folder, ViewsOf(entries).names, budget, stop, systemFolders);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].hasChildren = answers[i];
}

NameViews ViewsOf(const QList<Entry> &entries)
{
    NameViews views;
    views.names.reserve(size_t(entries.size()));
    for (const Entry &entry : entries) {
        if (views.texts.isEmpty() || !entry.name.isSharedWith(views.texts.constLast()))
            views.texts.append(entry.name);
        views.names.push_back(entry.name);
    }
    return views;
}

QList<int> Probe(const QString &folder, const std::vector<QStringView> &names, int budget,
                 const std::atomic<bool> *stop, bool systemFolders)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QList<int> answers(qsizetype(names.size()), -1);
    for (size_t i = 0; i < names.size() && !stopped(stop); ++i) {
        QString path = prefix;
        path.append(names[i]);
        answers[qsizetype(i)] = HasListedSubFolder(path, budget, stop, systemFolders);
    }
    return answers;
}

} // namespace FolderLevel
