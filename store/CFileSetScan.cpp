// The folder scan of the paper set: the entries of one box folder, filtered
// and put in the box's order, with the day placeholders of a schedule box.

#include "common/StringIds.h"
#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/NoReplaceRename.h"
#include "platform/RedoRecord.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/FolderReader.h"
#include "store/PaperBackups.h"
#include "store/StoreHost.h"

#include <QFile>

#include <tuple>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

int CFileSet::ScanFolder(QList<FILEDATA> &list, const QString &folderPath, const QString &held,
                         NonUtf8Entries *nonUtf8)
{
    list.clear();
    ScanTerms terms = TermsOf(folderPath);
    terms.held = held;
    ScannedFolder scanned;
    const bool read = ReadFolder(terms, scanned, LabelReader());
    const NonUtf8Entries leftOut = read ? FinishScan(list, terms, std::move(scanned)) : NonUtf8Entries();
    if (nonUtf8)
        *nonUtf8 = leftOut;
    return read ? 1 : 0;
}

int CFileSet::ReloadScanned(const QString &folder, ScannedFolder &&scanned)
{
    m_nCurrent = kNewPaper;
    m_bPartial = false;
    m_strFolder = folder;
    m_papers.clear();
    m_nonUtf8 = FinishScan(m_papers, TermsOf(folder), std::move(scanned));
    m_nScanResult = 1;
    return m_nScanResult;
}

void CFileSet::Resort()
{
    const QString open = m_nCurrent >= 0 ? GetPaperPath(kCurrent) : QString();
    QList<FILEDATA> rows;
    rows.reserve(m_papers.size());
    for (FILEDATA &d : m_papers) {
        if (!d.placeholder)
            rows.append(std::move(d));
    }
    const ScanTerms terms = TermsOf(m_strFolder);
    FolderReader::PutInOrder(rows, terms);
    m_papers = std::move(rows);
    m_nRealCount = int(m_papers.size());
    if (terms.schedule)
        AddDayPlaceholders(m_papers, FolderReader::Prefix(terms.folder), terms.days);
    if (!open.isEmpty())
        m_nCurrent = FindPaper(open, TRUE);
}

bool CFileSet::ReadFolder(const ScanTerms &terms, ScannedFolder &out,
                          const std::function<int(const FILEDATA &)> &labelOf)
{
    out = ScannedFolder();
    FolderReader reader(terms, labelOf);
    if (!reader.Open())
        return false;
    reader.ReadPiece();
    reader.Finish(out);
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

CFileSet::NonUtf8Entries CFileSet::FinishScan(QList<FILEDATA> &list, const ScanTerms &terms,
                                              ScannedFolder &&scanned)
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
        AddDayPlaceholders(list, FolderReader::Prefix(terms.folder), terms.days);
    ApplyCutMarks(list, {});
    return scanned.nonUtf8;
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
