// Naming and saving from the heading: papers have no save command and no
// file-name dialog. 300 ms after the last change the open paper is written,
// and its file takes the name of its first line.

#include "app/CMainFrame.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/CWebBrowser.h"
#include "platform/AtomicFile.h"
#include "platform/VopaSet.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/codec/Cp932.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The longest path the boxes keep, in ANSI bytes, and the longest file name.
constexpr qsizetype kMaxPath = 260;
constexpr qsizetype kMaxNameBytes = 255;
constexpr int kLastNumber = 99;
// A save in place replaces the file by a rename; the folder watch is told
// to pass over it for this long.
constexpr int kSavingQuietMs = 200;
const QString kCrLf = QStringLiteral("\r\n");
const QString kTextExt = QStringLiteral(".txt");
const QString kFilesSuffix = QStringLiteral(".files");

bool pathExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// "<old>.files/" links of a page as "<new>.files/".
QString withCompanionLinks(QString text, const QString &oldTitle, const QString &newTitle)
{
    return text.replace(oldTitle + kFilesSuffix + QLatin1Char('/'), newTitle + kFilesSuffix + QLatin1Char('/'));
}

// The name of an untitled paper: the date and time it was first saved.
QString untitledHeading(const QDateTime &now)
{
    QString name = LoadString(IDS_UNTITLED_NAME);
    const qsizetype first = name.indexOf(QLatin1String("%s"));
    if (first >= 0)
        name.replace(first, 2, CFileSet::FormatDateLayout(LoadString(IDS_DATE_KEY), now));
    const qsizetype second = name.indexOf(QLatin1String("%s"));
    if (second >= 0)
        name.replace(second, 2, CFileSet::FormatDateLayout(QStringLiteral("%H%M%S"), now));
    return name;
}

// The HTML page a text paper becomes.
QString htmlPage(const QString &charset, const QString &title, const QString &style, const QString &heading,
                 const QString &body)
{
    QString page = QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/html4/loose.dtd\">")
        + kCrLf;
    for (const QString &line : {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"),
                                QStringLiteral("<META http-equiv=Content-Type content=text/html;charset=") + charset
                                    + QLatin1Char('>'),
                                QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>"), style,
                                QStringLiteral("</HEAD>"), QStringLiteral("<BODY>"),
                                QStringLiteral("<P><STRONG>") + heading + QStringLiteral("</STRONG><BR></P>"), body,
                                QStringLiteral("</BODY>"), QStringLiteral("</HTML>")})
        page += line + kCrLf;
    return page;
}

} // namespace

// ---- the keystroke timer -------------------------------------------------------

void CMainFrame::OnAutoSave()
{
    KillTimer(kAutoSaveTimer);
    // A warning shown in place of a paper, a paper shown elsewhere and a
    // write-protected paper are never written from the editor.
    if (m_bNotEditable || !m_wndEdit->isEnabled() || !m_wndEdit->isVisibleTo(this) || IsReadOnly())
        return;
    MakeBackupCopy();
    QString heading;
    m_wndEdit->GetHeadingTitle(heading);
    MakeSafeFileName(heading);
    const QString ext = GetPaperExt(kCurrent);
    if (ext == kTextExt) {
        heading.replace(QChar(PaperText::kOpenMarker), QLatin1String("[["));
        heading.replace(QChar(PaperText::kCloseMarker), QLatin1String("]]"));
    }
    const FILEDATA *paper = IsNewPaper() ? nullptr : GetFileData(kCurrent);
    if (paper && paper->placeholder)
        RenameFromHeading(heading, FALSE, nullptr);
    else if (heading.isEmpty() && IsUntitledTextPaper())
        SaveInPlace();
    else if (heading.isEmpty() || IsNewPaper())
        RenameFromHeading(heading, FALSE, nullptr);
    else if (heading == GetPaperFileName(kCurrent))
        SaveInPlace();
    else if (ext.compare(kTextExt, Qt::CaseInsensitive) != 0 || heading != GetPaperTitle(kCurrent))
        RenameFromHeading(heading, FALSE, nullptr);
    else
        SaveInPlace();
    RefreshAttachmentFlag(PaperText::CountFileLinks(m_wndEdit->GetWindowText()));
}

// ---- naming -------------------------------------------------------------------

int CMainFrame::RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options)
{
    if (!GetTopic(kCurrent))
        return 0;
    if (heading.isEmpty())
        heading = untitledHeading(Now());
    const FILEDATA *paper = IsNewPaper() ? nullptr : GetFileData(kCurrent);
    const bool placeholder = paper && paper->placeholder;
    PaperNaming naming;
    naming.oldPath = GetPaperPath(kCurrent);
    naming.oldTitle = GetPaperTitle(kCurrent);
    if (!ChooseNewPath(heading, naming)) {
        // The paper is shown again as it is on disk, with what was typed
        // below the heading written first: only the heading is lost.
        if (paper && !placeholder) {
            SaveInPlace();
            OpenPath(naming.oldPath, FALSE);
        }
        return 0;
    }

    const bool fresh = !paper || placeholder || (IsUntitledTextPaper() && paper->size == 0);
    if (fresh && heading + naming.newExt != LoadString(IDS_FIXED_PHRASE_FILE)
        && __GetProfileInt(QStringLiteral("Option"), QStringLiteral("AutoDate"), 0)) {
        m_wndEdit->m_bIgnoreChange = 1;
        m_wndEdit->InsertSignature();
    }

    const QString folder = naming.newPath.left(naming.newPath.lastIndexOf(QLatin1Char('/')));
    naming.hasFiles = paper && paper->hasFilesFolder;
    naming.oldFiles = folder + QLatin1Char('/') + naming.oldTitle + kFilesSuffix;
    naming.newFiles = folder + QLatin1Char('/') + heading + kFilesSuffix;
    const auto filesTaken = [&] {
        return naming.hasFiles && QFileInfo(naming.newFiles).isDir()
            && naming.newFiles.compare(naming.oldFiles, Qt::CaseInsensitive) != 0;
    };
    if (IsNameTaken(naming.newPath, naming.oldPath) || filesTaken()) {
        bool found = false;
        for (int n = 2; n <= kLastNumber && !found; ++n) {
            const QString numbered = heading + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
            naming.newPath = folder + QLatin1Char('/') + numbered + naming.newExt;
            if (naming.newPath == naming.oldPath)
                return SaveInPlace();
            naming.newFiles = folder + QLatin1Char('/') + numbered + kFilesSuffix;
            found = !IsNameTaken(naming.newPath, naming.oldPath) && !filesTaken();
        }
        if (!found) {
            // Every numbered name is taken: the paper keeps the name it has,
            // and what was typed is written under it.
            if (paper && !placeholder)
                SaveInPlace();
            ShowMessage(LoadString(IDS_RENAME_FAILED));
            return 0;
        }
    }
    const QString fileName = GetFileNamePart(naming.newPath);
    heading = fileName.left(fileName.size() - naming.newExt.size());
    return bRenameCommand ? RenameCommand(heading, naming) : AutomaticNaming(heading, naming, options);
}

bool CMainFrame::ChooseNewPath(QString &heading, PaperNaming &naming)
{
    // Device names cannot be file names on Windows: "CON" becomes "CON_".
    const qsizetype dot = heading.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? heading : heading.left(dot);
    if (IsReservedDeviceName(base))
        heading = base + QLatin1Char('_') + (dot < 0 ? QString() : heading.mid(dot));

    const qsizetype extDot = heading.lastIndexOf(QLatin1Char('.'));
    if (extDot >= 0) {
        const QString candidate = heading.mid(extDot);
        if (IsKnownExtension(candidate.toLower())) {
            naming.newExt = candidate;
            heading.truncate(extDot);
        } else {
            naming.newExt = kTextExt;
        }
    } else {
        naming.newExt = GetPaperExt(kCurrent);
    }
    // A name of an extension alone, or one that begins with a dot, would be
    // a hidden file that the list never shows.
    if (heading.isEmpty())
        heading = untitledHeading(Now());
    if (heading.startsWith(QLatin1Char('.')))
        heading[0] = QChar(0xff0e); // ．

    QString folder = GetTopic(kCurrent)->GetCurrentPath();
    StripTrailingBackslash(folder);
    const QString longest = heading + QStringLiteral(" (99)") + naming.newExt;
    if (Cp932::byteLength(heading) + Cp932::byteLength(folder) + 8 > kMaxPath
        || longest.toUtf8().size() > kMaxNameBytes) {
        ShowMessage(LoadString(IDS_PATH_TOO_LONG));
        return false;
    }
    naming.newPath = folder + QLatin1Char('/') + heading + naming.newExt;
    return true;
}

bool CMainFrame::IsNameTaken(const QString &newPath, const QString &oldPath) const
{
    // Another paper of the list with this name in any case keeps the box
    // usable on systems that do not tell case apart; any other file of the
    // name (one the list does not show) is never written over.
    const int other = FindPaper(newPath);
    if (other >= 0 && other != CFileSet::GetCurSel() && newPath.compare(oldPath, Qt::CaseInsensitive) != 0)
        return true;
    return newPath != oldPath && pathExists(newPath);
}

int CMainFrame::AutomaticNaming(QString &heading, const PaperNaming &naming, const HTMLCONVERTOPTIONS *options)
{
    QString text;
    GetTextForSave(text, naming.newExt, TRUE);
    // The open paper's own code; empty leaves it to the one remembered.
    QString charset = m_strOpenCharset;
    if (options) {
        QString title = GetPaperTitle(kCurrent);
        QString pageHeading;
        m_wndEdit->GetHeadingTitle(pageHeading);
        EscapeTextToHtml(text);
        EscapeTextToHtml(title);
        EscapeTextToHtml(pageHeading);
        GetCurrentCharset(charset);
        if (charset.isEmpty())
            CFileSet::GetDefaultCharset(charset);
        const QString style = options->bPlain
            ? QString()
            : QStringLiteral("<STYLE media=screen type=text/css><!--body  { line-height: 150% }--></STYLE>");
        text = htmlPage(charset, title, style, pageHeading, text);
        if (options->bAsNewPaper)
            NewPaper(TRUE, TRUE);
    }
    // Set after the new paper, which forgets the name to select: the page
    // is selected when the folder is read again.
    m_strRenamedPath = naming.newPath;

    const auto create = [&](const QString &path) {
        if (CreatePaperText(text, path, charset, OpenFormat()))
            return true;
        if (errno == EEXIST)
            ShowMessage(LoadString(IDS_RENAME_FAILED));
        return false;
    };
    if (IsNewPaper()) {
        if (!create(naming.newPath))
            return 0;
        m_dateIndex.FileUnderWriteDay(naming.newPath, QString(), false);
    } else {
        const bool placeholder = GetFileData(kCurrent)->placeholder;
        if (naming.hasFiles) {
            if (!AtomicFile::renameNoReplace(naming.oldFiles, naming.newFiles)) {
                ShowMessage(LoadString(IDS_FILES_RENAME_FAILED));
                return 0;
            }
            text = withCompanionLinks(text, naming.oldTitle, heading);
        }
        // The day of a placeholder becomes a file of its own name first.
        const bool written = placeholder ? create(naming.oldPath)
                                         : CFileSet::SavePaperText(text, naming.oldPath, TRUE, charset, OpenFormat());
        if (!written)
            return 0;
        if (naming.newPath != naming.oldPath && !AtomicFile::renameNoReplace(naming.oldPath, naming.newPath)) {
            if (naming.hasFiles)
                AtomicFile::renameNoReplace(naming.newFiles, naming.oldFiles);
            ShowMessage(LoadString(IDS_RENAME_FAILED));
            return 0;
        }
        if (naming.hasFiles && !m_bNotEditable) {
            int start = 0, end = 0;
            m_wndEdit->GetSel(start, end);
            m_wndEdit->SetText(heading + naming.newExt + kCrLf + text);
            m_wndEdit->SetSel(start, start, TRUE);
        }
        FollowRenamedPaper(naming.newPath);
        m_dateIndex.FileUnderWriteDay(naming.newPath, naming.oldPath, false);
    }
    emit paperListChanged(2);
    if (!options || !options->bAsNewPaper)
        RecordNamedPaper(naming.newPath, naming.oldPath);
    m_watch.bRenaming = 1;
    return 1;
}

int CMainFrame::RenameCommand(QString &heading, const PaperNaming &naming)
{
    m_strRenamedPath = naming.newPath;
    if (naming.hasFiles && !AtomicFile::renameNoReplace(naming.oldFiles, naming.newFiles)) {
        ShowMessage(LoadString(IDS_FILES_RENAME_FAILED));
        return 0;
    }
    bool deferred = false;
    if (!AtomicFile::renameNoReplace(naming.oldPath, naming.newPath)) {
        if (!CFileSet::IsHtmlExt(naming.newExt, TRUE) && LeaveBrowserView(6)) {
            // The browser lets go of the document first; the rename
            // finishes when the blank page is complete.
            DEFERREDACTION &pending = m_wndBrowserHost->m_pendingAction;
            pending.szPath1 = naming.oldPath;
            pending.szPath2 = naming.newPath;
            PostFolderChanged();
            deferred = true;
        } else {
            if (naming.hasFiles)
                AtomicFile::renameNoReplace(naming.newFiles, naming.oldFiles);
            ShowMessage(LoadString(IDS_RENAME_FAILED));
            return 0;
        }
    }
    QString page;
    if (naming.hasFiles && RewriteFilesFolderLinks(naming.newPath, naming.oldTitle, heading, page, TRUE))
        page = heading + naming.newExt + kCrLf + page;
    if (!deferred) {
        FollowRenamedPaper(naming.newPath);
        m_dateIndex.FileUnderWriteDay(naming.newPath, naming.oldPath, false);
        emit paperListChanged(2);
    }
    if (!m_bNotEditable) {
        if (!page.isEmpty())
            m_wndEdit->SetText(page);
        else
            m_wndEdit->SelectHeading(heading);
    }
    if (CFileSet::IsHtmlExt(naming.newExt, TRUE) && GetViewMode() == 1)
        ShowFileInBrowser(naming.newPath);
    RecordNamedPaper(naming.newPath, naming.oldPath);
    m_watch.bRenaming = 1;
    return 1;
}

void CMainFrame::DeferredRename(const QString &oldPath, const QString &newPath)
{
    if (!AtomicFile::renameNoReplace(oldPath, newPath)) {
        ShowMessage(LoadString(IDS_RENAME_FAILED));
        PostWindowMessage(this, WM_VOPA_RELOADPAPER);
        return;
    }
    m_dateIndex.FileUnderWriteDay(newPath, oldPath, false);
}

void CMainFrame::FollowRenamedPaper(const QString &newPath)
{
    FILEDATA *paper = GetFileData(kCurrent);
    if (!paper)
        return;
    const QString name = GetFileNamePart(newPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    paper->path = newPath;
    paper->title = dot > 0 ? name.left(dot) : name;
    paper->ext = dot > 0 ? name.mid(dot).toLower() : QString();
    paper->placeholder = 0;
}

void CMainFrame::RecordNamedPaper(const QString &newPath, const QString &oldPath)
{
    const CTopic *box = GetTopic(kCurrent);
    if (!box)
        return;
    AddRecent(newPath, box->GetID(), oldPath);
    if (oldPath.isEmpty())
        return;
    if (box->IsSubBoxOpen())
        MoveTags(newPath, -1, oldPath, box->GetCurrentPath());
    else
        MoveTags(newPath, box->GetID(), oldPath);
}

// ---- saving in place ---------------------------------------------------------------

int CMainFrame::SaveInPlace()
{
    if (GetViewMode() == 1) {
        CWebBrowser *browser = MainBrowser();
        QString page;
        if (browser && browser->GetHtmlForSave(page))
            return 1;
    }
    QString text;
    GetTextForSave(text, QString(), TRUE);
    // The file is replaced by a rename, which the folder watch would take
    // for a change of the box: timer 7 lets it speak again afterwards.
    SetSavingFlag(true);
    const BOOL saved = CFileSet::SavePaperText(text, QString(), TRUE, m_strOpenCharset, OpenFormat());
    SetTimer(kSavingTimer, kSavingQuietMs);
    if (!saved)
        return 0;
    m_htmlPapers.TrackMhtEdit(TRUE);
    const QString path = GetPaperPath(kCurrent);
    const int current = CFileSet::GetCurSel();
    if (GetSortMode() == 1 && current > 0 && !IsFolderEntry(current - 1)) {
        // Sorted by last write: the list is read again with the paper on top.
        m_strRenamedPath = path;
        PostFolderChanged();
    } else {
        emit paperListChanged(2);
    }
    RecordNamedPaper(path, QString());
    m_dateIndex.FileUnderWriteDay(path, QString(), true);
    return 1;
}

// ---- the text a paper keeps ------------------------------------------------------

void CMainFrame::GetTextForSave(QString &out, const QString &extIn, BOOL bMarkers) const
{
    const QString ext = extIn.isEmpty() ? GetOpenPaperExt() : extIn;
    const QString &text = m_wndEdit->GetWindowText();
    if (m_bIncTitle && ext.compare(kTextExt, Qt::CaseInsensitive) == 0) {
        out = text.startsWith(kCrLf) ? text.mid(2) : text;
    } else if (m_wndEdit->HardLineCount() > 1) {
        // Without the title line (the whole of it, also when it wraps).
        out = text.mid(m_wndEdit->HardLineStart(1));
    }
    if (bMarkers)
        out = PaperText::MarkersForSave(std::move(out), ext);
}

void CMainFrame::EscapeTextToHtml(QString &text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(kCrLf, QStringLiteral("<BR>\r\n"));
    text.replace(QChar(PaperText::kOpenMarker), QLatin1String("<FONT style=\"BACKGROUND-COLOR: #ffff00\">"));
    text.replace(QChar(PaperText::kCloseMarker), QLatin1String("</FONT>"));
}

BOOL CMainFrame::RewriteFilesFolderLinks(const QString &path, const QString &oldTitle, const QString &newTitle,
                                         QString &out, BOOL bWrite)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(LoadString(IDS_READ_FAILED));
        return FALSE;
    }
    const QByteArray bytes = file.readAll();
    QString charset;
    GetFileCharset(path, charset);
    if (charset.isEmpty())
        DetectCharset(bytes, charset);
    if (charset.isEmpty())
        CFileSet::GetDefaultCharset(charset);
    ConvertToUnicode(charset, bytes, out);
    out = withCompanionLinks(out, oldTitle, newTitle);
    if (!bWrite)
        return TRUE;
    QByteArray rewritten;
    ConvertToCharset(charset, out, rewritten);
    if ((!out.isEmpty() && rewritten.isEmpty()) || !AtomicFile::write(path, rewritten)) {
        ShowMessage(LoadString(IDS_WRITE_FAILED));
        return FALSE;
    }
    return TRUE;
}
