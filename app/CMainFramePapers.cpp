// The paper road of the main frame: leaving the browser view and replaying
// what had to wait for it, opening a paper of every kind, the new paper, and
// the worker threads that fill the editor behind a page shown in the browser.

#include "app/CMainFrame.h"

#include "app/CCharsetCheckDlg.h"
#include "app/CIVApp.h"
#include "app/FileLinkScanThread.h"
#include "app/TextLoadThread.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/CWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "platform/AtomicFile.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/MhtParts.h"
#include "store/ViewModes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include <optional>

namespace {

constexpr int kLabelSoundIds[] = {0, IDS_SOUND_PIROPIRO, IDS_SOUND_BAN}; // by the label's action: none, "PIROPIRO", "BAN"
const QString kBlank = QStringLiteral("about:blank");
const QString kCrLf = QStringLiteral("\r\n");
// A worker asked to stop ends at its next check; this bounds the wait.
constexpr int kWorkerStopMs = 2000;

bool isMht(const QString &ext)
{
    return ext.compare(QLatin1String(".mht"), Qt::CaseInsensitive) == 0;
}

// A document that LibreOffice (or another program keeping its lock files)
// has open for editing.
bool isLockedByOffice(const QString &path)
{
    const QFileInfo info(path);
    return QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#'));
}

// The byte order of UTF-16 text: a byte-order mark, or more than five zero
// bytes in the first twenty, every one on the same side of its character.
std::optional<QStringConverter::Encoding> utf16Encoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xfe\xff"))
        return QStringConverter::Utf16BE;
    int odd = 0, even = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 20); ++i) {
        if (bytes[i] == 0)
            ++(i % 2 ? odd : even);
    }
    if (bytes.size() % 2 != 0 || odd + even <= 5 || (odd && even))
        return std::nullopt;
    return odd ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

// Stops a worker: asks it to end and waits a bounded time. A worker that
// has not ended by then deletes itself when it does.
template <typename Thread>
void stopWorker(std::unique_ptr<Thread> &thread)
{
    if (!thread)
        return;
    thread->requestInterruption();
    if (thread->wait(QDeadlineTimer(kWorkerStopMs))) {
        thread.reset();
        return;
    }
    Thread *late = thread.release();
    QObject::connect(late, &QThread::finished, late, &QObject::deleteLater);
    if (late->isFinished())
        late->deleteLater();
}

} // namespace

// ---- leaving the browser view ------------------------------------------------

int CMainFrame::LeaveBrowserView(int nAction, int *pbBlank)
{
    if (pbBlank)
        *pbBlank = 0;
    CWebBrowser *browser = MainBrowser();
    if (!browser || !m_wndBrowserHost->isVisibleTo(this))
        return 0;
    const QString location = browser->GetLocationURL();
    if (location.isEmpty() || location == kBlank) {
        if (pbBlank)
            *pbBlank = 1;
        return 0;
    }
    const QString ext = GetPaperExt(kCurrent);
    if (CFileSet::IsOfficeExt(ext)) {
        DEFERREDACTION &pending = m_wndBrowserHost->m_pendingAction;
        pending.clear();
        pending.nAction = nAction;
        m_bHtmlEdit = 0;
        // Not waited for here: the replay is posted when the blank page is
        // complete, after the caller has stored its arguments.
        browser->Navigate(kBlank);
        return 1;
    }
    if (CFileSet::IsHtmlExt(ext, TRUE) && SaveCurrentPaper()) {
        m_bHtmlEdit = 0;
        browser->SetDesignMode(FALSE);
    }
    return 0;
}

void CMainFrame::RunDeferredAction(LPARAM block)
{
    CWBParent *host = nullptr;
    for (CWBParent *candidate : {m_wndBrowserHost, m_wndSecondHost}) {
        if (candidate && block == LPARAM(reinterpret_cast<quintptr>(&candidate->m_pendingAction)))
            host = candidate;
    }
    if (!host)
        return;
    const DEFERREDACTION action = host->m_pendingAction;
    // Cleared before the replay, which may have to wait once more.
    host->m_pendingAction.nAction = 0;
    switch (action.nAction) {
    case 1:
        NewPaper(action.nArg1, TRUE);
        break;
    case 2:
        PostWindowMessage(this, WM_SYSCOMMAND, SC_CLOSE);
        break;
    case 3:
        SelectBox(action.nArg1, action.nArg2, action.nArg3, action.nArg4, TRUE);
        break;
    case 4:
        OpenPaper(action.nArg1, action.nArg2, action.nArg3);
        break;
    case 5:
        OpenPath(action.szPath1, action.nArg1);
        break;
    case 6:
        DeferredRename(action.szPath1, action.szPath2);
        break;
    case 7:
        MovePaperToBox(action.nArg1, action.nArg2, FALSE);
        break;
    case 8:
        if (m_wndList)
            m_wndList->DeleteSelected();
        break;
    case 10:
        QDesktopServices::openUrl(QUrl::fromLocalFile(action.szPath1));
        break;
    default:
        break;
    }
}

int CMainFrame::GetViewMode(BOOL bFlag) const
{
    return ViewModes::Current(ViewState(), bFlag);
}

ViewModes::State CMainFrame::ViewState() const
{
    ViewModes::State state;
    state.ext = GetPaperExt(kCurrent);
    state.newPaper = IsNewPaper();
    state.editorVisible = m_wndEdit && m_wndEdit->isVisibleTo(this);
    state.browserShown = m_wndBrowserHost && m_wndBrowserHost->GetBrowser() && m_wndBrowserHost->isVisibleTo(this);
    state.htmlEdit = m_bHtmlEdit;
    return state;
}

int CMainFrame::SaveCurrentPaper()
{
    return m_htmlPapers.SaveCurrentPaper();
}

void CMainFrame::KeepDateEntry(const QString &path)
{
    QString day;
    if (m_dateIndex.FindDateKey(path, day) && day != DateIndex::DayKeyOfFile(path))
        m_dateIndex.FileUnderWriteDay(path, QString(), true);
}

void CMainFrame::BlankBrowser()
{
    if (CWebBrowser *browser = MainBrowser())
        browser->Navigate(kBlank);
}

// ---- the pending save ------------------------------------------------------------

void CMainFrame::FlushPendingSave()
{
    if (IsTimerRunning(kAutoSaveTimer))
        OnAutoSave();
}

// ---- opening a paper ---------------------------------------------------------------

BOOL CMainFrame::OpenPaper(int index, BOOL bSelect, BOOL bReopen)
{
    // What was typed into the paper being left is written before it goes.
    FlushPendingSave();
    m_strLineEnd = kCrLf;
    m_bOpenBom = false;
    const int previousMode = GetViewMode(TRUE);
    if (LeaveBrowserView(4)) {
        DEFERREDACTION &pending = m_wndBrowserHost->m_pendingAction;
        pending.nArg1 = index;
        pending.nArg2 = bSelect;
        pending.nArg3 = bReopen;
        return TRUE;
    }
    if (!bReopen) {
        if (!IsNewPaper())
            m_strPathBefore = GetPaperPath(kCurrent);
        // A name the paper being left was just given is no longer to be
        // selected when the folder is read again.
        m_strRenamedPath.clear();
        m_wndEdit->m_bBackupPending = 1;
        if (index == kNewPaper || index >= GetPaperCount() || GetPaperCount() == 0) {
            NewPaper(TRUE, TRUE);
            return FALSE;
        }
    }
    SyncFixedPhraseFile();
    if (m_bBackupTaken || IsSavedThisSession(kCurrent))
        RememberSelection(SelectionEnd());
    const FILEDATA *paper = index == kNewPaper ? nullptr : GetFileData(index);
    if (!paper || paper->isFolder) {
        NewPaper(TRUE, TRUE);
        return FALSE;
    }
    if (m_wndSecondHost && m_wndSecondHost->isVisibleTo(this)) {
        ShowMessage(QStringLiteral("表示できません。"));
        return TRUE;
    }
    if (paper->placeholder)
        return OpenDayPlaceholder(index, bSelect);
    if (IsViewerExt(paper->ext))
        return OpenViewerDocument(index, bSelect, previousMode);
    return OpenTextOrHtmlPaper(index, bSelect, previousMode);
}

BOOL CMainFrame::OpenDayPlaceholder(int index, BOOL bSelect)
{
    NewPaper(FALSE, FALSE);
    if (IsFolderMissing())
        return FALSE;
    if (bSelect)
        CFileSet::SetCurSel(index);
    UpdateTitleBar(0);
    emit paperListChanged(1);
    // The day's title and eight empty lines, the caret on the fourth line:
    // the file comes when the keystroke timer names the paper.
    const QString text = GetPaperTitle(index) + kCrLf.repeated(8);
    m_wndEdit->SetText(text);
    const int caret = int(text.size()) - 10;
    m_wndEdit->SetSel(caret, caret, TRUE);
    m_wndEdit->Redraw();
    m_bBackupTaken = 0;
    return TRUE;
}

void CMainFrame::MakePaperCurrent(int index, BOOL bSelect)
{
    if (bSelect)
        CFileSet::SetCurSel(index);
    emit paperListChanged(1);
    UpdateTitleBar(0);
    // A backup is made once per opening.
    m_bBackupTaken = 0;
}

BOOL CMainFrame::OpenViewerDocument(int index, BOOL bSelect, int previousMode)
{
    const QString path = GetPaperPath(index);
    const QString ext = GetPaperExt(index);
    if (CFileSet::IsOfficeExt(ext) && isLockedByOffice(path)) {
        Prompt::Information(this, QStringLiteral("『%1』 は、\n\n現在他のソフトで編集中のため、開けません。")
                                      .arg(GetPaperFileName(index)));
        return FALSE;
    }
    MakePaperCurrent(index, bSelect);
    ClearAndHideEditor();
    m_wndBrowserHost->ShowHost(true);
    // Pictures and PDF show in the web view, the other documents in the
    // pane that offers the desktop's application.
    m_htmlPapers.ShowFileInBrowser(path, TRUE);
    m_bHtmlEdit = 0;
    if (GetViewMode() != previousMode)
        m_wndBrowserHost->RecalcLayout();
    PlayLabelSound(index);
    return TRUE;
}

BOOL CMainFrame::OpenTextOrHtmlPaper(int index, BOOL bSelect, int previousMode)
{
    const FILEDATA *paper = GetFileData(index);
    const QString path = paper->path;
    const QString title = paper->title;
    const QString ext = paper->ext;
    const QString caretKey = FileTimeKey(paper->lastWrite);
    // A code the reader was told to use counts as the user's choice.
    const bool forcedPending = !m_strForcedCharset.isEmpty() && m_strForcedPath == path;

    if (isMht(ext))
        RepairUtf16Mht(path);
    LoadedPaper loaded = LoadPaperText(path, title, ext);
    if (!loaded.opened) {
        ShowMessage(LoadString(IDS_OPEN_FAILED).replace(QLatin1String("%s"), GetPaperFileName(index)));
        return FALSE;
    }
    MakePaperCurrent(index, bSelect);
    m_bNotEditable = 0;

    // Where it is shown.
    const bool html = CFileSet::IsHtmlExt(ext, TRUE);
    int mode = GetHtmlView(index);
    if (m_nNextViewMode != -1) {
        mode = m_nNextViewMode;
        m_nNextViewMode = -1;
    }
    m_bHtmlEdit = mode == 1;
    const bool inBrowser = html && mode != 2;
    if (FILEDATA *record = GetFileData(index); html && !record->hasFilesFolder && ext == QLatin1String(".html")) {
        const QFileInfo companion(path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".files"));
        if (companion.isDir()) {
            record->hasFilesFolder = 1;
            emit paperListChanged(2);
        }
    }
    if (inBrowser) {
        m_wndEdit->setEnabled(false);
        m_wndEdit->hide();
        m_wndBrowserHost->CreateControls(FALSE);
        m_wndBrowserHost->ShowHost(true);
        m_htmlPapers.ShowFileInBrowser(path);
    } else {
        // The document pane goes too: it holds no browser to blank.
        m_wndBrowserHost->ShowHost(false);
        BlankBrowser();
        m_wndEdit->setEnabled(true);
    }
    if (GetViewMode() != previousMode)
        m_wndBrowserHost->RecalcLayout();
    UpdateStatusInfo(inBrowser ? 0 : 1);
    ShowStatusParts(true);

    if (!loaded.isText) {
        RefuseInEditor(IDS_NOT_TEXT, GetPaperFileName(index), inBrowser);
    } else {
        m_wndEdit->SetReadOnlyFlag(IsReadOnly());
        const int caret = __GetProfileInt(QStringLiteral("RecentSel2"), caretKey, 0);
        if (caret != 0 && !inBrowser)
            m_wndEdit->ShowCoverWindow(TRUE);
        m_wndEdit->SetText(QString());
        if (inBrowser && QFileInfo(path).size() != 0) {
            m_strHtmlSource = std::move(loaded.text);
            StartLoaderThreads(m_strHtmlSource, ext);
        } else if (!ConfirmPaperCharset(path, title, ext, loaded.text, forcedPending)) {
            m_wndEdit->ShowCoverWindow(FALSE);
            CFileSet::SetCurSel(kNewPaper);
            NewPaper(TRUE, TRUE);
            return TRUE;
        } else {
            PutTextIntoEditor(loaded.text, caret, inBrowser);
        }
    }

    if (!inBrowser) {
        m_wndEdit->show();
        m_wndEdit->Redraw();
        RefreshAttachmentFlag(PaperText::CountFileLinks(m_wndEdit->GetWindowText()));
    }
    if (isMht(ext) && loaded.isText && m_htmlPapers.SplitMhtHtmlPart(ReadWholeFile(path))) {
        PostWindowMessage(this, WM_VOPA_READPENDINGMHT);
    } else {
        m_htmlPapers.ClearMhtParts();
        if (isMht(ext))
            PostWindowMessage(this, WM_VOPA_READPENDINGMHT);
    }
    PlayLabelSound(index);
    return TRUE;
}

bool CMainFrame::ConfirmPaperCharset(const QString &path, const QString &title, const QString &ext, QString &text,
                                     bool forcedPending)
{
    QString defaultCharset;
    CFileSet::GetDefaultCharset(defaultCharset);
    const QString charset = m_strOpenCharset.isEmpty() ? defaultCharset : m_strOpenCharset;
    // A byte-order mark leaves no doubt about UTF-16.
    const bool certain = charset == QLatin1String("unicode") || charset == QLatin1String("unicodefffe");
    if (m_bNoBaseCharsetQuestion || forcedPending || certain || IsSameCharsetFamily(charset, defaultCharset)
        || charset == QLatin1String("shift-jis") || charset == QLatin1String("shift_jis")
        || charset == QLatin1String("utf-8")) {
        RememberCharset(path, charset);
        return true;
    }
    CCharsetCheckDlg question(defaultCharset, charset, this);
    Prompt::Run(question);
    const QString chosen = question.Result();
    if (chosen.isEmpty()) {
        Prompt::Warning(this, QStringLiteral("紙の読み込みを中止しました。"));
        m_strOpenCharset = defaultCharset;
        text.clear();
        return false;
    }
    text = ReadPaperInCharset(path, title, ext, chosen);
    UpdateTitleBar(0);
    return true;
}

QString CMainFrame::ReadPaperInCharset(const QString &path, const QString &title, const QString &ext,
                                       QString charset)
{
    m_strForcedCharset = charset;
    m_strForcedPath = path;
    QString text = LoadPaperText(path, title, ext).text;
    m_strForcedCharset.clear();
    m_strForcedPath.clear();
    RememberCharset(path, charset);
    m_strOpenCharset = charset;
    return text;
}

void CMainFrame::PutTextIntoEditor(const QString &text, int caret, bool inBrowser)
{
    m_wndEdit->SetText(text);
    if (caret == 0)
        return;
    m_wndEdit->SetSel(caret, caret, TRUE);
    if (!inBrowser)
        m_wndEdit->ShowCoverWindow(FALSE);
}

void CMainFrame::RefuseInEditor(int stringId, const QString &fileName, bool inBrowser)
{
    m_wndEdit->setEnabled(false);
    m_bNotEditable = 1;
    m_wndEdit->SetText(LoadString(stringId).replace(QLatin1String("%s"), fileName));
    if (!inBrowser)
        MessageBeep(0xFFFFFFFF);
}

void CMainFrame::PlayLabelSound(int index)
{
    const int action = GetLabelData(GetPaperLabel(index)).Action;
    if (action == 1 || action == 2)
        CIVApp::PlaySoundEffect(LoadString(kLabelSoundIds[action]));
}

void CMainFrame::RepairUtf16Mht(const QString &path)
{
    const QByteArray bytes = ReadWholeFile(path);
    const std::optional<QStringConverter::Encoding> encoding = utf16Encoding(bytes);
    if (!encoding)
        return;
    QStringDecoder decode(*encoding);
    const QString text = decode(bytes);
    QByteArray ansi;
    QString back;
    // Rewritten only when the byte text holds every character of it.
    if (decode.hasError() || !ConvertToCharset(QStringLiteral("shift-jis"), text, ansi)
        || !ConvertToUnicode(QStringLiteral("shift-jis"), ansi, back) || back != text)
        return;
    StopLoaderThreads();
    SetSavingFlag(true);
    const bool written = AtomicFile::write(path, ansi);
    SetSavingFlag(false);
    const QByteArray boundary = MhtParts::declaredBoundary(ansi);
    if (written && MhtParts::lacksClosingDelimiter(ansi, boundary))
        m_htmlPapers.FixMhtClosingBoundary(path, boundary, FALSE);
}

// ---- the new paper ------------------------------------------------------------------

int CMainFrame::NewPaper(BOOL bUpdateList, BOOL bFocus)
{
    FlushPendingSave();
    if (LeaveBrowserView(1)) {
        m_wndBrowserHost->m_pendingAction.nArg1 = bUpdateList;
        return 1;
    }
    m_strLineEnd = kCrLf;
    m_bOpenBom = false;
    if (!IsNewPaper())
        m_strPathBefore = GetPaperPath(kCurrent);
    m_strRenamedPath.clear();
    if (m_bBackupTaken || IsSavedThisSession(kCurrent))
        RememberSelection(SelectionEnd());
    SyncFixedPhraseFile();
    CFileSet::SetCurSel(kNewPaper);
    if (bUpdateList)
        emit paperListChanged(1);
    UpdateTitleBar(0);

    m_bBackupTaken = 0;
    m_wndEdit->SetText(QString());
    m_bHtmlEdit = 0;
    m_wndBrowserHost->ShowHost(false);
    m_wndEdit->SetReadOnlyFlag(FALSE);
    m_bNotEditable = 0;
    // Nothing can be typed into a box that has no folder.
    m_wndEdit->setEnabled(!IsFolderMissing());
    m_wndEdit->show();
    m_wndBrowserHost->RecalcLayout();
    if (bFocus && isActiveWindow())
        FocusPaperView();
    UpdateStatusInfo(1);
    ShowStatusParts(true);

    QString charset;
    CFileSet::GetDefaultCharset(charset);
    RememberCharset(GetPaperPath(kCurrent), charset);
    m_strOpenCharset = charset;
    m_strForcedCharset.clear();
    m_strForcedPath.clear();
    return 1;
}

void CMainFrame::ReloadCurrentPaper()
{
    OpenPaper(CFileSet::GetCurSel(), FALSE, TRUE);
}

// ---- the loader threads -----------------------------------------------------------

void CMainFrame::StartLoaderThreads(const QString &source, const QString &ext)
{
    StopLoaderThreads();
    m_pTextLoadThread = std::make_unique<TextLoadThread>(source, ++m_nLoaderSerial, this);
    m_pTextLoadThread->start();
    // Only text and HTML papers carry file links.
    if (CFileSet::IsTextExt(ext) || CFileSet::IsHtmlExt(ext, TRUE)) {
        m_pFileLinkThread = std::make_unique<FileLinkScanThread>(source, ++m_nLoaderSerial, this);
        m_pFileLinkThread->start();
    }
}

void CMainFrame::StopLoaderThreads()
{
    // Their reports, already posted or still to come, no longer match.
    stopWorker(m_pTextLoadThread);
    stopWorker(m_pFileLinkThread);
}

void CMainFrame::OnLoaderDone(UINT message, WPARAM serial)
{
    if (message == WM_VOPA_LOADER1DONE) {
        if (m_pTextLoadThread && m_pTextLoadThread->Serial() == serial)
            TakeTextLoadResult();
    } else if (m_pFileLinkThread && m_pFileLinkThread->Serial() == serial) {
        TakeFileLinkResult();
    }
}

void CMainFrame::FinishLoaderThreads()
{
    // Their reports, posted or still to come, find them gone and are dropped.
    if (m_pTextLoadThread)
        TakeTextLoadResult();
    if (m_pFileLinkThread)
        TakeFileLinkResult();
}

void CMainFrame::TakeTextLoadResult()
{
    // A pass over a copy of the text: it ends by itself.
    m_pTextLoadThread->wait();
    const std::unique_ptr<TextLoadThread> thread = std::move(m_pTextLoadThread);
    if (!thread->Completed())
        return;
    m_wndEdit->SetTextDirect(thread->Text(), thread->MarkerPairs());
    m_wndEdit->ClearUndo();
    if (isMht(GetPaperExt(kCurrent)))
        PostWindowMessage(this, WM_VOPA_READPENDINGMHT);
}

void CMainFrame::TakeFileLinkResult()
{
    m_pFileLinkThread->wait();
    const std::unique_ptr<FileLinkScanThread> thread = std::move(m_pFileLinkThread);
    if (thread->Completed())
        RefreshAttachmentFlag(thread->LinkCount());
}

void CMainFrame::RefreshAttachmentFlag(int linkCount)
{
    const int flag = linkCount > 0 ? 1 : 0;
    if (!IsNewPaper() && GetAttachmentFlag(kCurrent) != flag)
        SetAttachmentFlag(kCurrent, flag);
}
