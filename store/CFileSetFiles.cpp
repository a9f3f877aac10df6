// The paper set's work on paper files: saving text in its code, moving,
// copying and deleting, the read-only switch, the extension classes, the
// sub-folder history, the editor position and the code memory.

#include "common/StringIds.h"
#include "platform/WholeFile.h"
#include "store/CFileSet.h"

#include "common/FileTime.h"
#include "common/StringTable.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FileOps.h"
#include "platform/KeyedLabel.h"
#include "platform/NetworkMount.h"
#include "platform/VopaSet.h"
#include "platform/WindowsName.h"
#include "platform/WorkUnderWay.h"
#include "store/FileFailure.h"
#include "store/PaperWrite.h"
#include "store/StoreHost.h"
#include "store/codec/CompanionFolder.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kSubDirSection = QStringLiteral("History\\SubDir");
const QString kSelectionSection = QStringLiteral("RecentSel2");
constexpr int kSubDirHistorySize = 10;
const QString kRegister = QStringLiteral("Reg");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The box folder is the store's own while it writes there.
class SavingFlag
{
public:
    explicit SavingFlag(StoreHost *host) : m_host(host) { set(true); }
    ~SavingFlag()
    {
        set(false);
        if (m_host)
            m_host->PostFolderChanged();
    }
    SavingFlag(const SavingFlag &) = delete;
    SavingFlag &operator=(const SavingFlag &) = delete;

private:
    void set(bool on)
    {
        if (m_host)
            m_host->SetSavingFlag(on);
    }

    StoreHost *const m_host;
};

// A move or copy told to the host from its beginning to its end.
class OperationProgress
{
public:
    OperationProgress(StoreHost *host, qsizetype total, bool copy)
        : m_host(host)
    {
        if (m_host)
            m_host->FileOperationBegins(total, copy);
    }
    ~OperationProgress()
    {
        if (m_host)
            m_host->FileOperationEnds();
    }
    OperationProgress(const OperationProgress &) = delete;
    OperationProgress &operator=(const OperationProgress &) = delete;

private:
    StoreHost *const m_host;
};

FileOps::Options shellOptions(StoreHost *host, bool renameOnCollision)
{
    FileOps::Options options;
    options.renameOnCollision = renameOnCollision;
    options.confirm = [host](const FileOps::Confirmation &question) {
        return host ? host->ConfirmFileOperation(question) : FileOps::Answer::No;
    };
    // A captured page's pictures go wherever it goes.
    options.companion = CompanionFolder::Of;
    return options;
}

bool inClass(const QString &ext, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (ext.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether path is entry or lies under it.
bool isUnder(const QString &path, const QString &entry)
{
    return path == entry || path.startsWith(entry + QLatin1Char('/'));
}

} // namespace

BOOL CFileSet::SavePaperText(const QString &text, const QString &pathIn, BOOL updateTime, const QString &charsetIn,
                             const PaperFormat &format, QString *error)
{
    std::optional<PaperWrite> write = PrepareSave(pathIn, updateTime, charsetIn, format, error);
    return write && RunPaperWrite(*write, text, error);
}

std::optional<PaperWrite> CFileSet::PrepareSave(const QString &pathIn, BOOL updateTime, const QString &charset,
                                                const PaperFormat &format, QString *error) const
{
    const FILEDATA *current = Entry(kCurrent);
    const QString path = pathIn.isEmpty() ? (current ? current->path : QString()) : pathIn;
    // A link is the paper's file while it is there, whatever it points to.
    const bool gone = !QFileInfo(path).isSymLink() && !QFileInfo::exists(path);
    if (!IsFolderMissing() && (path.isEmpty() || (pathIn.isEmpty() && gone))) {
        setError(error, LoadString(IDS_CREATE_FAILED));
        return std::nullopt;
    }
    if (IsShownOnly(path)) {
        setError(error, LoadString(IDS_ZERO_BYTES_SHOWN_ONLY));
        return std::nullopt;
    }
    std::optional<PaperWrite> write = PreparePaperWrite(path, updateTime, charset, format, false);
    // The file as the caller decided to write over it: a change from now
    // until the bytes replace it (another program's, while they are made)
    // is never written over. Where the write will not follow a link in
    // the paper's place (another user's, leading elsewhere), that link is
    // what the write replaces.
    if (write)
        write->seen = AtomicFile::followsAsRead(path, write->landing) ? FileStamp::of(path) : FileStamp::ofEntry(path);
    return write;
}

BOOL CFileSet::CreatePaperText(const QString &text, const QString &path, const QString &charset,
                               const PaperFormat &format, QString *error)
{
    return WritePaperText(text, path, FALSE, charset, format, true, error);
}

BOOL CFileSet::WritePaperText(const QString &text, const QString &path, BOOL updateTime, const QString &charset,
                              const PaperFormat &format, bool create, QString *error)
{
    std::optional<PaperWrite> write = PreparePaperWrite(path, updateTime, charset, format, create);
    return write && RunPaperWrite(*write, text, error);
}

BOOL CFileSet::RunPaperWrite(PaperWrite &write, const QString &text, QString *error)
{
    const KeyedLabel label = write.create ? KeyedLabel() : KeyedLabel::Of(write.path);
    std::unique_ptr<CTextCodeConverter> own;
    if (!m_pConverter)
        own = std::make_unique<CTextCodeConverter>();
    write.Run(text, m_pConverter ? *m_pConverter : *own);
    return TakePaperWrite(write, label, error);
}

std::optional<PaperWrite> CFileSet::PreparePaperWrite(const QString &path, BOOL updateTime, const QString &charsetIn,
                                                      const PaperFormat &format, bool create) const
{
    if (IsFolderMissing())
        return std::nullopt;
    QString charset = charsetIn;
    if (charset.isEmpty())
        GetCurrentCharset(charset);
    // The last write is the save's, unless the paper is a day's placeholder
    // whose file this write makes.
    const FILEDATA *entry = Entry(kCurrent);
    const bool stampTime = updateTime && entry && !entry->placeholder;
    return std::make_optional<PaperWrite>(path, charset, format, create, stampTime, LandingOf(path));
}

BOOL CFileSet::TakePaperWrite(const PaperWrite &write, const KeyedLabel &label, QString *error)
{
    const QString &path = write.path;
    switch (write.outcome) {
    case PaperWrite::Outcome::Written:
        break;
    case PaperWrite::Outcome::CannotHold: {
        std::unique_ptr<CTextCodeConverter> own;
        if (!m_pConverter)
            own = std::make_unique<CTextCodeConverter>();
        setError(error, PaperCharset::CannotHoldMessage(m_pConverter ? *m_pConverter : *own, write.unheld, write.charset));
        return FALSE;
    }
    case PaperWrite::Outcome::LinkTargetMissing:
        setError(error, LoadString(IDS_LINK_TARGET_MISSING)
                            .arg(GetFileNamePart(path), QDir::cleanPath(AtomicFile::landingPath(path))));
        return FALSE;
    case PaperWrite::Outcome::Exists:
        errno = EEXIST;
        return FALSE;
    case PaperWrite::Outcome::ChangedElsewhere:
        setError(error, LoadString(IDS_CHANGED_WHILE_WRITTEN).arg(GetFileNamePart(path)));
        errno = ESTALE;
        return FALSE;
    case PaperWrite::Outcome::NotRun:
    case PaperWrite::Outcome::Failed:
        setError(error, FileFailure::WriteFailed(write.error, path));
        errno = write.error;
        return FALSE;
    }
    RememberCharset(path, write.charset);

    std::optional<FileStamp> stamp = write.stamp;
    FILEDATA *entry = Entry(kCurrent);
    if (entry && entry->placeholder) {
        FileAttributes::setCreationTime(path, FileTime::toUtc(entry->creation));
        stamp = FileStamp::of(path);
    } else if (write.updateTime && entry) {
        entry->lastWrite = FileTime::toLocal(write.written);
        entry->saved = 1;
        entry->size = DWORD(write.size);
    }
    label.CarryTo(path);
    RememberFileSeen(path, write.hash, stamp);
    return TRUE;
}

bool CFileSet::RewritePaperFile(const QString &path, const QByteArray &bytes, bool keepLastWrite)
{
    return KeyedLabel::RewritePaper(path, bytes, keepLastWrite, LandingOf(path));
}

bool CFileSet::RewritePaperFile(const AtomicFile::Held &read, const QByteArray &bytes, bool keepLastWrite)
{
    return KeyedLabel::RewritePaper(read, bytes, keepLastWrite);
}

AtomicFile::Held CFileSet::ReadPaperToRewrite(const QString &path) const
{
    AtomicFile::Held read = AtomicFile::readToRewrite(path);
    const QString landing = LandingOf(path);
    if (read.isRead() && read.file != QFile::encodeName(landing) && !AtomicFile::followsAsRead(path, landing)) {
        read.bytes.clear();
        read.error = ESTALE;
    }
    return read;
}

QString CFileSet::LandingOf(const QString &path) const
{
    return m_seen && !path.isEmpty() && path == m_seen->path ? m_seen->landing : QString();
}

void CFileSet::RememberFileSeen(const QString &path, const QByteArray &bytes, const std::optional<FileStamp> &stamp)
{
    RememberFileSeen(path, qHash(bytes), stamp);
}

void CFileSet::RememberFileSeen(const QString &path, size_t hash, const std::optional<FileStamp> &stamp)
{
    const std::optional<FileStamp> now = stamp ? stamp : FileStamp::of(path);
    if (!now) {
        m_seen.reset();
        return;
    }
    // The file path's links lead to now, where it is the one seen.
    QString landing = AtomicFile::landingPath(path);
    const std::optional<FileStamp> landed = FileStamp::ofEntry(landing);
    if (landing != path && (!landed || landed->device != now->device || landed->inode != now->inode))
        landing = path;
    m_seen = SeenFile{path, *now, hash, landing};
}

void CFileSet::FollowFileSeen(const QString &oldPath, const QString &newPath)
{
    if (m_seen && m_seen->path == oldPath) {
        m_seen->path = newPath;
        if (m_seen->landing == oldPath)
            m_seen->landing = newPath;
    }
    if (IsShownOnly(oldPath))
        m_strShownOnly = newPath;
}

BOOL CFileSet::IsAsLastSeen(const QString &path) const
{
    return m_seen && !path.isEmpty() && path == m_seen->path && FileStamp::of(path) == m_seen->stamp ? TRUE : FALSE;
}

BOOL CFileSet::IsChangedElsewhere(const QString &path)
{
    if (!m_seen || path.isEmpty() || path != m_seen->path)
        return FALSE;
    // A share's client may answer from a cache another machine's change
    // has not reached: there the server is asked. And its times count
    // whole seconds (SFTP), so a stamp as seen proves nothing there: the
    // bytes tell.
    const bool shared = NetworkMount::Holds(path);
    const std::optional<FileStamp> now = shared ? FileStamp::fresh(path) : FileStamp::of(path);
    // Gone: there is nothing of another program's to keep.
    if (!now || (*now == m_seen->stamp && !shared))
        return FALSE;
    if (now->size != m_seen->stamp.size)
        return TRUE;
    // Of the same size: its bytes tell, read once per change of its stamp
    // (a file that grows meanwhile is no longer as seen).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TRUE;
    const std::optional<FileStamp> read = FileStamp::of(file.handle());
    const WholeFile::Bytes bytes = WholeFile::read(file, m_seen->stamp.size);
    if (!bytes.read() || qHash(bytes.bytes) != m_seen->hash || !read)
        return TRUE;
    m_seen->stamp = *read;
    return FALSE;
}

BOOL CFileSet::MoveOrCopyPapers(const QStringList &sources, const QStringList &destination, BOOL copy, BOOL rename,
                                QList<FileOps::Result> *resultsOut, QString *error)
{
    if (resultsOut)
        resultsOut->clear();
    if (IsFolderMissing() || sources.isEmpty())
        return FALSE;
    // The events the progress and the questions let through wait for the
    // whole move, and the caller's reading of its results.
    const WorkUnderWay work;
    if (!copy && m_pHost)
        m_pHost->ReleaseBrowser();
    const QString folder = destination.value(0);
    // A file copied or moved within its own folder, or with rename asked
    // for, gets a numbered name instead of a question.
    const QFileInfo first(sources.first());
    const bool renameOnCollision =
        first.exists() && !first.isDir() && (isUnder(first.absoluteFilePath(), QDir::cleanPath(folder)) || rename);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        setError(error, FileFailure::NoTargetFolder(sources, folder, copy));
        return FALSE;
    }

    QList<int> labels;
    for (const QString &source : sources)
        labels.append(LabelOfFile(source));
    QList<FileOps::Result> results;
    {
        const SavingFlag saving(m_pHost);
        const OperationProgress progress(m_pHost, sources.size(), copy);
        FileOps::Options options = shellOptions(m_pHost, renameOnCollision);
        if (m_pHost) {
            options.goOn = [host = m_pHost](qsizetype done) { return host->FileOperationGoesOn(done); };
            options.goOnCopying = [host = m_pHost](qint64 done, qint64 total) {
                return host->FileOperationCopies(done, total);
            };
        }
        results = copy ? FileOps::copy(sources, folder, options) : FileOps::move(sources, folder, options);
        // Labels follow the files that really went (a move whose copy
        // arrived whole too, though what was left of it here could not
        // go); the others keep theirs.
        VopaSet::Batch batch;
        for (qsizetype i = 0; i < results.size(); ++i) {
            // A file renamed into place has its label already.
            if (labels[i] > 0 && !results[i].target.isEmpty() && LabelOfFile(results[i].target) != labels[i])
                WriteLabel(results[i].target, labels[i]);
        }
        LeadMovedPagesLinks(results);
    }
    if (resultsOut)
        *resultsOut = results;
    // What stayed is named, with why; a replacement the user declined is not.
    setError(error, FileFailure::NotMoved(results, folder, copy));
    return FileOps::allDone(results) ? TRUE : FALSE;
}

void CFileSet::LeadMovedPagesLinks(const QList<FileOps::Result> &results)
{
    for (const FileOps::Result &result : results) {
        const QString oldTitle = QFileInfo(result.source).completeBaseName();
        if (!result.target.isEmpty() && !result.companion.isEmpty()
            && QFileInfo(result.target).completeBaseName() != oldTitle)
            CompanionFolder::LeadLinksOfPage(result.target, oldTitle);
    }
}

int CFileSet::LabelOfFile(const QString &path) const
{
    if (m_bLabelStreams) {
        if (const auto stream = FileAttributes::read(path, FileAttributes::kLabel))
            return std::max(0, LeadingNumber(QString::fromLatin1(stream->left(10))));
    }
    // Where the file system keeps no label, the settings keep it by the
    // creation time, which a copy does not share.
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
    return std::max(0, ReadLabel(path, &created));
}

BOOL CFileSet::DeletePapers(const QStringList &paths, BOOL recycle, QList<FileOps::Result> *resultsOut)
{
    // What comes while the question is asked waits for the deletion.
    const WorkUnderWay work;
    const SavingFlag saving(m_pHost);
    const QList<FileOps::Result> results = FileOps::remove(paths, recycle, shellOptions(m_pHost, false));
    if (resultsOut)
        *resultsOut = results;
    return FileOps::allDone(results) ? TRUE : FALSE;
}

BOOL CFileSet::SetReadOnly(BOOL readOnly)
{
    m_nReadOnly = -1;
    const FILEDATA *current = Entry(kCurrent);
    if (!current || IsFolderMissing())
        return FALSE;
    struct stat st;
    const QByteArray path = QFile::encodeName(current->path);
    if (::stat(path.constData(), &st) != 0)
        return FALSE;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
    const bool moded = ::chmod(path.constData(), mode & 07777) == 0;
    // Where the file system keeps Windows' read-only mark, the mark is the
    // switch (ntfs-3g gives every file the same mode).
    if (!FileAttributes::windowsAttributes(path))
        return moded ? TRUE : FALSE;
    const quint32 mark = FileAttributes::kReadOnly;
    return FileAttributes::changeWindowsAttributes(current->path, readOnly ? mark : 0, readOnly ? 0 : mark) ? TRUE
                                                                                                           : FALSE;
}

BOOL CFileSet::IsReadOnly()
{
    if (IsFolderMissing())
        return TRUE;
    const FILEDATA *current = Entry(kCurrent);
    if (!current || current->placeholder)
        return FALSE;
    if (IsShownOnly(current->path))
        return TRUE;
    if (m_nReadOnly < 0) {
        // Read-only: no one may write (root's rights do not count), or
        // Windows marks it so; a file whose mode cannot be read counts as
        // read-only too.
        struct stat st;
        const QByteArray path = QFile::encodeName(current->path);
        m_nReadOnly = ::stat(path.constData(), &st) != 0 || FileAttributes::isMarkedReadOnly(path, st);
    }
    return m_nReadOnly;
}

BOOL CFileSet::IsTextExt(const QString &ext) const
{
    if (ext.isNull())
        return IsNewPaper() || GetPaperExt(kCurrent).compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
    return ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0 ? TRUE : FALSE;
}

BOOL CFileSet::IsOfficeExt(const QString &ext)
{
    return inClass(ext, {".doc",  ".xls",  ".ppt",  ".pdf",  ".rtf",  ".docx", ".docm", ".dotx", ".dotm",
                         ".xlsx", ".xlsm", ".xltx", ".xltm", ".xlsb", ".xlam", ".pptx", ".pptm", ".potx",
                         ".potm", ".ppam", ".ppsx", ".ppsm", ".sldx", ".sldm", ".thmx"});
}

BOOL CFileSet::IsIchitaroExt(const QString &ext)
{
    return inClass(ext, {".jtd", ".jtt", ".jfw",  ".jxw",  ".jsw",  ".jaw",  ".jtw", ".jbw", ".juw", ".jvw",
                         ".jtdc", ".jttc", ".jtdx", ".jtsd", ".jhd", ".jht", ".jbh", ".juh", ".jah", ".jth",
                         ".jsh", ".jhdc", ".jhtc", ".jsd", ".jst", ".jac", ".jtc", ".jsr"});
}

BOOL CFileSet::IsViewerExt(const QString &ext)
{
    return IsOfficeExt(ext) || IsIchitaroExt(ext)
        || inClass(ext, {".jpg", ".jpeg", ".gif", ".png", ".pdf", ".xdw", ".swf", ".xbd"});
}

BOOL CFileSet::IsKnownExtension(const QString &ext) const
{
    if (ext.size() <= 1)
        return FALSE;
    bool letter = false;
    for (const QChar c : QStringView(ext).sliced(1)) {
        const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!alpha && !(c >= u'0' && c <= u'9') && c != u'$')
            return FALSE;
        letter |= alpha;
    }
    if (ext == GetPaperExt(kCurrent))
        return TRUE;
    // The registry's file classes: the program's own classes and what the
    // desktop's type database knows. Numbers alone (".5") are no extension,
    // though the database files manual pages under them.
    if (!letter)
        return FALSE;
    if (IsTextExt(ext) || IsHtmlExt(ext, TRUE) || IsViewerExt(ext) || IsBackupExt(ext) || inClass(ext, {".ini", ".lnk"}))
        return TRUE;
    static const QMimeDatabase types;
    return types.mimeTypesForFileName(QLatin1Char('x') + ext).isEmpty() ? FALSE : TRUE;
}

BOOL CFileSet::IsReservedDeviceName(const QString &name)
{
    return WindowsName::isDeviceName(name) ? TRUE : FALSE;
}

QString CFileSet::FindSubDirHistory(const QString &path)
{
    if (path == kRegister) {
        m_subDirHistory.clear();
        for (int i = 0; i < kSubDirHistorySize; ++i) {
            const QString entry = VopaSet::instance().getString(kSubDirSection, QString::number(i));
            if (!entry.isEmpty())
                m_subDirHistory.append(entry);
        }
        return {};
    }
    for (const QString &entry : std::as_const(m_subDirHistory)) {
        if (isUnder(entry, path))
            return entry;
    }
    return {};
}

void CFileSet::AddSubDirHistory(const QString &path)
{
    if (path == kRegister) {
        VopaSet::Batch batch;
        for (int i = 0; i < kSubDirHistorySize; ++i) {
            if (i < m_subDirHistory.size())
                __WriteProfileString(kSubDirSection, QString::number(i), m_subDirHistory[i]);
            else
                VopaSet::instance().removeValue(kSubDirSection, QString::number(i));
        }
        m_subDirHistory.clear();
        return;
    }
    for (const QString &entry : std::as_const(m_subDirHistory)) {
        if (isUnder(entry, path))
            return;
    }
    // One sub-folder per folder: the entries of the folder that holds path go.
    const QString parent = path.left(std::max<qsizetype>(0, path.lastIndexOf(QLatin1Char('/'))));
    m_subDirHistory.removeIf([&](const QString &entry) { return isUnder(entry, parent); });
    m_subDirHistory.append(path);
    while (m_subDirHistory.size() > kSubDirHistorySize)
        m_subDirHistory.removeFirst();
}

void CFileSet::RememberSelection(int selectionEnd)
{
    const FILEDATA *current = Entry(kCurrent);
    if (!current)
        return;
    const QString key = FileTimeKey(current->lastWrite);
    VopaSet::Batch batch;
    __WriteProfileInt(kSelectionSection, key, selectionEnd);
    __WriteProfileInt(kSelectionSection, QStringLiteral("00Time") + key,
                      int(FileTime::toLocal(FileTime::now()).dwHighDateTime));
}

void CFileSet::RememberCharset(const QString &path, const QString &charset)
{
    m_strRememberedCharsetPath = path;
    m_strRememberedCharset = charset;
}

BOOL CFileSet::GetRememberedCharset(const QString &path, QString &charset) const
{
    if (path.compare(m_strRememberedCharsetPath, Qt::CaseInsensitive) == 0 && !m_strRememberedCharset.isEmpty()) {
        charset = m_strRememberedCharset;
        return TRUE;
    }
    charset.clear();
    return FALSE;
}

void CFileSet::GetCurrentCharset(QString &charset) const
{
    charset = m_strRememberedCharset.isEmpty() ? m_strDefaultCharset : m_strRememberedCharset;
}
