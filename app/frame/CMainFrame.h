#pragma once

#include "app/frame/FrameContext.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameMenus.h"
#include "app/frame/FrameSettings.h"
#include "common/Messages.h"
#include "common/WinTypes.h"
#include "panes/CBinderCtrl.h"
#include "panes/CMyDockBar.h"
#include "panes/CHtmlChangeDlg.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/KeyboardState.h"
#include "platform/ipc/IpcMessage.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "store/codec/CTextCodeConverter.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <set>

class BackupBrowser;
class WindowMessageEvent;
class CDropRoadHost;
class BinderHost;
class BoxPaneHost;
class BoxCommands;
class BoxPanesHost;
class BoxSwitch;
class CBinderTreeCtrl;
class CharsetCommands;
class EditCommands;
class FeedListPage;
class CHintDlg;
class BrowserHost;
class CMainChild;
class CMyDockBar;
class CRankBox;
class CTopicBox;
class DropRoadHost;
class CWBParent;
class EditorHost;
class FindCommands;
class FrameFindHost;
class FrameStoreHost;
class IpcEndpoint;
class ListCommands;
class FrameOptionsHost;
class OptionCommands;
class OptionsHandOff;
class OutsideLinks;
class PaperCommands;
class PaperRoad;
class PaperStatus;
class PaperStrips;
class PathOpener;
class PrintCommands;
class QDockWidget;
class RecentMenu;
class StatusBarDummyParent;
class TagProgramLink;
class UnwrittenSettings;
class ViewCommands;
class ViewSwitch;
class WindowState;

// The main window of the main program and the hub of its parts: the store
// is part of it, every pane lives as long as it, and the other programs
// reach it as the window of class "VOPA_FRAME". The frame itself makes the
// window and its panes, lays them out, closes, receives messages and keeps
// the timers; the work is its parts' (the paper road, the box switch, the
// view switch, ...), each with its own commands in the frame's command
// table. The entry points below forward to them.
class CMainFrame : public QMainWindow,
                   public CFileSet,
                   public CFolderSet,
                   public CRecentSet,
                   public CTagSet,
                   public CTextCodeConverter
{
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the window and its panes (hidden); false when a pane that the
    // frame cannot do without could not be made.
    bool Create();
    // Shows the frame in a start mode (StartupCommand::Mode).
    void LoadWindow(int startMode, int showCommand);
    // The session ends (SessionEnd): the window closes as its close does,
    // the fast start aside; false when it stays, holding typing it could
    // keep nowhere, which the user is told once (SessionEnd asks again
    // until the typing is kept).
    bool EndWithSession();
    // The display went: the typing the editor holds and the settings of a
    // close are written, without the event loop.
    void KeepWithoutDisplay();

    // Private messages, from this program or (foreign) from another one.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data = {},
                          bool foreign = false);
    void OnTimer(int id);
    void SetTimer(int id, int ms);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const { return m_timers.count(id) != 0; }
    void OnActivateApp(bool active);

    void SaveWindowState();
    void LoadWindowState(QRect &rect, int &zoom) const;
    void FocusPaperView();
    void UpdateTitleBar(BOOL bDocTitle);
    // The paper number at the menu bar's right end follows the open paper.
    void UpdatePaperNumberMenu();
    // The local calendar day as the daily update check counts it.
    static QString DayStamp(const QDateTime &now);
    void CreateDefaultBoxes(BOOL bTrashOnly);
    void MigrateDefaultBoxes();
    void SyncFixedPhraseFile();
    void AddRecentToDateIndex();
    void ShowOptionsDialog(int page);
    // The one date formatter of the window: format, else Setting/Date, for
    // the paper set's clock.
    QString FormatDateString(const QString &format = QString()) const;
    // The running program's text of a string id, at most 259 characters.
    static QString LoadLangString(UINT id);
    // Whether a code name can be a paper's code.
    static BOOL IsSupportedCharset(const QString &name);

    // ---- Entry points of the parts ----
    BOOL OpenPaper(int index, BOOL bSelect, BOOL bReopen);
    int NewPaper(BOOL bUpdateList, BOOL bFocus);
    void ReloadCurrentPaper();
    int LeaveBrowserView(int nAction, int *pbBlank = nullptr);
    int SaveCurrentPaper();
    int RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options);
    int MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision);
    BOOL MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename);
    int SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh);
    BOOL OpenPath(const QString &path, BOOL bAsNewBox);
    void RefreshPaperList();
    BOOL OpenRecent(UINT id);
    BOOL SetViewMode(int mode);
    void SetNextViewMode(int mode);
    int GetViewMode() const;
    BOOL IsViewModeAvailable(int mode, BOOL flag) const;
    void UpdateStatusInfo(int editorFlag);
    // Re-sorts the current box, keeps its sort mode in its record and
    // refreshes the list.
    // Every road to a command: looked up in the table, its rule asked, run.
    void RouteCommand(UINT id) { m_commands.Run(id); }

    PaperRoad &Papers() const { return *m_papers; }
    BoxSwitch &Boxes() const { return *m_boxes; }
    PathOpener &Paths() const { return *m_paths; }
    BoxCommands &BoxCommandsPart() const { return *m_boxCommands; }
    ViewSwitch &Views() const { return *m_views; }
    PaperStatus &Status() const { return *m_status; }
    WindowState &WindowStates() const { return *m_window; }
    ViewCommands &ViewActions() const { return *m_viewCommands; }
    PaperCommands &PaperActions() const { return *m_paperCommands; }
    ListCommands &ListActions() const { return *m_listCommands; }
    PaperStrips &Strips() const { return *m_strips; }
    // The options dialog's OK hands on through this.
    OptionsHandOff &Options() const { return *m_options; }
    OutsideLinks &Outside() const { return *m_outside; }
    PrintCommands &Printing() const { return *m_print; }
    const FrameMenus &Menus() const { return m_menus; }
    CommandTable &Commands() { return m_commands; }
    FrameSettings &Settings() { return m_settings; }
    FindCommands &Find() const { return *m_find; }

    // The panes; the link list is named here by the part that makes it.
    FramePanes &Panes() { return m_panes; }
    CEditEx *Editor() const { return m_panes.editor; }
    CBinderCtrl *PaperList() const { return m_panes.list; }
    StatusBarDummyParent *StatusParent() const { return m_panes.statusParent; }
    CMainChild *MainChild() const { return m_panes.child; }
    CWBParent *MainHost() const { return m_panes.mainHost; }
    CTopicBox *TabStrip() const { return m_panes.tabs; }
    CRankBox *Strip() const { return m_panes.strip; }
    CMyDockBar *ListDock() const { return m_panes.dock; }
    CDropRoadHost &Drops();
    // The date tree, which the list dock shows in the date view; made when
    // first asked for.
    CBinderTreeCtrl *DateTree();
    CHintDlg *Hint() const { return m_panes.hint; }
    WindowId windowId() const;
    QDockWidget *DockBar() const { return m_wndDockBar; }
    // The list dock moves and floats; it has a close button only where
    // Option/CloseBtn is 1 and it is docked. Called again when the option
    // changes.
    void ApplyListDockFeatures();
    // The width the list docked at the left or right takes from the paper:
    // the dock and the separator beside it.
    int DockBarStep() const;
    bool IsDockBarDocked() const;

    int m_bFirstShow = 1;
    int m_bNoLayoutSave = 0;

signals:
    // The frame has closed for good (not hidden for a fast start).
    void frameClosed();
    void paperListChanged(ListChange kind);
    // The box tabs show the box list anew (box >= 0: brought into sight).
    void boxTabsChanged(int box);
    // The ancestor strip reads the open folder again.
    void folderListChanged();
    // The paper slider slides to the current paper.
    void paperSliderToCurrent();
    // The large buttons, the box tab strip and the view-switch tabs take
    // these colours.
    void interfaceColorsChanged(COLORREF big, COLORREF tray, COLORREF tab);

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The window itself takes no keys: given the keyboard, it hands it on
    // to the paper's view.
    void focusInEvent(QFocusEvent *event) override;

private:
    // A window-modal message of the frame's takes the activation the frame
    // was given: the frame takes no input while it is open.
    void ActivateOpenMessage();
    class PartsHost;

    void CreatePanes();
    void CreateBoxPanes(CMainChild *child);
    void CreateMenus();
    void OnMoveToOther();
    // While work runs on the window's thread (WorkUnderWay) the messages
    // that come through its events, the frame's timers, its activation and
    // its close wait for it, so that none of them changes what the work
    // holds; a close asks the work to stop between two of its steps. True
    // when the message is held (its answer given at once); the work's own
    // messages, sent as it goes, are not.
    bool HoldForWork(WindowMessageEvent &message);
    bool HoldTimerForWork(int id);
    bool HoldCloseForWork();
    // Closing: false when the close was put off or turned into a fast-start
    // hide.
    bool OnClose();
    // A close the window system brings while the program waits for a page's
    // answer runs inside that wait, where the page edited in 加工する can be
    // neither read nor asked whether it changed: it is put off, and made
    // again once the wait is over. True when put off.
    bool CloseWaitsForPage();
    // Every question of a close, asked before any answer is acted on: a
    // user who stays at a later one keeps the window, and its typing, as
    // they were. False: the window stays (or the close waits for the
    // browser).
    bool MayClose();
    // The settings a close writes: the open paper's place and the layout.
    void WriteClosingSettings();
    // Its close has run, and it stays hidden for the next start.
    bool IsHiddenForFastStart() const;
    void OnDestroy();
    void OnDockFrame(WPARAM wParam, LPARAM lParam);
    void OnOpenOptions();
    bool BringToForeground();
    void PostToTagProgram(UINT message, WPARAM wParam);
    void PruneRememberedSelections();
    void PruneAccessTimes();
    void BuildRssListPage(const QByteArray &feed);
    // The first show's layout guard (Setting\LoadWindow, 0 while a stored
    // layout is applied) is set back once the window has painted.
    void ClearLayoutGuardAfterFirstPaint();
    void ClearLayoutGuard();

    FrameSettings m_settings;
    FramePanes m_panes;
    FrameParts m_parts;
    std::unique_ptr<PartsHost> m_host;
    std::unique_ptr<BrowserHost> m_browserHost;
    std::unique_ptr<EditorHost> m_editorHost;
    std::unique_ptr<DropRoadHost> m_dropHost;
    std::unique_ptr<BinderHost> m_binderHost;
    std::unique_ptr<BoxPaneHost> m_boxPaneHost;
    std::unique_ptr<FrameStoreHost> m_storeHost;
    std::unique_ptr<TagProgramLink> m_tagLink;
    CommandTable m_commands{this};
    std::unique_ptr<PaperRoad> m_papers;
    std::unique_ptr<BoxSwitch> m_boxes;
    std::unique_ptr<ViewSwitch> m_views;
    std::unique_ptr<PaperStatus> m_status;
    std::unique_ptr<RecentMenu> m_recentMenu;
    std::unique_ptr<BackupBrowser> m_backups;
    std::unique_ptr<WindowState> m_window;
    std::unique_ptr<ViewCommands> m_viewCommands;
    std::unique_ptr<PaperCommands> m_paperCommands;
    std::unique_ptr<ListCommands> m_listCommands;
    std::unique_ptr<PaperStrips> m_strips;
    std::unique_ptr<OptionsHandOff> m_options;
    std::unique_ptr<FrameOptionsHost> m_optionsHost;
    std::unique_ptr<OptionCommands> m_optionCommands;
    std::unique_ptr<OutsideLinks> m_outside;
    std::unique_ptr<PrintCommands> m_print;
    FrameMenus m_menus;
    std::unique_ptr<BoxPanesHost> m_boxPanesHost;
    std::unique_ptr<PathOpener> m_paths;
    std::unique_ptr<BoxCommands> m_boxCommands;
    QPointer<CBinderTreeCtrl> m_dateTree;
    std::unique_ptr<FrameFindHost> m_findHost;
    std::unique_ptr<FindCommands> m_find;
    std::unique_ptr<EditCommands> m_editCommands;
    std::unique_ptr<CharsetCommands> m_charsetCommands;
    std::unique_ptr<FeedListPage> m_feedPage;
    std::unique_ptr<UnwrittenSettings> m_unwrittenSettings;

    CMyDockBar *m_wndDockBar = nullptr;
    IpcEndpoint *m_endpoint = nullptr;
    std::map<int, int> m_timers; // frame timer id -> Qt timer id
    // The activation check: the open paper and its last-write time when the
    // program lost the focus.
    QString m_strActivePath;
    FILETIME m_ftActiveWrite;
    int m_bDockHiddenOnClose = 0;
    int m_bKeepActive = 0;
    QString m_strToday;
    bool m_bClosed = false;
    // The user was told that a signal's end left the window for typing kept nowhere.
    bool m_bToldEndRefused = false;
    bool m_bCloseAfterWait = false;
    // A close, and the frame timers that fired, waiting for work under way.
    bool m_bCloseHeld = false;
    std::set<int> m_heldTimers;
    bool m_bLayoutGuardPending = false;
    bool m_bPaintedOnce = false;
    // Space held at start: asked as the frame is made, read at its first
    // show, so the first show does not wait for the server's answer.
    KeyboardState::KeyQuery m_spaceAtStart{KeyboardState::kSpace};
};
