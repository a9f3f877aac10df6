// The folder scan of the paper set: the entries of one box folder, filtered
// and put in the box's order, with the day placeholders of a schedule box.

#include "common/StringIds.h"
#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/NoReplaceRename.h"
#include "platform/RedoRecord.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/PaperBackups.h"
#include "store/StoreHost.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <thread>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kArrangeName = QStringLiteral("Arrange.ini");
const QString kAttachmentName = QStringLiteral("Attachment.ini");

// Local FILETIMEs for many files at once. The zone offset is looked up once
// per quarter hour of UTC time and reused when it is the same at both ends of
// that quarter, which it is everywhere but across a change of offset.
class LocalTimes
{
public:
    FILETIME toLocal(FILETIME utc)
    {
        const std::int64_t v = std::int64_t(utc.value());
        const std::int64_t bucket = v / kBucket;
        auto it = m_shifts.constFind(bucket);
        if (it != m_shifts.constEnd())
            return FILETIME::fromValue(std::uint64_t(v + *it));
        const std::int64_t first = shiftAt(bucket * kBucket);
        if (first != shiftAt(bucket * kBucket + kBucket - 1))
            return FileTime::toLocal(utc);
        m_shifts.insert(bucket, first);
        return FILETIME::fromValue(std::uint64_t(v + first));
    }

private:
    static constexpr std::int64_t kBucket = 15LL * 60 * FileTime::kTicksPerSecond;

    static std::int64_t shiftAt(std::int64_t v)
    {
        return std::int64_t(FileTime::toLocal(FILETIME::fromValue(std::uint64_t(v))).value()) - v;
    }

    QHash<std::int64_t, std::int64_t> m_shifts;
};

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

// A name that does not read as UTF-8 cannot be addressed by a paper path.
bool decodeName(const QByteArray &bytes, QString &name)
{
    name = QString::fromUtf8(bytes);
    for (const char c : bytes) {
        if (c & 0x80)
            return name.toUtf8() == bytes;
    }
    return true;
}

// "Attachment.ini": a paper is listed when its name followed by a comma
// starts the text or stands between two commas.
class AttachmentList
{
public:
    explicit AttachmentList(const QString &text)
        : m_text(text)
    {
        const QStringList names = CFileSet::AttachmentNames(text);
        m_names = QSet<QString>(names.begin(), names.end());
    }

    bool contains(const QString &fileName) const
    {
        if (!fileName.contains(QLatin1Char(',')))
            return m_names.contains(fileName);
        return m_text.startsWith(fileName + QLatin1Char(','))
               || m_text.contains(QLatin1Char(',') + fileName + QLatin1Char(','));
    }

private:
    QString m_text;
    QSet<QString> m_names;
};

QString folderPrefix(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString formatDate(const QString &layout, const QDate &date)
{
    return CFileSet::FormatDateLayout(layout, QDateTime(date, QTime(0, 0)));
}

QString weekdayName(const QDate &date)
{
    const QString names = LoadString(IDS_WEEKDAYS);
    const qsizetype n = names.size() / 7;
    return names.mid((date.dayOfWeek() % 7) * n, n); // Sunday first
}

// One entry of the scan with what the order needs beside the record.
struct ScanItem
{
    FILEDATA data;
    QString folded; // the title as names compare, where the order asks for it
    bool creationKept = false; // the creation time is the file's, not its last write
};

// What one thread of a scan read: its entries in enumeration order, the
// companion folders and hidden names it met.
struct ScanPart
{
    std::vector<ScanItem> items;
    QSet<QString> companions;
    QList<QByteArray> hiddenNames;
};

// How many threads read a folder of that many names: one for a small folder,
// where starting threads costs more than it saves.
size_t partCount(qsizetype names)
{
    constexpr qsizetype kNamesPerPart = 2000;
    const size_t cores = qMax(1u, std::thread::hardware_concurrency());
    return size_t(qBound<qsizetype>(1, names / kNamesPerPart, qsizetype(qMin<size_t>(cores, 4))));
}

// The order of the list as a strict weak order: an entry is inserted before
// the first listed entry that it sorts before, so the list equals a stable
// sort of the entries in enumeration order.
class ListOrder
{
public:
    explicit ListOrder(int mode)
        : m_mode(mode)
    {
    }

    bool needsFolded(const FILEDATA &d) const { return d.dated || m_mode == 2 || (m_mode == 0 && d.isFolder); }

    bool less(const ScanItem &a, const ScanItem &b) const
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

// Manual order: gives each entry, in enumeration order, a key that no entry
// listed before it holds (raising the key's low word past every holder), and
// its place in the order file.
class ManualOrder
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

} // namespace

QString CFileSet::FormatDateLayout(const QString &layout, const QDateTime &when)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const QChar c = layout[i];
        if (c != QLatin1Char('%') || i + 1 >= layout.size()) {
            out.append(c);
            continue;
        }
        const bool unpadded = layout[i + 1] == QLatin1Char('!') && i + 2 < layout.size();
        const QChar code = layout[i + (unpadded ? 2 : 1)];
        auto number = [&](int value, int width) {
            out.append(QString::number(value).rightJustified(unpadded ? 0 : width, QLatin1Char('0')));
        };
        switch (code.unicode()) {
        case 'Y': number(date.year(), 4); break;
        case 'y': number(date.year() % 100, 2); break;
        case 'm': number(date.month(), 2); break;
        case 'd': number(date.day(), 2); break;
        case 'H': number(time.hour(), 2); break;
        case 'M': number(time.minute(), 2); break;
        case 'S': number(time.second(), 2); break;
        case '%': out.append(QLatin1Char('%')); break;
        default: out.append(layout.mid(i, unpadded ? 3 : 2)); break;
        }
        i += unpadded ? 2 : 1;
    }
    return out;
}

bool CFileSet::IsScheduleFolder(const QString &folder) const
{
    const CTopic *box = m_pFolderSet ? m_pFolderSet->GetTopic(kCurrent) : nullptr;
    if (!box || !box->GetSchedule() || box->IsSubBoxOpen())
        return false;
    QString path = box->GetPath();
    StripTrailingBackslash(path);
    return path == folder;
}

CFileSet::ScanTerms CFileSet::MakeTerms(const QString &folderPath, int sortMode, int labelFilter, bool schedule,
                                        const QDateTime &now)
{
    ScanTerms terms;
    terms.folder = folderPath;
    StripTrailingBackslash(terms.folder);
    terms.sortMode = sortMode;
    terms.labelFilter = labelFilter;
    terms.schedule = schedule;
    terms.days = schedule ? __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("ScheduleTerm"), 61) : 0;
    terms.showBackups = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("ShowBakFile"), 0) != 0;
    terms.systemFolders = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("Jokyu"), 0) != 0
        && __GetProfileInt(QStringLiteral("Option"), QStringLiteral("System"), 0) != 0;
    QString today = LoadString(IDS_DATE_KEY);
    terms.today = FoldedName(formatDate(today.replace(QLatin1String("%y"), QLatin1String("%Y")), now.date()));
    return terms;
}

CFileSet::ScanTerms CFileSet::TermsOf(const QString &folderPath) const
{
    QString folder = folderPath;
    StripTrailingBackslash(folder);
    return MakeTerms(folder, m_nSortMode, m_nLabelFilter, IsScheduleFolder(folder), Now());
}

int CFileSet::ScanFolder(QList<FILEDATA> &list, const QString &folderPath, const QString &held)
{
    list.clear();
    ScanTerms terms = TermsOf(folderPath);
    terms.held = held;
    ScannedFolder scanned;
    if (!ReadFolder(terms, scanned, LabelReader()))
        return 0;
    FinishScan(list, terms, std::move(scanned));
    return 1;
}

int CFileSet::ReloadScanned(const QString &folder, ScannedFolder &&scanned)
{
    m_nCurrent = kNewPaper;
    m_strFolder = folder;
    m_papers.clear();
    FinishScan(m_papers, TermsOf(folder), std::move(scanned));
    m_nScanResult = 1;
    return m_nScanResult;
}

bool CFileSet::ReadFolder(const ScanTerms &terms, ScannedFolder &out,
                          const std::function<int(const FILEDATA &)> &labelOf)
{
    out = ScannedFolder();
    const QString &folder = terms.folder;
    const QByteArray encodedFolder = QFile::encodeName(folder);
    const int dirFd = ::open(encodedFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;

    const int mode = terms.sortMode;
    const QList<quint64> orderKeys = mode == 0 ? ReadArrangeKeys(folder) : QList<quint64>();
    const AttachmentList attachments(ReadAttachmentList(folder));

    const QString prefix = folderPrefix(folder);
    const QByteArray encodedPrefix = QFile::encodeName(prefix);
    const ListOrder order(mode);
    const QString heldName = terms.held.startsWith(prefix) ? terms.held.mid(prefix.size()) : QString();
    const QList<QByteArray> names = folderNames(dirFd);
    const FileAttributes::Keeping keeping = FileAttributes::keepingOf(dirFd);
    // Reads the names [begin, end) into part; the names are read in parts
    // on several threads when there are many, and the parts joined in order.
    const auto readNames = [&](qsizetype begin, qsizetype end, ScanPart &part) {
        LocalTimes localTimes;
        part.items.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const QByteArray &encodedName = names[i];
            QString name;
            // Hidden entries are never listed; temporary files that an
            // interrupted save left behind go when the scan is finished.
            if (encodedName.startsWith('.')) {
                if (AtomicFile::isTemporaryName(encodedName))
                    part.hiddenNames.append(encodedName);
                continue;
            }
            if (!decodeName(encodedName, name))
                continue;
            struct statx sx;
            if (::statx(dirFd, encodedName.constData(), 0, STATX_TYPE | STATX_MTIME | STATX_SIZE | STATX_BTIME, &sx)
                != 0)
                continue;
            const bool isFolder = S_ISDIR(sx.stx_mode);
            if (!isFolder && !S_ISREG(sx.stx_mode))
                continue;
            const FileAttributes::Entry kept = FileAttributes::entryOf(encodedPrefix + encodedName, keeping, sx);
            // The paper the window holds is listed however Windows marks
            // it: a file named to the program opens, as Windows opens it.
            if (name != heldName
                && leftOutAsWindowsDoes(name, isFolder, keeping, kept.windowsAttributes, terms.systemFolders))
                continue;

            FILEDATA d;
            d.isFolder = isFolder ? 1 : 0;
            if (isFolder) {
                if (name.endsWith(kPictureFolderSuffix)) {
                    part.companions.insert(name);
                    continue;
                }
                d.title = name;
            } else {
                if (name == kArrangeName || name == kAttachmentName)
                    continue;
                const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
                d.title = dot < 0 ? name : name.left(dot);
                d.ext = dot < 0 ? QString() : name.mid(dot).toLower();
            }
            if ((!terms.showBackups && IsBackupExt(d.ext)) || d.ext.contains(QLatin1String(".##")))
                continue;
            if (d.ext == QLatin1String(".ini") && d.title == QLatin1String("vopa-rss"))
                continue;

            d.path = prefix + name;
            d.creation = localTimes.toLocal(kept.creation.value_or(FileTime::fromStatx(sx.stx_mtime)));
            d.labelInSettings = keeping == FileAttributes::Keeping::Nothing ? 1 : 0;
            if (terms.labelFilter && name != heldName
                && (!labelOf || labelOf(d) != terms.labelFilter - 1))
                continue;
            d.lastWrite = localTimes.toLocal(FileTime::fromStatx(sx.stx_mtime));
            d.label = -1;
            d.size = DWORD(sx.stx_size & 0xffffffffu);
            d.attachment = attachments.contains(name) ? 1 : 0;
            d.orderIndex = -1;
            d.dated = terms.schedule && IsDateTitle(d.title, d.ext) && !(FoldedName(d.title) < terms.today) ? 1 : 0;
            ScanItem item{std::move(d), QString(), kept.creation.has_value()};
            if (order.needsFolded(item.data))
                item.folded = FoldedName(item.data.title);
            part.items.push_back(std::move(item));
        }
    };
    // A label filter reads the settings for each paper: one thread then.
    std::vector<ScanPart> parts(terms.labelFilter ? 1 : partCount(names.size()));
    {
        std::vector<std::jthread> helpers;
        const qsizetype step = (names.size() + qsizetype(parts.size()) - 1) / qsizetype(parts.size());
        for (size_t p = 1; p < parts.size(); ++p) {
            const qsizetype begin = qMin(names.size(), qsizetype(p) * step);
            helpers.emplace_back(readNames, begin, qMin(names.size(), begin + step), std::ref(parts[p]));
        }
        readNames(0, qMin(names.size(), step), parts[0]);
    }
    ::close(dirFd);

    std::vector<ScanItem> items;
    QSet<QString> companions;
    items.reserve(size_t(names.size()));
    for (ScanPart &part : parts) {
        std::move(part.items.begin(), part.items.end(), std::back_inserter(items));
        companions.unite(part.companions);
        out.hiddenNames += part.hiddenNames;
    }

    for (ScanItem &item : items) {
        FILEDATA &d = item.data;
        d.hasFilesFolder = IsHtmlExt(d.ext, FALSE) && companions.contains(d.title + kPictureFolderSuffix) ? 1 : 0;
    }

    if (mode == 0) {
        // A paper whose creation time no one keeps (its last write stands
        // in) may be a paper the order file knows by a time this system
        // cannot read: opening the box leaves the file for the user's own
        // reordering.
        ManualOrder manual(orderKeys);
        for (ScanItem &item : items)
            out.rewriteOrder |= !manual.place(item.data) && item.creationKept;
    }

    std::vector<int> sorted(items.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int a, int b) { return order.less(items[size_t(a)], items[size_t(b)]); });
    out.list.reserve(qsizetype(items.size()) + terms.days);
    for (const int i : sorted)
        out.list.append(std::move(items[size_t(i)].data));
    return true;
}

void CFileSet::SweepHiddenNames(const QString &folder, const QList<QByteArray> &names)
{
    if (names.isEmpty())
        return;
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    // Only the frame's set keeps a save it cannot finish aside, and tells.
    const bool keeps = m_pFolderSet && m_pHost;
    for (const QByteArray &name : names) {
        RedoRecord::Unfinished unfinished;
        if (!RedoRecord::isRecordName(name))
            AtomicFile::removeStaleTemporary(dirFd, name);
        else if (RedoRecord::settle(dirFd, name, &unfinished) == RedoRecord::Outcome::Outdated && keeps)
            KeepUnfinishedSave(dirFd, unfinished);
    }
    ::close(dirFd);
}

void CFileSet::KeepUnfinishedSave(int folderFd, const RedoRecord::Unfinished &save)
{
    const QString name = QFile::decodeName(save.paper);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    PaperBackups backups(m_pFolderSet->GetBackupFolder(), [this] { return Now(); });
    const QString backup = backups.WriteBackup(save.typing, dot > 0 ? name.left(dot) : name);
    // Without a backup the record keeps the typing, and the next opening
    // of the box tries again.
    if (backup.isEmpty()) {
        m_pHost->Tell(LoadString(IDS_UNFINISHED_SAVE_NOT_KEPT).arg(name, backups.Folder()));
        return;
    }
    RedoRecord::forget(folderFd, save);
    m_pHost->Tell(LoadString(IDS_UNFINISHED_SAVE_KEPT).arg(name, backup));
}

std::function<int(const FILEDATA &)> CFileSet::LabelReader() const
{
    return [this](const FILEDATA &d) { return ReadLabel(d.path, &d.creation, d.labelInSettings); };
}

void CFileSet::FinishScan(QList<FILEDATA> &list, const ScanTerms &terms, ScannedFolder &&scanned)
{
    // The empty claims of killed renames go first: where one went (or a
    // renamed paper took its new name), the folder is read again, so that
    // no claim is listed as a paper.
    if (NoReplaceRename::settleClaims(QFile::encodeName(terms.folder)) > 0)
        ReadFolder(terms, scanned, LabelReader());
    SweepHiddenNames(terms.folder, scanned.hiddenNames);
    list = std::move(scanned.list);
    if (scanned.rewriteOrder && m_bWriteOrder)
        StoreArrange(terms.folder, list);
    if (&list == &m_papers)
        m_nRealCount = int(list.size());
    if (terms.schedule)
        AddDayPlaceholders(list, folderPrefix(terms.folder), terms.days);
    ApplyCutMarks(list, {});
}

void CFileSet::AddDayPlaceholders(QList<FILEDATA> &list, const QString &prefix, int days) const
{
    const QDateTime now = Now();
    const QString dayKeyLayout = LoadString(IDS_DATE_KEY);
    const QString titleLayout = LoadString(IDS_DAY_TITLE);
    for (int d = 0; d < days; ++d) {
        const QDateTime day = now.addDays(d);
        const QDate date = day.date();
        const QString key = formatDate(dayKeyLayout, date);
        qsizetype at = list.size();
        bool hasPaper = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const FILEDATA &e = list[i];
            if (e.dated && e.title.contains(key)) {
                hasPaper = true;
                break;
            }
            int parts[4];
            if (!e.dated
                || (ParseDateTitle(e.title, parts)
                    && std::tie(parts[0], parts[1], parts[2]) < std::make_tuple(date.year(), date.month(), date.day()))) {
                at = i;
                break;
            }
        }
        if (hasPaper)
            continue;
        FILEDATA p;
        p.title = formatDate(QString(titleLayout).replace(QLatin1String("week"), weekdayName(date)), date);
        p.ext = QStringLiteral(".txt");
        p.path = prefix + p.title + p.ext;
        p.creation = p.lastWrite = FileTime::localFromDateTime(day);
        p.placeholder = 1;
        p.dated = 1;
        list.insert(at, p);
    }
}

BOOL CFileSet::IsDateTitle(const QString &title, const QString &ext)
{
    const qsizetype year = title.indexOf(QStringLiteral("年"));
    const qsizetype month = title.indexOf(QStringLiteral("月"));
    const qsizetype day = title.indexOf(QStringLiteral("日"));
    if (year < 0 || month < 0 || day < 0 || year >= 5 || year > month || month > day)
        return FALSE;
    return ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0 || IsHtmlExt(ext, TRUE);
}

BOOL CFileSet::ParseDateTitle(const QString &titleIn, int *parts)
{
    // Both the title and the layout become values between separators.
    QString title = titleIn;
    const qsizetype paren = title.indexOf(QStringLiteral("（"));
    QString tail = paren < 0 ? QString() : title.mid(paren);
    title.truncate(paren < 0 ? title.size() : paren);
    for (const QString &mark : {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")})
        title.replace(mark, QLatin1String("."));
    title += tail;
    QString layout = LoadString(IDS_DAY_TITLE);
    for (const QString &mark : {QStringLiteral("（"), QStringLiteral("）")})
        title.replace(mark, QLatin1String("."));
    for (const QString &mark : {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日"), QStringLiteral("（"),
                                QStringLiteral("）")})
        layout.replace(mark, QLatin1String("."));

    const QString monthNames = LoadString(IDS_MONTH_NAMES);
    int year = 0, month = 0, day = 0;
    auto take = [&](QStringView code, QStringView value) {
        const int n = LeadingNumber(value);
        if (code == u"%Y" || code == u"%y") {
            if (n > 0)
                year = n;
        } else if (code == u"%m" || code == u"%!m") {
            if (n >= 1 && n <= 12)
                month = n;
        } else if (code == u"%B" || code == u"%b") {
            for (int k = 0; k < 12; ++k) {
                if (value.startsWith(QStringView(monthNames).mid(k * 3, 3))) {
                    month = k + 1;
                    break;
                }
            }
        } else if (code == u"%d" || code == u"%!d") {
            if (n >= 1 && n <= 31)
                day = n;
        }
        // A weekday ("%w", "week") is read past and not kept.
    };

    QStringView rest(title), codes(layout);
    while (true) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < rest.size() && at < 0; ++i) {
            if (rest[i] == QLatin1Char('.') || rest[i] == QLatin1Char(',') || rest[i] == QLatin1Char(' '))
                at = i;
        }
        if (at < 0) {
            take(codes, rest);
            break;
        }
        const qsizetype codeEnd = codes.indexOf(rest[at]);
        take(codeEnd < 0 ? codes : codes.left(codeEnd), rest.left(at));
        codes = codeEnd < 0 ? QStringView() : codes.mid(codeEnd + 1);
        rest = rest.mid(at + 1);
    }

    if (year <= 0 || month <= 0 || day <= 0)
        return FALSE;
    if (parts) {
        parts[0] = year;
        parts[1] = month;
        parts[2] = day;
        parts[3] = -1;
    }
    return TRUE;
}
