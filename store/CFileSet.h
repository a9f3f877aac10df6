#pragma once

#include "common/WinTypes.h"
#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "platform/FileStamp.h"
#include "platform/RedoRecord.h"
#include "store/PaperText.h"
#include "store/PaperWrite.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class CFolderSet;
class CTextCodeConverter;
class StoreHost;
struct KeyedLabel;

// A page's pictures lie beside it in "<title>.files", a folder the paper
// list does not show.
inline constexpr QLatin1String kPictureFolderSuffix(".files");

// One entry of the paper list: a paper file or a sub-folder of the open box
// as the folder scan saw it, or a day placeholder of a schedule box.
struct FILEDATA
{
    QString path;          // box folder, "/", file name
    QString title;         // file name without its extension; a folder's whole name
    QString ext;           // extension with its dot, lower-cased; empty for a folder
    FILETIME creation;     // LOCAL time
    FILETIME lastWrite;    // LOCAL time
    int saved = 0;         // written by this program since the scan
    DWORD size = 0;        // low 32 bits of the size
    int label = 0;         // cached importance label; -1 = not read yet
    int orderIndex = 0;    // position in "Arrange.ini"; -1 = not in it
    int isFolder = 0;
    int cut = 0;           // 1 = on the clipboard as a cut file
    int placeholder = 0;   // a schedule day without a file
    int dated = 0;         // dated paper of a schedule box (today or later), or a placeholder
    int hasFilesFolder = 0; // HTML page whose "<title>.files" folder was met
    int attachment = 0;    // listed in "Attachment.ini"
    int labelInSettings = 0; // its folder keeps no extended attributes (a share): the label is the settings' only
};

// The view mode remembered for a file name while the program runs.
struct HTMLVIEWDATA
{
    QString FileName;
    int ViewMode = 0;
};

// One importance label definition.
struct LABELDATA
{
    QString Name; // empty = not defined
    COLORREF Color = 0;
    int Bold = 0;
    int flag = 0;
    int mark = 0;
    int Action = 0;
};

// The papers of the open box: the folder scan in its orders, the current
// paper, the order and attachment files and the importance labels. Papers are
// addressed by list index; -100 is the current paper and -1 the unsaved new
// paper. A base of the main frame: no virtual functions.
class CFileSet
{
public:
    static constexpr int kCurrent = -100;
    static constexpr int kNewPaper = -1;
    static constexpr int kLabelDefs = 9;

    CFileSet();
    ~CFileSet();
    CFileSet(const CFileSet &) = delete;
    CFileSet &operator=(const CFileSet &) = delete;

    // The box list whose current box decides schedule scans and where the
    // attachment list is written (the main frame passes itself).
    void SetFolderSet(const CFolderSet *boxes) { m_pFolderSet = boxes; }
    // What the store tells the frame (its own writes into the box folder,
    // labels, cut files, questions of file operations); none in tests
    // that do not pass one.
    void SetStoreHost(StoreHost *host) { m_pHost = host; }
    StoreHost *GetStoreHost() const { return m_pHost; }
    // The clock that "today" and the schedule days are taken from.
    void SetClock(std::function<QDateTime()> clock);
    // The present local time by that clock.
    QDateTime Now() const;
    // Whether labels are kept in the file's attribute; without, only the
    // fallback value in the settings carries them (as on file systems that
    // refuse extended attributes).
    void UseLabelStreams(bool on) { m_bLabelStreams = on; }
    // Whether a scan that meets papers missing from a box's order file
    // writes the file anew; a search reading boxes beside the frame leaves
    // the order files to the frame.
    void WriteOrderFiles(bool on) { m_bWriteOrder = on; }

    // What a folder scan depends on besides the folder's contents.
    struct ScanTerms
    {
        QString folder; // without a trailing "/"
        int sortMode = 0;
        int labelFilter = 0;
        bool schedule = false;
        int days = 0; // the schedule term, 0 for another box
        bool showBackups = false;
        // Folders Windows marks system are listed (Option/Jokyu and
        // Option/System both on).
        bool systemFolders = false;
        QString today; // the folded date key of today, for dated papers
        // The paper the window holds (its path): listed whatever the label
        // filter or Windows' hidden and system marks say, so that a filter
        // never takes it from under the typing and a file named to the
        // program opens. Empty for none.
        QString held;
        bool operator==(const ScanTerms &) const = default;
    };
    // The files and folders a scan left out because their names are not
    // UTF-8 (NonUtf8Names): the user is told how many.
    struct NonUtf8Entries
    {
        int files = 0;
        int folders = 0;
        int Count() const { return files + folders; }
    };
    // The entries a scan read, before it writes anything or marks the list.
    struct ScannedFolder
    {
        QList<FILEDATA> list; // in the list's order, without day placeholders
        bool rewriteOrder = false; // a paper is missing from the order file
        QList<QByteArray> hiddenNames; // hidden names met (stale temporaries among them)
        NonUtf8Entries nonUtf8;
    };

    // --- Scan and list
    // held: the paper the window holds (ScanTerms::held).
    int Reload(const QString &folder = QString(), const QString &held = QString());
    // Reload with a scan that was read beforehand under TermsOf(folder).
    int ReloadScanned(const QString &folder, ScannedFolder &&scanned);
    // nonUtf8, when given, receives the entries the scan left out because
    // their names are not UTF-8.
    int ScanFolder(QList<FILEDATA> &list, const QString &folder, const QString &held = QString(),
                   NonUtf8Entries *nonUtf8 = nullptr);
    // The terms a scan of folder would run under now.
    ScanTerms TermsOf(const QString &folder) const;
    // The same from the settings, for a box whose sort and schedule are known.
    static ScanTerms MakeTerms(const QString &folder, int sortMode, int labelFilter, bool schedule,
                               const QDateTime &now);
    // Reads the folder as terms say and changes nothing on disk (a worker
    // thread may run it); labelOf tells a file's label for a label filter.
    // false when the folder cannot be opened.
    static bool ReadFolder(const ScanTerms &terms, ScannedFolder &out,
                           const std::function<int(const FILEDATA &)> &labelOf = {});
    // A reading of folder behind the window begins: the list is empty, and
    // the new paper current, until its rows come (ShowPartial) and its end
    // is taken (ReloadScanned).
    void BeginPartial(const QString &folder);
    // Rows of that reading stand for the list meanwhile: the open paper
    // keeps its row (first, where they lack it), and an order written
    // meanwhile keeps the places of the papers not read yet.
    void ShowPartial(QList<FILEDATA> &&rows);
    // Whether the list holds the rows of a reading under way.
    bool IsPartial() const { return m_bPartial; }
    void ClearPapers();
    BOOL IsFolderMissing() const { return m_nScanResult == 0; }
    // The entries of the folder in view that the list leaves out because
    // their names are not UTF-8.
    const NonUtf8Entries &GetNonUtf8Entries() const { return m_nonUtf8; }
    BOOL SetSortMode(int mode);
    int SetSortModeAndReload(int mode);
    // Puts the papers already read in the order of the sort mode set, as a
    // scan would list them (the order file read now), without reading the
    // folder again or writing anything; the open paper stays current. A
    // paper the order file lacks is listed first until the next scan writes
    // the file.
    void Resort();
    int GetSortMode() const { return m_nSortMode; }
    void SetLabelFilter(int filter) { m_nLabelFilter = filter; }
    int GetLabelFilter() const { return m_nLabelFilter; }
    const QString &GetFolder() const { return m_strFolder; }

    // --- Paper accessors
    QString GetPaperPath(int index) const;
    QString GetPaperFileName(int index) const;
    QString GetPaperExt(int index) const;
    QString GetPaperTitle(int index, BOOL withExt = FALSE) const;
    const FILETIME *GetCreationTime(int index) const;
    const FILETIME *GetLastWriteTime(int index) const;
    int IsSavedThisSession(int index) const;
    int IsFolderEntry(int index) const;
    int IsDatedPaper(int index) const;
    // The entry, with its label read now when it was not read yet.
    FILEDATA *GetFileData(int index);
    int GetCurSel() const { return m_nCurrent; }
    void SetCurSel(int index);
    BOOL IsNewPaper() const { return m_nCurrent == kNewPaper; }
    int GetPaperCount(BOOL realOnly = FALSE) const;
    // Every entry of the list, day placeholders too.
    const QList<FILEDATA> &GetPapers() const { return m_papers; }
    // The entry whose path or file name is name. Names compare exactly (a
    // file system that tells case apart holds "A.txt" and "a.txt" as two
    // papers); with Qt::CaseInsensitive an exact match comes first, then one
    // in another case.
    int FindPaper(const QString &name, BOOL withPlaceholders = FALSE, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Whether name (a path or file name) is a schedule day's placeholder,
    // which has no file; only the dated entries that lead the list are
    // looked at.
    BOOL IsPlaceholder(const QString &name) const;
    int GetLatestPaperIndex() const;
    BOOL IsUntitledTextPaper() const;

    // The order key of a paper as "Arrange.ini" keeps it: its local creation
    // time's high word and its low word shifted right by four.
    static quint64 OrderKey(const FILETIME &local)
    {
        return (quint64(local.dwHighDateTime) << 32) | (local.dwLowDateTime >> 4);
    }

    // --- Path and name utilities
    static BOOL IsNameLess(const QString &a, const QString &b);
    // The text after the last "/"; a null string when there is none or the
    // path ends in "/".
    static QString GetFileNamePart(const QString &path);
    static void StripTrailingBackslash(QString &path);
    static void AddTrailingBackslash(QString &path);
    static BOOL IsTopLevelPath(const QString &path);
    static BOOL IsHtmlExt(const QString &ext, BOOL wide);
    static BOOL IsBackupExt(const QString &ext);

    // --- Dated titles and cut marks
    // A date layout ("%Y %y %m %d %H %M %S", "%!m" and "%!d" without a
    // leading zero) filled for when.
    static QString FormatDateLayout(const QString &layout, const QDateTime &when);
    static BOOL IsDateTitle(const QString &title, const QString &ext);
    // parts: year, month, day, weekday (always -1). TRUE when year, month
    // and day were all read.
    static BOOL ParseDateTitle(const QString &title, int *parts = nullptr);
    void UpdateCutMarks(const std::function<void(int)> &callback = {});

    // --- Order and attachment files
    BOOL SaveArrange();
    BOOL SaveAttachmentList();
    // The names an "Attachment.ini" text holds, each followed by a comma.
    static QStringList AttachmentNames(const QString &list);
    BOOL SetAttachmentFlag(int index, int flag);
    int GetAttachmentFlag(int index) const;

    // --- Importance labels
    void LoadLabelDefs();
    int GetLabelCount() const { return m_nLabelCount; }
    QString GetLabelName(int label, BOOL raw = FALSE) const;
    const LABELDATA &GetLabelData(int label) const;
    // inSettingsOnly: the file's folder keeps no extended attributes, so
    // the file itself is not asked (on a share, a request for nothing).
    int ReadLabel(const QString &path, const FILETIME *creationLocal, bool inSettingsOnly = false) const;
    // These say why they failed in error, when given.
    BOOL WriteLabel(const QString &path, int label, int unused = 0, QString *error = nullptr);
    int GetPaperLabel(int index);
    BOOL SetPaperLabel(int index, int label, QString *error = nullptr);
    BOOL SetLabelByPath(const QString &path, int label, QString *error = nullptr);
    void ClearLabels(const QStringList &paths);
    // A local FILETIME as the settings name it (KeyedLabel::KeyOf).
    static QString FileTimeKey(const FILETIME &local);

    // --- Saving and file operations (CFileSetFiles.cpp)
    // The converter saving writes with (the main frame passes itself); a
    // converter of the main program's kind when none is set.
    void SetCodeConverter(CTextCodeConverter *converter) { m_pConverter = converter; }
    // Writes text to path (the current paper's file when path is empty) in
    // charset (the current charset when empty), with the line ends and
    // signature of format. The file is replaced in one step: a failure
    // leaves it as it was; a file shown only (IsShownOnly) is never
    // replaced. The store shows nothing: these functions say why they
    // failed in error (when given), for the caller to show.
    BOOL SavePaperText(const QString &text, const QString &path, BOOL updateTime, const QString &charset,
                       const PaperFormat &format, QString *error = nullptr);
    // Replaces a paper's file with bytes as saving does (AtomicFile::write;
    // on failure errno tells why), its label going along; with
    // keepLastWrite the file keeps its last-write time. Another user's link
    // in the place of the paper last read or written here is followed only
    // where it still leads where the paper was (AtomicFile::writeAsRead).
    bool RewritePaperFile(const QString &path, const QByteArray &bytes, bool keepLastWrite = false);
    // The same for a paper read to be written back: into the file read
    // alone (AtomicFile::rewrite).
    bool RewritePaperFile(const AtomicFile::Held &read, const QByteArray &bytes, bool keepLastWrite = false);
    // Reads the paper at path to write it back (AtomicFile::readToRewrite):
    // where it is the paper last read or written here, never through
    // another user's link put in its place since, leading elsewhere
    // (ESTALE; AtomicFile::followsAsRead).
    AtomicFile::Held ReadPaperToRewrite(const QString &path) const;
    // Writes a new paper file the same way, but only when no file of that
    // name exists yet: FALSE with errno EEXIST, and no error text, when one
    // does.
    BOOL CreatePaperText(const QString &text, const QString &path, const QString &charset, const PaperFormat &format,
                         QString *error = nullptr);
    // The file at path was just read (PaperLoader::LoadPaperText) or written
    // with bytes (stamp: taken from the file that was read, else now): it is
    // the file the paper set knows as the program left it, until the next
    // read or write.
    void RememberFileSeen(const QString &path, const QByteArray &bytes,
                          const std::optional<FileStamp> &stamp = std::nullopt);
    // The same with the hash of the bytes.
    void RememberFileSeen(const QString &path, size_t hash, const std::optional<FileStamp> &stamp);
    // SavePaperText in two steps, for a write that runs on a worker: the
    // write SavePaperText would make (none, with why in error, where it
    // would refuse), and what it did taken into the records once it has
    // run, the label the paper had before it (KeyedLabel::Of) carried
    // over.
    std::optional<PaperWrite> PrepareSave(const QString &path, BOOL updateTime, const QString &charset,
                                          const PaperFormat &format, QString *error) const;
    BOOL TakePaperWrite(const PaperWrite &write, const KeyedLabel &label, QString *error);
    // That file took newPath by a rename that kept it the same file.
    void FollowFileSeen(const QString &oldPath, const QString &newPath);
    // The file at path was just read for the window, shown only or not: a
    // file whose text shows zero bytes as their marks (PaperCharset::
    // Reading::zeros) is shown only, as no save could write it back as it
    // is. Such a file is never written (SavePaperText), and as the open
    // paper it is write-protected (IsReadOnly) whatever its mode.
    void SetShownOnly(const QString &path, bool shownOnly) { m_strShownOnly = shownOnly ? path : QString(); }
    BOOL IsShownOnly(const QString &path) const { return !path.isEmpty() && path == m_strShownOnly; }
    BOOL IsOpenPaperShownOnly() const { return IsShownOnly(GetPaperPath(kCurrent)); }
    // Whether path is where the file the program last read or wrote is.
    BOOL IsFileSeen(const QString &path) const { return m_seen && !path.isEmpty() && path == m_seen->path; }
    // Whether the file at path is as the program last read or wrote it: the
    // same file (not another renamed over its name), size and times.
    BOOL IsAsLastSeen(const QString &path) const;
    // Whether path is the file the program last read or wrote and another
    // program changed it since: other bytes, or another file in its place
    // that holds other bytes. A file whose times alone moved (a touch, a
    // label) holds what was seen, and is known as it is now.
    BOOL IsChangedElsewhere(const QString &path);
    // Moves or copies the files and folders into the one folder that
    // destination holds; labels follow the files that really moved, and a
    // captured page's folder of pictures goes with its page, its links led
    // into the folder's new name where a taken name numbered the page
    // (CompanionFolder). results,
    // when given, tells where each source went; error names the entries
    // that stayed, each with why (empty when the user declined them).
    BOOL MoveOrCopyPapers(const QStringList &sources, const QStringList &destination, BOOL copy, BOOL rename,
                          QList<FileOps::Result> *results = nullptr, QString *error = nullptr);
    // To the trash with recycle set, else for good (the user is asked).
    // results, when given, tells what became of each path.
    BOOL DeletePapers(const QStringList &paths, BOOL recycle, QList<FileOps::Result> *results = nullptr);
    // The current paper's file mode.
    BOOL SetReadOnly(BOOL readOnly);
    // Whether the window may write the current paper: not when its box has
    // no folder, its file's mode forbids writes, or it is shown only.
    BOOL IsReadOnly();

    // --- Extension classes (the extension with its dot, any case)
    // A null extension asks about the current paper; the new paper is text.
    BOOL IsTextExt(const QString &ext = QString()) const;
    static BOOL IsOfficeExt(const QString &ext);
    static BOOL IsIchitaroExt(const QString &ext);
    static BOOL IsViewerExt(const QString &ext);
    // Letters, digits or "$" after the dot, and the current paper's
    // extension or one the desktop or the program knows.
    BOOL IsKnownExtension(const QString &ext) const;
    static BOOL IsReservedDeviceName(const QString &name);

    // --- Sub-folder history: per folder the sub-folder last opened in it
    // "Reg" loads the history from the settings (and answers null);
    // otherwise the entry that is path or lies under it, or null.
    QString FindSubDirHistory(const QString &path);
    // "Reg" writes the history to the settings and empties it.
    void AddSubDirHistory(const QString &path);
    // "RecentSel2": the editor's selection end in the current paper.
    void RememberSelection(int selectionEnd);

    // --- View modes and paper times (CFileSetViews.cpp)
    // Remembers mode for the paper's file name for the rest of the run.
    void SetHtmlView(int mode, int index = kCurrent);
    // The mode remembered for the paper's file name; 0 when none.
    int GetHtmlView(int index = kCurrent) const;
    // The current paper's local creation and last-write times as the
    // status bar shows them. A paper must be current.
    void FormatPaperTimes(QString &created, QString &written) const;

    // --- The code last used to read or write one path
    void RememberCharset(const QString &path, const QString &charset);
    BOOL GetRememberedCharset(const QString &path, QString &charset) const;
    // The remembered code whatever its path, else the default code.
    void GetCurrentCharset(QString &charset) const;
    void SetDefaultCharset(const QString &charset) { m_strDefaultCharset = charset; }
    void GetDefaultCharset(QString &charset) const { charset = m_strDefaultCharset; }

private:
    // The reading of a folder lists entries as the paper set names them.
    friend class FolderReader;

    std::optional<PaperWrite> PreparePaperWrite(const QString &path, BOOL updateTime, const QString &charset,
                                                const PaperFormat &format, bool create) const;
    BOOL RunPaperWrite(PaperWrite &write, const QString &text, QString *error);
    BOOL WritePaperText(const QString &text, const QString &path, BOOL updateTime, const QString &charset,
                        const PaperFormat &format, bool create, QString *error);
    // -100 becomes the current index; null for the new paper and for an
    // index outside the list.
    const FILEDATA *Entry(int index) const;
    FILEDATA *Entry(int index);
    int ResolveIndex(int index) const { return index == kCurrent ? m_nCurrent : index; }
    // The current box when it is the box itself (not a sub-box) and its folder
    // is folder and it is a schedule box.
    bool IsScheduleFolder(const QString &folder) const;
    void AddDayPlaceholders(QList<FILEDATA> &list, const QString &folder, int days) const;
    // What a scan does after reading: the claims of killed renames and the
    // stale temporaries go, the order file is written anew when it lacks
    // papers, the day placeholders and cut marks come in.
    // Returns the folder's entries whose names are not UTF-8.
    NonUtf8Entries FinishScan(QList<FILEDATA> &list, const ScanTerms &terms, ScannedFolder &&scanned);
    // The stale temporaries among the hidden names a scan met go, and the
    // saves killed writers left unfinished are finished; one that cannot
    // be (its paper written since) has its typing kept in a backup, and
    // the host is told where.
    void SweepHiddenNames(const QString &folder, const QList<QByteArray> &names);
    void KeepUnfinishedSave(int folderFd, const RedoRecord::Unfinished &save);
    // The labels a scan filters by: the paper's own, else the settings'.
    std::function<int(const FILEDATA &)> LabelReader() const;
    // Writes "Arrange.ini" of folder from list and has the frame rescan.
    bool StoreArrange(const QString &folder, const QList<FILEDATA> &list) const;
    // The order keys to write when the list shows only some papers: stored
    // as the file holds them, shown in their new order.
    static QList<quint64> MergeArrangeKeys(const QList<quint64> &stored, const QList<quint64> &shown);
    // The order keys of folder's "Arrange.ini", as many as the file holds.
    static QList<quint64> ReadArrangeKeys(const QString &folder);
    static QString ReadAttachmentList(const QString &folder);
    // A file's label however it is kept (the label stream, else the
    // settings by its creation time); 0 for none.
    int LabelOfFile(const QString &path) const;
    // The pages that went under another name with their folders of
    // pictures link them under that name.
    void LeadMovedPagesLinks(const QList<FileOps::Result> &results);
    int ClampLabel(int label) const { return label < 0 || label >= m_nLabelCount ? 0 : label; }
    // The form in which names are compared: case, width, kana type and
    // diacritics folded away.
    static QString FoldedName(const QString &name);
    static int FindIn(const QList<FILEDATA> &list, const QString &name, BOOL withPlaceholders,
                      Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // The decimal number that text starts with; 0 without digits.
    static int LeadingNumber(QStringView text);
    void ApplyCutMarks(QList<FILEDATA> &list, const std::function<void(int)> &callback) const;

    int m_nLabelFilter = 0;
    int m_nRealCount = 0;
    NonUtf8Entries m_nonUtf8;
    int m_nSortMode = 0;
    int m_nLabelCount = 6;
    int m_nReadOnly = -1;
    QString m_strFolder;
    int m_nScanResult = 0;
    bool m_bPartial = false;
    int m_nCurrent = kNewPaper;
    QStringList m_subDirHistory;
    QList<FILEDATA> m_papers;
    QList<HTMLVIEWDATA> m_viewList;
    std::array<LABELDATA, kLabelDefs> m_labels;
    QString m_strRememberedCharset;
    QString m_strRememberedCharsetPath;
    QString m_strDefaultCharset;

    const CFolderSet *m_pFolderSet = nullptr;
    CTextCodeConverter *m_pConverter = nullptr;
    StoreHost *m_pHost = nullptr;
    std::function<QDateTime()> m_clock;
    bool m_bLabelStreams = true;
    bool m_bWriteOrder = true;
    // The file last read or written for the window, as that left it, with
    // a hash of its bytes.
    struct SeenFile
    {
        QString path;
        FileStamp stamp;
        size_t hash = 0; // of its bytes
        // Where path's links led to that file (AtomicFile::landingPath),
        // path itself where it was no link or the way is not known: a save
        // follows no other user's link that leads elsewhere.
        QString landing;
    };
    // Where the paper at path is written: its landing where it is the file
    // seen, else none (a link there is followed, as for any paper).
    QString LandingOf(const QString &path) const;
    std::optional<SeenFile> m_seen;
    QString m_strShownOnly; // the file read last, when it is shown only
};
