// Naming and saving from the heading: papers have no save command and no
// file-name dialog. 300 ms after the last change the open paper is written,
// and its file takes the name of its first line.

#include "app/papers/PaperRoad.h"

#include "app/papers/BackupBrowser.h"
#include "app/papers/CLinkSelectDlg.h"
#include "app/papers/PaperSaveThread.h"
#include "store/HeadingLinks.h"

#include "app/boxes/BoxSwitch.h"
#include "app/boxes/PathOpener.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "common/FileTime.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CEditFileBox.h"
#include "editors/CWBParent.h"
#include "editors/IWebBrowser.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/NoReplaceRename.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/WindowsName.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/CTopic.h"
#include "store/FileFailure.h"
#include "store/HeadingLinks.h"
#include "store/PaperBackups.h"
#include "store/PaperText.h"
#include "store/codec/CompanionFolder.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/Cp932.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QThread>

#include <cerrno>
#include <utility>
#include <sys/stat.h>

namespace {

// The longest path the boxes keep, in ANSI bytes, and the longest file name.
constexpr qsizetype kMaxPath = 260;
constexpr qsizetype kMaxNameBytes = 255;
constexpr int kLastNumber = 99;
// A save in place replaces the file by a rename; the folder watch is told
// to pass over it for this long.
constexpr int kSavingQuietMs = 200;
// A pause that comes while the write of the one before runs is tried again
// after this long.
constexpr int kSaveAgainMs = 100;
// A write that finds the paper changed by another program as it is to
// replace it is made again after that version is kept, this many times in
// a row at most (another program may write the file on and on).
constexpr int kChangedWrites = 3;
const QString kCrLf = QStringLiteral("\r\n");
const QString kTextExt = QStringLiteral(".txt");
const QString kFilesSuffix = QStringLiteral(".files");

bool pathExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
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

// A worker whose report was taken goes once it has ended, without being
// waited for.
void letGo(std::unique_ptr<PaperSaveThread> worker)
{
    PaperSaveThread *thread = worker.release();
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        delete thread;
}

} // namespace

// ---- the keystroke timer -------------------------------------------------------

void PaperRoad::OnAutoSave()
{
    FinishBackgroundSave();
    Pause(false);
}

void PaperRoad::OnSaveTimer()
{
    // The next pause is written once the write of the one before has landed,
    // and the first once the paper's backup is whole.
    if (m_pSaveThread || (m_pBackupCopy && m_pBackupCopy->isRunning())) {
        m_frame.host.SetTimer(FrameHost::kAutoSaveTimer, kSaveAgainMs);
        return;
    }
    Pause(true);
}

void PaperRoad::Pause(bool onWorker)
{
    m_frame.host.KillTimer(FrameHost::kAutoSaveTimer);
    const QScopedValueRollback timerPause(m_bTimerPause, onWorker);
    // A warning shown in place of a paper and a paper shown elsewhere are
    // never written from the editor.
    if (m_bNotEditable || !Editor()->isEnabled() || !Editor()->isVisibleTo(m_frame.host.Window()))
        return;
    // The folder of the paper went, with all it held.
    if (KeptAsFolderGone())
        return;
    // The folder came back by itself (a stick put back, a folder renamed
    // back): the box is read and watched again, and the paper goes into it
    // as after the box's repair. While it cannot be read, the typing stays
    // in its backup.
    if (m_unsaved && m_unsaved->folderGone) {
        const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
        const QScopedValueRollback pausing(m_bPausing, true);
        m_frame.parts.boxes->TakeFolderBack(FALSE, !box || !box->IsSubBoxOpen());
        if (m_unsaved && m_unsaved->folderGone)
            KeepTypingInBackup();
        return;
    }
    // Another program renamed, moved or deleted the file under the typing.
    if (IsOpenPaperGone()) {
        SaveTypingOfGonePaper();
        return;
    }
    // Nor is a write-protected paper; the paper that could not be saved
    // keeps what was typed in its backup meanwhile.
    if (m_frame.files.IsReadOnly()) {
        if (HoldsUnsavedPaper())
            KeepUnsavedTyping();
        return;
    }
    // A new paper whose file its first save made and the list does not
    // show (a name it never shows, or one waiting for the list's reading)
    // is never named again: what is typed meanwhile is kept in its backup.
    if (m_frame.files.IsNewPaper() && !m_strRenamedPath.isEmpty()) {
        KeepUnsavedTyping();
        return;
    }
    MakeBackupCopy();
    const QString ext = m_frame.files.GetPaperExt(CFileSet::kCurrent);
    QString heading = HeadingAsFileName(ext);
    const FILEDATA *paper = m_frame.files.IsNewPaper() ? nullptr : m_frame.files.GetFileData(CFileSet::kCurrent);
    const bool fileless = !paper || paper->placeholder;
    // A large paper is written on the worker, while the window takes the
    // next keys: put into its code and written, it would hold the window
    // for seconds.
    const bool worker =
        onWorker && GetViewMode() != 1 && Editor()->GetWindowTextLength() >= kWorkerSaveChars;
    const auto saveInPlace = [&] { return worker ? StartSaveInPlace() : SaveInPlace(); };
    int saved = 0;
    if (paper && paper->placeholder)
        saved = RenameFromHeading(heading, FALSE, nullptr);
    else if (heading.isEmpty() && m_frame.files.IsUntitledTextPaper())
        saved = saveInPlace();
    else if (heading.isEmpty() || m_frame.files.IsNewPaper())
        saved = RenameFromHeading(heading, FALSE, nullptr);
    else if (heading == m_frame.files.GetPaperFileName(CFileSet::kCurrent))
        saved = saveInPlace();
    else if (ext.compare(kTextExt, Qt::CaseInsensitive) != 0 || heading != m_frame.files.GetPaperTitle(CFileSet::kCurrent))
        saved = RenameFromHeading(heading, FALSE, nullptr);
    else
        saved = saveInPlace();
    if (saved != kWriteStarted)
        AfterPause(saved != 0, fileless);
}

void PaperRoad::AfterPause(bool saved, bool fileless, const QStringList *fileLinks)
{
    // A paper without a file that could not be named (its heading too long,
    // every name taken) has nowhere else to keep what was typed; once named,
    // it is a paper of the box like any other.
    if (saved)
        m_unsaved.reset();
    else if (fileless)
        KeepUnsavedTyping();
    if (fileLinks && m_frame.panes.fileBox)
        m_frame.panes.fileBox->RefreshFromLinks(*fileLinks, false);
    else
        RefreshFileLinks(QString());
    // The paper may have a new name: the links to the others are found
    // again, over the text as it is now.
    Editor()->RescanLinks();
}

// ---- the pause's write on its worker ----------------------------------------------

int PaperRoad::StartSaveInPlace()
{
    const QString path = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    QString error;
    std::optional<PaperWrite> write =
        KeepChangeMadeElsewhere(path, &error)
            ? m_frame.files.PrepareSave(QString(), true, m_loader.m_strOpenCharset, m_loader.OpenFormat(), &error)
            : std::nullopt;
    if (!write) {
        TypingNotWritten(error);
        return 0;
    }
    m_saveLabel = KeyedLabel::Of(write->path);
    const QString ext = OpenPaperExt();
    PaperSaveThread::Job job{Editor()->GetTextSnapshot(),
                             int(FileBodyStart(Editor()->HardLineCount() > 1 ? Editor()->HardLineEnd(0) : -1, ext)),
                             ext, bool(CFileSet::IsHtmlExt(ext, TRUE)), std::move(*write)};
    // The file is replaced by a rename, which the folder watch takes for
    // the program's own write until timer 7 has run after it.
    m_frame.parts.boxes->SetSavingFlag(true);
    m_pSaveThread = std::make_unique<PaperSaveThread>(std::move(job), ++m_nSaveSerial, m_frame.host.Window());
    m_pSaveThread->start();
    return kWriteStarted;
}

void PaperRoad::OnSaveDone(WPARAM serial)
{
    // Its report is posted after its last word on the write.
    if (m_pSaveThread && m_pSaveThread->Serial() == serial)
        TakeSaveResult();
}

void PaperRoad::FinishBackgroundSave()
{
    if (!m_pSaveThread)
        return;
    m_pSaveThread->Finish();
    TakeSaveResult();
}

void PaperRoad::TakeSaveResult()
{
    std::unique_ptr<PaperSaveThread> thread = std::move(m_pSaveThread);
    m_frame.host.SetTimer(FrameHost::kSavingTimer, kSavingQuietMs);
    // Another program changed the paper while its text was put into its
    // code, and nothing was written: the typing, all in the window still,
    // is written by the next pause, which keeps that program's version as
    // any change found before a write.
    const bool changed = thread->Write().outcome == PaperWrite::Outcome::ChangedElsewhere;
    m_nChangedWrites = changed ? m_nChangedWrites + 1 : 0;
    if (changed && m_nChangedWrites < kChangedWrites) {
        m_frame.host.SetTimer(FrameHost::kAutoSaveTimer, kSaveAgainMs);
        letGo(std::move(thread));
        return;
    }
    m_nChangedWrites = 0;
    QString error;
    const bool saved = m_frame.files.TakePaperWrite(thread->Write(), m_saveLabel, &error);
    if (saved)
        PaperSavedInPlace();
    else
        TypingNotWritten(error);
    AfterPause(saved, false, &thread->FileLinks());
    letGo(std::move(thread));
}

QString PaperRoad::HeadingAsFileName(const QString &ext)
{
    QString heading;
    Editor()->GetHeadingTitle(heading);
    m_loader.MakeSafeFileName(heading);
    return PaperText::MarkersForSave(std::move(heading), ext, m_loader.OpenFormat());
}

// ---- the open paper's file gone under the typing ----------------------------------

bool PaperRoad::IsOpenPaperGone() const
{
    if (m_frame.files.IsNewPaper())
        return false;
    const FILEDATA *paper = m_frame.files.GetFileData(CFileSet::kCurrent);
    return paper && !paper->placeholder && !pathExists(paper->path);
}

bool PaperRoad::IsPaperFolderGone() const
{
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    return box && !QFileInfo(box->GetCurrentPath()).isDir();
}

bool PaperRoad::KeptAsFolderGone()
{
    if (!IsPaperFolderGone())
        return false;
    KeepTypingInBackup();
    return true;
}

void PaperRoad::KeepTypingInBackup()
{
    const QString folder = m_frame.boxes.GetTopic(CFileSet::kCurrent)->GetCurrentPath();
    const bool first = !m_unsaved || m_unsaved->told == UnsavedPaper::Told::No;
    const QString kept = KeepUnsavedTyping();
    m_unsaved->folderGone = true;
    // Said once; the later pauses write the same backup again without a
    // word, unless that fails.
    if (!kept.isEmpty() && !first)
        return;
    NoteToldWhereKept();
    // A folder whose drive no longer answers (a stick pulled out, a share
    // whose server went) is not missing: the user is to put the drive
    // back, or wait for the network, not look for the folder.
    const int text = kept.isEmpty() ? FileFailure::ReachText(folder, IDS_TYPING_NOT_KEPT, IDS_TYPING_NOT_KEPT_DRIVE_GONE,
                                                             IDS_TYPING_NOT_KEPT_SHARE_GONE)
                                    : FileFailure::ReachText(folder, IDS_TYPING_KEPT_IN_BACKUP,
                                                             IDS_TYPING_KEPT_DRIVE_GONE, IDS_TYPING_KEPT_SHARE_GONE);
    m_unsaved->folderNotice = Tell(LoadString(text).arg(folder, kept.isEmpty() ? BackupFolder() : kept));
    // The list is read again and shows the folder gone (or its drive
    // unreachable); nothing more is written into it.
    if (first)
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
}

QString PaperRoad::KeepUnsavedTyping()
{
    if (!m_unsaved) {
        m_unsaved.emplace();
        m_unsaved->ext = m_frame.files.GetPaperExt(CFileSet::kCurrent);
        // Its file is known again when the box has its folder back.
        const FILEDATA *paper = m_frame.files.IsNewPaper() ? nullptr : m_frame.files.GetFileData(CFileSet::kCurrent);
        if (const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent); box && paper && !paper->placeholder) {
            m_unsaved->file = QDir(box->GetPath()).relativeFilePath(paper->path);
            m_unsaved->path = paper->path;
            m_unsaved->size = paper->size;
            m_unsaved->lastWrite = paper->lastWrite;
        }
    }
    QString title = HeadingAsFileName(m_unsaved->ext);
    if (title.isEmpty())
        title = untitledHeading(m_frame.files.Now());
    // The backup holds the whole text, in the paper's code and line ends
    // and with the marks as its file keeps them.
    const QString text = PaperText::MarkersForSave(Editor()->GetWindowText(), m_unsaved->ext, m_loader.OpenFormat());
    QString charset = m_loader.m_strOpenCharset;
    if (charset.isEmpty())
        m_frame.files.GetCurrentCharset(charset);
    std::optional<QByteArray> bytes = PaperText::Encode(m_frame.converter, text, charset, m_loader.OpenFormat());
    // Typing the paper's code cannot hold is kept in UTF-8, which holds all
    // of it and which the backup browser reads.
    if (!bytes)
        bytes = PaperText::Encode(m_frame.converter, text, QStringLiteral("utf-8"), m_loader.OpenFormat());
    if (!bytes)
        return {};
    PaperBackups backups = BackupBrowser::Backups(m_frame.files, m_frame.boxes);
    if (m_unsaved->backup.isEmpty() || !backups.RewriteBackup(m_unsaved->backup, *bytes))
        m_unsaved->backup = backups.WriteBackup(*bytes, title);
    m_unsaved->backupRefusal = m_unsaved->backup.isEmpty() ? errno : 0;
    return m_unsaved->backup;
}

QString PaperRoad::BackupFolder() const
{
    return BackupBrowser::Backups(m_frame.files, m_frame.boxes).Folder();
}

void PaperRoad::KeepUnsavedPaper()
{
    m_frame.files.SetCurSel(CFileSet::kNewPaper);
    m_frame.host.UpdateTitleBar();
    Editor()->setEnabled(true);
}

void PaperRoad::TypingFollowsFolder()
{
    if (HoldsUnsavedPaper())
        return;
    Editor()->setEnabled(true);
    if (m_frame.files.IsFolderMissing())
        Editor()->SetReadOnlyFlag(TRUE);
    else if (m_frame.files.IsNewPaper())
        Editor()->SetReadOnlyFlag(FALSE);
}

void PaperRoad::LeaveUnsavedPaper()
{
    for (const QPointer<QDialog> &notice : std::exchange(m_paperNotices, {})) {
        if (notice)
            notice->close();
    }
    if (!m_unsaved)
        return;
    // A notice goes with the closing window: closing says it again, in a
    // message the user answers.
    using Told = UnsavedPaper::Told;
    if (m_unsaved->told == Told::No || (m_bWindowClosing && m_unsaved->told == Told::InNotice))
        Tell(UnsavedTypingKept());
    m_unsaved.reset();
}

bool PaperRoad::MayLeavePaper()
{
    const Leaving leaving = AskToLeavePaper();
    if (leaving == Leaving::GoesWithoutTyping)
        LetTypingGo();
    return leaving != Leaving::Stays;
}

PaperRoad::Leaving PaperRoad::AskToLeavePaper()
{
    FlushPendingSave();
    const QString why = TypingKeptNowhere();
    if (why.isEmpty())
        return Leaving::Goes;
    // Making room is the advice only where the disk is full.
    const bool full = why.contains(LoadString(IDS_CAUSE_NO_SPACE));
    const int question = m_bWindowClosing ? (full ? IDS_CLOSING_LOSES_TYPING : IDS_CLOSING_LOSES_TYPING_REFUSED)
                                          : (full ? IDS_LEAVING_LOSES_TYPING : IDS_LEAVING_LOSES_TYPING_REFUSED);
    if (Prompt::AskBeforeLosing(m_frame.host.Window(), LoadString(question).arg(why)) == Prompt::Yes)
        return Leaving::GoesWithoutTyping;
    // The window and the paper stay as they are; the list shows the paper
    // the window holds, wherever the user pointed.
    m_frame.host.PaperListChanged(ListChange::Selection);
    return Leaving::Stays;
}

QString PaperRoad::TypingKeptNowhere()
{
    // The page edited in the browser is written as it is left, unless its
    // file refuses it.
    IWebBrowser *browser = MainBrowser();
    if (browser && GetViewMode() == 1 && m_frame.files.IsHtmlExt(m_frame.files.GetPaperExt(CFileSet::kCurrent), TRUE)) {
        if (QString why = PageKeptNowhere(browser); !why.isEmpty())
            return why;
    }
    if (!m_unsaved || !m_unsaved->backup.isEmpty())
        return {};
    OnAutoSave();
    if (!m_unsaved || !m_unsaved->backup.isEmpty())
        return {};
    // Why its file refused it, as told, and why the backup folder did.
    QString why = m_unsaved->errorTold.isEmpty() ? QString() : m_unsaved->errorTold + QLatin1Char('\n');
    why += UnsavedTypingKept();
    const QString backupCause = FileFailure::Cause(m_unsaved->backupRefusal, BackupFolder());
    if (!backupCause.isEmpty() && !why.contains(backupCause))
        why += QLatin1Char('\n') + backupCause;
    return why;
}

QString PaperRoad::PageKeptNowhere(IWebBrowser *browser)
{
    const QScopedValueRollback writing(m_bWritingToLeave, true);
    for (int write = 0; write < 2; ++write) {
        m_strWriteRefused.clear();
        SaveCurrentPaper();
        if (!browser->IsModified())
            return {};
        if (!m_strWriteRefused.isEmpty())
            return m_strWriteRefused;
    }
    return LoadString(IDS_WRITE_FAILED);
}

void PaperRoad::LetTypingGo()
{
    m_frame.host.KillTimer(FrameHost::kAutoSaveTimer);
    m_unsaved.reset();
    if (IWebBrowser *browser = MainBrowser(); browser && GetViewMode() == 1)
        browser->ClearModified();
}

void PaperRoad::NoteToldWhereKept()
{
    m_unsaved->told = TellsInNotice() ? UnsavedPaper::Told::InNotice : UnsavedPaper::Told::InMessage;
}

QString PaperRoad::UnsavedTypingKept() const
{
    return m_unsaved->backup.isEmpty() ? LoadString(IDS_UNSAVED_PAPER_NOT_KEPT).arg(BackupFolder())
                                       : LoadString(IDS_UNSAVED_PAPER_KEPT).arg(m_unsaved->backup);
}

void PaperRoad::SaveUnsavedPaperInBox()
{
    if (!m_unsaved || m_frame.files.IsFolderMissing())
        return;
    // What was said of the folder's going no longer holds.
    m_unsaved->folderGone = false;
    if (m_unsaved->folderNotice)
        m_unsaved->folderNotice->close();
    // Its own file, unless another file has taken its name: nothing is
    // written over a file the paper never held. The list is read again
    // holding that file, which the filter may hide.
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    const QString file = m_unsaved->file.isEmpty() || !box ? QString() : QDir(box->GetPath()).filePath(m_unsaved->file);
    if (!file.isEmpty())
        m_frame.files.Reload(QString(), file);
    const int index = file.isEmpty() ? -1 : m_frame.files.FindPaper(file);
    m_frame.files.SetCurSel(index >= 0 && IsUnsavedPapersFile(index) ? index : CFileSet::kNewPaper);
    m_frame.host.PaperListChanged(file.isEmpty() ? ListChange::Selection : ListChange::NewCountShown);
    m_frame.host.UpdateTitleBar();
    const QString errorTold = m_unsaved->errorTold;
    OnAutoSave();
    // Still not saved, and not told so by the save itself.
    if (!m_unsaved || m_unsaved->errorTold != errorTold)
        return;
    NoteToldWhereKept();
    TellOfOpenPaper(UnsavedTypingKept());
}

bool PaperRoad::IsUnsavedPapersFile(int index) const
{
    const FILEDATA *paper = m_frame.files.GetFileData(index);
    if (!paper || paper->placeholder)
        return false;
    // In its own place, the file the window last read or wrote is its own,
    // whatever became of it meanwhile: the save keeps another program's
    // version in a backup before it writes.
    if (paper->path == m_unsaved->path && m_frame.files.IsFileSeen(paper->path))
        return true;
    return paper->size == m_unsaved->size && paper->lastWrite == m_unsaved->lastWrite;
}

bool PaperRoad::WriteTyping(const QString &text, const QString &path, const QString &charset)
{
    const QString file = path.isEmpty() ? m_frame.files.GetPaperPath(CFileSet::kCurrent) : path;
    QString error;
    // Another program's change made while the text is put into its code is
    // found as the text is to replace the file (ESTALE): it is kept as one
    // found before, and the text written after it.
    for (int write = 1; KeepChangeMadeElsewhere(file, &error); ++write) {
        if (m_frame.files.SavePaperText(text, path, true, charset, m_loader.OpenFormat(), &error))
            return true;
        if (errno != ESTALE || write == kChangedWrites)
            break;
        error.clear();
    }
    TypingNotWritten(error);
    return false;
}

bool PaperRoad::KeepChangeMadeElsewhere(const QString &path, QString *error)
{
    if (!m_frame.files.IsChangedElsewhere(path))
        return true;
    const QString name = m_frame.files.GetFileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString backup =
        BackupBrowser::Backups(m_frame.files, m_frame.boxes).KeepCopy(path, dot > 0 ? name.left(dot) : name);
    if (backup.isEmpty()) {
        *error = LoadString(IDS_CHANGE_ELSEWHERE_NOT_KEPT).arg(name, BackupFolder());
        return false;
    }
    TellOfOpenPaper(LoadString(IDS_CHANGE_ELSEWHERE_KEPT).arg(name, backup));
    return true;
}

void PaperRoad::TypingNotWritten(const QString &error)
{
    // Another program deletes a folder's papers before the folder itself:
    // the folder may have gone only while the typing was written.
    if (KeptAsFolderGone())
        return;
    // Every pause of the typing tries again: meanwhile what was typed stays
    // in the window and in one backup, and the user hears of each reason
    // once.
    const bool told = m_unsaved && m_unsaved->errorTold == error;
    KeepUnsavedTyping();
    if (told || error.isEmpty())
        return;
    m_unsaved->errorTold = error;
    // Why, and where the typing is meanwhile.
    TellOfOpenPaper(error + QLatin1Char('\n') + UnsavedTypingKept());
}

void PaperRoad::SaveTypingOfGonePaper()
{
    const QString oldPath = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    const QString oldName = m_frame.files.GetFileNamePart(oldPath);
    const QString newPath = m_frame.parts.boxes->MovedPaperPath(oldPath);
    if (!newPath.isEmpty()) {
        // Renamed within the box: the paper follows its file, as after a
        // rename of its own, and the typing is written there.
        FollowRenamedPaper(newPath);
        m_dateIndex.FileUnderWriteDay(newPath, oldPath, false);
        RecordNamedPaper(newPath, oldPath);
        m_frame.host.UpdateTitleBar();
        if (SaveInPlace())
            Tell(LoadString(IDS_PAPER_RENAMED_ELSEWHERE).arg(oldName, m_frame.files.GetFileNamePart(newPath)));
        return;
    }
    // Moved out of the box or deleted: the typing becomes a new paper of
    // the box, named from its heading as every new paper is.
    QString heading = HeadingAsFileName(m_frame.files.GetPaperExt(CFileSet::kCurrent));
    m_frame.files.SetCurSel(CFileSet::kNewPaper);
    m_frame.host.PaperListChanged(ListChange::Selection);
    m_frame.host.UpdateTitleBar();
    if (!RenameFromHeading(heading, FALSE, nullptr))
        return;
    // The new paper is its file's paper now, or waits for the list's reading
    // under the name it was given.
    const QString named =
        m_frame.files.IsNewPaper() ? m_strRenamedPath : m_frame.files.GetPaperPath(CFileSet::kCurrent);
    Tell(LoadString(IDS_PAPER_GONE_SAVED_AS_NEW).arg(oldName, m_frame.files.GetFileNamePart(named)));
}

// ---- naming -------------------------------------------------------------------

int PaperRoad::RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options)
{
    if (!m_frame.boxes.GetTopic(CFileSet::kCurrent))
        return 0;
    if (heading.isEmpty())
        heading = untitledHeading(m_frame.files.Now());
    const FILEDATA *paper = m_frame.files.IsNewPaper() ? nullptr : m_frame.files.GetFileData(CFileSet::kCurrent);
    const bool placeholder = paper && paper->placeholder;
    // A name an earlier naming claimed and could not take (its stick went
    // away, or failed, meanwhile) is taken away first: the paper gets the
    // name its heading gives, not a numbered one.
    NoReplaceRename::settleClaims(QFile::encodeName(m_frame.boxes.GetTopic(CFileSet::kCurrent)->GetCurrentPath()));
    PaperNaming naming;
    naming.oldPath = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    naming.oldTitle = m_frame.files.GetPaperTitle(CFileSet::kCurrent);
    if (!ChooseNewPath(heading, naming)) {
        if (paper && !placeholder)
            ShowFileAgainKeepingTyping(naming.oldPath);
        else
            TellHeadingTooLong(bRenameCommand);
        return 0;
    }

    const bool fresh = !paper || placeholder || (m_frame.files.IsUntitledTextPaper() && paper->size == 0);
    if (fresh && heading + naming.newExt != LoadString(IDS_FIXED_PHRASE_FILE)
        && __GetProfileInt(QStringLiteral("Option"), QStringLiteral("AutoDate"), 0)) {
        Editor()->m_bIgnoreChange = 1;
        Editor()->InsertSignature();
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
            Tell(LoadString(IDS_RENAME_FAILED));
            return 0;
        }
    }
    const QString fileName = m_frame.files.GetFileNamePart(naming.newPath);
    heading = fileName.left(fileName.size() - naming.newExt.size());
    return bRenameCommand ? RenameCommand(heading, naming) : AutomaticNaming(heading, naming, options);
}

void PaperRoad::TellHeadingTooLong(bool asked)
{
    // Every pause of the typing tries again: the user hears of it once per
    // paper, and whenever the rename command asks.
    if (asked || !m_bLongHeadingTold)
        TellOfOpenPaper(LoadString(IDS_PATH_TOO_LONG));
    m_bLongHeadingTold = m_bLongHeadingTold || !asked;
}

void PaperRoad::ShowFileAgainKeepingTyping(const QString &path)
{
    // What was typed below the heading is written first; the whole text,
    // the heading no name can hold included, is kept in a backup, as that
    // of a paper that could not be saved, before the file is read again.
    SaveInPlace();
    const QString kept = KeepUnsavedTyping();
    if (!kept.isEmpty() || m_unsaved->told == UnsavedPaper::Told::No) {
        NoteToldWhereKept();
        TellOfOpenPaper(LoadString(IDS_PATH_TOO_LONG) + QLatin1Char('\n') + UnsavedTypingKept());
    }
    // Nothing else holds it: the window keeps it, and each pause tries again.
    if (kept.isEmpty())
        return;
    // Shown again, it is still the paper the message speaks of; its backup
    // stays as it is, and later typing goes into the file.
    const QList<QPointer<QDialog>> notices = std::exchange(m_paperNotices, {});
    m_frame.parts.paths->OpenPath(path, FALSE);
    m_paperNotices += notices;
}

bool PaperRoad::ChooseNewPath(QString &heading, PaperNaming &naming)
{
    // Device names cannot be file names on Windows: "CON" becomes "CON_".
    const qsizetype dot = heading.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? heading : heading.left(dot);
    if (m_frame.files.IsReservedDeviceName(base))
        heading = base + QLatin1Char('_') + (dot < 0 ? QString() : heading.mid(dot));

    const qsizetype extDot = heading.lastIndexOf(QLatin1Char('.'));
    if (extDot >= 0) {
        const QString candidate = heading.mid(extDot);
        if (m_frame.files.IsKnownExtension(candidate.toLower())) {
            naming.newExt = candidate;
            heading.truncate(extDot);
        } else {
            naming.newExt = kTextExt;
        }
    } else {
        naming.newExt = m_frame.files.GetPaperExt(CFileSet::kCurrent);
    }
    // A name of an extension alone, or one that begins with a dot, would be
    // a hidden file that the list never shows.
    if (heading.isEmpty())
        heading = untitledHeading(m_frame.files.Now());
    if (heading.startsWith(QLatin1Char('.')))
        heading[0] = QChar(0xff0e); // ．

    QString folder = m_frame.boxes.GetTopic(CFileSet::kCurrent)->GetCurrentPath();
    m_frame.files.StripTrailingBackslash(folder);
    // On a disk whose names Windows reads, also what Windows refuses beyond
    // these rules: a device name before the first dot ("aux.b.txt"), a
    // dot at the end (a paper's extension ".").
    WindowsName::fitIn(folder, heading, naming.newExt);
    const QString longest = heading + QStringLiteral(" (99)") + naming.newExt;
    if (Cp932::byteLength(heading) + Cp932::byteLength(folder) + 8 > kMaxPath
        || longest.toUtf8().size() > kMaxNameBytes)
        return false;
    naming.newPath = folder + QLatin1Char('/') + heading + naming.newExt;
    return true;
}

bool PaperRoad::IsNameTaken(const QString &newPath, const QString &oldPath) const
{
    // Another paper of the list with this name in any case keeps the box
    // usable on systems that do not tell case apart; any other file of the
    // name (one the list does not show) is never written over. A listed
    // paper whose file has gone meanwhile holds no name, and on a system
    // that does not tell case apart the paper's own file, found under the
    // name in another case, holds none either.
    const int other = m_frame.files.FindPaper(newPath, FALSE, Qt::CaseInsensitive);
    if (other >= 0 && other != m_frame.files.GetCurSel() && newPath.compare(oldPath, Qt::CaseInsensitive) != 0
        && pathExists(m_frame.files.GetPaperPath(other)))
        return true;
    return newPath != oldPath && pathExists(newPath)
        && !NoReplaceRename::isOwnName(QFile::encodeName(oldPath), QFile::encodeName(newPath));
}

int PaperRoad::AutomaticNaming(QString &heading, const PaperNaming &naming, const HTMLCONVERTOPTIONS *options)
{
    QString text;
    GetTextForSave(text, naming.newExt, TRUE);
    // The open paper's own code; empty leaves it to the one remembered.
    QString charset = m_loader.m_strOpenCharset;
    if (options) {
        QString title = m_frame.files.GetPaperTitle(CFileSet::kCurrent);
        QString pageHeading;
        Editor()->GetHeadingTitle(pageHeading);
        const bool markers = !m_loader.OpenFormat().ownBrackets;
        EscapeTextToHtml(text, markers);
        if (options->bLinks)
            text = BuildPaperLinks(text);
        EscapeTextToHtml(title, markers);
        EscapeTextToHtml(pageHeading, markers);
        m_frame.files.GetCurrentCharset(charset);
        if (charset.isEmpty())
            m_frame.files.GetDefaultCharset(charset);
        const QString style = options->bPlain
            ? QString()
            : QStringLiteral("<STYLE media=screen type=text/css><!--body  { line-height: 150% }--></STYLE>");
        text = htmlPage(charset, title, style, pageHeading, text);
        if (options->bAsNewPaper)
            NewPaper(TRUE, TRUE);
    }

    const auto create = [&](const QString &path) {
        QString error;
        if (m_frame.files.CreatePaperText(text, path, charset, m_loader.OpenFormat(), &error))
            return true;
        // A name taken meanwhile is a failed naming.
        if (errno == EEXIST)
            Tell(LoadString(IDS_RENAME_FAILED));
        else
            TypingNotWritten(error);
        return false;
    };
    // The new paper became its file's paper at once.
    bool taken = false;
    if (m_frame.files.IsNewPaper()) {
        // The new paper's file is the frame's own change, as a save in
        // place is: the folder watch passes over its writes, and the list
        // is read once, for the message below.
        m_frame.parts.boxes->SetSavingFlag(true);
        const bool created = create(naming.newPath);
        m_frame.parts.boxes->SetSavingFlag(false);
        if (!created)
            return 0;
        m_dateIndex.FileUnderWriteDay(naming.newPath, QString(), false);
        // The new paper ends with this write: the file becomes the open
        // paper now, whatever the list is doing (a box of many papers is
        // read behind the window for seconds, while the next pauses come),
        // so the next pause writes it in place or renames it. The list is
        // read at once only in the keystroke timer's pause: a road that
        // leaves the paper holds a row of it. A page made from the text,
        // which the window does not hold, and a name the list never shows
        // wait for the list's reading, which opens or closes them.
        taken = !options && m_frame.parts.boxes->TakeNewPaperFile(naming.newPath, m_bTimerPause);
        if (!taken)
            m_frame.parts.boxes->RequestReading();
    } else {
        const bool placeholder = m_frame.files.GetFileData(CFileSet::kCurrent)->placeholder;
        if (naming.hasFiles) {
            if (!AtomicFile::renameNoReplace(naming.oldFiles, naming.newFiles)) {
                TypingNotWritten(LoadString(IDS_FILES_RENAME_FAILED));
                return 0;
            }
            text = CompanionFolder::WithLinks(text, naming.oldTitle, heading);
        }
        // The day of a placeholder becomes a file of its own name first.
        const bool written = placeholder ? create(naming.oldPath) : WriteTyping(text, naming.oldPath, charset);
        if (!written)
            return 0;
        if (naming.newPath != naming.oldPath && !AtomicFile::renameNoReplace(naming.oldPath, naming.newPath)) {
            const int err = errno;
            if (naming.hasFiles)
                AtomicFile::renameNoReplace(naming.newFiles, naming.oldFiles);
            // The write went in under the old name; the new heading and
            // the rest stay in the window and a backup (a stick pulled out,
            // or failing, after the name was claimed), and the next pause
            // names the paper again.
            TypingNotWritten(FileFailure::RenameFailed(err, naming.newPath));
            return 0;
        }
        if (naming.hasFiles && !m_bNotEditable) {
            int start = 0, end = 0;
            Editor()->GetSel(start, end);
            Editor()->SetText(heading + naming.newExt + kCrLf + text);
            Editor()->SetSel(start, start, TRUE);
        }
        FollowRenamedPaper(naming.newPath);
        m_dateIndex.FileUnderWriteDay(naming.newPath, naming.oldPath, false);
    }
    // Set once the file has its name (after the new paper, which forgets
    // the name to select): the list selects it when it is read again.
    if (!taken)
        m_strRenamedPath = naming.newPath;
    m_frame.host.PaperListChanged(ListChange::CurrentRow);
    if (!options || !options->bAsNewPaper)
        RecordNamedPaper(naming.newPath, naming.oldPath);
    m_frame.parts.boxes->m_watch.bRenaming = 1;
    return 1;
}

int PaperRoad::RenameCommand(QString &heading, const PaperNaming &naming)
{
    // A page shown only keeps its links to its companion folder, which
    // therefore keeps its name, and so does the page.
    if (naming.hasFiles && m_frame.files.IsShownOnly(naming.oldPath)) {
        Tell(LoadString(IDS_ZERO_BYTES_SHOWN_ONLY));
        return 0;
    }
    m_strRenamedPath = naming.newPath;
    if (naming.hasFiles && !AtomicFile::renameNoReplace(naming.oldFiles, naming.newFiles)) {
        Tell(LoadString(IDS_FILES_RENAME_FAILED));
        return 0;
    }
    bool deferred = false;
    if (!AtomicFile::renameNoReplace(naming.oldPath, naming.newPath)) {
        const int err = errno;
        if (!m_frame.files.IsHtmlExt(naming.newExt, TRUE) && LeaveBrowserView(DEFERREDACTION::Rename)) {
            // The browser lets go of the document first; the rename
            // finishes when the blank page is complete.
            DEFERREDACTION &pending = PendingAction();
            pending.szPath1 = naming.oldPath;
            pending.szPath2 = naming.newPath;
            m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
            deferred = true;
        } else {
            if (naming.hasFiles)
                AtomicFile::renameNoReplace(naming.newFiles, naming.oldFiles);
            Tell(FileFailure::RenameFailed(err, naming.newPath));
            return 0;
        }
    }
    QString page;
    if (naming.hasFiles && RewriteFilesFolderLinks(naming.newPath, naming.oldTitle, heading, page, TRUE))
        page = heading + naming.newExt + kCrLf + page;
    if (!deferred) {
        FollowRenamedPaper(naming.newPath);
        m_dateIndex.FileUnderWriteDay(naming.newPath, naming.oldPath, false);
        m_frame.host.PaperListChanged(ListChange::CurrentRow);
    }
    if (!m_bNotEditable) {
        if (!page.isEmpty())
            Editor()->SetText(page);
        else
            Editor()->SelectHeading(heading);
    }
    if (m_frame.files.IsHtmlExt(naming.newExt, TRUE) && GetViewMode() == 1)
        ShowFileInBrowser(naming.newPath);
    RecordNamedPaper(naming.newPath, naming.oldPath);
    m_frame.parts.boxes->m_watch.bRenaming = 1;
    return 1;
}

void PaperRoad::DeferredRename(const QString &oldPath, const QString &newPath)
{
    if (!AtomicFile::renameNoReplace(oldPath, newPath)) {
        Tell(FileFailure::RenameFailed(errno, newPath));
        m_frame.host.PostFrameMessage(WM_VOPA_RELOADPAPER);
        return;
    }
    m_frame.files.FollowFileSeen(oldPath, newPath);
    m_dateIndex.FileUnderWriteDay(newPath, oldPath, false);
}

void PaperRoad::FollowRenamedPaper(const QString &newPath)
{
    FILEDATA *paper = m_frame.files.GetFileData(CFileSet::kCurrent);
    if (!paper)
        return;
    const QString name = m_frame.files.GetFileNamePart(newPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    m_frame.files.FollowFileSeen(paper->path, newPath);
    paper->path = newPath;
    paper->title = dot > 0 ? name.left(dot) : name;
    paper->ext = dot > 0 ? name.mid(dot).toLower() : QString();
    paper->placeholder = 0;
    // A reading of the box behind the window may have listed the old name
    // (and the folder watch may take the rename for the save before it):
    // the box is read again.
    if (m_frame.parts.boxes->ReadsBehind())
        m_frame.parts.boxes->RequestReading();
}

void PaperRoad::RecordNamedPaper(const QString &newPath, const QString &oldPath)
{
    const CTopic *box = m_frame.boxes.GetTopic(CFileSet::kCurrent);
    if (!box)
        return;
    m_frame.recent.AddRecent(newPath, box->GetID(), oldPath);
    if (oldPath.isEmpty())
        return;
    if (box->IsSubBoxOpen())
        m_frame.tags.MoveTags(newPath, -1, oldPath, box->GetCurrentPath());
    else
        m_frame.tags.MoveTags(newPath, box->GetID(), oldPath);
}

// ---- saving in place ---------------------------------------------------------------

int PaperRoad::SaveInPlace()
{
    if (GetViewMode() == 1) {
        IWebBrowser *browser = MainBrowser();
        QString page;
        if (browser && browser->GetHtmlForSave(page))
            return 1;
    }
    QString text;
    GetTextForSave(text, QString(), TRUE);
    // The file is replaced by a rename, which the folder watch would take
    // for a change of the box: timer 7 lets it speak again afterwards.
    m_frame.parts.boxes->SetSavingFlag(true);
    const bool saved = WriteTyping(text, QString(), m_loader.m_strOpenCharset);
    m_frame.host.SetTimer(FrameHost::kSavingTimer, kSavingQuietMs);
    if (!saved)
        return 0;
    PaperSavedInPlace();
    return 1;
}

void PaperRoad::PaperSavedInPlace()
{
    m_htmlPapers.TrackMhtEdit(TRUE);
    const QString path = m_frame.files.GetPaperPath(CFileSet::kCurrent);
    const int current = m_frame.files.GetCurSel();
    if (m_frame.files.GetSortMode() == 1 && current > 0 && !m_frame.files.IsFolderEntry(current - 1)) {
        // Sorted by last write: the list is read again with the paper on top.
        m_strRenamedPath = path;
        m_frame.host.PostFrameMessage(WM_VOPA_FOLDERCHANGED);
    } else {
        m_frame.host.PaperListChanged(ListChange::CurrentRow);
    }
    RecordNamedPaper(path, QString());
    m_dateIndex.FileUnderWriteDay(path, QString(), true);
}

// ---- the text a paper keeps ------------------------------------------------------

void PaperRoad::GetTextForSave(QString &out, const QString &ext, BOOL bMarkers) const
{
    out = TextForSave(Editor()->GetWindowText(), ext, bMarkers, std::move(out));
}

QString PaperRoad::TextForSave(const QString &text, const QString &extIn, BOOL bMarkers, QString out) const
{
    const QString ext = extIn.isEmpty() ? OpenPaperExt() : extIn;
    if (const qsizetype start = FileBodyStart(text.indexOf(kCrLf), ext); start >= 0)
        out = text.mid(start);
    if (bMarkers)
        out = PaperText::MarkersForSave(std::move(out), ext, m_loader.OpenFormat());
    return out;
}

qsizetype PaperRoad::FileBodyStart(qsizetype firstLineEnd, const QString &ext) const
{
    // The heading is the file's first line with the option, and where the
    // file itself began with it; else the file holds what follows the
    // title line (the whole of it, also when it wraps).
    const bool titleInFile = m_frame.settings.m_bIncTitle || m_loader.OpenFormat().titleInFile;
    if (titleInFile && ext.compare(kTextExt, Qt::CaseInsensitive) == 0)
        return firstLineEnd == 0 ? 2 : 0;
    return firstLineEnd < 0 ? -1 : firstLineEnd + 2;
}

QString PaperRoad::BuildPaperLinks(const QString &text)
{
    QList<HeadingLinks::Paper> papers;
    for (int i = 0; i < m_frame.files.GetPaperCount(); ++i) {
        const FILEDATA *entry = m_frame.files.GetFileData(i);
        if (entry && !entry->placeholder)
            papers.append({entry->title, entry->path});
    }
    // Where several titles claim one stretch the user chooses (the first
    // when none is picked); a cancelled choice links nothing there.
    return HeadingLinks::Build(text, papers, [&](const QString &groupText, const HeadingLinks::Group &group) {
        QStringList targets;
        for (const HeadingMatcher::Hit &candidate : group.candidates)
            targets.append(papers.at(candidate.heading).path);
        CLinkSelectDlg chooser(groupText, targets, m_frame.host.Window());
        if (Prompt::Run(chooser) != QDialog::Accepted)
            return -1;
        return std::max(0, chooser.ChosenIndex());
    });
}

void PaperRoad::EscapeTextToHtml(QString &text, bool markers)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(kCrLf, QStringLiteral("<BR>\r\n"));
    if (!markers)
        return;
    text.replace(QChar(PaperText::kOpenMarker), QLatin1String("<FONT style=\"BACKGROUND-COLOR: #ffff00\">"));
    text.replace(QChar(PaperText::kCloseMarker), QLatin1String("</FONT>"));
}

BOOL PaperRoad::RewriteFilesFolderLinks(const QString &path, const QString &oldTitle, const QString &newTitle,
                                         QString &out, BOOL bWrite)
{
    const AtomicFile::Held read = m_frame.files.ReadPaperToRewrite(path);
    if (!read.isRead()) {
        Tell(LoadString(IDS_READ_FAILED));
        return FALSE;
    }
    const QByteArray &bytes = read.bytes;
    // Read as opening reads it; data, which no code reads whole, is left
    // as it is, and so is a page whose zero bytes no writing gives back.
    std::optional<PaperCharset::Reading> reading = m_loader.ReadPaper(path, bytes);
    if (!reading || reading->zeros)
        return FALSE;
    if (!bWrite) {
        out = CompanionFolder::WithLinks(std::move(reading->text), oldTitle, newTitle);
        return TRUE;
    }
    const std::optional<CompanionFolder::Led> led =
        CompanionFolder::LeadLinks(m_frame.converter, bytes, *reading, oldTitle, newTitle);
    if (!led || !m_frame.files.RewritePaperFile(read, led->bytes)) {
        Tell(LoadString(IDS_WRITE_FAILED));
        return FALSE;
    }
    out = led->text;
    m_frame.files.RememberFileSeen(path, led->bytes);
    m_frame.files.RememberCharset(path, reading->code);
    return TRUE;
}

// ---- the browser's writes ------------------------------------------------------

bool PaperRoad::SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset)
{
    QString error;
    const bool saved = KeepChangeMadeElsewhere(path, &error)
        && m_frame.files.SavePaperText(text, path, updateTime, charset, m_loader.OpenFormat(), &error);
    m_strWriteRefused = error;
    if (!m_bWritingToLeave)
        Tell(error);
    return saved;
}

bool PaperRoad::WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset, bool updateTime)
{
    // A page shown only is never written, not even the closing line of an
    // archive (the browser edits no write-protected page).
    if (m_frame.files.IsShownOnly(path))
        return false;
    QString error;
    if (!KeepChangeMadeElsewhere(path, &error)) {
        m_strWriteRefused = error;
        Tell(error);
        return false;
    }
    // The frame's own write: the folder watch does not take it for another
    // program's.
    m_frame.parts.boxes->SetSavingFlag(true);
    const bool written = m_frame.files.RewritePaperFile(path, bytes, !updateTime);
    const int refusal = errno;
    m_frame.parts.boxes->SetSavingFlag(false);
    if (!written) {
        // The caller tells it, from errno.
        m_strWriteRefused = FileFailure::WriteFailed(refusal, path);
        errno = refusal;
        return false;
    }
    m_strWriteRefused.clear();
    m_frame.files.RememberFileSeen(path, bytes);
    if (!charset.isEmpty())
        m_frame.files.RememberCharset(path, charset);
    if (updateTime) {
        const int index = m_frame.files.FindPaper(path);
        if (FILEDATA *paper = index >= 0 ? m_frame.files.GetFileData(index) : nullptr) {
            paper->lastWrite = FileTime::toLocal(FileAttributes::lastWriteTime(path));
            paper->size = DWORD(bytes.size());
            paper->saved = 1;
        }
    }
    return true;
}
