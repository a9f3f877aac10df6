#pragma once

#include "app/FolderWatchThread.h"
#include "common/Messages.h"
#include "common/WinTypes.h"
#include "editors/CEditFrame.h"
#include "editors/HtmlPapers.h"
#include "editors/IBrowserFrame.h"
#include "panes/CHtmlChangeDlg.h"
#include "platform/ipc/IpcMessage.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/DateIndex.h"
#include "store/PaperLoader.h"
#include "store/StoreHost.h"
#include "store/ViewModes.h"
#include "store/codec/CTextCodeConverter.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class CBinderCtrl;
class CEditEx;
class CWebBrowser;
class CMainChild;
class FileLinkScanThread;
class PaperBackups;
class TextLoadThread;
class StatusBarDummyParent;
class TagProgramLink;
class IpcEndpoint;
class QAction;
class QDialog;
class QDockWidget;
class QMenu;

// The main window of the main program and the hub of the program: the store
// is part of it, every pane lives as long as it, and the other programs
// reach it as the window of class "VOPA_FRAME".
class CMainFrame : public QMainWindow,
                   public CFileSet,
                   public CFolderSet,
                   public CRecentSet,
                   public CTagSet,
                   public CTextCodeConverter,
                   public PaperLoader,
                   public StoreHost,
                   public IBrowserFrame,
                   public CEditFrame
{
    Q_OBJECT

public:
    // Timer ids of the frame.
    enum Timer { kAutoSaveTimer = 2, kOwnChangeTimer = 4, kRenameTimer = 5, kFastStartTimer = 6,
                 kSavingTimer = 7, kDateTimer = 99 };
    // Commands of the frame that are built so far.
    enum Command : UINT { ID_RECENT_FIRST = 33085, ID_RECENT_LAST = 33093, ID_BACKUP_BROWSER = 33097,
                          ID_SCHEDULE_TERM = 33403, ID_REPAIR_BOX = 33405 };

    CMainFrame();
    ~CMainFrame() override;

    // Builds the window and its panes (hidden); false when a pane that the
    // frame cannot do without could not be made.
    bool Create();
    // Shows the frame in a start mode (0 new paper, 1-9 recent paper,
    // 10 continue, 11 the open path, 12 the fixed-phrase box).
    void LoadWindow(int startMode, int showCommand);

    // Private messages, from this program or (foreign) from another one.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data = {},
                          bool foreign = false);
    void OnTimer(int id);
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const { return m_timers.count(id) != 0; }
    void OnActivateApp(bool active);

    // The box switch and the folder watch.
    int SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh);
    void ApplyBoxFormat(int box, BOOL bRedraw);
    void OnFolderChanged();
    const FolderWatchThread *WatchThread() const { return m_pWatchThread.get(); }
    void StopWatchThread();
    // Reads the box folder again (folder, or the current one when empty)
    // and tells the paper list at once.
    int ReloadPapers(const QString &folder);
    // Starts watching folder in place of any earlier watch.
    void StartWatch(const QString &folder);

    void SaveWindowState();
    void LoadWindowState(QRect &rect, int &zoom) const;
    void FocusPaperView();
    void UpdateTitleBar(BOOL bDocTitle);
    static QString GetTitleBase();
    // A code name as the title bar shows it.
    static QString CharsetDisplayName(const QString &charset);
    // The local calendar day as the daily update check counts it.
    static QString DayStamp(const QDateTime &now);

    // Roads that the paper commands build on; what they do beyond choosing
    // the box and the paper comes with the paper commands.
    BOOL OpenPath(const QString &path, BOOL bAsNewBox);
    // Ends the print tool and removes the last print file.
    BOOL ClosePrintTool(WindowId qorbin);
    void CreateDefaultBoxes(BOOL bTrashOnly);
    // Recent entry id - 33085 through OpenPath, with the sound.
    BOOL OpenRecent(UINT id);

    // ---- The paper road (CMainFramePapers.cpp) ----
    // Shows paper index of the box (bSelect: it becomes the current paper;
    // bReopen: the current paper is read again after a change outside).
    // 0 when it was not shown (a new paper may stand in its place).
    BOOL OpenPaper(int index, BOOL bSelect, BOOL bReopen);
    // The unsaved new paper in the editor. Always 1.
    int NewPaper(BOOL bUpdateList, BOOL bFocus);
    // Before an operation leaves the open paper or touches its file: 1 when
    // the browser must let go of a document first; the caller then stores
    // its arguments in the main host's pending action and returns at once.
    // *pbBlank: the browser is shown but blank.
    int LeaveBrowserView(int nAction, int *pbBlank = nullptr);
    // Writes the open HTML paper back when it is edited in the browser; 1
    // when it is edited there.
    int SaveCurrentPaper();
    void ReloadCurrentPaper();
    void RunDeferredAction(LPARAM block);
    // The keystroke timer's save runs now when it is pending, before the
    // open paper is left.
    void FlushPendingSave();

    // ---- Naming and saving from the heading (CMainFrameSave.cpp) ----
    // The keystroke timer expired: backup, then name, rename or save.
    void OnAutoSave();
    // Gives the open paper the name of heading (in: the new heading; out:
    // the final name without extension) and writes it. 1 named or saved.
    int RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options);
    // Writes the open paper in place. 1 saved.
    int SaveInPlace();
    // The editor text as the file of a paper of ext keeps it (ext empty: the
    // open paper's): without the title line, and with bMarkers the marks
    // as that kind of paper writes them.
    void GetTextForSave(QString &out, const QString &ext, BOOL bMarkers) const;
    static void EscapeTextToHtml(QString &text);
    // The page at path with its companion-folder links moved from oldTitle to
    // newTitle ("<title>.files/"); written back with bWrite.
    BOOL RewriteFilesFolderLinks(const QString &path, const QString &oldTitle, const QString &newTitle,
                                 QString &out, BOOL bWrite);

    // ---- Moving the open paper (CMainFrameMove.cpp) ----
    // Moves (or copies) the open paper into the folder of box. 1 when the
    // file operation succeeded.
    int MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision);

    DateIndex &GetDateIndex() { return m_dateIndex; }

    // Reads the box again after the schedule term changed, keeping the open
    // paper selected while it is still listed.
    void RefreshPaperList();
    // Command 33403: the schedule-term choice of a schedule box.
    void OnScheduleTermFocus();
    // Command 33405: the box repair dialog for a box whose folder has gone.
    void OnRepairBox();
    // Command 33097: the backup browser.
    void OnBackupBrowser();
    void BuildRssListPage(const QByteArray &feed);
    void AddRecentToDateIndex();
    void ShowLabelDialog();
    void ShowOptionsDialog(int page);
    int SelectionEnd() const;

    // What the store asks of the frame.
    void ShowStoreMessage(const QString &text) override;
    void SetSavingFlag(bool saving) override;
    void PostFolderChanged() override;
    void LabelWritten(const QString &path) override;
    void PaperLabelSet(const QString &path) override;
    bool GetCutFiles(QStringList &paths) override;
    void ReleaseBrowser() override;
    FileOps::Answer ConfirmFileOperation(const FileOps::Confirmation &question) override;

    // What the browser hosts ask of the frame.
    void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsForeground() override;
    void ShowMessage(const QString &text) override;
    bool AskYesNo(const QString &text) override;
    int GetViewMode() override { return GetViewMode(FALSE); }
    int GetViewMode() const override { return GetViewMode(FALSE); }
    // The mode the open paper is shown in; bFlag counts an Office document
    // as edited in place.
    int GetViewMode(BOOL bFlag) const;
    bool IsHtmlEdit() override { return m_bHtmlEdit; }
    void SetHtmlEdit(bool on) override { m_bHtmlEdit = on; }
    CWBParent *MainHost() override { return m_wndBrowserHost; }
    void ShowFileInBrowser(const QString &pathOrUrl) override;
    void UpdateButtons() override {}
    void UpdateStatusInfo() override { UpdateStatusInfo(0); }
    void UpdateTitleBar() override { UpdateTitleBar(0); }
    bool HasStatusBar() override { return m_bStatusBar; }
    void ShowStatusParts(bool show) override;
    void SetStatusText(const QString &text) override;
    QString CurrentBoxName() override;
    void RouteCommand(UINT id) override;
    bool IsCommandEnabled(UINT id) override;
    QString OpenPaperPath() override;
    bool OpenPath(const QString &path, bool asNewBox) override { return OpenPath(path, BOOL(asNewBox)); }
    bool HasBoxFor(const QString &path) override;
    void NewPaper(bool updateList, bool focus) override { NewPaper(BOOL(updateList), BOOL(focus)); }
    void ReopenPaper() override { ReloadCurrentPaper(); }
    void TrackMhtEdit(bool add, const QString &path) override { m_htmlPapers.TrackMhtEdit(add, path); }
    bool IsOfficeExt(const QString &ext) override;
    using CFileSet::IsHtmlExt;
    bool IsHtmlExt(const QString &ext) override { return CFileSet::IsHtmlExt(ext, TRUE); }
    bool EncodeText(const QString &charset, QStringView text, QByteArray &out) override;
    bool DecodeText(const QString &charset, const QByteArray &bytes, QString &out) override;
    QString OpenCharset() override { return m_strOpenCharset; }
    QString CurrentCharset() override;
    QString DefaultCharset() override;
    void MakeBackupCopy() override;
    using IBrowserFrame::DecodeText;
    bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset) override;
    bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                         bool updateTime) override;
    void KeepDateEntry(const QString &path) override;
    QString EditorText() override;
    void SetEditorText(const QString &text) override;
    void InsertIntoEditor(int position, const QString &text) override;
    void ClearAndHideEditor() override;
    bool IsAttached(const QString &) override { return false; }

    // What the text editor asks of the frame.
    QString GetOpenPaperExt() const override;
    bool GetOpenPaperWriteDate(QDate &date) const override;
    bool IsEditLink() const override { return m_bEditLink; }
    bool IsLinkBoxMode() const override { return m_bLinkBoxMode; }
    void ArmSaveTimer(int milliseconds) override { SetTimer(kAutoSaveTimer, milliseconds); }
    void StopLoaderThreads() override;
    // The status bar's paper parts: with editorFlag the caret's line and
    // column, the last-write time and the code; else time and code.
    void UpdateStatusInfo(int editorFlag) override;
    void ShowStatusParts() override;
    QString FormatDateString() const override;
    using CFolderSet::GetDataRoot;
    using PaperLoader::DetectCharset;
    using PaperLoader::GetFileCharset;
    QString GetDataRoot() const override { return CFolderSet::GetDataRoot(FALSE); }
    QString DecodeText(const QByteArray &bytes) const override;

    // What the view-mode rules look at in the open paper.
    ViewModes::State ViewState() const;
    BOOL IsViewModeAvailable(int mode, BOOL flag) const { return ViewModes::IsAvailable(ViewState(), mode, flag); }
    // F5 (forward) and Shift+F5: the mode to switch to, -1 to beep.
    int NextViewMode(BOOL forward) const { return ViewModes::Step(ViewState(), forward); }

    // ---- Switching the open paper's view (CMainFrameViews.cpp) ----
    // Shows the open paper in mode 0 (view), 1 (process: HTML editing in the
    // browser) or 2 (source: the editor); -1 only notes the time of a
    // switch. FALSE when the paper stays as it was shown.
    BOOL SetViewMode(int mode);
    // The mode the next opening of a paper uses (-1: the remembered one).
    void SetNextViewMode(int mode) { m_nNextViewMode = mode; }
    // Commands 33259 and 33349: the paper in mode 0 or 1.
    void OnBrowserViewMode(int mode);
    // Command 33347: the paper as source in the editor.
    void OnSourceViewMode();
    // F5 (forward) and Shift+F5: the next mode the paper offers, or a beep.
    void OnStepViewMode(BOOL forward);

    // Moves or copies papers into folder (box boxId, or -1 for a plain
    // folder); after a move the recent entries and tags follow the papers
    // that really moved, and a copy leaves them alone.
    BOOL MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename);
    // The recent entries and tags of the papers a file operation moved.
    void FollowMovedPapers(const QList<FileOps::Result> &results, int boxId);

    CEditEx *Editor() const { return m_wndEdit; }
    CBinderCtrl *PaperList() const { return m_wndList; }
    StatusBarDummyParent *StatusParent() const { return m_wndStatusParent; }
    WindowId windowId() const;
    CMainChild *MainChild() const { return m_wndMainChild; }
    QDockWidget *DockBar() const { return m_wndDockBar; }
    int DockBarWidth() const;
    bool IsDockBarDocked() const;

    // How many times the box folder was read again (for the tests of the
    // folder watch).
    int RescanCount() const { return m_nRescans; }

    WATCHDATA m_watch;
    int m_bF4Old = 1;
    int m_nAttachAline = 1;
    int m_bAddCheck = 0;
    int m_bStatusBar = 0;
    int m_bEditLink = 0;
    int m_bNoBaseCharsetQuestion = 0;
    int m_bNoReloadQuestion = 0;
    int m_bNoHtmlMhtQuestion = 0;
    int m_bDisplayCharset = 0;
    int m_nNextViewMode = -1;
    int m_bFirstShow = 1;
    int m_bNoLayoutSave = 0;
    int m_bIncTitle = 0;
    int m_bTopMost = 0;
    int m_bDockHiddenOnClose = 0;
    int m_bBackupTaken = 0;
    int m_bHtmlEdit = 0;
    int m_bNotEditable = 0;
    int m_bLinkBoxMode = 0;
    int m_bDateView = 0;
    int m_bKeepActive = 0;
    int m_bAttachShown = 0;
    QString m_strHtmlSource;
    QString m_strTitleOverride;
    QString m_strPathBefore;
    QString m_strPrintFile;
    QString m_strRenamedPath;
    QString m_strToday;

signals:
    // The frame has closed for good (not hidden for a fast start).
    void frameClosed();
    // The paper list is to be refreshed: 0 new count, 1 selection moved,
    // 2 current row, 3 new count keeping the selection visible, 4 re-sort.
    void paperListChanged(int kind);
    // The box's list colours, for the paper list.
    void paperListColorsChanged(COLORREF text, COLORREF back);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateMenus();
    // The view-mode submenu and its keys.
    void CreateViewModeMenu(QMenu *edit);
    QAction *AddCommand(QMenu *menu, UINT id, const QString &text);
    // The update rules of the commands in menu: texts, enabled states and
    // marks.
    void UpdateCommands(QMenu *menu);
    void UpdateCommand(QAction *action);
    // Closing: false when the close was put off or turned into a fast-start
    // hide.
    bool OnClose();
    void OnDestroy();
    void OnDockFrame(WPARAM wParam, LPARAM lParam);
    void OnTagChanged(int tag);
    void OnOpenOptions();
    bool BringToForeground();
    void PostToTagProgram(UINT message, WPARAM wParam);
    void PruneRememberedSelections();
    void PruneAccessTimes();
    // The backups of papers, in the backup folder, by the frame's clock.
    PaperBackups Backups() const;
    void SyncFixedPhraseFile();

    // The steps of opening a paper.
    void MakePaperCurrent(int index, BOOL bSelect);
    BOOL OpenDayPlaceholder(int index, BOOL bSelect);
    BOOL OpenViewerDocument(int index, BOOL bSelect, int previousMode);
    BOOL OpenTextOrHtmlPaper(int index, BOOL bSelect, int previousMode);
    // Asks for the code of a paper read in a code of another family than
    // the default code; false when the reading was cancelled. text takes the
    // paper as read again in the chosen code.
    bool ConfirmPaperCharset(const QString &path, const QString &title, const QString &ext, QString &text,
                             bool forcedPending);
    void PutTextIntoEditor(const QString &text, int caret, bool inBrowser);
    // Shows a warning in place of a paper the editor cannot take.
    void RefuseInEditor(int stringId, const QString &fileName, bool inBrowser);
    void PlayLabelSound(int index);
    // An MHT paper written as UTF-16 is rewritten as the byte text an MHT
    // file is, when that loses nothing.
    void RepairUtf16Mht(const QString &path);
    // The browser goes to the blank page without waiting for it.
    void BlankBrowser();
    void StartLoaderThreads(const QString &source, const QString &ext);
    void OnLoaderDone(UINT message, WPARAM serial);
    // The loader threads' results go into the editor now, once they have
    // ended (they work on a copy and end by themselves).
    void FinishLoaderThreads();
    void TakeTextLoadResult();
    void TakeFileLinkResult();
    // Reads path again in charset, which becomes the open paper's code and
    // is remembered for it; the text as the editor shows it. charset is a
    // copy: callers pass the forced code, which the reading clears.
    QString ReadPaperInCharset(const QString &path, const QString &title, const QString &ext, QString charset);
    // The open paper's attachment mark follows its number of file links.
    void RefreshAttachmentFlag(int linkCount);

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
    // extension); false with the message shown when it is too long.
    bool ChooseNewPath(QString &heading, PaperNaming &naming);
    // Whether newPath is taken by a file other than the open paper's.
    bool IsNameTaken(const QString &newPath, const QString &oldPath) const;
    // The record of the open paper follows its file to newPath until the
    // folder is read again.
    void FollowRenamedPaper(const QString &newPath);
    // The recent list and the tags follow a paper named newPath (from oldPath).
    void RecordNamedPaper(const QString &newPath, const QString &oldPath);
    void DeferredRename(const QString &oldPath, const QString &newPath);

    // The steps of a view switch.
    BOOL ShowEditorPaperInBrowser(int mode);
    BOOL SwitchBrowserPaper(int mode);
    void ShowPaperSource();
    // A text paper becomes an HTML page opened for editing; FALSE when the
    // user declined or the page could not be made.
    BOOL ConvertTextPaperToHtml();
    // The refusals a paper the browser cannot edit meets; TRUE when refused.
    BOOL RefuseBrowserEditing(int mode);
    // After a switch: the remembered mode, the layout, the focus and the
    // status bar's parts.
    void FinishViewSwitch(int mode);
    CWebBrowser *MainBrowser() const;

    CMainChild *m_wndMainChild = nullptr;
    // What the paper list asks of the frame, answered by the frame.
    class ListHost;
    std::unique_ptr<ListHost> m_listHost;
    CEditEx *m_wndEdit = nullptr;
    CBinderCtrl *m_wndList = nullptr;
    StatusBarDummyParent *m_wndStatusParent = nullptr;
    CWBParent *m_wndBrowserHost = nullptr;
    CWBParent *m_wndSecondHost = nullptr;
    HtmlPapers m_htmlPapers{this};
    QDockWidget *m_wndDockBar = nullptr;
    IpcEndpoint *m_endpoint = nullptr;
    std::unique_ptr<TagProgramLink> m_tagLink;
    std::unique_ptr<FolderWatchThread> m_pWatchThread;
    std::unique_ptr<TextLoadThread> m_pTextLoadThread;
    std::unique_ptr<FileLinkScanThread> m_pFileLinkThread;
    // Tells the loader threads' reports apart from those of threads stopped
    // before they reported.
    WPARAM m_nLoaderSerial = 0;
    DateIndex m_dateIndex{*this};
    std::map<int, int> m_timers; // frame timer id -> Qt timer id
    // The activation check: the open paper and its last-write time when the
    // program lost the focus.
    QString m_strActivePath;
    FILETIME m_ftActiveWrite;
    int m_nRescans = 0;
    // A folder change arrived while the program saved: it is read when the
    // saving is over.
    int m_bFolderChangePending = 0;
    bool m_bClosed = false;
};
