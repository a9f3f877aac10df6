#include "app/frame/CMainFrame.h"

#include "app/papers/BackupBrowser.h"
#include "app/hosts/BinderHost.h"
#include "app/boxes/BoxCommands.h"
#include "app/hosts/BoxPaneHost.h"
#include "app/hosts/BoxPanesHost.h"
#include "app/boxes/BoxSwitch.h"
#include "app/hosts/BrowserHost.h"
#include "app/editing/CharsetCommands.h"
#include "app/frame/CIVApp.h"
#include "app/frame/CMainChild.h"
#include "app/hosts/DropRoadHost.h"
#include "app/hosts/EditorHost.h"
#include "app/editing/EditCommands.h"
#include "app/papers/FeedListPage.h"
#include "app/find/FindCommands.h"
#include "app/frame/FrameDropTarget.h"
#include "app/hosts/FrameFindHost.h"
#include "app/hosts/FrameOptionsHost.h"
#include "app/hosts/FrameStoreHost.h"
#include "app/boxes/ListCommands.h"
#include "app/options/OptionCommands.h"
#include "app/options/OptionsHandOff.h"
#include "app/outside/OutsideLinks.h"
#include "app/papers/PaperCommands.h"
#include "app/papers/PaperRoad.h"
#include "app/papers/PaperStatus.h"
#include "app/papers/PaperStrips.h"
#include "app/boxes/PathOpener.h"
#include "app/print/PrintCommands.h"
#include "app/papers/RecentMenu.h"
#include "app/frame/StartupCommand.h"
#include "app/outside/TagProgramLink.h"
#include "app/frame/ViewCommands.h"
#include "app/frame/ViewSwitch.h"
#include "app/papers/WaitUnlockThread.h"
#include "app/frame/UnwrittenSettings.h"
#include "app/frame/WindowState.h"
#include "common/CommandIds.h"
#include "common/FileTime.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/CEditFileBox.h"
#include "editors/CEditLinkCheck.h"
#include "editors/IWebBrowser.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderTreeCtrl.h"
#include "panes/CCloseBtn.h"
#include "panes/CFileMoveDlg.h"
#include "panes/CHintDlg.h"
#include "panes/CMenuBox.h"
#include "panes/CMyDockBar.h"
#include "panes/CPageSlideBox.h"
#include "panes/CRankBox.h"
#include "panes/CTopicBox.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "platform/AtomicFile.h"
#include "platform/ChosenDate.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "platform/WorkUnderWay.h"
#include "platform/gui/AfterFirstPaint.h"
#include "platform/gui/DisplayConnection.h"
#include "platform/gui/InputMethodSwitch.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/ScreenFit.h"
#include "platform/gui/SessionEnd.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/PaperBackups.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QWindowStateChangeEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QtEndian>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");
const QString kBarState = QStringLiteral("Window\\Bar\\BarStateMN");
// How often a close put off for a page's answer looks again whether the
// wait is over.
constexpr int kCloseAfterWaitMs = 50;

// Messages that other programs may send to the main window. Everything else
// (among them every message whose lParam is an address) is the program's own.
const QSet<UINT> kForeignMessages{
    WM_VOPA_SHOWMODE,    WM_VOPA_TAGSRELOAD,  WM_VOPA_RECENTCHANGED, WM_VOPA_OPENOPTIONS, WM_VOPA_BLANKBROWSER,
    WM_VOPA_ADDONRELOAD, WM_VOPA_LABELDIALOG, WM_VOPA_TAGCHANGED,    WM_VOPA_TAGSRESET,   WM_VOPA_CONVMESSAGE,
    WM_COPYDATA,         WM_CLOSE,            WM_SYSCOMMAND,       WM_VOPA_QUERYVERSION,
};

int profileInt(const QString &section, const QString &key, int defaultValue)
{
    return __GetProfileInt(section, key, defaultValue);
}

QString profileString(const QString &section, const QString &key)
{
    QString value;
    __GetProfileString(section, key, value);
    return value;
}

// The show commands a caller may ask for; anything else keeps the placement.
int sanitizeShowCommand(LPARAM command)
{
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMAXIMIZED:
    case SW_SHOW:
    case SW_MINIMIZE:
    case SW_SHOWNA:
    case SW_RESTORE:
        return int(command);
    default:
        return 0;
    }
}

} // namespace

// What the parts ask of the frame itself.
class CMainFrame::PartsHost final : public FrameHost
{
public:
    explicit PartsHost(CMainFrame &frame) : m_frame(frame) {}

    QWidget *Window() override { return &m_frame; }
    bool IsActive() override { return m_frame.isActiveWindow(); }
    void SetTimer(int id, int ms) override { m_frame.SetTimer(id, ms); }
    void KillTimer(int id) override { m_frame.KillTimer(id); }
    bool IsTimerRunning(int id) const override { return m_frame.IsTimerRunning(id); }
    void UpdateTitleBar() override { m_frame.UpdateTitleBar(0); }
    void UpdateButtons() override { m_frame.Strips().UpdateButtons(); }
    void UpdateViewTabs() override { m_frame.Strips().UpdateViewTabs(); }
    void FocusPaperView() override { m_frame.FocusPaperView(); }
    void PaperListChanged(ListChange kind) override { emit m_frame.paperListChanged(kind); }
    void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        PostWindowMessage(&m_frame, message, wParam, lParam);
    }
    void SyncFixedPhraseFile() override { m_frame.SyncFixedPhraseFile(); }
    void PaperOpening() override { m_frame.Outside().AdvanceTicker(); }

private:
    CMainFrame &m_frame;
};

CMainFrame::CMainFrame()
    : m_settings(FrameSettings::Load())
    , m_host(std::make_unique<PartsHost>(*this))
    , m_browserHost(std::make_unique<BrowserHost>(*this))
    , m_editorHost(std::make_unique<EditorHost>(*this))
    , m_dropHost(std::make_unique<DropRoadHost>(*this))
    , m_binderHost(std::make_unique<BinderHost>(*this))
    , m_boxPaneHost(std::make_unique<BoxPaneHost>(*this))
    , m_storeHost(std::make_unique<FrameStoreHost>(*this))
    , m_tagLink(std::make_unique<TagProgramLink>(*this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_strToday = DayStamp(QDateTime::currentDateTime());
    SetFolderSet(this);
    SetStoreHost(m_storeHost.get());
    SetRecentBoxes(this);
    SetTagBoxes(this);
    SetCodeConverter(this);
    AttachTagHost(m_tagLink.get());

    const FrameContext context{*this, *this, *this, *this, *this, *m_host, m_panes, m_parts, m_settings,
                               *m_browserHost};
    m_papers = std::make_unique<PaperRoad>(context);
    m_boxes = std::make_unique<BoxSwitch>(context);
    m_views = std::make_unique<ViewSwitch>(context);
    m_status = std::make_unique<PaperStatus>(context);
    m_recentMenu = std::make_unique<RecentMenu>(context);
    m_backups = std::make_unique<BackupBrowser>(*this, *this, *this, this);
    m_boxPanesHost = std::make_unique<BoxPanesHost>(*this);
    m_paths = std::make_unique<PathOpener>(context, *m_boxPanesHost);
    m_boxCommands = std::make_unique<BoxCommands>(context, *m_boxPanesHost);
    m_window = std::make_unique<WindowState>(context, m_bNoLayoutSave);
    m_viewCommands = std::make_unique<ViewCommands>(context);
    m_paperCommands = std::make_unique<PaperCommands>(context, *m_boxPanesHost, [this] { CreateDefaultBoxes(TRUE); });
    m_listCommands = std::make_unique<ListCommands>(context);
    m_strips = std::make_unique<PaperStrips>(context, m_commands);
    m_options = std::make_unique<OptionsHandOff>(context);
    m_optionsHost = std::make_unique<FrameOptionsHost>(*this);
    m_optionCommands =
        std::make_unique<OptionCommands>(context, *m_optionsHost, [this] { m_options->AfterOptionsAccepted(); });
    m_print = std::make_unique<PrintCommands>(context);
    m_findHost = std::make_unique<FrameFindHost>(*this);
    m_find = std::make_unique<FindCommands>(*m_findHost);
    m_editCommands = std::make_unique<EditCommands>(context, m_commands);
    m_charsetCommands = std::make_unique<CharsetCommands>(context);
    m_feedPage = std::make_unique<FeedListPage>(context);
    m_unwrittenSettings = std::make_unique<UnwrittenSettings>(context);
    m_outside = std::make_unique<OutsideLinks>(
        context, m_commands, OutsideLinkHost::FrameRoads{[this] { BuildRssListPage({}); }, [this] { return windowId(); }});
    m_parts = {m_papers.get(),       m_boxes.get(),         m_views.get(),        m_status.get(), m_window.get(),
               m_viewCommands.get(), m_paperCommands.get(), m_listCommands.get(), m_strips.get(), m_paths.get()};
    new FrameDropTarget(this, *m_paperCommands);
    // The paper number and the strips follow the list's current paper.
    connect(this, &CMainFrame::paperListChanged, this, [this] {
        UpdatePaperNumberMenu();
        m_strips->UpdateButtons();
    });
}

void CMainFrame::UpdatePaperNumberMenu()
{
    m_menus.SetPaperNumber(WindowState::PaperNumberText(IsNewPaper(), CFileSet::GetCurSel()));
}

CMainFrame::~CMainFrame()
{
    // A frame that ends before its first paint ended normally all the same.
    ClearLayoutGuard();
    m_papers->StopLoaderThreads();
    // The panes read the store parts of this object, which go before the
    // window base would delete its children: the panes go first.
    delete m_wndDockBar;
    m_wndDockBar = nullptr;
    delete m_panes.child;
    m_panes = {};
    m_boxes->StopWatchThread();
    // Only the print tool this frame started: a standalone preview stays.
    m_print->HandOff().ClosePrintTool();
}

QString CMainFrame::DayStamp(const QDateTime &now)
{
    // Local calendar days: the check runs once per day as the user's clock
    // counts it, not when the UTC date turns.
    return now.toLocalTime().date().toString(QStringLiteral("yyyy/MM/dd"));
}

WindowId CMainFrame::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

bool CMainFrame::Create()
{
    setWindowTitle(WindowState::GetTitleBase());
    m_endpoint = new IpcEndpoint(VopaNames::kFrameClass, windowTitle(), this, this);
    m_endpoint->setAcceptedMessages(kForeignMessages);
    connect(this, &QWidget::windowTitleChanged, m_endpoint, &IpcEndpoint::setTitle);

    CreatePanes();
    CreateMenus();

    m_settings.m_bIncTitle = profileInt(kOption, QStringLiteral("IncTitle"), 0);
    m_settings.m_bTopMost = profileInt(kSetting, QStringLiteral("TopMost"), 0);
    m_panes.child->m_bShowMenu = profileInt(kSetting, QStringLiteral("ShowMenu"), 1);
    m_strips->ShowSlider(profileInt(kOption, QStringLiteral("Tumami"), 0) != 0);
    m_papers->m_strPathBefore = profileString(kSetting, QStringLiteral("PathBefore"));

    if (!LoadTopics())
        CreateDefaultBoxes(FALSE);
    FindSubDirHistory(QStringLiteral("Reg"));
    if (FindTrashTopic() == -1 && Prompt::AskYesNo(this, IDS_ASK_MAKE_TRASH_BOX))
        CreateDefaultBoxes(TRUE);

    if (profileInt(kOption, QStringLiteral("Rennowdate"), 1))
        SetTimer(FrameHost::kDateTimer, 60000);
    MigrateDefaultBoxes();

    // The save and the check of the activation wait for work under way,
    // which may be moving the open paper.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        WorkUnderWay::AfterWork(this, [this, active = state == Qt::ApplicationActive] { OnActivateApp(active); });
    });
    return true;
}

void CMainFrame::CreatePanes()
{
    m_wndDockBar = new CMyDockBar(m_boxPaneHost.get(), this);
    m_panes.dock = m_wndDockBar;
    addDockWidget(Qt::LeftDockWidgetArea, m_wndDockBar);
    auto *closeButton = new CCloseBtn;
    connect(closeButton, &CCloseBtn::clicked, m_wndDockBar, &CMyDockBar::OnCloseButton);
    m_wndDockBar->SetCloseButton(closeButton);
    ApplyListDockFeatures();
    connect(m_wndDockBar, &QDockWidget::topLevelChanged, this, &CMainFrame::ApplyListDockFeatures);

    CMainChild *child = new CMainChild(this);
    m_panes.child = child;
    setCentralWidget(child);
    // The panes beside the list paint before it: the list's tree view asks
    // the display server where the pointer is as it paints, a round trip
    // that waits for the server to set up the window's backing store at the
    // first paint. Painted last, the list finds that done. (The two never
    // overlap; the hint window above both stays above.)
    child->lower();
    m_panes.statusParent = new StatusBarDummyParent(this, child);
    child->SetPane(CMainChild::StatusParent, m_panes.statusParent);
    child->SetPane(CMainChild::StatusBar, m_panes.statusParent->Bar());
    m_panes.editor = new CEditEx(m_editorHost.get(), child);
    child->SetPane(CMainChild::Editor, m_panes.editor);
    // The attachment strip beside the editor comes with the paper's links;
    // the heading-link switch sits at the status bar's right end.
    m_panes.fileBox = new CEditFileBox(m_editorHost.get(), m_panes.editor, child);
    m_panes.fileBox->hide();
    child->SetPane(CMainChild::AttachmentStrip, m_panes.fileBox);
    m_panes.editor->SetFileBox(m_panes.fileBox);
    child->SetPane(CMainChild::LinkSwitch, new CEditLinkCheck(m_editorHost.get(), m_panes.editor, m_panes.statusParent));
    // The browser hosts make their web views only when a page is shown, so
    // the web engine stays off the way to the first paint.
    m_panes.mainHost = new CWBParent(m_browserHost.get(), child);
    m_panes.mainHost->hide();
    child->SetPane(CMainChild::MainBrowserHost, m_panes.mainHost);
    // The second host (the feed list page) is held by the list dock.
    m_panes.secondHost = new CWBParent(m_browserHost.get(), m_wndDockBar);
    m_panes.secondHost->m_bSecondHost = 1;
    m_panes.secondHost->hide();
    m_strips->Create(m_panes);

    // The paper list lives in the docking pane.
    m_panes.list = new CBinderCtrl(m_binderHost.get(), m_wndDockBar);
    connect(this, &CMainFrame::paperListChanged, m_panes.list, &CBinderCtrl::UpdateList);
    m_print->ConnectPaperList(*m_panes.list);

    // Every change of the date index rebuilds the date tree, once it is made.
    m_papers->GetDateIndex().SetChangeHandler([this] {
        if (m_dateTree)
            m_dateTree->ScheduleRebuild();
    });
    m_panes.hint = new CHintDlg(m_boxPanesHost.get(), this);
    CreateBoxPanes(child);
    m_outside->CreatePanes(m_panes);
}

CBinderTreeCtrl *CMainFrame::DateTree()
{
    // It waits hidden in the list dock for the date view, so it is made on
    // first use: its font and its first build have no place on the way to
    // the first paint.
    if (m_dateTree || !m_wndDockBar)
        return m_dateTree;
    m_dateTree = new CBinderTreeCtrl(m_boxPanesHost.get(), m_wndDockBar);
    m_dateTree->hide();
    // Its first term is the days of this week so far.
    m_dateTree->RebuildTree(profileInt(kSetting, QStringLiteral("DateViewTerm"), QDate::currentDate().dayOfWeek()));
    return m_dateTree;
}

void CMainFrame::CreateBoxPanes(CMainChild *child)
{
    m_panes.tabs = new CTopicBox(m_boxPaneHost.get(), child);
    child->SetPane(CMainChild::TabStrip, m_panes.tabs);
    m_panes.strip = new CRankBox(m_boxPaneHost.get(), m_wndDockBar);
    m_wndDockBar->SetPanes(m_panes.list, m_panes.strip, m_panes.secondHost);
    // The box in view, its folder and its count follow every reading of
    // the list.
    connect(this, &CMainFrame::paperListChanged, this, [this](ListChange kind) {
        if (kind != ListChange::NewCount && kind != ListChange::NewCountShown)
            return;
        m_panes.strip->Refresh();
        m_panes.tabs->update();
        m_wndDockBar->DrawCaption();
    });
    // What the box commands and dialogs change shows at once.
    connect(this, &CMainFrame::boxTabsChanged, m_panes.tabs, &CTopicBox::ShowTray);
    connect(this, &CMainFrame::folderListChanged, m_panes.strip, [this] { m_panes.strip->Refresh(); });
    connect(this, &CMainFrame::paperSliderToCurrent, m_panes.slider,
            [this] { m_panes.slider->Slide(CPageSlideBox::OpenPaper, false, nullptr); });
    connect(this, &CMainFrame::interfaceColorsChanged, this, [this](COLORREF, COLORREF tray, COLORREF) {
        m_panes.tabs->SetTrayColor(tray);
        m_panes.tabs->InvalidateTray(-100, -100, FALSE);
        m_panes.menuBox->LoadTabStyle();
        m_panes.menuBox->repaint();
        m_panes.strip->Refresh();
        m_panes.strip->repaint();
    });
}

CDropRoadHost &CMainFrame::Drops()
{
    return *m_dropHost;
}

void CMainFrame::OnMoveToOther()
{
    CFileMoveDlg dialog(*this, [this](int box, BOOL copy) { return MovePaperToBox(box, copy, FALSE); }, this);
    Prompt::Run(dialog);
}

void CMainFrame::CreateMenus()
{
    // Each part adds its own commands; the menus are laid out from numbers.
    m_recentMenu->RegisterCommands(m_commands);
    m_views->RegisterCommands(m_commands);
    m_boxes->RegisterCommands(m_commands);
    m_backups->RegisterCommands(m_commands);
    m_window->RegisterCommands(m_commands);
    m_viewCommands->RegisterCommands(m_commands);
    m_paperCommands->RegisterCommands(m_commands);
    m_listCommands->RegisterCommands(m_commands);
    m_strips->RegisterCommands(m_commands);
    m_boxCommands->RegisterCommands(m_commands);
    m_find->RegisterCommands(m_commands);
    m_outside->RegisterCommands(m_commands);
    m_optionCommands->RegisterCommands(m_commands);
    m_print->RegisterCommands(m_commands);
    m_editCommands->RegisterCommands(m_commands);
    m_charsetCommands->RegisterCommands(m_commands);
    m_commands.Add(ID_MOVE_PAPER, {QStringLiteral("他へ移す..."), {QKeySequence(Qt::CTRL | Qt::Key_M)},
                                      [this] { return !IsNewPaper(); }, {}, {}, [this] { OnMoveToOther(); }});
    // Every command begins with the composition the user sees going into
    // the paper it was typed in.
    m_commands.SetBeforeRun([this] { m_papers->CommitComposition(); });
    m_menus.Build(menuBar(), m_commands, [this](const QString &why) { m_status->SetStatusText(why); });
}

// ---- the parts' entry points ---------------------------------------------------

BOOL CMainFrame::OpenPaper(int index, BOOL bSelect, BOOL bReopen)
{
    return m_papers->OpenPaper(index, bSelect, bReopen);
}

int CMainFrame::NewPaper(BOOL bUpdateList, BOOL bFocus)
{
    return m_papers->NewPaper(bUpdateList, bFocus);
}

void CMainFrame::ReloadCurrentPaper()
{
    m_papers->ReloadCurrentPaper();
}

int CMainFrame::LeaveBrowserView(int nAction, int *pbBlank)
{
    return m_papers->LeaveBrowserView(nAction, pbBlank);
}

int CMainFrame::SaveCurrentPaper()
{
    return m_papers->SaveCurrentPaper();
}

int CMainFrame::RenameFromHeading(QString &heading, BOOL bRenameCommand, const HTMLCONVERTOPTIONS *options)
{
    return m_papers->RenameFromHeading(heading, bRenameCommand, options);
}

int CMainFrame::MovePaperToBox(int box, BOOL bCopy, BOOL bRenameOnCollision)
{
    return m_papers->MovePaperToBox(box, bCopy, bRenameOnCollision);
}

BOOL CMainFrame::MovePapers(const QStringList &sources, const QString &folder, int boxId, BOOL copy, BOOL rename)
{
    return m_papers->MovePapers(sources, folder, boxId, copy, rename);
}

int CMainFrame::SelectBox(int box, BOOL bSound, BOOL bOpenPaper, BOOL bLeaveSubBox, BOOL bRefresh)
{
    return m_boxes->SelectBox(box, bSound, bOpenPaper, bLeaveSubBox, bRefresh);
}

BOOL CMainFrame::OpenPath(const QString &path, BOOL bAsNewBox)
{
    return m_paths->OpenPath(path, bAsNewBox);
}

void CMainFrame::CreateDefaultBoxes(BOOL bTrashOnly)
{
    m_boxCommands->CreateDefaultBoxes(bTrashOnly);
}

void CMainFrame::MigrateDefaultBoxes()
{
    m_boxCommands->MigrateDefaultBoxes();
}

void CMainFrame::RefreshPaperList()
{
    m_boxes->RefreshPaperList();
}

BOOL CMainFrame::OpenRecent(UINT id)
{
    return m_recentMenu->OpenRecent(id);
}

BOOL CMainFrame::SetViewMode(int mode)
{
    return m_views->SetViewMode(mode);
}

void CMainFrame::SetNextViewMode(int mode)
{
    m_papers->m_nNextViewMode = mode;
}

int CMainFrame::GetViewMode() const
{
    return m_papers->GetViewMode();
}

BOOL CMainFrame::IsViewModeAvailable(int mode, BOOL flag) const
{
    return m_views->IsViewModeAvailable(mode, flag);
}

void CMainFrame::UpdateStatusInfo(int editorFlag)
{
    m_status->UpdateStatusInfo(editorFlag);
}

// ---- showing ---------------------------------------------------------------

void CMainFrame::LoadWindowState(QRect &rect, int &zoom) const
{
    m_window->LoadWindowState(rect, zoom);
}

void CMainFrame::SaveWindowState()
{
    m_window->SaveWindowState();
    if (m_wndDockBar)
        m_wndDockBar->SaveSizes();
}

void CMainFrame::LoadWindow(int startMode, int showCommand)
{
    if (GetCount() == 0 && !LoadTopics())
        CreateDefaultBoxes(FALSE);
    QRect placement = normalGeometry().isValid() ? normalGeometry() : geometry();
    int command = showCommand;
    std::optional<int> storedZoom;
    if (m_bFirstShow) {
        // Space held at start, or a start that died while restoring the
        // layout, falls back to the default layout.
        if (profileInt(kSetting, QStringLiteral("LoadWindow"), 1) != 0 && !m_spaceAtStart.IsDown()) {
            // Cleared while a stored layout is applied: a start that dies
            // here makes the next one use the default layout. Without one
            // there is nothing to guard.
            const auto state = VopaSet::instance().getBinary(kBarState, QStringLiteral("State"));
            if (state || WindowState::HasStoredPlacement())
                __WriteProfileInt(kSetting, QStringLiteral("LoadWindow"), 0);
            if (state)
                restoreState(*state);
            // A layout stored with the list hidden never hides it for good.
            m_wndDockBar->show();
            int zoom = 0;
            LoadWindowState(placement, zoom);
            if (WindowState::HasStoredPlacement())
                storedZoom = zoom;
            if (zoom)
                command = SW_SHOWMAXIMIZED;
        } else {
            CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_LAYOUT));
            SaveWindowState();
        }
        if (profileInt(kSetting, QStringLiteral("LoadWindow"), 0) != 1)
            ClearLayoutGuardAfterFirstPaint();
        m_bFirstShow = 0;
    } else if (command == 0 && isMinimized()) {
        command = SW_SHOWNORMAL;
    }

    switch (startMode) {
    case StartupCommand::NewPaper:
        SelectBox(0, 0, 1, 1, 1);
        RefindTagProgram();
        break;
    case StartupCommand::Continue:
        OpenPath(profileString(kSetting, QStringLiteral("LatestPath")), 0);
        break;
    case StartupCommand::OpenFile: {
        CIVApp *app = CIVApp::instance();
        QString path = app ? app->m_strOpenPath : QString();
        if (path.isEmpty()) {
            path = profileString(kSetting, QStringLiteral("TempOpenPath"));
            __WriteProfileString(kSetting, QStringLiteral("TempOpenPath"), QString());
        }
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
        if (!path.isEmpty() && path != GetPaperPath(CFileSet::kCurrent)) {
            OpenPath(path, 0);
            BringToForeground();
            FocusPaperView();
        }
        if (app)
            app->m_strOpenPath.clear();
        break;
    }
    case StartupCommand::FixedPhrase:
        OpenPath(profileString(kOption, QStringLiteral("TeikeiFile")), 0);
        break;
    default: {
        const int recent = CRecentSet::CommandOfStartMode(startMode);
        if (!recent || !OpenRecent(UINT(recent)))
            SelectBox(0, 0, 1, 1, 1);
        break;
    }
    }

    if (m_settings.m_bTopMost)
        m_window->ApplyTopMost();
    if (!isVisible() || command != 0) {
        // A placement from another day or monitor comes onto a screen of
        // this one; a maximised window's normal placement too, where it
        // goes back to.
        if (storedZoom)
            m_window->ShowPlacement(placement, *storedZoom);
        else
            ScreenFit::SetGeometry(this, placement);
        switch (command) {
        case SW_SHOWMAXIMIZED:
            showMaximized();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            showMinimized();
            break;
        default:
            showNormal();
            break;
        }
    }
    show();
    if (windowTitle() == VopaNames::kFastStartTitle)
        UpdateTitleBar(0);
    BringToForeground();
    FocusPaperView();
    if (startMode == StartupCommand::Continue && m_panes.editor) {
        const int caret = profileInt(kSetting, QStringLiteral("LatestPathSel"), 0);
        if (caret > 0)
            m_panes.editor->SetSel(caret, caret, TRUE);
    }

    if (m_bDockHiddenOnClose) {
        m_wndDockBar->show();
        m_bDockHiddenOnClose = 0;
    }
    FindSubDirHistory(QStringLiteral("Reg"));
    // The input method is switched on for the window as it shows, or off
    // where the option says not to switch it on.
    InputMethodSwitch::SetOpen(this, profileInt(kOption, QStringLiteral("NoIme"), 0) == 0);
}

void CMainFrame::ClearLayoutGuardAfterFirstPaint()
{
    // The guard held, a start that died or a first start: the next start
    // applies the stored layout again, but only once this one has painted
    // it. The write (a durable one) is not work for the first frame to wait
    // for.
    m_bLayoutGuardPending = true;
    AfterFirstPaint::Run(this, [this] { ClearLayoutGuard(); });
}

void CMainFrame::ClearLayoutGuard()
{
    if (std::exchange(m_bLayoutGuardPending, false))
        __WriteProfileInt(kSetting, QStringLiteral("LoadWindow"), 1);
}

bool CMainFrame::BringToForeground()
{
    m_window->BringToForeground();
    return true;
}

void CMainFrame::ActivateOpenMessage()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->parentWidget() && modal->parentWidget()->window() == this) {
        modal->raise();
        modal->activateWindow();
    }
}

void CMainFrame::FocusPaperView()
{
    m_viewCommands->FocusPaperView();
}

void CMainFrame::UpdateTitleBar(BOOL bDocTitle)
{
    m_window->UpdateTitleBar(bDocTitle);
}

int CMainFrame::DockBarStep() const
{
    if (!m_wndDockBar)
        return 0;
    return m_wndDockBar->width() + style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
}

void CMainFrame::ApplyListDockFeatures()
{
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    if (profileInt(kOption, QStringLiteral("CloseBtn"), 0) == 1 && !m_wndDockBar->isFloating())
        features |= QDockWidget::DockWidgetClosable;
    m_wndDockBar->setFeatures(features);
    m_wndDockBar->PlaceCloseButton();
}

bool CMainFrame::IsDockBarDocked() const
{
    return m_wndDockBar && m_wndDockBar->isVisible() && !m_wndDockBar->isFloating();
}

// ---- private messages --------------------------------------------------------

bool CMainFrame::event(QEvent *event)
{
    // The backing store's set-up goes to the display server as the first
    // paint begins, not with its end.
    if (event->type() == QEvent::Paint && !std::exchange(m_bPaintedOnce, true))
        DisplayConnection::SendQueued();
    // Brought up while a message of its own waits for its answer, the
    // window hands the keyboard to that message, which it is blocked by.
    if (event->type() == QEvent::WindowActivate)
        ActivateOpenMessage();
    if (event->type() == QEvent::WindowStateChange)
        m_window->OnStateChange(static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized,
                                isMinimized());
    if (event->type() != WindowMessageEvent::eventType())
        return QMainWindow::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    if (HoldForWork(*message))
        return true;
    message->setResult(DefWindowProc(message->message(), message->wParam(), message->lParam(), message->data(),
                                     message->foreign()));
    return true;
}

bool CMainFrame::HoldForWork(WindowMessageEvent &message)
{
    // The work's own messages, and a question of the version, answer now.
    if (!WorkUnderWay::Runs() || (message.sent() && !message.foreign())
        || message.message() == WM_VOPA_QUERYVERSION)
        return false;
    // A close (the capture station's key, the program's own close posted
    // meanwhile) stops the work first; a paper handed over waits for it.
    if (message.message() == WM_CLOSE || (message.message() == WM_SYSCOMMAND && message.wParam() == SC_CLOSE)) {
        HoldCloseForWork();
        return true;
    }
    // Taken: the sender hears so now, as the frame would answer it.
    message.setResult(message.message() == WM_COPYDATA ? 1 : 0);
    WorkUnderWay::AfterWork(this, [this, number = message.message(), wParam = message.wParam(),
                                   lParam = message.lParam(), data = message.data(), foreign = message.foreign()] {
        DefWindowProc(number, wParam, lParam, data, foreign);
    });
    return true;
}

bool CMainFrame::HoldTimerForWork(int id)
{
    if (!WorkUnderWay::Runs())
        return false;
    // A timer firing again meanwhile runs once.
    if (m_heldTimers.insert(id).second) {
        WorkUnderWay::AfterWork(this, [this, id] {
            m_heldTimers.erase(id);
            if (m_timers.count(id))
                OnTimer(id);
        });
    }
    return true;
}

bool CMainFrame::HoldCloseForWork()
{
    if (!WorkUnderWay::Runs())
        return false;
    WorkUnderWay::Stop();
    if (!std::exchange(m_bCloseHeld, true)) {
        WorkUnderWay::AfterWork(this, [this] {
            m_bCloseHeld = false;
            close();
        });
    }
    return true;
}

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data, bool foreign)
{
    // Another program reaches only its own messages, and only with numbers.
    if (foreign && !kForeignMessages.contains(message))
        return 0;

    switch (message) {
    case WM_VOPA_LOADER1DONE:
    case WM_VOPA_LOADER2DONE:
        m_papers->OnLoaderDone(message, wParam);
        return 0;
    case WM_VOPA_SAVEDONE:
        m_papers->OnSaveDone(wParam);
        return 0;
    case WM_VOPA_RECENTCHANGED:
        AddRecentToDateIndex();
        return 0;
    case WM_VOPA_LABELDIALOG:
        m_paperCommands->ShowLabelDialog();
        return 0;
    case WM_VOPA_SHELLOPEN:
        m_paperCommands->OnShellOpen(wParam == WaitUnlockThread::kTimedOut);
        return 0;
    case WM_VOPA_BLANKBROWSER:
        m_papers->ShowFileInBrowser(QStringLiteral("about:blank"));
        return 0;
    case WM_COPYDATA:
        // The feed fetcher's status: the low 16 bits of dwData as a signed code.
        if (qint16(lParam & 0xFFFF) == -1)
            BuildRssListPage(data);
        return 1;
    case WM_VOPA_DOCKFRAME:
        if (m_settings.m_bF4Old && wParam == 0)
            return 0;
        OnDockFrame(wParam, lParam);
        return 0;
    case WM_VOPA_RELOADPAPER:
        ReloadCurrentPaper();
        return 0;
    case WM_VOPA_SHOWMODE:
        LoadWindow(int(qMin<WPARAM>(wParam, 0x7fffffff)), sanitizeShowCommand(lParam));
        return 0;
    case WM_VOPA_TAGSRELOAD:
        m_bKeepActive = 1;
        LoadTags();
        ShowTags();
        FocusPaperView();
        m_bKeepActive = 0;
        return 0;
    case WM_VOPA_PLAYDROPSOUND:
        CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_DROP));
        return 0;
    case WM_VOPA_FOLDERCHANGED:
        m_boxes->OnFolderChanged(wParam);
        return 0;
    case WM_VOPA_DEFERREDACTION:
        m_papers->RunDeferredAction(lParam);
        return 0;
    case WM_VOPA_ADDONRELOAD:
        m_outside->ReloadAddOns();
        return 0;
    case WM_VOPA_OPENOPTIONS:
        OnOpenOptions();
        return 0;
    case WM_VOPA_TAGSRESET:
        RemoveAllTags();
        LoadTags();
        return 0;
    case WM_VOPA_TAGCHANGED:
        m_boxes->OnTagChanged(int(wParam));
        return 0;
    case WM_VOPA_READPENDINGMHT:
        m_papers->Html().OnReadPendingMht();
        return 0;
    case WM_VOPA_CONVMESSAGE:
        m_charsetCommands->ShowConvMessage(QString::fromUtf8(data));
        return 0;
    case WM_VOPA_QUERYVERSION:
        return kVopaVersion;
    case WM_SETFOCUS:
        FocusPaperView();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE)
            close();
        return 0;
    default:
        return 0;
    }
}

void CMainFrame::OnDockFrame(WPARAM wParam, LPARAM lParam)
{
    // Window geometries are in screen coordinates here, so no work-area
    // offset is added; the window is only kept on the screen, and never
    // grows wider than it.
    const QScreen *screen = this->screen();
    QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    const int step = DockBarStep();
    if (m_settings.m_bF4Old) {
        switch (wParam) {
        case 1: r.setRight(r.right() - step); break;
        case 2: r.setRight(r.right() + step); break;
        case 3: r.setLeft(r.left() + step); break;
        case 4: r.setLeft(r.left() - step); break;
        default: break;
        }
    }
    const int screenWidth = screen ? screen->geometry().width() : r.width();
    const int width = std::min(r.width(), screenWidth);
    const int height = r.height();
    if (r.right() >= screenWidth)
        r.moveLeft(screenWidth - width);
    if (r.left() < 0)
        r.moveLeft(0);
    if (isMaximized()) {
        // Kept for when the window is restored.
        m_window->PlaceAsAsked(QRect(r.topLeft(), QSize(width, height)));
        showMaximized();
        return;
    }
    m_panes.child->m_bRelayout = int(lParam);
    m_panes.child->m_bDockAdjust = 0;
    m_window->PlaceAsAsked(QRect(r.topLeft(), QSize(width, height)));
    m_panes.child->m_bDockAdjust = 1;
    m_panes.child->m_bRelayout = 1;
}

void CMainFrame::OnOpenOptions()
{
    if (isMinimized())
        showNormal();
    BringToForeground();
    ShowOptionsDialog(3);
}

// ---- timers ------------------------------------------------------------------

void CMainFrame::SetTimer(int id, int ms)
{
    KillTimer(id);
    m_timers[id] = startTimer(ms);
}

void CMainFrame::KillTimer(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CMainFrame::timerEvent(QTimerEvent *event)
{
    for (const auto &[id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            if (!HoldTimerForWork(id))
                OnTimer(id);
            return;
        }
    }
    QMainWindow::timerEvent(event);
}

void CMainFrame::OnTimer(int id)
{
    switch (id) {
    case FrameHost::kAutoSaveTimer:
        // While the open paper's file is away for a moment the pause's save
        // waits (the timer runs on): it would make a new paper where the
        // other program is about to write the file again.
        if (!m_boxes->AwaitsOpenPaper())
            m_papers->OnSaveTimer();
        break;
    case FrameHost::kOwnChangeTimer:
    case FrameHost::kRenameTimer:
    case FrameHost::kSavingTimer:
    case FrameHost::kPaperGoneTimer:
        m_boxes->OnTimer(id);
        break;
    case FrameHost::kFastStartTimer:
        KillTimer(id);
        if (!isVisible()) {
            OnDestroy();
            emit frameClosed();
        }
        break;
    case FrameHost::kDateTimer: {
        KillTimer(id);
        const QString today = DayStamp(QDateTime::currentDateTime());
        if (today != m_strToday && profileInt(kOption, QStringLiteral("Rennowdate"), 1)) {
            if (!FindWindow(VopaNames::kRennowClass))
                CIVApp::StartProgram(VopaNames::kRennowProgram,
                                     {VopaSwitches::kRennowVersion + VopaNames::kEdition});
            m_strToday = today;
        }
        SetTimer(FrameHost::kDateTimer, 60000);
        break;
    }
    default:
        KillTimer(id);
        break;
    }
}

// ---- activation ----------------------------------------------------------------

void CMainFrame::PostToTagProgram(UINT message, WPARAM wParam)
{
    if (const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass))
        PostMessage(tag, message, wParam, 0);
}

void CMainFrame::OnActivateApp(bool active)
{
    const WPARAM flag = active ? 1 : 0;
    PostToTagProgram(WM_VOPA_TAGACTIVATE, flag);
    if (const WindowId rennow = FindWindow(VopaNames::kRennowClass))
        PostMessage(rennow, WM_VOPA_UPDATEACTIVATE, flag, 0);
    if (const WindowId marlisk = FindWindow(VopaNames::kMarliskClass))
        PostMessage(marlisk, WM_VOPA_CONVACTIVATE, flag, 0);

    // Looked up after the work before it: the page's save waits for the
    // browser, and the list read again meanwhile holds new records.
    const auto currentPaper = [this] {
        return CFileSet::GetCurSel() >= 0 ? GetFileData(CFileSet::kCurrent) : nullptr;
    };
    if (!active) {
        SaveCurrentPaper();
        if (const FILEDATA *paper = currentPaper()) {
            m_strActivePath = paper->path;
            m_ftActiveWrite = paper->lastWrite;
        }
        return;
    }
    m_boxes->OnWindowActive();
    // The pause's write of a large paper may still run: the file is ours
    // again only once it has landed.
    m_papers->FinishBackgroundSave();
    FILEDATA *paper = currentPaper();
    if (!paper || m_ftActiveWrite.dwHighDateTime == 0 || IsOfficeExt(paper->ext))
        return;
    FILETIME now = FileTime::toLocal(FileAttributes::lastWriteTime(paper->path));
    now.dwLowDateTime &= ~DWORD(0xF);
    // Only another program's change is read in: the pause's save written
    // while the window was inactive leaves the editor, which is ahead of
    // the file or as it is, alone. Another file put in its place with an
    // older time is a change too.
    const bool changed = (now.value() > m_ftActiveWrite.value() && !IsAsLastSeen(paper->path))
        || IsChangedElsewhere(paper->path);
    if (paper->path == m_strActivePath && changed) {
        paper->lastWrite = now;
        PostWindowMessage(this, WM_VOPA_RELOADPAPER);
        m_ftActiveWrite = FILETIME();
        m_strActivePath.clear();
    }
}

// ---- closing -------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (m_bClosed || HoldCloseForWork() || CloseWaitsForPage() || !OnClose()) {
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
    emit frameClosed();
}

void CMainFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_endpoint)
        m_endpoint->setVisible(true);
}

void CMainFrame::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A minimised window still counts as visible, as other programs ask it.
    if (m_endpoint)
        m_endpoint->setVisible(isVisible());
}

void CMainFrame::focusInEvent(QFocusEvent *event)
{
    QMainWindow::focusInEvent(event);
    FocusPaperView();
}

bool CMainFrame::CloseWaitsForPage()
{
    IWebBrowser *browser = m_papers->MainBrowser();
    if (!browser || !browser->IsWaitedFor())
        return false;
    if (!std::exchange(m_bCloseAfterWait, true)) {
        QTimer::singleShot(kCloseAfterWaitMs, this, [this] {
            m_bCloseAfterWait = false;
            close();
        });
    }
    return true;
}

bool CMainFrame::OnClose()
{
    // What the paper road says from here on is read before the window goes,
    // which would take a notice with it.
    m_papers->m_bWindowClosing = true;
    const bool closes = MayClose();
    m_papers->m_bWindowClosing = false;
    if (!closes)
        return false;
    if (!m_bNoLayoutSave && m_wndDockBar->isVisible() && m_wndDockBar->isFloating()) {
        m_wndDockBar->hide();
        m_bDockHiddenOnClose = 1;
    }
    if (m_panes.editor)
        m_panes.editor->SetText(QString());
    ClearPapers();
    emit paperListChanged(ListChange::NewCount);
    RemoveAllTopics();
    m_boxes->StopWatchThread();
    m_boxes->m_watch.Clear();
    PruneRememberedSelections();
    if (const WindowId addOn = FindWindow(QString(), VopaNames::kAddOnSettingsTitle))
        PostMessage(addOn, WM_CLOSE);

    // The tag program goes with the last main window, unless it is to stay
    // with Dadided.
    const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass);
    const bool keepTag = profileInt(kOption, QStringLiteral("KeepTag"), 0);
    if (tag && (!keepTag || !FindWindow(QString(), VopaNames::kDadidedTitle))) {
        const QList<WindowId> frames = FindWindows(VopaNames::kFrameClass);
        const bool another = std::any_of(frames.begin(), frames.end(), [this](WindowId w) { return w != windowId(); });
        if (!another)
            PostMessage(tag, WM_CLOSE);
    } else if (tag) {
        PostMessage(tag, WM_VOPA_TAGACTIVATE, 0, 0);
    }

    // Fast start: stay hidden for a while so that the next start is instant
    // (not when the session ends).
    if (!SessionEnd::IsEnding() && profileInt(kOption, QStringLiteral("SyncTask"), 0)
        && NamedBlock::readWindowId(VopaNames::kDadidedMap)
        && !FindWindow(QString(), VopaNames::kFastStartTitle)) {
        SetTimer(FrameHost::kFastStartTimer, 300000);
        hide();
        setWindowTitle(VopaNames::kFastStartTitle);
        return false;
    }
    return true;
}

bool CMainFrame::MayClose()
{
    const PaperRoad::Leaving leaving = m_papers->AskToLeavePaper();
    if (leaving == PaperRoad::Leaving::Stays)
        return false;
    // A page still being printed in the background is printed before the
    // window goes.
    if (IWebBrowser *browser = m_papers->MainBrowser())
        browser->FinishPrint();
    // A page whose typing the user let go is not written again as the
    // browser is left: the question said why it cannot be.
    if (leaving == PaperRoad::Leaving::Goes && LeaveBrowserView(DEFERREDACTION::Close))
        return false;
    if (!IsNewPaper())
        m_papers->m_strPathBefore = GetPaperPath(CFileSet::kCurrent);
    WriteClosingSettings();
    // Settings the disk refused: the user may stay, to make room and close
    // again; they are kept meanwhile.
    if (!m_unwrittenSettings->MayClose()) {
        FindSubDirHistory(QStringLiteral("Reg"));
        return false;
    }
    // Only now is the close sure: the typing let go goes with the window.
    if (leaving == PaperRoad::Leaving::GoesWithoutTyping)
        m_papers->LetTypingGo();
    m_papers->LeaveUnsavedPaper();
    return true;
}

void CMainFrame::WriteClosingSettings()
{
    VopaSet::Batch batch;
    if (!IsNewPaper()) {
        RememberSelection(m_papers->SelectionEnd());
        __WriteProfileString(kSetting, QStringLiteral("LatestPath"), m_papers->m_strPathBefore);
        __WriteProfileInt(kSetting, QStringLiteral("LatestPathSel"), m_papers->SelectionEnd());
    }
    __WriteProfileString(kSetting, QStringLiteral("PathBefore"), m_papers->m_strPathBefore);
    if (m_bNoLayoutSave)
        return;
    VopaSet::instance().writeBinary(kBarState, QStringLiteral("State"), saveState());
    __WriteProfileInt(QStringLiteral("Window\\Binder"), QStringLiteral("Aline"), m_panes.child->m_nDockSide);
    SaveWindowState();
    if (m_panes.list)
        m_panes.list->SaveColumnLayout();
    AddSubDirHistory(QStringLiteral("Reg"));
    __WriteProfileInt(QStringLiteral("Window\\Attach"), QStringLiteral("Aline"), m_settings.m_nAttachAline);
    __WriteProfileInt(kOption, QStringLiteral("EditLink"), m_settings.m_bEditLink);
}

bool CMainFrame::IsHiddenForFastStart() const
{
    return IsTimerRunning(FrameHost::kFastStartTimer) && !isVisible();
}

bool CMainFrame::EndWithSession()
{
    if (m_bClosed)
        return true;
    // Hidden for a fast start, its close has run: it ends as timer 6 ends it.
    if (IsHiddenForFastStart()) {
        KillTimer(FrameHost::kFastStartTimer);
        OnDestroy();
        emit frameClosed();
        return true;
    }
    // Closed once the browser has let go of a document, or has answered (a
    // deferred close).
    if (close() || m_bCloseAfterWait || m_papers->PendingAction().nAction == DEFERREDACTION::Close)
        return true;
    // Told once the program answers for the user no more; the tries that
    // follow it tell nothing new.
    if (!std::exchange(m_bToldEndRefused, true))
        QTimer::singleShot(0, this, [this] { Prompt::Notice(this, Prompt::WarningIcon, LoadString(IDS_END_REFUSED_TYPING)); });
    return false;
}

void CMainFrame::KeepWithoutDisplay()
{
    // Closed, or hidden for a fast start: its close wrote all there was.
    if (m_bClosed || IsHiddenForFastStart())
        return;
    // The input method and the page's engine need the display: the typing
    // the editor holds is written, and the settings of a close.
    m_papers->SavePendingTyping();
    if (!IsNewPaper())
        m_papers->m_strPathBefore = GetPaperPath(CFileSet::kCurrent);
    WriteClosingSettings();
}

void CMainFrame::OnDestroy()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    SyncFixedPhraseFile();
    __WriteProfileInt(QStringLiteral("Version"), QStringLiteral("Number"), 2970);
    __WriteProfileInt(kSetting, QStringLiteral("TopMost"), m_settings.m_bTopMost);
    BackupBrowser::Backups(*this, *this).Purge();
    PruneAccessTimes();
    for (const auto &[id, qtId] : m_timers)
        killTimer(qtId);
    m_timers.clear();
    m_boxes->StopWatchThread();
    m_papers->StopLoaderThreads();
    m_find->DestroyDialog();
    // A closed frame is no longer there for a new start to hand over to.
    if (m_endpoint)
        m_endpoint->unregister();
}

namespace {

// The settings "limit" of the pruning: now as a local FILETIME with its low
// half cleared and about three days taken off its high half.
DWORD pruneLimit()
{
    return FileTime::toLocal(FileTime::now()).dwHighDateTime - 600;
}

std::optional<DWORD> highTimeValue(const QString &section, const QString &key)
{
    const auto value = VopaSet::instance().value(section, key);
    if (!value)
        return std::nullopt;
    if (value->type == VopaSet::Dword)
        return value->dword;
    if (value->bytes.size() >= 4)
        return qFromLittleEndian<quint32>(value->bytes.constData());
    return std::nullopt;
}

} // namespace

void CMainFrame::PruneRememberedSelections()
{
    const QString section = QStringLiteral("RecentSel2");
    const bool keep = profileInt(kOption, QStringLiteral("SaveSel"), 0) != 0;
    const DWORD limit = pruneLimit();
    VopaSet::Batch batch;
    const QStringList keys = VopaSet::instance().keys(section);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        if (!it->startsWith(QLatin1String("00Time")))
            continue;
        const std::optional<DWORD> stored = highTimeValue(section, *it);
        if (!keep || !stored || *stored <= limit) {
            VopaSet::instance().removeValue(section, *it);
            VopaSet::instance().removeValue(section, it->mid(6));
        }
    }
}

void CMainFrame::PruneAccessTimes()
{
    const DWORD limit = pruneLimit();
    const QString access = QStringLiteral("Access");
    VopaSet::Batch batch;
    const QStringList keys = VopaSet::instance().keys(access);
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const std::optional<DWORD> stored = highTimeValue(access, *it);
        if (stored && *stored <= limit)
            VopaSet::instance().removeValue(access, *it);
    }
}

void CMainFrame::SyncFixedPhraseFile()
{
    const QString name = LoadString(IDS_FIXED_PHRASE_FILE);
    const QString source = profileString(kOption, QStringLiteral("TeikeiFile")) + QLatin1Char('/') + name;
    if (m_papers->m_strPathBefore != source || !QFileInfo::exists(source))
        return;
    const QString target = OptionsHandOff::FixedPhraseBackupPath(profileString(kOption, QStringLiteral("Teikei")),
                                                                  GetDefaultDataFolder(FALSE));
    if (target == source)
        return;
    AtomicFile::copyOwn(source, target, true);
}

// ---- roads that later commands fill in ---------------------------------------

void CMainFrame::BuildRssListPage(const QByteArray &feed)
{
    m_feedPage->Build(FeedListPage::FeedFileOf(feed));
}

QString CMainFrame::LoadLangString(UINT id)
{
    return LoadString(int(id)).left(259);
}

BOOL CMainFrame::IsSupportedCharset(const QString &name)
{
    return PaperLoader::IsSupportedCharset(name);
}
void CMainFrame::AddRecentToDateIndex()
{
    m_listCommands->AddRecentToDateIndex();
}

void CMainFrame::ShowOptionsDialog(int page)
{
    m_optionCommands->ShowOptionsDialog(page);
}

QString CMainFrame::FormatDateString(const QString &format) const
{
    return ChosenDate::FormatDateString(Now(), DateFormat::Names::C, format);
}
