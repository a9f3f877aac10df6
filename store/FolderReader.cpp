// The reading of a box folder: names, records, filters and the box's order.

#include "store/FolderReader.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/NonUtf8Names.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kArrangeName = QStringLiteral("Arrange.ini");
const QString kAttachmentName = QStringLiteral("Attachment.ini");

// Whether an entry is left out as Windows leaves it out, by the marks the
// file system keeps of it: hidden, system and temporary entries are not
// listed, but for folders marked system when the options ask for them;
// files marked system never are. Where a file system keeps no marks at
// all (a stick of the FAT family), the files Windows itself makes hidden
// in every folder it shows are left out by their names.
bool leftOutAsWindowsDoes(const QString &name, bool isFolder, FileAttributes::Keeping keeping,
                          quint32 windowsAttributes, bool systemFolders)
{
    if (keeping == FileAttributes::Keeping::Nothing) {
        return !isFolder
            && (name.compare(QLatin1String("desktop.ini"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("Thumbs.db"), Qt::CaseInsensitive) == 0);
    }
    if (isFolder && systemFolders && (windowsAttributes & FileAttributes::kSystem))
        return false;
    return windowsAttributes & (FileAttributes::kHidden | FileAttributes::kSystem | FileAttributes::kTemporary);
}

// The names in a folder, in byte order: the file system's own order must not
// decide the list.
QList<QByteArray> folderNames(int dirFd)
{
    QList<QByteArray> names;
    const int fd = ::dup(dirFd);
    if (fd < 0)
        return names;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const struct dirent *e = ::readdir(dir)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        names.append(QByteArray(n));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Counts an entry that would be listed but for its name: a file or a
// folder (links followed).
void countNonUtf8Entry(int dirFd, const QByteArray &name, CFileSet::NonUtf8Entries &count)
{
    struct statx sx;
    if (::statx(dirFd, name.constData(), 0, STATX_TYPE, &sx) != 0)
        return;
    count.files += S_ISREG(sx.stx_mode) ? 1 : 0;
    count.folders += S_ISDIR(sx.stx_mode) ? 1 : 0;
}

// How many threads read that many names: one for a few, where starting
// threads costs more than it saves.
size_t partCount(qsizetype names)
{
    constexpr qsizetype kNamesPerPart = 2000;
    const size_t cores = qMax(1u, std::thread::hardware_concurrency());
    return size_t(qBound<qsizetype>(1, names / kNamesPerPart, qsizetype(qMin<size_t>(cores, 4))));
}

} // namespace

// Local FILETIMEs for many files at once, shared by the threads of one read.
// Each conversion of the system's own asks the C library, which reads the
// zone file's status every time: a box of papers written over years would
// cost two such calls a paper. So the zone offset is looked up at the ends
// of each day of UTC time and reused for the whole day when it is the same
// at both ends, which it is everywhere but across a change of offset; a
// day with a change converts each time on its own.
class FolderReader::LocalTimes
{
public:
    FILETIME toLocal(FILETIME utc)
    {
        const std::int64_t v = std::int64_t(utc.value());
        const std::int64_t day = v / kDay;
        {
            const std::lock_guard lock(m_mutex);
            if (auto it = m_shifts.constFind(day); it != m_shifts.constEnd())
                return it->has_value() ? FILETIME::fromValue(std::uint64_t(v + **it)) : FileTime::toLocal(utc);
        }
        const std::int64_t first = shiftAt(day * kDay);
        const std::optional<std::int64_t> shift =
            first == shiftAt(day * kDay + kDay - 1) ? std::optional(first) : std::nullopt;
        {
            const std::lock_guard lock(m_mutex);
            m_shifts.insert(day, shift);
        }
        return shift ? FILETIME::fromValue(std::uint64_t(v + *shift)) : FileTime::toLocal(utc);
    }

private:
    static constexpr std::int64_t kDay = 24LL * 3600 * FileTime::kTicksPerSecond;

    static std::int64_t shiftAt(std::int64_t v)
    {
        return std::int64_t(FileTime::toLocal(FILETIME::fromValue(std::uint64_t(v))).value()) - v;
    }

    std::mutex m_mutex;
    // By day: the offset of the whole day, or none where it changes within.
    QHash<std::int64_t, std::optional<std::int64_t>> m_shifts;
};

// One entry with what the order needs beside the record.
struct FolderReader::Item
{
    FILEDATA data;
    QString folded;            // the title as names compare, where the order asks for it
    bool creationKept = false; // the creation time is the file's, not its last write
};

// What one thread read of a piece: its entries in the names' order, the
// companion folders and hidden names it met.
struct FolderReader::Part
{
    std::vector<Item> items;
    QSet<QString> companions;
    QList<QByteArray> hiddenNames;
    CFileSet::NonUtf8Entries nonUtf8;
};

// The order of the list as a strict weak order: an entry is inserted before
// the first listed entry that it sorts before, so the list equals a stable
// sort of the entries in the names' order.
class FolderReader::ListOrder
{
public:
    explicit ListOrder(int mode)
        : m_mode(mode)
    {
    }

    bool needsFolded(const FILEDATA &d) const { return d.dated || m_mode == 2 || (m_mode == 0 && d.isFolder); }

    void fold(Item &item) const
    {
        item.folded = needsFolded(item.data) ? CFileSet::FoldedName(item.data.title) : QString();
    }

    bool less(const Item &a, const Item &b) const
    {
        const int ra = rank(a.data), rb = rank(b.data);
        if (ra != rb)
            return ra < rb;
        if (ra == 0) // dated: latest date (greatest title) first
            return b.folded < a.folded;
        if (ra == 2) // in the order file: its order
            return a.data.orderIndex < b.data.orderIndex;
        if (a.data.isFolder != b.data.isFolder)
            return a.data.isFolder;
        switch (m_mode) {
        case 0:
            if (a.data.isFolder)
                return a.folded < b.folded;
            return a.data.creation.value() > b.data.creation.value();
        case 1:
            return a.data.lastWrite.value() > b.data.lastWrite.value();
        default:
            return a.folded < b.folded;
        }
    }

private:
    int rank(const FILEDATA &d) const
    {
        if (d.dated)
            return 0;
        return m_mode == 0 && d.orderIndex >= 0 ? 2 : 1;
    }

    int m_mode;
};

// Manual order: gives each entry, in the names' order, a key that no entry
// placed before it holds (raising the key's low word past every holder),
// and its place in the order file.
class FolderReader::ManualOrder
{
public:
    explicit ManualOrder(const QList<quint64> &keys)
    {
        for (qsizetype i = keys.size() - 1; i >= 0; --i)
            m_positions.insert(keys[i], i); // the first position wins
    }

    // Returns false when the entry is missing from a non-empty order file.
    bool place(FILEDATA &d)
    {
        quint64 key = CFileSet::OrderKey(d.creation);
        if (!d.dated) {
            const quint64 original = key;
            while (m_held.contains(key))
                key = (key & 0xffffffff00000000ULL) | ((key + 1) & 0x0fffffffULL);
            if (key != original)
                d.creation.dwLowDateTime = DWORD(key & 0x0fffffffULL) << 4;
            d.orderIndex = int(m_positions.value(key, -1));
        }
        m_held.insert(key);
        return d.dated || d.orderIndex >= 0 || m_positions.isEmpty();
    }

private:
    QHash<quint64, qsizetype> m_positions;
    QSet<quint64> m_held;
};

FolderReader::FolderReader(const CFileSet::ScanTerms &terms, std::function<int(const FILEDATA &)> labelOf)
    : m_terms(terms)
    , m_labelOf(std::move(labelOf))
    , m_prefix(Prefix(terms.folder))
    , m_encodedPrefix(QFile::encodeName(m_prefix))
    , m_order(std::make_unique<ListOrder>(terms.sortMode))
    , m_localTimes(std::make_unique<LocalTimes>())
{
    if (terms.held.startsWith(m_prefix))
        m_heldName = terms.held.mid(m_prefix.size());
}

FolderReader::~FolderReader()
{
    if (m_dirFd >= 0)
        ::close(m_dirFd);
}

QString FolderReader::Prefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool FolderReader::OpenFolder()
{
    m_dirFd = ::open(QFile::encodeName(m_terms.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0)
        return false;
    m_manual = std::make_unique<ManualOrder>(m_terms.sortMode == 0 ? CFileSet::ReadArrangeKeys(m_terms.folder)
                                                                    : QList<quint64>());
    m_attachmentText = CFileSet::ReadAttachmentList(m_terms.folder);
    const QStringList attachments = CFileSet::AttachmentNames(m_attachmentText);
    m_attachments = QSet<QString>(attachments.begin(), attachments.end());
    m_keeping = FileAttributes::keepingOf(m_dirFd);
    return true;
}

bool FolderReader::Open()
{
    if (!OpenFolder())
        return false;
    m_names = folderNames(m_dirFd);
    m_items.reserve(size_t(m_names.size()));
    m_sorted.reserve(size_t(m_names.size()));
    return true;
}

// "Attachment.ini": a paper is listed when its name followed by a comma
// starts the text or stands between two commas.
bool FolderReader::IsAttachment(const QString &fileName) const
{
    if (!fileName.contains(QLatin1Char(',')))
        return m_attachments.contains(fileName);
    return m_attachmentText.startsWith(fileName + QLatin1Char(','))
        || m_attachmentText.contains(QLatin1Char(',') + fileName + QLatin1Char(','));
}

bool FolderReader::ReadName(const QByteArray &encodedName, Item &item, Part &part)
{
    // Hidden entries are never listed; temporary files that an interrupted
    // save left behind go when the scan is finished.
    if (encodedName.startsWith('.')) {
        if (AtomicFile::isTemporaryName(encodedName))
            part.hiddenNames.append(encodedName);
        return false;
    }
    // A name that is not UTF-8 cannot be addressed by a paper path: it is
    // counted, for the user to be told, and left alone.
    if (!NonUtf8Names::IsUtf8(encodedName)) {
        countNonUtf8Entry(m_dirFd, encodedName, part.nonUtf8);
        return false;
    }
    const QString name = QString::fromUtf8(encodedName);
    struct statx sx;
    if (::statx(m_dirFd, encodedName.constData(), 0, STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_BTIME, &sx) != 0)
        return false;
    const bool isFolder = S_ISDIR(sx.stx_mode);
    if (!isFolder && !S_ISREG(sx.stx_mode))
        return false;
    const FileAttributes::Entry kept = FileAttributes::entryOf(m_encodedPrefix + encodedName, m_keeping, sx);
    // The paper the window holds is listed however Windows marks it: a file
    // named to the program opens, as Windows opens it.
    if (name != m_heldName
        && leftOutAsWindowsDoes(name, isFolder, m_keeping, kept.windowsAttributes, m_terms.systemFolders))
        return false;

    FILEDATA d;
    d.isFolder = isFolder ? 1 : 0;
    if (isFolder) {
        if (name.endsWith(kPictureFolderSuffix)) {
            part.companions.insert(name);
            return false;
        }
        d.title = name;
    } else {
        if (name == kArrangeName || name == kAttachmentName)
            return false;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        d.title = dot < 0 ? name : name.left(dot);
        d.ext = dot < 0 ? QString() : name.mid(dot).toLower();
    }
    if ((!m_terms.showBackups && CFileSet::IsBackupExt(d.ext)) || d.ext.contains(QLatin1String(".##")))
        return false;
    if (d.ext == QLatin1String(".ini") && d.title == QLatin1String("vopa-rss"))
        return false;

    d.path = m_prefix + name;
    d.creation = m_localTimes->toLocal(kept.creation.value_or(FileTime::fromStatx(sx.stx_mtime)));
    d.labelInSettings = m_keeping == FileAttributes::Keeping::Nothing ? 1 : 0;
    if (m_terms.labelFilter && name != m_heldName
        && (!m_labelOf || m_labelOf(d) != m_terms.labelFilter - 1))
        return false;
    d.lastWrite = m_localTimes->toLocal(FileTime::fromStatx(sx.stx_mtime));
    d.label = -1;
    d.size = DWORD(sx.stx_size & 0xffffffffu);
    d.attachment = IsAttachment(name) ? 1 : 0;
    d.orderIndex = -1;
    d.dated = m_terms.schedule && CFileSet::IsDateTitle(d.title, d.ext)
            && !(CFileSet::FoldedName(d.title) < m_terms.today)
        ? 1
        : 0;
    item = Item{std::move(d), QString(), kept.creation.has_value()};
    m_order->fold(item);
    return true;
}

void FolderReader::ReadNames(qsizetype begin, qsizetype end, Part &part)
{
    part.items.reserve(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i) {
        if (m_stop && *m_stop)
            return;
        // Read-only: the names may be shared with another thread, and a
        // write access would copy them under its feet.
        Item item;
        if (ReadName(m_names.at(i), item, part))
            part.items.push_back(std::move(item));
    }
}

void FolderReader::ReadPiece(qsizetype count)
{
    if (m_dirFd < 0)
        return;
    const qsizetype begin = m_next;
    const qsizetype end = count < 0 ? m_names.size() : qMin(m_names.size(), begin + count);
    // A label filter reads the settings for each paper: one thread then.
    std::vector<Part> parts(m_terms.labelFilter ? 1 : partCount(end - begin));
    {
        std::vector<std::jthread> helpers;
        const qsizetype step = (end - begin + qsizetype(parts.size()) - 1) / qsizetype(parts.size());
        for (size_t p = 1; p < parts.size(); ++p) {
            const qsizetype from = qMin(end, begin + qsizetype(p) * step);
            helpers.emplace_back([this, from, to = qMin(end, from + step), &part = parts[p]] {
                ReadNames(from, to, part);
            });
        }
        ReadNames(begin, qMin(end, begin + step), parts[0]);
    }
    // A stopped reading is dropped as it is.
    if (m_stop && *m_stop)
        return;
    const size_t first = m_items.size();
    for (Part &part : parts) {
        std::move(part.items.begin(), part.items.end(), std::back_inserter(m_items));
        m_companions.unite(part.companions);
        m_hiddenNames += part.hiddenNames;
        m_nonUtf8.files += part.nonUtf8.files;
        m_nonUtf8.folders += part.nonUtf8.folders;
    }
    m_next = end;
    Place(first);
}

void FolderReader::Place(size_t first)
{
    for (size_t i = first; i < m_items.size(); ++i) {
        FILEDATA &d = m_items[i].data;
        d.hasFilesFolder = CFileSet::IsHtmlExt(d.ext, FALSE) && m_companions.contains(d.title + kPictureFolderSuffix) ? 1 : 0;
    }
    if (m_terms.sortMode == 0) {
        // A paper whose creation time no one keeps (its last write stands
        // in) may be a paper the order file knows by a time this system
        // cannot read: opening the box leaves the file for the user's own
        // reordering.
        for (size_t i = first; i < m_items.size(); ++i)
            m_rewriteOrder |= !m_manual->place(m_items[i].data) && m_items[i].creationKept;
    }
    // The new entries in their order, merged after their equals read
    // earlier: the same as one stable sort of every entry in the names'
    // order.
    const auto less = [this](int a, int b) { return m_order->less(m_items[size_t(a)], m_items[size_t(b)]); };
    const size_t middle = m_sorted.size();
    m_sorted.resize(m_items.size());
    std::iota(m_sorted.begin() + qsizetype(middle), m_sorted.end(), int(first));
    std::stable_sort(m_sorted.begin() + qsizetype(middle), m_sorted.end(), less);
    std::inplace_merge(m_sorted.begin(), m_sorted.begin() + qsizetype(middle), m_sorted.end(), less);
}

void FolderReader::SetKept(const QList<FILEDATA> &rows)
{
    m_kept.clear();
    m_keptNames.clear();
    for (const FILEDATA &row : rows) {
        if (row.placeholder || !row.path.startsWith(m_prefix))
            continue;
        Item item{row, QString(), false};
        m_order->fold(item);
        m_kept.push_back(std::move(item));
        m_keptNames.push_back(QFile::encodeName(row.path.mid(m_prefix.size())));
    }
}

QList<FILEDATA> FolderReader::ListSoFar() const
{
    // A kept row stands for its name until the name is read, while the
    // folder holds it.
    const auto standing = [this](size_t k) {
        const QByteArray &name = m_keptNames[k];
        return !AtEnd() && !(name < m_names[m_next])
            && std::binary_search(m_names.begin() + m_next, m_names.end(), name);
    };
    QList<FILEDATA> list;
    list.reserve(qsizetype(m_sorted.size() + m_kept.size()));
    size_t read = 0, kept = 0;
    while (read < m_sorted.size() || kept < m_kept.size()) {
        if (kept < m_kept.size() && !standing(kept)) {
            ++kept;
            continue;
        }
        const bool takeKept = kept < m_kept.size()
            && (read >= m_sorted.size() || m_order->less(m_kept[kept], m_items[size_t(m_sorted[read])]));
        list.append(takeKept ? m_kept[kept++].data : m_items[size_t(m_sorted[read++])].data);
    }
    return list;
}

void FolderReader::Finish(CFileSet::ScannedFolder &out)
{
    out = CFileSet::ScannedFolder();
    // Where a page's name sorts before its companion folder's (a page
    // named in capitals), its piece did not know the folder yet.
    for (Item &item : m_items) {
        FILEDATA &d = item.data;
        d.hasFilesFolder = CFileSet::IsHtmlExt(d.ext, FALSE) && m_companions.contains(d.title + kPictureFolderSuffix) ? 1 : 0;
    }
    out.list.reserve(qsizetype(m_sorted.size()) + m_terms.days);
    for (const int i : m_sorted)
        out.list.append(std::move(m_items[size_t(i)].data));
    out.hiddenNames = std::move(m_hiddenNames);
    out.nonUtf8 = m_nonUtf8;
    out.rewriteOrder = m_rewriteOrder;
    m_items.clear();
    m_sorted.clear();
}

void FolderReader::PutInOrder(QList<FILEDATA> &list, const CFileSet::ScanTerms &terms)
{
    std::vector<Item> items;
    items.reserve(size_t(list.size()));
    for (FILEDATA &d : list)
        items.push_back(Item{std::move(d), QString(), false});
    list.clear();
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // The entries as a read meets them: equals keep the names' byte order.
    const qsizetype named = Prefix(terms.folder).size();
    const auto readFirst = [&](int a, int b) {
        return NameLess(QStringView(items[size_t(a)].data.path).sliced(named),
                        QStringView(items[size_t(b)].data.path).sliced(named));
    };
    const ListOrder listOrder(terms.sortMode);
    if (terms.sortMode == 0) {
        // The manual order raises equal keys in the order the entries are
        // met; where no two keys are equal, the order does not matter.
        ManualOrder manual(CFileSet::ReadArrangeKeys(terms.folder));
        if (HasEqualKeys(items))
            std::sort(order.begin(), order.end(), readFirst);
        for (const int i : order) {
            items[size_t(i)].data.orderIndex = -1;
            manual.place(items[size_t(i)].data);
        }
    } else {
        for (Item &item : items)
            item.data.orderIndex = -1;
    }
    // Headings are folded on several threads: a heading order of many
    // papers would wait for them most of its time.
    const size_t parts = partCount(qsizetype(items.size()));
    const size_t step = (items.size() + parts - 1) / parts;
    {
        std::vector<std::jthread> helpers;
        const auto fold = [&](size_t begin) {
            for (size_t i = begin; i < std::min(items.size(), begin + step); ++i)
                listOrder.fold(items[i]);
        };
        for (size_t p = 1; p < parts; ++p)
            helpers.emplace_back(fold, p * step);
        fold(0);
    }
    // A stable sort of the entries in the order they are met, as one order
    // whose equals are told apart by that order.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const Item &x = items[size_t(a)], &y = items[size_t(b)];
        if (listOrder.less(x, y))
            return true;
        return !listOrder.less(y, x) && readFirst(a, b);
    });
    list.reserve(qsizetype(items.size()) + terms.days);
    for (const int i : order)
        list.append(std::move(items[size_t(i)].data));
}

bool FolderReader::HasEqualKeys(const std::vector<Item> &items)
{
    std::vector<quint64> keys;
    keys.reserve(items.size());
    for (const Item &item : items)
        keys.push_back(CFileSet::OrderKey(item.data.creation));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
}

bool FolderReader::NameLess(QStringView a, QStringView b)
{
    // The names' UTF-8 bytes compare as their code points do; UTF-16 units
    // do too, but for the surrogates, which stand for code points past
    // every unit from U+E000 on.
    const auto point = [](char16_t u) {
        return u >= 0xD800 && u < 0xE000 ? char32_t(u) + 0x2000 : u >= 0xE000 ? char32_t(u) - 0x800 : char32_t(u);
    };
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *x = a.utf16(), *y = b.utf16();
    const auto [atX, atY] = std::mismatch(x, x + n, y);
    if (atX == x + n)
        return a.size() < b.size();
    return point(*atX) < point(*atY);
}

std::optional<FILEDATA> FolderReader::ReadEntry(const CFileSet::ScanTerms &terms, const QString &path)
{
    FolderReader reader(terms);
    if (!path.startsWith(reader.m_prefix) || path.indexOf(QLatin1Char('/'), reader.m_prefix.size()) >= 0
        || !reader.OpenFolder())
        return std::nullopt;
    Item item;
    Part part;
    if (!reader.ReadName(QFile::encodeName(path.mid(reader.m_prefix.size())), item, part))
        return std::nullopt;
    struct statx sx;
    const QByteArray companion = QFile::encodeName(item.data.title + kPictureFolderSuffix);
    item.data.hasFilesFolder = CFileSet::IsHtmlExt(item.data.ext, FALSE)
            && ::statx(reader.m_dirFd, companion.constData(), 0, STATX_TYPE, &sx) == 0 && S_ISDIR(sx.stx_mode)
        ? 1
        : 0;
    return item.data;
}
