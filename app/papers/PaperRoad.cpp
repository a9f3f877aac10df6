// The paper road of the main frame: leaving the browser view and replaying
// what had to wait for it, opening a paper of every kind, the new paper, and
// the worker threads that fill the editor behind a page shown in the browser.

#include "app/papers/PaperRoad.h"

#include "app/papers/BackupBrowser.h"
#include "app/boxes/BoxSwitch.h"
#include "app/boxes/PathOpener.h"
#include "app/editing/CCharsetCheckDlg.h"
#include "app/frame/CIVApp.h"
#include "app/papers/FileLinkScanThread.h"
#include "editors/CEditFileBox.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperCommands.h"
#include "app/papers/PaperSaveThread.h"
#include "app/papers/PaperStatus.h"
#include "app/papers/TextLoadThread.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "editors/IBrowserFrame.h"
#include "panes/CBinderCtrl.h"
#include "platform/FileAttributes.h"
#include "platform/ThreadPriority.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/gui/InputMethodCommit.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"
#include "store/MhtParts.h"
#include "store/PaperBackups.h"
#include "store/PaperText.h"
#include "store/ViewModes.h"
#include "store/codec/CompanionFolder.h"
#include "store/codec/CTextCodeConverter.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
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

PaperRoad::PaperRoad(const FrameContext &frame)
    : m_frame(frame)
    , m_loader(frame.files, frame.converter)
    , m_htmlPapers(&frame.browser)
    , m_dateIndex(frame.boxes)
{
    frame.files.GetDefaultCharset(m_loader.m_strOpenCharset);
    m_loader.m_nTextOpenCharset = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("TEXT_OPEN_CHARSET"), 1);
}

PaperRoad::~PaperRoad()
{
    StopLoaderThreads();
    // A write once begun lands; the records go with the frame.
    if (m_pSaveThread)
        m_pSaveThread->Finish();
    FinishBackupCopy();
}

CEditEx *PaperRoad::Editor() const
{
    return m_frame.panes.editor;
}

CWBParent *PaperRoad::BrowserHost() const
{
    return m_frame.panes.mainHost;
}

IWebBrowser *PaperRoad::MainBrowser() const
{
    return BrowserHost() ? BrowserHost()->GetBrowser() : nullptr;
}

DEFERREDACTION &PaperRoad::PendingAction()
{
    return BrowserHost()->m_pendingAction;
}

QDialog *PaperRoad::Tell(const QString &text) const
{
    if (text.isEmpty())
        return nullptr;
    if (TellsInNotice())
        return Prompt::Notice(m_frame.host.Window(), Prompt::InformationIcon, text);
    Prompt::Information(m_frame.host.Window(), text);
    return nullptr;
}

bool PaperRoad::TellsInNotice() const
{
    // Said while the user types into the paper: the message must not take
    // the keys meant for it.
    return Editor() && Editor()->hasFocus() && !m_bWindowClosing;
}

void PaperRoad::TellOfOpenPaper(const QString &text)
{
    if (QDialog *notice = Tell(text))
        m_paperNotices.append(notice);
}

void PaperRoad::TellShownOnly()
{
    // A notice whatever has the keyboard: nothing is to be answered, and the
    // list's keys go on to the next paper.
    m_paperNotices.append(Prompt::Notice(m_frame.host.Window(), Prompt::InformationIcon,
                                         LoadString(IDS_ZERO_BYTES_SHOWN_ONLY)));
}

QString PaperRoad::OpenPaperExt() const
{
    return m_frame.files.IsNewPaper() ? QStringLiteral(".txt")
                                      : m_frame.files.GetPaperExt(CFileSet::kCurrent).toLower();
}

QString PaperRoad::WriteProtectedText() const
{
    const bool shownOnly = m_frame.files.IsOpenPaperShownOnly();
    return LoadString(shownOnly ? IDS_ZERO_BYTES_NOT_WRITTEN : IDS_WRITE_PROTECTED);
}

int PaperRoad::SelectionEnd() const
{
    int start = 0, end = 0;
    if (Editor())
        Editor()->GetSel(start, end);
    return end;
}

void PaperRoad::MakeBackupCopy()
{
    FinishBackupCopy();
    BackupBrowser::Backups(m_frame.files, m_frame.boxes).MakeBackupCopy(m_frame.files, m_bBackupTaken);
}

void PaperRoad::BackUpAtFirstChange()
{
    if (m_bBackupTaken || m_frame.files.IsNewPaper())
        return;
    const QString path = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    if (QFileInfo(path).size() < kWorkerCopyBytes) {
        MakeBackupCopy();
        return;
    }
    FinishBackupCopy();
    // Tried once, as a copy made here would be.
    m_bBackupTaken = 1;
    const QString folder = BackupBrowser::Backups(m_frame.files, m_frame.boxes).Folder();
    const QString title = m_frame.files.GetPaperTitle(CFileSet::kCurrent);
    const QDateTime made = m_frame.files.Now();
    m_pBackupCopy.reset(QThread::create([folder, path, title, made] {
        ThreadPriority::GiveWayToWindow();
        PaperBackups(folder).CopyPaper(path, title, made);
    }));
    m_pBackupCopy->start();
}

void PaperRoad::FinishBackupCopy()
{
    if (!m_pBackupCopy)
        return;
    m_pBackupCopy->wait();
    m_pBackupCopy.reset();
}

void PaperRoad::ShowFileInBrowser(const QString &pathOrUrl)
{
    if (!BrowserHost())
        return;
    BrowserHost()->ShowHost(true);
    m_htmlPapers.ShowFileInBrowser(pathOrUrl);
}

// ---- leaving the browser view ------------------------------------------------

int PaperRoad::LeaveBrowserView(int nAction, int *pbBlank)
{
    if (pbBlank)
        *pbBlank = 0;
    IWebBrowser *browser = MainBrowser();
    if (!browser || !BrowserHost()->isVisibleTo(m_frame.host.Window()))
        return 0;
    const QString location = browser->GetLocationURL();
    if (location.isEmpty() || location == kBlank) {
        if (pbBlank)
            *pbBlank = 1;
        return 0;
    }
    const QString ext = m_frame.files.GetPaperExt(CFileSet::kCurrent);
    if (m_frame.files.IsOfficeExt(ext)) {
        DEFERREDACTION &pending = PendingAction();
        pending.clear();
        pending.nAction = nAction;
        m_bHtmlEdit = 0;
        // Not waited for here: the replay is posted when the blank page is
        // complete, after the caller has stored its arguments.
        browser->Navigate(kBlank);
        return 1;
    }
    if (m_frame.files.IsHtmlExt(ext, TRUE) && SaveCurrentPaper()) {
        m_bHtmlEdit = 0;
        browser->SetDesignMode(FALSE);
    }
    return 0;
}

void PaperRoad::RunDeferredAction(LPARAM block)
{
    CWBParent *host = nullptr;
    for (CWBParent *candidate : {BrowserHost(), m_frame.panes.secondHost}) {
        if (candidate && block == LPARAM(reinterpret_cast<quintptr>(&candidate->m_pendingAction)))
            host = candidate;
    }
    if (!host)
        return;
    const DEFERREDACTION action = host->m_pendingAction;
    // Cleared before the replay, which may have to wait once more.
    host->m_pendingAction.nAction = DEFERREDACTION::None;
    switch (action.nAction) {
    case DEFERREDACTION::NewPaper:
        NewPaper(action.nArg1, TRUE);
        break;
    case DEFERREDACTION::Close:
        m_frame.host.PostFrameMessage(WM_SYSCOMMAND, SC_CLOSE);
        break;
    case DEFERREDACTION::SelectBox:
        m_frame.parts.boxes->SelectBox(action.nArg1, action.nArg2, action.nArg3, action.nArg4, TRUE);
        break;
    case DEFERREDACTION::OpenPaper:
        OpenPaper(action.nArg1, action.nArg2, action.nArg3);
        break;
    case DEFERREDACTION::OpenPath:
        m_frame.parts.paths->OpenPath(action.szPath1, action.nArg1);
        break;
    case DEFERREDACTION::Rename:
        DeferredRename(action.szPath1, action.szPath2);
        break;
    case DEFERREDACTION::MovePaper:
        MovePaperToBox(action.nArg1, action.nArg2, FALSE);
        break;
    case DEFERREDACTION::DeleteSelected:
        if (m_frame.panes.list)
            m_frame.panes.list->DeleteSelected();
        break;
    case DEFERREDACTION::RenameSelected:
        if (m_frame.panes.list)
            m_frame.panes.list->RenameSelected();
        break;
    case DEFERREDACTION::ShellOpen:
        m_frame.parts.paperCommands->OpenWithShell(action.szPath1, action.szPath2);
        break;
    default:
        break;
    }
}

int PaperRoad::GetViewMode(BOOL bFlag) const
{
    return ViewModes::Current(ViewState(), bFlag);
}

ViewModes::State PaperRoad::ViewState() const
{
    ViewModes::State state;
    state.ext = m_frame.files.GetPaperExt(CFileSet::kCurrent);
    state.newPaper = m_frame.files.IsNewPaper();
    state.editorVisible = Editor() && Editor()->isVisibleTo(m_frame.host.Window());
    state.browserShown = BrowserHost() && BrowserHost()->GetBrowser() && BrowserHost()->isVisibleTo(m_frame.host.Window());
    state.htmlEdit = m_bHtmlEdit;
    return state;
}

int PaperRoad::SaveCurrentPaper()
{
    return m_htmlPapers.SaveCurrentPaper();
}

void PaperRoad::KeepDateEntry(const QString &path)
{
    QString day;
    if (m_dateIndex.FindDateKey(path, day) && day != DateIndex::DayKeyOfFile(path))
        m_dateIndex.FileUnderWriteDay(path, QString(), true);
}

void PaperRoad::BlankBrowser()
{
    if (IWebBrowser *browser = MainBrowser())
        browser->Navigate(kBlank);
}

// ---- the pending save ------------------------------------------------------------

void PaperRoad::FlushPendingSave()
{
    CommitComposition();
    SavePendingTyping();
}

void PaperRoad::SettleOpenPaper()
{
    FlushPendingSave();
    SaveCurrentPaper();
}

void PaperRoad::SavePendingTyping()
{
    FinishBackgroundSave();
    if (m_frame.host.IsTimerRunning(FrameHost::kAutoSaveTimer))
        OnAutoSave();
}

void PaperRoad::CommitComposition()
{
    if (m_bPausing)
        return;
    // The editor knows the word it shows and has the input method commit
    // it; anything else that has the keyboard (the page edited in the
    // browser, whose engine keeps its composition itself) is asked here.
    CEditEx *editor = Editor();
    if (QGuiApplication::focusObject() != editor)
        InputMethodCommit::CommitAtKeyboard();
    if (editor)
        editor->CommitComposition();
}

// ---- opening a paper ---------------------------------------------------------------

BOOL PaperRoad::OpenPaper(int index, BOOL bSelect, BOOL bReopen)
{
    // What was typed into the paper being left is written before it goes;
    // where it could be written nowhere, the user may stay.
    if (!MayLeavePaper())
        return TRUE;
    m_frame.host.PaperOpening();
    m_loader.ForgetOpenFormat();
    const int previousMode = GetViewMode(TRUE);
    if (LeaveBrowserView(DEFERREDACTION::OpenPaper)) {
        DEFERREDACTION &pending = PendingAction();
        pending.nArg1 = index;
        pending.nArg2 = bSelect;
        pending.nArg3 = bReopen;
        return TRUE;
    }
    if (!bReopen) {
        if (!m_frame.files.IsNewPaper())
            m_strPathBefore = m_frame.files.GetPaperPath(CFileSet::kCurrent);
        // A name the paper being left was just given is no longer to be
        // selected when the folder is read again.
        m_strRenamedPath.clear();
        Editor()->m_bBackupPending = 1;
        if (index == CFileSet::kNewPaper || index >= m_frame.files.GetPaperCount() || m_frame.files.GetPaperCount() == 0) {
            NewPaper(TRUE, TRUE);
            return FALSE;
        }
    }
    m_frame.host.SyncFixedPhraseFile();
    if (m_bBackupTaken || m_frame.files.IsSavedThisSession(CFileSet::kCurrent))
        m_frame.files.RememberSelection(SelectionEnd());
    const FILEDATA *paper = index == CFileSet::kNewPaper ? nullptr : m_frame.files.GetFileData(index);
    if (!paper || paper->isFolder) {
        NewPaper(TRUE, TRUE);
        return FALSE;
    }
    if (m_frame.panes.secondHost && m_frame.panes.secondHost->isVisibleTo(m_frame.host.Window())) {
        Tell(QStringLiteral("表示できません。"));
        return TRUE;
    }
    const BOOL opened = paper->placeholder                    ? OpenDayPlaceholder(index, bSelect)
                        : m_frame.files.IsViewerExt(paper->ext) ? OpenViewerDocument(index, bSelect, previousMode)
                                                                : OpenTextOrHtmlPaper(index, bSelect, previousMode);
    // The paper's kind and its view are settled only now.
    m_frame.host.UpdateViewTabs();
    return opened;
}

BOOL PaperRoad::OpenDayPlaceholder(int index, BOOL bSelect)
{
    NewPaper(FALSE, FALSE);
    if (m_frame.files.IsFolderMissing())
        return FALSE;
    if (bSelect)
        m_frame.files.SetCurSel(index);
    m_frame.host.UpdateTitleBar();
    m_frame.host.PaperListChanged(ListChange::Selection);
    // The day's title and eight empty lines, the caret on the fourth line:
    // the file comes when the keystroke timer names the paper.
    const QString text = m_frame.files.GetPaperTitle(index) + kCrLf.repeated(8);
    Editor()->SetText(text);
    const int caret = int(text.size()) - 10;
    Editor()->SetSel(caret, caret, TRUE);
    Editor()->Redraw();
    m_bBackupTaken = 0;
    return TRUE;
}

void PaperRoad::MakePaperCurrent(int index, BOOL bSelect)
{
    LeaveUnsavedPaper();
    if (bSelect)
        m_frame.files.SetCurSel(index);
    m_frame.host.PaperListChanged(ListChange::Selection);
    m_frame.host.UpdateTitleBar();
    // A backup is made once per opening.
    m_bBackupTaken = 0;
    m_bLongHeadingTold = 0;
}

BOOL PaperRoad::OpenViewerDocument(int index, BOOL bSelect, int previousMode)
{
    const QString path = m_frame.files.GetPaperPath(index);
    const QString ext = m_frame.files.GetPaperExt(index);
    if (m_frame.files.IsOfficeExt(ext) && isLockedByOffice(path)) {
        Prompt::Information(m_frame.host.Window(), QStringLiteral("『%1』 は、\n\n現在他のソフトで編集中のため、開けません。")
                                      .arg(m_frame.files.GetPaperFileName(index)));
        return FALSE;
    }
    MakePaperCurrent(index, bSelect);
    m_frame.browser.ClearAndHideEditor();
    BrowserHost()->ShowHost(true);
    // Pictures and PDF show in the web view, the other documents in the
    // pane that offers the desktop's application.
    m_htmlPapers.ShowFileInBrowser(path, TRUE);
    m_bHtmlEdit = 0;
    if (GetViewMode() != previousMode)
        BrowserHost()->RecalcLayout();
    PlayLabelSound(index);
    return TRUE;
}

BOOL PaperRoad::OpenTextOrHtmlPaper(int index, BOOL bSelect, int previousMode)
{
    const FILEDATA *paper = m_frame.files.GetFileData(index);
    const QString path = paper->path;
    const QString title = paper->title;
    const QString ext = paper->ext;
    const QString caretKey = m_frame.files.FileTimeKey(paper->lastWrite);
    // A code the reader was told to use counts as the user's choice.
    const bool forcedPending = !m_loader.m_strForcedCharset.isEmpty() && m_loader.m_strForcedPath == path;

    if (isMht(ext))
        RepairUtf16Mht(path);
    LoadedPaper loaded = m_loader.LoadPaperText(path, title, ext);
    if (!loaded.opened && !QFileInfo::exists(path)) {
        // The list had not heard that the file went (or its drive): it is
        // read again.
        Tell(FileFailure::NotFound(path));
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
        return FALSE;
    }
    if (!loaded.opened) {
        Tell(LoadString(IDS_OPEN_FAILED).replace(QLatin1String("%s"), m_frame.files.GetPaperFileName(index)));
        return FALSE;
    }
    MakePaperCurrent(index, bSelect);
    m_bNotEditable = 0;

    // Where it is shown.
    const bool html = m_frame.files.IsHtmlExt(ext, TRUE);
    int mode = m_frame.files.GetHtmlView(index);
    if (m_nNextViewMode != -1) {
        mode = m_nNextViewMode;
        m_nNextViewMode = -1;
    }
    m_bHtmlEdit = mode == 1;
    // A page too large to read is not handed to the web view either.
    const bool inBrowser = html && mode != 2 && !loaded.tooLarge;
    if (FILEDATA *record = m_frame.files.GetFileData(index); html && !record->hasFilesFolder && ext == QLatin1String(".html")) {
        const QFileInfo companion(CompanionFolder::Of(path));
        if (companion.isDir()) {
            record->hasFilesFolder = 1;
            m_frame.host.PaperListChanged(ListChange::CurrentRow);
        }
    }
    if (inBrowser) {
        Editor()->setEnabled(false);
        Editor()->hide();
        BrowserHost()->CreateControls(FALSE);
        BrowserHost()->ShowHost(true);
        m_htmlPapers.ShowFileInBrowser(path);
    } else {
        // The document pane goes too: it holds no browser to blank.
        BrowserHost()->ShowHost(false);
        BlankBrowser();
        Editor()->setEnabled(true);
    }
    if (GetViewMode() != previousMode)
        BrowserHost()->RecalcLayout();
    // The editor's line and column are asked once it holds the new text,
    // never of the paper being left.
    if (inBrowser)
        m_frame.parts.status->UpdateStatusInfo(0);
    m_frame.parts.status->ShowStatusParts(true);

    // The text as the editor holds it, once it was put there.
    const QString *inEditor = nullptr;
    if (loaded.tooLarge) {
        RefuseTooLarge(path, inBrowser);
    } else if (!loaded.isText) {
        RefuseInEditor(IDS_NOT_TEXT, m_frame.files.GetPaperFileName(index), inBrowser);
    } else {
        Editor()->SetReadOnlyFlag(m_frame.files.IsReadOnly());
        const int caret = __GetProfileInt(QStringLiteral("RecentSel2"), caretKey, 0);
        if (caret != 0 && !inBrowser)
            Editor()->ShowCoverWindow(TRUE);
        Editor()->SetText(QString());
        if (inBrowser && QFileInfo(path).size() != 0) {
            m_strHtmlSource = std::move(loaded.text);
            StartLoaderThreads(m_strHtmlSource, ext);
        } else if (!ConfirmPaperCharset(path, title, ext, loaded, forcedPending)) {
            Editor()->ShowCoverWindow(FALSE);
            m_frame.files.SetCurSel(CFileSet::kNewPaper);
            NewPaper(TRUE, TRUE);
            return TRUE;
        } else if (loaded.tooLarge) {
            // It grew past the limit before it was read again.
            Editor()->ShowCoverWindow(FALSE);
            RefuseTooLarge(path, inBrowser);
        } else {
            PutTextIntoEditor(loaded.text, caret, inBrowser);
            inEditor = &loaded.text;
        }
        if (m_frame.files.IsShownOnly(path))
            TellShownOnly();
    }

    if (!inBrowser) {
        Editor()->show();
        Editor()->Redraw();
        // The links are read from the text just read, not from a copy of
        // the editor's.
        RefreshFileLinks(inEditor ? *inEditor : QString());
        Editor()->RescanLinks();
        m_frame.parts.status->UpdateStatusInfo(1);
    }
    if (isMht(ext) && loaded.isText && m_htmlPapers.SplitMhtHtmlPart(ReadWholeFile(path))) {
        m_frame.host.PostFrameMessage(WM_VOPA_READPENDINGMHT);
    } else {
        m_htmlPapers.ClearMhtParts();
        if (isMht(ext))
            m_frame.host.PostFrameMessage(WM_VOPA_READPENDINGMHT);
    }
    PlayLabelSound(index);
    return TRUE;
}

bool PaperRoad::ConfirmPaperCharset(const QString &path, const QString &title, const QString &ext, LoadedPaper &paper,
                                     bool forcedPending)
{
    QString defaultCharset;
    m_frame.files.GetDefaultCharset(defaultCharset);
    const QString charset = m_loader.m_strOpenCharset.isEmpty() ? defaultCharset : m_loader.m_strOpenCharset;
    // A byte-order mark leaves no doubt about UTF-16.
    const bool certain = charset == QLatin1String("unicode") || charset == QLatin1String("unicodefffe");
    if (m_frame.settings.m_bNoBaseCharsetQuestion || forcedPending || certain || PaperLoader::IsSameCharsetFamily(charset, defaultCharset)
        || charset == QLatin1String("shift-jis") || charset == QLatin1String("shift_jis")
        || charset == QLatin1String("utf-8")) {
        m_frame.files.RememberCharset(path, charset);
        return true;
    }
    CCharsetCheckDlg question(defaultCharset, charset, m_frame.host.Window());
    Prompt::Run(question);
    const QString chosen = question.Result();
    if (chosen.isEmpty()) {
        Prompt::Warning(m_frame.host.Window(), QStringLiteral("紙の読み込みを中止しました。"));
        m_loader.m_strOpenCharset = defaultCharset;
        paper.text.clear();
        return false;
    }
    paper = ReadPaperInCharset(path, title, ext, chosen);
    m_frame.host.UpdateTitleBar();
    return true;
}

LoadedPaper PaperRoad::ReadPaperInCharset(const QString &path, const QString &title, const QString &ext,
                                           QString charset)
{
    m_loader.m_strForcedCharset = charset;
    m_loader.m_strForcedPath = path;
    LoadedPaper paper = m_loader.LoadPaperText(path, title, ext);
    m_loader.m_strForcedCharset.clear();
    m_loader.m_strForcedPath.clear();
    m_frame.files.RememberCharset(path, charset);
    m_loader.m_strOpenCharset = charset;
    return paper;
}

void PaperRoad::PutTextIntoEditor(const QString &text, int caret, bool inBrowser)
{
    Editor()->SetText(text);
    if (caret == 0)
        return;
    Editor()->SetSel(caret, caret, TRUE);
    if (!inBrowser)
        Editor()->ShowCoverWindow(FALSE);
}

void PaperRoad::RefuseTooLarge(const QString &path, bool inBrowser)
{
    RefuseInEditor(IDS_TOO_LARGE, QFileInfo(path).fileName(), inBrowser);
}

void PaperRoad::RefuseInEditor(int stringId, const QString &fileName, bool inBrowser)
{
    Editor()->setEnabled(false);
    m_bNotEditable = 1;
    Editor()->SetText(LoadString(stringId).replace(QLatin1String("%s"), fileName));
    if (!inBrowser)
        MessageBeep(0xFFFFFFFF);
}

void PaperRoad::PlayLabelSound(int index)
{
    const int action = m_frame.files.GetLabelData(m_frame.files.GetPaperLabel(index)).Action;
    if (action == 1 || action == 2)
        CIVApp::PlaySoundEffect(LoadString(kLabelSoundIds[action]));
}

void PaperRoad::RepairUtf16Mht(const QString &path)
{
    const AtomicFile::Held read = m_frame.files.ReadPaperToRewrite(path);
    const QByteArray &bytes = read.bytes;
    const std::optional<QStringConverter::Encoding> encoding = utf16Encoding(bytes);
    if (!encoding)
        return;
    QStringDecoder decode(*encoding);
    const QString text = decode(bytes);
    QByteArray ansi;
    QString back;
    // Rewritten only when the byte text holds every character of it.
    if (decode.hasError() || !m_frame.converter.ConvertToCharset(QStringLiteral("shift-jis"), text, ansi)
        || !m_frame.converter.ConvertToUnicode(QStringLiteral("shift-jis"), ansi, back) || back != text)
        return;
    StopLoaderThreads();
    m_frame.parts.boxes->SetSavingFlag(true);
    const bool written = m_frame.files.RewritePaperFile(read, ansi);
    const int writeError = errno;
    m_frame.parts.boxes->SetSavingFlag(false);
    if (!written)
        Prompt::Information(m_frame.host.Window(), FileFailure::WriteFailed(writeError, path));
    const QByteArray boundary = MhtParts::declaredBoundary(ansi);
    if (written && MhtParts::lacksClosingDelimiter(ansi, boundary))
        m_htmlPapers.FixMhtClosingBoundary(path, boundary, FALSE);
}

// ---- the new paper ------------------------------------------------------------------

int PaperRoad::NewPaper(BOOL bUpdateList, BOOL bFocus)
{
    if (!MayLeavePaper())
        return 1;
    if (LeaveBrowserView(DEFERREDACTION::NewPaper)) {
        PendingAction().nArg1 = bUpdateList;
        return 1;
    }
    m_frame.host.PaperOpening();
    LeaveUnsavedPaper();
    m_loader.ForgetOpenFormat();
    if (!m_frame.files.IsNewPaper())
        m_strPathBefore = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    m_strRenamedPath.clear();
    if (m_bBackupTaken || m_frame.files.IsSavedThisSession(CFileSet::kCurrent))
        m_frame.files.RememberSelection(SelectionEnd());
    m_frame.host.SyncFixedPhraseFile();
    m_frame.files.SetCurSel(CFileSet::kNewPaper);
    if (bUpdateList)
        m_frame.host.PaperListChanged(ListChange::Selection);
    m_frame.host.UpdateTitleBar();

    m_bBackupTaken = 0;
    m_bLongHeadingTold = 0;
    Editor()->SetText(QString());
    RefreshFileLinks(QString());
    m_bHtmlEdit = 0;
    BrowserHost()->ShowHost(false);
    m_bNotEditable = 0;
    // Nothing can be typed into a box that has no folder: a key typed there
    // says why.
    Editor()->SetReadOnlyFlag(m_frame.files.IsFolderMissing());
    Editor()->setEnabled(true);
    Editor()->show();
    BrowserHost()->RecalcLayout();
    m_frame.host.UpdateViewTabs();
    if (bFocus && m_frame.host.IsActive())
        m_frame.host.FocusPaperView();
    m_frame.parts.status->UpdateStatusInfo(1);
    m_frame.parts.status->ShowStatusParts(true);

    QString charset;
    m_frame.files.GetDefaultCharset(charset);
    m_frame.files.RememberCharset(m_frame.files.GetPaperPath(CFileSet::kCurrent), charset);
    m_loader.m_strOpenCharset = charset;
    m_loader.m_strForcedCharset.clear();
    m_loader.m_strForcedPath.clear();
    return 1;
}

void PaperRoad::ReloadCurrentPaper()
{
    OpenPaper(m_frame.files.GetCurSel(), FALSE, TRUE);
}

// ---- the loader threads -----------------------------------------------------------

void PaperRoad::StartLoaderThreads(const QString &source, const QString &ext)
{
    StopLoaderThreads();
    m_pTextLoadThread = std::make_unique<TextLoadThread>(source, ++m_nLoaderSerial, m_frame.host.Window());
    m_pTextLoadThread->start();
    // Only text and HTML papers carry file links.
    if (m_frame.files.IsTextExt(ext) || m_frame.files.IsHtmlExt(ext, TRUE)) {
        m_pFileLinkThread = std::make_unique<FileLinkScanThread>(source, ++m_nLoaderSerial, m_frame.host.Window());
        m_pFileLinkThread->start();
    }
}

void PaperRoad::StopLoaderThreads()
{
    // Their reports, already posted or still to come, no longer match.
    stopWorker(m_pTextLoadThread);
    stopWorker(m_pFileLinkThread);
}

void PaperRoad::OnLoaderDone(UINT message, WPARAM serial)
{
    if (message == WM_VOPA_LOADER1DONE) {
        if (m_pTextLoadThread && m_pTextLoadThread->Serial() == serial)
            TakeTextLoadResult();
    } else if (m_pFileLinkThread && m_pFileLinkThread->Serial() == serial) {
        TakeFileLinkResult();
    }
}

void PaperRoad::FinishLoaderThreads()
{
    // Their reports, posted or still to come, find them gone and are dropped.
    if (m_pTextLoadThread)
        TakeTextLoadResult();
    if (m_pFileLinkThread)
        TakeFileLinkResult();
}

void PaperRoad::TakeTextLoadResult()
{
    // A pass over a copy of the text: it ends by itself.
    m_pTextLoadThread->wait();
    const std::unique_ptr<TextLoadThread> thread = std::move(m_pTextLoadThread);
    if (!thread->Completed())
        return;
    Editor()->SetTextDirect(thread->Text(), thread->MarkerPairs());
    Editor()->ClearUndo();
    RefreshFileLinks(thread->Text());
    if (isMht(m_frame.files.GetPaperExt(CFileSet::kCurrent)))
        m_frame.host.PostFrameMessage(WM_VOPA_READPENDINGMHT);
}

void PaperRoad::TakeFileLinkResult()
{
    m_pFileLinkThread->wait();
    const std::unique_ptr<FileLinkScanThread> thread = std::move(m_pFileLinkThread);
    if (thread->Completed())
        RefreshAttachmentFlag(thread->LinkCount());
}

void PaperRoad::RefreshFileLinks(const QString &text)
{
    if (CEditFileBox *strip = m_frame.panes.fileBox) {
        strip->RefreshFromText(text, false);
        return;
    }
    RefreshAttachmentFlag(PaperText::CountFileLinks(text.isEmpty() ? Editor()->GetWindowText() : text));
}

void PaperRoad::RefreshAttachmentFlag(int linkCount)
{
    const int flag = linkCount > 0 ? 1 : 0;
    if (!m_frame.files.IsNewPaper() && m_frame.files.GetAttachmentFlag(CFileSet::kCurrent) != flag)
        m_frame.files.SetAttachmentFlag(CFileSet::kCurrent, flag);
}
