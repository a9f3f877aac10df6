/*
 * Keeps the paper list of the open box and answers questions about its entries by index, where
 * -100 stands for the current paper and -1 for the unsaved new paper. Reload fills m_papers
 * through ScanFolder. BeginPartial and ShowPartial let rows of a reading under way stand in for
 * the list, keeping the open paper's row current. The paper accessors go through Entry, so an
 * index outside the list or the new paper yields an empty value. Name look-ups, name folding and
 * cut marks work over the same list; cut marks also share one process-wide flag.
 */
#include "store/CFileSet.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "store/StoreHost.h"
#include "store/codec/CodeNames.h"

#include <algorithm>

namespace {

// The unsaved new paper reports these as its path and extension. The extension also decides titles
// and untitled text papers.
const QString kNewPaperPath = QStringLiteral("New_File.txt");
const QString kTextExt = QStringLiteral(".txt");

// Whether any cut mark may be set, for the whole process as the clipboard is.
bool g_cutMarksSet = false;

// Without a "/" the whole path comes back. A path ending in "/" gives an empty name, where
// GetFileNamePart gives a null one.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Empty text counts as ASCII. Any UTF-16 unit of 0x80 or more, a surrogate included, does not.
bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// The label definitions load first. The default charset comes from Setting/DefaultCharset, 2 when
// unset, looked up in the main table.
CFileSet::CFileSet()
    : m_strRememberedCharset(QStringLiteral("shift-jis"))
{
    LoadLabelDefs();
    const int charset = __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"), 2);
    m_strDefaultCharset = CodeNames::defaultName(charset, CodeNames::DefaultTable::Main);
}

CFileSet::~CFileSet() = default;

void CFileSet::SetClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime CFileSet::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

const FILEDATA *CFileSet::Entry(int index) const
{
    // kCurrent becomes m_nCurrent, which may itself be kNewPaper and so yields null like any index
    // outside the list.
    index = ResolveIndex(index);
    if (index < 0 || index >= m_papers.size())
        return nullptr;
    return &m_papers[index];
}

FILEDATA *CFileSet::Entry(int index)
{
    index = ResolveIndex(index);
    if (index < 0 || index >= m_papers.size())
        return nullptr;
    return &m_papers[index];
}

int CFileSet::Reload(const QString &folder, const QString &held)
{
    // Indexes into the old list mean nothing after the scan, so the new paper becomes current. A
    // null folder rescans the folder last scanned, as SetSortModeAndReload relies on.
    m_nCurrent = kNewPaper;
    m_bPartial = false;
    if (!folder.isNull())
        m_strFolder = folder;
    m_nScanResult = ScanFolder(m_papers, m_strFolder, held, &m_nonUtf8);
    return m_nScanResult;
}

void CFileSet::BeginPartial(const QString &folder)
{
    m_nCurrent = kNewPaper;
    m_strFolder = folder;
    m_papers.clear();
    m_nRealCount = 0;
    // A nonzero result keeps IsFolderMissing FALSE while the reading runs.
    m_nScanResult = 1;
    m_bPartial = true;
}

void CFileSet::ShowPartial(QList<FILEDATA> &&rows)
{
    // The open row is copied before m_papers is replaced, since Entry points into the list being
    // dropped.
    const FILEDATA *open = Entry(kCurrent);
    std::optional<FILEDATA> openRow = open ? std::optional(*open) : std::nullopt;
    m_papers = std::move(rows);
    if (openRow) {
        // Placeholders count here. A path the rows lack is put first, so the open paper keeps a
        // row at index 0.
        int found = FindPaper(openRow->path, TRUE);
        if (found < 0) {
            m_papers.prepend(*openRow);
            found = 0;
        }
        m_nCurrent = found;
    }
    // The real count includes a row prepended for the open paper.
    m_nRealCount = int(m_papers.size());
}

void CFileSet::ClearPapers()
{
    m_bPartial = false;
    m_papers.clear();
    m_strFolder.clear();
    m_nCurrent = kNewPaper;
    m_nonUtf8 = {};
}

BOOL CFileSet::SetSortMode(int mode)
{
    // Only records the mode; TRUE when it differs from the one before. No rescan happens here.
    const bool changed = mode != m_nSortMode;
    m_nSortMode = mode;
    return changed ? TRUE : FALSE;
}

int CFileSet::SetSortModeAndReload(int mode)
{
    m_nSortMode = mode;
    Reload();
    // Answers 1 whatever the rescan found; IsFolderMissing tells a missing folder.
    return 1;
}

QString CFileSet::GetPaperPath(int index) const
{
    // The new paper has no entry, so its fixed name is answered before Entry would give null.
    if (ResolveIndex(index) == kNewPaper)
        return kNewPaperPath;
    const FILEDATA *e = Entry(index);
    return e ? e->path : QString();
}

QString CFileSet::GetPaperFileName(int index) const
{
    const FILEDATA *e = Entry(index);
    if (!e)
        return {};
    return fileNameOf(e->path);
}

QString CFileSet::GetPaperExt(int index) const
{
    if (ResolveIndex(index) == kNewPaper)
        return kTextExt;
    const FILEDATA *e = Entry(index);
    return e ? e->ext : QString();
}

QString CFileSet::GetPaperTitle(int index, BOOL withExt) const
{
    const FILEDATA *e = Entry(index);
    if (!e)
        return {};
    // Only non-.txt papers show their extension. Title "memo" with ".txt" stays "memo"; "page"
    // with ".html" becomes the file name "page.html".
    if (withExt && e->ext.compare(kTextExt, Qt::CaseInsensitive) != 0)
        return GetPaperFileName(index);
    return e->title;
}

const FILETIME *CFileSet::GetCreationTime(int index) const
{
    const FILEDATA *e = Entry(index);
    return e ? &e->creation : nullptr;
}

const FILETIME *CFileSet::GetLastWriteTime(int index) const
{
    const FILEDATA *e = Entry(index);
    return e ? &e->lastWrite : nullptr;
}

int CFileSet::IsSavedThisSession(int index) const
{
    const FILEDATA *e = Entry(index);
    return e ? e->saved : 0;
}

int CFileSet::IsFolderEntry(int index) const
{
    const FILEDATA *e = Entry(index);
    return e ? e->isFolder : 0;
}

int CFileSet::IsDatedPaper(int index) const
{
    const FILEDATA *e = Entry(index);
    return e ? e->dated : 0;
}

FILEDATA *CFileSet::GetFileData(int index)
{
    FILEDATA *e = Entry(index);
    // A label of -1 means not read yet. It is read once and cached in the entry, which is why this
    // accessor is not const.
    if (e && e->label == -1)
        e->label = ReadLabel(e->path, &e->creation, e->labelInSettings);
    return e;
}

void CFileSet::SetCurSel(int index)
{
    // m_nReadOnly returns to -1 with every change of current paper, so nothing kept for the
    // previous paper carries over.
    m_nCurrent = index;
    m_nReadOnly = -1;
}

int CFileSet::GetPaperCount(BOOL realOnly) const
{
    // An empty list answers 0 either way. Otherwise m_nRealCount may differ from the full size,
    // which counts placeholders.
    if (realOnly && !m_papers.isEmpty())
        return m_nRealCount;
    return int(m_papers.size());
}

int CFileSet::FindIn(const QList<FILEDATA> &list, const QString &name, BOOL withPlaceholders,
                     Qt::CaseSensitivity cs)
{
    // An empty name never matches.
    if (name.isEmpty())
        return -1;
    // A case-insensitive search makes two passes, so an exact match anywhere beats an earlier case
    // variant. For ["A.txt","a.txt"] and "a.txt" the answer is 1.
    const QList<Qt::CaseSensitivity> passes =
        cs == Qt::CaseSensitive ? QList{Qt::CaseSensitive} : QList{Qt::CaseSensitive, Qt::CaseInsensitive};
    for (Qt::CaseSensitivity pass : passes) {
        for (int i = 0; i < list.size(); ++i) {
            const FILEDATA &e = list[i];
            if (e.placeholder && !withPlaceholders)
                continue;
            if (e.path.compare(name, pass) == 0)
                return i;
            // The name within the path: a box holds many papers, and each
            // look-up walks them all.
            const QStringView fileName = QStringView(e.path).sliced(e.path.lastIndexOf(QLatin1Char('/')) + 1);
            if (fileName.compare(name, pass) == 0)
                return i;
        }
    }
    return -1;
}

int CFileSet::FindPaper(const QString &name, BOOL withPlaceholders, Qt::CaseSensitivity cs) const
{
    return FindIn(m_papers, name, withPlaceholders, cs);
}

BOOL CFileSet::IsPlaceholder(const QString &name) const
{
    // Only the leading run of dated entries is searched. It is a prefix of m_papers, so an index
    // found in it is valid there.
    qsizetype dated = 0;
    while (dated < m_papers.size() && m_papers[dated].dated)
        ++dated;
    const int found = FindIn(m_papers.first(dated), name, TRUE);
    return found >= 0 && m_papers[found].placeholder ? TRUE : FALSE;
}

int CFileSet::GetLatestPaperIndex() const
{
    // A list that starts with dated entries answers the last of that run. Otherwise it answers the
    // non-folder entry with the newest last-write time, the earlier one on ties, or -1.
    int lastDated = -1;
    for (int i = 0; i < m_papers.size() && m_papers[i].dated; ++i)
        lastDated = i;
    if (lastDated >= 0)
        return lastDated;
    int latest = -1;
    for (int i = 0; i < m_papers.size(); ++i) {
        const FILEDATA &e = m_papers[i];
        if (e.isFolder)
            continue;
        if (latest < 0 || e.lastWrite.value() > m_papers[latest].lastWrite.value())
            latest = i;
    }
    return latest;
}

BOOL CFileSet::IsUntitledTextPaper() const
{
    const FILEDATA *e = Entry(kCurrent);
    if (!e)
        return FALSE;
    // The extension must be exactly ".txt" here, in lower case.
    return e->title.contains(LoadString(IDS_UNTITLED)) && e->ext == kTextExt;
}

int CFileSet::LeadingNumber(QStringView text)
{
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The value stops growing at 1000000, so long digit runs cannot overflow. "12ab" gives 12;
        // "99999999" gives 1000000.
        n = std::min<qint64>(n * 10 + (c.unicode() - '0'), 1000000);
    }
    return int(n);
}

QString CFileSet::FoldedName(const QString &name)
{
    // Pure ASCII needs only lower-casing, which skips the normalization.
    if (isAscii(name))
        return name.toLower();
    // Compatibility decomposition folds width (full-width Latin, half-width
    // kana) and splits voiced kana from their marks, which are then dropped.
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        char16_t u = c.toCaseFolded().unicode();
        if ((u >= 0x3041 && u <= 0x3096) || u == 0x309D || u == 0x309E)
            u += 0x60; // hiragana to katakana
        folded.append(QChar(u));
    }
    return folded;
}

BOOL CFileSet::IsNameLess(const QString &a, const QString &b)
{
    // Folded forms compare, so "abc" and "ABC" are neither less than the other.
    return FoldedName(a) < FoldedName(b) ? TRUE : FALSE;
}

QString CFileSet::GetFileNamePart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a "/", or with one at the end, the result is null.
    if (slash < 0 || slash == path.size() - 1)
        return {};
    return path.mid(slash + 1);
}

void CFileSet::StripTrailingBackslash(QString &path)
{
    // The root keeps its one separator.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
}

void CFileSet::AddTrailingBackslash(QString &path)
{
    // Any run of trailing separators becomes one; an empty path becomes "/".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path.append(QLatin1Char('/'));
}

BOOL CFileSet::IsTopLevelPath(const QString &path)
{
    // Only the root already ends in the separator that joins a name to it.
    QString stripped = path;
    StripTrailingBackslash(stripped);
    // "" and "///" are top level, since the latter strips to "/". "/home" is not.
    return stripped.isEmpty() || stripped == QLatin1String("/") ? TRUE : FALSE;
}

BOOL CFileSet::IsHtmlExt(const QString &ext, BOOL wide)
{
    static const QStringList narrow = {QStringLiteral(".html"), QStringLiteral(".htm")};
    static const QStringList wider = {QStringLiteral(".shtml"), QStringLiteral(".mht"), QStringLiteral(".xml")};
    // The narrow set always counts; wide adds the others.
    if (narrow.contains(ext, Qt::CaseInsensitive))
        return TRUE;
    return wide && wider.contains(ext, Qt::CaseInsensitive) ? TRUE : FALSE;
}

BOOL CFileSet::IsBackupExt(const QString &ext)
{
    return ext.compare(QLatin1String(".bak"), Qt::CaseInsensitive) == 0 || ext.startsWith(QLatin1String(".$"))
               ? TRUE
               : FALSE;
}

void CFileSet::ApplyCutMarks(QList<FILEDATA> &list, const std::function<void(int)> &callback) const
{
    auto changed = [&](int i) {
        if (callback)
            callback(i);
    };
    QStringList cutFiles;
    // With the host's cut files, matching entries are marked 2 first. The second loop turns each 2
    // into 1 and clears every other mark. The callback then runs for each entry now cut and each
    // entry cleared.
    if (m_pHost && m_pHost->GetCutFiles(cutFiles)) {
        g_cutMarksSet = false;
        for (const QString &file : cutFiles) {
            // Placeholders have no file to cut, so they are skipped.
            const int i = FindIn(list, file, FALSE);
            if (i < 0)
                continue;
            list[i].cut = 2;
            g_cutMarksSet = true;
        }
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].cut == 2) {
                list[i].cut = 1;
                changed(i);
            } else if (list[i].cut != 0) {
                list[i].cut = 0;
                changed(i);
            }
        }
        return;
    }
    // The flag is process-wide. Without cut files the clearing pass runs only when some earlier
    // call set a mark.
    if (!g_cutMarksSet)
        return;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].cut != 0) {
            list[i].cut = 0;
            changed(i);
        }
    }
    g_cutMarksSet = false;
}

void CFileSet::UpdateCutMarks(const std::function<void(int)> &callback)
{
    // The callback receives indexes into m_papers.
    ApplyCutMarks(m_papers, callback);
}
