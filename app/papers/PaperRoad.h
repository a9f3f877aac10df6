#pragma once

#include "app/frame/FrameContext.h"
#include "common/Messages.h"
#include "common/WinTypes.h"
#include "editors/HtmlPapers.h"
#include "panes/CHtmlChangeDlg.h"
#include "platform/FileOps.h"
#include "platform/KeyedLabel.h"
#include "store/DateIndex.h"
#include "store/PaperLoader.h"
#include "store/ViewModes.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class CEditEx;
class CWBParent;
class QDialog;
class IWebBrowser;
class FileLinkScanThread;
class PaperSaveThread;
class QThread;
class TextLoadThread;
struct DEFERREDACTION;

// The paper road of the main frame: opening papers of every kind, the new
// paper, leaving the browser view and replaying what had to wait for it,
// the worker threads that fill the editor behind a page, naming and saving
// from the heading (PaperRoadSave.cpp) and moving the open paper
// (PaperRoadMove.cpp). It keeps the open paper's reader, its MHT parts and
// the date index.
class PaperRoad
{
public:
    explicit PaperRoad(const FrameContext &frame);
    ~PaperRoad();
    PaperRoad(const PaperRoad &) = delete;
    PaperRoad &operator=(const PaperRoad &) = delete;

    // ---- Opening (PaperRoad.cpp) ----
    // Shows paper index of the box (bSelect: it becomes the current paper;
    // bReopen: the current paper is read again after a change outside).
    // 0 when it was not shown (a new paper may stand in its place).
    BOOL OpenPaper(int index, BOOL bSelect, BOOL bReopen);
    // The unsaved new paper in the editor. Always 1.
    int NewPaper(BOOL bUpdateList, BOOL bFocus);
    void ReloadCurrentPaper();
    // Before an operation leaves the open paper or touches its file: 1 when
    // the browser must let go of a document first; the caller then stores
    // its arguments in PendingAction() and returns at once. *pbBlank: the
    // browser is shown but blank.
    int LeaveBrowserView(int nAction, int *pbBlank = nullptr);
    DEFERREDACTION &PendingAction();
    void RunDeferredAction(LPARAM block);
    // Writes the open HTML paper back when it is edited in the browser; 1
    // when it is edited there.
    int SaveCurrentPaper();
    // Says where typing the store kept aside lies (a save of the user's
    // that a killed program left unfinished): a message over the frame, or
    // a notice while the user types.
    void TellKeptAside(const QString &text) const { Tell(text); }
    // Before the open paper is left, shown otherwise or closed, or its file
    // touched: the input method's open composition goes into it (in the
    // editor or the page edited in the browser, wherever it was typed), and
    // the keystroke timer's save runs now when it is pending.
    void FlushPendingSave();
    // The keystroke timer's save alone, for a change the user did not ask
    // for (the folder watch): a composition stays open.
    void SavePendingTyping();
    // Every command that renames, moves, trashes, deletes, write-protects
    // or labels the open paper, or lets its folder go, begins here: what
    // was typed lands in its file first (FlushPendingSave, the page edited
    // in the browser too), the write behind the window waited for, so
    // that no write still running puts the file back under its old name,
    // or with the mode or label it had, after the command.
    void SettleOpenPaper();
    // The input method's open composition goes into the paper it was typed
    // in: the frame's commands and the roads that leave the paper begin
    // with this.
    void CommitComposition();
    // Shows a path or address in the main browser.
    void ShowFileInBrowser(const QString &pathOrUrl);
    // The browser goes to the blank page without waiting for it.
    void BlankBrowser();
    IWebBrowser *MainBrowser() const;
    // One backup copy per opening of the paper; a copy still running beside
    // the typing is waited for first, so that nothing writes the paper
    // before its backup is whole.
    void MakeBackupCopy();
    // The first change of the open paper: its backup copy, made on a worker
    // for a large paper (the key waits for no copy of megabytes); the time
    // in its name is the change's.
    void BackUpAtFirstChange();
    // From this many bytes on the first change's backup copy runs on a worker.
    static constexpr qint64 kWorkerCopyBytes = 1 << 20;
    int SelectionEnd() const;
    // The open paper's extension with its dot in lower case; ".txt" for the
    // unsaved new paper.
    QString OpenPaperExt() const;
    // Why the open paper, write-protected, takes no change: its file holds
    // zero bytes shown as their marks (CFileSet::IsShownOnly), else its
    // write protection.
    QString WriteProtectedText() const;

    // The mode the open paper is shown in; bFlag counts an Office document
    // as edited in place.
    int GetViewMode(BOOL bFlag = FALSE) const;
    // What the view-mode rules look at in the open paper.
    ViewModes::State ViewState() const;

    // The loader threads, which work on a copy of a page's source.
    void StopLoaderThreads();
    void OnLoaderDone(UINT message, WPARAM serial);
    // Their results go into the editor now, once they have ended.
    void FinishLoaderThreads();
    // Reads path again in charset, which becomes the open paper's code and
    // is remembered for it; the text as the editor shows it. charset is a
    // copy: callers pass the forced code, which the reading clears.
    LoadedPaper ReadPaperInCharset(const QString &path, const QString &title, const QString &ext, QString charset);
    // Puts the notice of a paper too large for the editor in its place.
    void RefuseTooLarge(const QString &path, bool inBrowser);

    // ---- Naming and saving from the heading (PaperRoadSave.cpp) ----
    // The pause's save now: backup, then name, rename or save; a save still
    // on its worker is finished first.
    void OnAutoSave();
    // The keystroke timer expired: as OnAutoSave, but the write of a large
    // paper into its own file goes to a worker (PaperSaveThread) and the
    // window's thread goes on at once; what follows the write comes when
    // the worker reports (OnSaveDone). A pause while a write runs waits
    // for it on the timer.
    void OnSaveTimer();
    void OnSaveDone(WPARAM serial);
    // The pause's write runs on its worker.
    bool IsSaving() const { return m_pSaveThread != nullptr; }
    // Waits for the write on the worker and takes it into the records now,
    // as if it had reported.
    void FinishBackgroundSave();
    // From this many characters on the pause writes a paper on a worker.
    static constexpr int kWorkerSaveChars = 1 << 18;
    // Gives the open paper the name of heading (in: the new heading; out:
    // the final name without extension) and writes it. 1 named or saved.
    int RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options);
    // Writes the open paper in place. 1 saved.
    int SaveInPlace();
    // The editor text as the file of a paper of ext keeps it (ext empty: the
    // open paper's): without the title line, and with bMarkers the marks
    // as that kind of paper writes them.
    void GetTextForSave(QString &out, const QString &ext, BOOL bMarkers) const;
    // The same of text as the editor would hold it; out stands where text
    // is its title line alone.
    QString TextForSave(const QString &text, const QString &ext, BOOL bMarkers, QString out = {}) const;
    // Text as the body of an HTML page; with markers, its ｢ ｣ spans as
    // yellow highlights (not for a paper whose file holds brackets itself).
    static void EscapeTextToHtml(QString &text, bool markers = true);
    // Links to the box's papers where their titles occur in a page's text.
    QString BuildPaperLinks(const QString &text);
    // The page at path with its companion-folder links moved from oldTitle to
    // newTitle ("<title>.files/"); written back with bWrite.
    BOOL RewriteFilesFolderLinks(const QString &path, const QString &oldTitle, const QString &newTitle,
                                 QString &out, BOOL bWrite);
    // The browser's write of a page: bytes already in charset, as the
    // frame's own change; with updateTime the paper's record follows.
    bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset, bool updateTime);
    bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset);
    // Files the paper again under the day of its last change when that day
    // changed.
    void KeepDateEntry(const QString &path);
    // The folder the list shows is no longer there.
    bool IsPaperFolderGone() const;
    // The open paper's file is no longer where the list has it.
    bool IsOpenPaperGone() const;
    // The window holds a paper that could not be saved in its box (its
    // folder went, it could not be named, or its file could not be
    // written): what was typed stays in the
    // editor and is kept in a backup at every pause, until the user moves on.
    bool HoldsUnsavedPaper() const { return m_unsaved.has_value(); }
    // The list was read again without it: it stays in the window as the new
    // paper, still taking what is typed.
    void KeepUnsavedPaper();
    // The editor takes typing while the box has its folder; without it, a
    // key typed is refused and says why (the paper that could not be saved
    // still takes it).
    void TypingFollowsFolder();
    // The user moves on from the open paper: what was said of it while it
    // was typed goes, and a paper that could not be saved tells where its
    // text was kept, unless told already.
    void LeaveUnsavedPaper();
    // Every road that leaves the open paper (another paper, the new paper,
    // another box or path, the window closing) begins here: what was typed
    // into it is written now. Where it could be written nowhere (its file
    // and the backup folder refused it, or the page edited in the browser
    // could not be written), the user is told why and chooses: stay, with
    // the window and the paper as they are, or go on and let the typing
    // go. False: the user stays, and the caller leaves nothing.
    bool MayLeavePaper();
    // The user's answer for the typing of a road that leaves the paper.
    enum class Leaving { Stays, Goes, GoesWithoutTyping };
    // As MayLeavePaper, for a road that asks more before it goes (closing
    // the window): the typing the user lets go stays until the road goes
    // on and the caller calls LetTypingGo.
    Leaving AskToLeavePaper();
    // The user let the typing go: no later pause, leaving or closing writes
    // it or speaks of it.
    void LetTypingGo();
    // The box has its folder again (repaired): the paper that could not be
    // saved is written into it as the next pause would have written it,
    // into its own file when that is there as it was, else as a new paper
    // named from its heading; where that cannot be, the user is told again
    // where its text is kept.
    void SaveUnsavedPaperInBox();

    // ---- The marks of stray bytes (PaperRoadMarks.cpp) ----
    // The code the open paper is written in, whose stray bytes its marks are.
    QString OpenCharset() const;
    // Whether the next opening of the open paper would show the marks of
    // stray bytes text (the editor's text) holds as they stand, text written
    // as a pause writes it.
    bool OpensAsShown(const QString &text) const;
    // The same for bytes of the open paper's file in charset
    // (PaperCharset::OpensAsWritten, with the code opening forces on it).
    bool OpensAsWritten(const QByteArray &bytes, const QString &charset) const;

    // ---- Moving (PaperRoadMove.cpp) ----
    // Moves (or copies) the open paper into the folder of box. 1 when the
    // file operation succeeded.
    int MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision);
    // Moves or copies papers into folder (box boxId, or -1 for a plain
    // folder); after a move the recent entries and tags follow the papers
    // that really moved, and a copy leaves them alone.
    BOOL MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename);
    // The recent entries and tags of the papers a file operation moved.
    void FollowMovedPapers(const QList<FileOps::Result> &results, int boxId);

    PaperLoader &Loader() { return m_loader; }
    const PaperLoader &Loader() const { return m_loader; }
    HtmlPapers &Html() { return m_htmlPapers; }
    DateIndex &GetDateIndex() { return m_dateIndex; }

    int m_bBackupTaken = 0;
    // The open paper's heading was found too long for a file name, and the
    // user was told.
    int m_bLongHeadingTold = 0;
    int m_bHtmlEdit = 0;
    int m_bNotEditable = 0;
    // The window is closing: what the road says meanwhile waits for the
    // user, as a notice would go with the window.
    bool m_bWindowClosing = false;
    // The pause's own work is under way: it comes by itself, and a word
    // being composed stays open through what it does.
    bool m_bPausing = false;
    // The mode the next opening of a paper uses (-1: the remembered one).
    int m_nNextViewMode = -1;
    QString m_strHtmlSource;
    QString m_strPathBefore;
    // The name a paper was just given, to be selected when the folder is
    // read again.
    QString m_strRenamedPath;

private:
    // The steps of opening a paper.
    void MakePaperCurrent(int index, BOOL bSelect);
    BOOL OpenDayPlaceholder(int index, BOOL bSelect);
    BOOL OpenViewerDocument(int index, BOOL bSelect, int previousMode);
    BOOL OpenTextOrHtmlPaper(int index, BOOL bSelect, int previousMode);
    // Asks for the code of a paper read in a code of another family than
    // the default code; false when the reading was cancelled. paper takes
    // the paper as read again in the chosen code.
    bool ConfirmPaperCharset(const QString &path, const QString &title, const QString &ext, LoadedPaper &paper,
                             bool forcedPending);
    void PutTextIntoEditor(const QString &text, int caret, bool inBrowser);
    // Shows a warning in place of a paper the editor cannot take.
    void RefuseInEditor(int stringId, const QString &fileName, bool inBrowser);
    void PlayLabelSound(int index);
    // An MHT paper written as UTF-16 is rewritten as the byte text an MHT
    // file is, when that loses nothing.
    void RepairUtf16Mht(const QString &path);
    void StartLoaderThreads(const QString &source, const QString &ext);
    // Waits for the backup copy running on its worker.
    void FinishBackupCopy();
    void TakeTextLoadResult();
    void TakeFileLinkResult();
    // The attachment strip lists the links of text (empty: the editor's),
    // and the open paper's attachment mark follows them.
    void RefreshFileLinks(const QString &text);
    void RefreshAttachmentFlag(int linkCount);
    // A message over the frame, when text is not empty; the notice when it
    // is one.
    QDialog *Tell(const QString &text) const;
    // A message about the open paper, which goes when the paper is left.
    void TellOfOpenPaper(const QString &text);
    // The notice of a paper shown only, as it opens.
    void TellShownOnly();
    // What the road says now is a notice: the user types into the paper.
    bool TellsInNotice() const;
    // The user is told now where the text of the paper that could not be
    // saved is kept.
    void NoteToldWhereKept();
    CEditEx *Editor() const;
    CWBParent *BrowserHost() const;

    // The heading as the file name of a paper of ext.
    QString HeadingAsFileName(const QString &ext);
    // The pause: OnAutoSave's work, the write of a large paper in place on
    // the worker with onWorker.
    void Pause(bool onWorker);
    // What follows the pause's save (saved: whether it was written).
    void AfterPause(bool saved, bool fileless, const QStringList *fileLinks = nullptr);
    // The open paper written in place on the worker: kWriteStarted, or 0
    // when it could not be begun (dealt with as a write that failed).
    static constexpr int kWriteStarted = -1;
    int StartSaveInPlace();
    void TakeSaveResult();
    // SaveInPlace after the text was written.
    void PaperSavedInPlace();
    // Where the part of a paper's text that its file holds begins, for the
    // text whose first CR LF is at firstLineEnd (-1: none); -1 when the
    // file holds nothing of it.
    qsizetype FileBodyStart(qsizetype firstLineEnd, const QString &ext) const;
    // The box folder went: what was typed is kept in the backup folder, the
    // user is told where and the list is read again, once; later pauses
    // only write the backup again.
    void KeepTypingInBackup();
    // Where the box folder went, keeps the typing as KeepTypingInBackup
    // does and answers true.
    bool KeptAsFolderGone();
    // Writes what was typed into its backup, the whole text as the window
    // holds it (the heading line too: the backup's name is given once and
    // may be cut, while the heading may change at every pause), in the
    // paper's code: the one it was kept in before, else a new one named
    // after the heading. The window then holds a paper that could not be
    // saved. The backup's path; empty when it could not be written.
    QString KeepUnsavedTyping();
    // Where the text of the paper that could not be saved is kept, as told.
    QString UnsavedTypingKept() const;
    // Why what was typed into the open paper is in no file, after one more
    // try to write it (the disk may have room again); empty when its file
    // or a backup holds it.
    QString TypingKeptNowhere();
    // The page edited in the browser written as it is left: why it could
    // not be, else empty. A page that changed again after its write (text an
    // input method brought late) is written once more.
    QString PageKeptNowhere(IWebBrowser *browser);
    // Whether paper index of the list is the file of the paper that could
    // not be saved, as it was when last read or written.
    bool IsUnsavedPapersFile(int index) const;
    // The folder the backups go into.
    QString BackupFolder() const;
    // A write of the typing, or the naming of the open paper after its
    // write, failed with error: the typing (the new heading too) is kept in
    // a backup and the error told once per paper, unless the folder went
    // meanwhile and the typing is kept in the backup folder instead. Each
    // pause tries again.
    void TypingNotWritten(const QString &error);
    // Writes the typing (text) to path (empty: the open paper's file) in
    // charset; false when it failed, which was dealt with as above.
    bool WriteTyping(const QString &text, const QString &path, const QString &charset);
    // Writes what was typed into the paper whose file another program took
    // away: under its new name when the folder watch saw it renamed within
    // the box, else as a new paper of the box; and tells the user.
    void SaveTypingOfGonePaper();
    // Before the window's text is written over the file at path: when
    // another program changed the file since the program last read or
    // wrote it, its version is kept in a backup and the user told where.
    // False, with why in error, when it could not be kept: the file is
    // then not written over.
    bool KeepChangeMadeElsewhere(const QString &path, QString *error);

    // The steps of naming and saving: where a naming takes the paper's file
    // and its companion folder.
    struct PaperNaming
    {
        QString oldPath, oldTitle, newPath, newExt;
        bool hasFiles = false;
        QString oldFiles, newFiles;
    };
    int AutomaticNaming(QString &heading, const PaperNaming &naming, const HTMLCONVERTOPTIONS *options);
    int RenameCommand(QString &heading, const PaperNaming &naming);
    // The heading made a file name of the box folder (reserved names, the
    // extension); false when it is too long.
    bool ChooseNewPath(QString &heading, PaperNaming &naming);
    // A heading too long for a name, of a paper without a file: said when
    // the user asked for the name or has not been told for this paper.
    void TellHeadingTooLong(bool asked);
    // The same of a paper with a file at path: the paper is shown again as
    // its file holds it, with what was typed below the heading written
    // first and the whole text, heading included, kept in a backup that
    // the message names. Where no backup could be written the window keeps
    // the text.
    void ShowFileAgainKeepingTyping(const QString &path);
    // Whether newPath is taken by a file other than the open paper's.
    bool IsNameTaken(const QString &newPath, const QString &oldPath) const;
    // The record of the open paper follows its file to newPath until the
    // folder is read again.
    void FollowRenamedPaper(const QString &newPath);
    // The recent list and the tags follow a paper named newPath (from oldPath).
    void RecordNamedPaper(const QString &newPath, const QString &oldPath);
    void DeferredRename(const QString &oldPath, const QString &newPath);

    FrameContext m_frame;
    PaperLoader m_loader;
    HtmlPapers m_htmlPapers;
    DateIndex m_dateIndex;
    std::unique_ptr<TextLoadThread> m_pTextLoadThread;
    std::unique_ptr<FileLinkScanThread> m_pFileLinkThread;
    // The pause's write on its worker, its serial and the label the paper
    // had before it.
    std::unique_ptr<PaperSaveThread> m_pSaveThread;
    WPARAM m_nSaveSerial = 0;
    KeyedLabel m_saveLabel;
    // Writes in a row that found the file changed by another program as
    // they were to replace it.
    int m_nChangedWrites = 0;
    // The keystroke timer's pause is under way: it comes from the event
    // loop, so no caller holds a row of the list across it, and the list
    // may be read again at once.
    bool m_bTimerPause = false;
    // The first change's backup copy of a large paper on its worker.
    std::unique_ptr<QThread> m_pBackupCopy;
    // Tells the loader threads' reports apart from those of threads stopped
    // before they reported.
    WPARAM m_nLoaderSerial = 0;
    // The paper that could not be saved, while the window holds it.
    struct UnsavedPaper
    {
        QString ext;       // the extension it had, which its backup follows
        QString backup;    // where its text is kept; empty until written
        // Whether the user was told where: in a notice, which a closing
        // window takes with it, or in a message the user answered.
        enum class Told { No, InNotice, InMessage };
        Told told = Told::No;
        QString errorTold; // why its file could not be written, as told
        int backupRefusal = 0; // why the backup folder refused it (errno)
        // Kept because the box's folder went: the box is read again once
        // the folder is there, and the paper goes back into it.
        bool folderGone = false;
        // The message that said the folder went, while it stands.
        QPointer<QDialog> folderNotice;
        // Its file below the box folder (empty for a paper without one),
        // with its path, size and last write as last read or written.
        QString file;
        QString path;
        DWORD size = 0;
        FILETIME lastWrite;
    };
    std::optional<UnsavedPaper> m_unsaved;
    // The notices said of the open paper while it was typed.
    QList<QPointer<QDialog>> m_paperNotices;
    // Why the last write of the open paper's text or page was refused, as
    // told; empty once one lands.
    QString m_strWriteRefused;
    // The page is written as it is left: a refusal is told in the question
    // that follows, not before it.
    bool m_bWritingToLeave = false;
};
