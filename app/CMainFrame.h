#pragma once

#include "app/FolderWatchThread.h"
#include "common/Messages.h"
#include "common/WinTypes.h"
#include "editors/CEditFrame.h"
#include "editors/HtmlPapers.h"
#include "editors/IBrowserFrame.h"
#include "platform/ipc/IpcMessage.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/StoreHost.h"
#include "store/codec/CTextCodeConverter.h"

#include <QMainWindow>
#include <QString>

#include <map>
#include <memory>

class CBinderCtrl;
class CEditEx;
class CMainChild;
class StatusBarDummyParent;
class IpcEndpoint;
class QDockWidget;

// The main window of the main program and the hub of the program: the store
// is part of it, every pane lives as long as it, and the other programs
// reach it as the window of class "VOPA_FRAME".
class CMainFrame : public QMainWindow,
                   public CFileSet,
                   public CFolderSet,
                   public CRecentSet,
                   public CTagSet,
                   public CTextCodeConverter,
                   public StoreHost,
                   public IBrowserFrame,
                   public CEditFrame
{
    Q_OBJECT

public:
    // Timer ids of the frame.
    enum Timer { kAutoSaveTimer = 2, kOwnChangeTimer = 4, kRenameTimer = 5, kFastStartTimer = 6,
                 kSavingTimer = 7, kDateTimer = 99 };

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
    // The local calendar day as the daily update check counts it.
    static QString DayStamp(const QDateTime &now);

    // Roads that the paper commands build on; what they do beyond choosing
    // the box and the paper comes with the paper commands.
    BOOL OpenPath(const QString &path, BOOL bAsNewBox);
    // Ends the print tool and removes the last print file.
    BOOL ClosePrintTool(WindowId qorbin);
    void CreateDefaultBoxes(BOOL bTrashOnly);
    BOOL OpenPaper(int index, BOOL bSaveBefore, BOOL bReload);
    BOOL OpenRecent(UINT id);
    int LeaveBrowserView(int action);
    void SaveCurrentPaper();
    // Reads the box again after the schedule term changed, keeping the open
    // paper selected while it is still listed.
    void RefreshPaperList();
    // Command 33403: the schedule-term choice of a schedule box.
    void OnScheduleTermFocus();
    void ReloadCurrentPaper();
    void BuildRssListPage(const QByteArray &feed);
    void AddRecentToDateIndex();
    void ShowLabelDialog();
    void RunDeferredAction(LPARAM block);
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

    // What the browser hosts ask of the frame.
    void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsForeground() override;
    void ShowMessage(const QString &text) override;
    bool AskYesNo(const QString &text) override;
    int GetViewMode() override { return m_nViewMode; }
    int GetViewMode() const override { return m_nViewMode; }
    bool IsHtmlEdit() override { return m_bHtmlEdit; }
    void SetHtmlEdit(bool on) override { m_bHtmlEdit = on; }
    CWBParent *MainHost() override { return m_wndBrowserHost; }
    void ShowFileInBrowser(const QString &pathOrUrl) override;
    void UpdateButtons() override {}
    void UpdateStatusInfo() override {}
    void UpdateTitleBar() override { UpdateTitleBar(0); }
    bool HasStatusBar() override { return m_bStatusBar; }
    void ShowStatusParts(bool show) override;
    void SetStatusText(const QString &text) override;
    QString CurrentBoxName() override;
    void RouteCommand(UINT) override {}
    bool IsCommandEnabled(UINT) override { return false; }
    QString OpenPaperPath() override;
    bool OpenPath(const QString &path, bool asNewBox) override { return OpenPath(path, BOOL(asNewBox)); }
    bool HasBoxFor(const QString &path) override;
    void NewPaper(bool updateList, bool focus) override;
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
    void MakeBackupCopy() override {}
    using IBrowserFrame::DecodeText;
    bool SavePaperText(const QString &text, const QString &path, bool updateTime, const QString &charset) override;
    bool WritePaperBytes(const QString &path, const QByteArray &bytes, const QString &charset,
                         bool updateTime) override;
    void KeepDateEntry(const QString &) override {}
    QString EditorText() override;
    void InsertIntoEditor(int position, const QString &text) override;
    void ClearAndHideEditor() override;
    bool IsAttached(const QString &) override { return false; }

    // What the text editor asks of the frame.
    QString GetOpenPaperExt() const override;
    bool GetOpenPaperWriteDate(QDate &date) const override;
    bool IsEditLink() const override { return m_bEditLink; }
    bool IsLinkBoxMode() const override { return m_bLinkBoxMode; }
    void ArmSaveTimer(int milliseconds) override { SetTimer(kAutoSaveTimer, milliseconds); }
    void StopLoaderThreads() override {}
    void UpdateStatusInfo(int) override {}
    void ShowStatusParts() override;
    QString FormatDateString() const override;
    using CFolderSet::GetDataRoot;
    QString GetDataRoot() const override { return CFolderSet::GetDataRoot(FALSE); }
    QString DecodeText(const QByteArray &bytes) const override;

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
    QString m_strOpenCharset;
    int m_bNoBaseCharsetQuestion = 0;
    int m_bNoReloadQuestion = 0;
    int m_bNoHtmlMhtQuestion = 0;
    int m_bDisplayCharset = 0;
    int m_nTextOpenCharset = 1;
    int m_nNextViewMode = -1;
    int m_bFirstShow = 1;
    int m_bNoLayoutSave = 0;
    int m_bIncTitle = 0;
    int m_bTopMost = 0;
    int m_bDockHiddenOnClose = 0;
    int m_bBackupTaken = 0;
    int m_bHtmlEdit = 0;
    int m_bNotEditable = 0;
    int m_bForcedReload = 0;
    int m_bLinkBoxMode = 0;
    int m_bDateView = 0;
    int m_bKeepActive = 0;
    int m_bAttachShown = 0;
    int m_nViewMode = 0; // 0 view, 1 process (editing in the browser), 2 source
    QString m_strHtmlSource;
    QString m_strForcedCharset;
    QString m_strForcedPath;
    QString m_strLineEnd;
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
    void PurgeOldBackups();
    void SyncFixedPhraseFile();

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
    std::unique_ptr<FolderWatchThread> m_pWatchThread;
    std::map<int, int> m_timers; // frame timer id -> Qt timer id
    // The activation check: the open paper and its last-write time when the
    // program lost the focus.
    QString m_strActivePath;
    FILETIME m_ftActiveWrite;
    int m_nRescans = 0;
    bool m_bClosed = false;
};
