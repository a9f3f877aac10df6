/*
 * The resident station window: it opens an IPC endpoint, keeps a tray icon with a command menu and
 * answers the window messages of the other programs and the hook program. event() hands each
 * WindowMessageEvent to WindowProc, which drops foreign messages outside ForeignMessages and
 * routes the rest to handlers or to the capture sequence. Box choice goes through CSelectDlg with
 * a ScreenLockWnd over the source window, lifted when a box comes back. OnDestroy runs once, from
 * close or the destructor, and unregisters the endpoint before ending the helper windows and the
 * hook program.
 */
#include "dadided/CMainWnd.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "dadided/CMessageBox.h"
#include "dadided/NoticePost.h"
#include "dadided/CSelectDlg.h"
#include "dadided/BridgeDesktop.h"
#include "dadided/StationCapture.h"
#include "dadided/TimerClock.h"
#include "platform/gui/Prompt.h"
#include "dadided/DadidedRecentList.h"
#include "dadided/ScreenLockWnd.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QProcess>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <limits>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kOption = QStringLiteral("Option");

// The image path the clipping tool hands over: a path, never more.
constexpr qsizetype kMaxCopyData = 8192;
// How long a started program has to show its window, and the hook program
// to go when it is told to stop.
constexpr int kStartWaitMs = 5000;
constexpr int kStopWaitMs = 2000;
// Why the hot keys failed where the station reaches no X server.
constexpr int kNoX11DisplayText = 61342;

// The options window's title; while a window with it is open, the new-paper, recent-paper and
// capture-settings commands do nothing.
QString optionsTitle()
{
    return LoadString(61335);
}

QIcon programIcon()
{
    // The desktop theme's editor icon, or the style's file icon where the theme has none.
    const QIcon themed = QIcon::fromTheme(QStringLiteral("accessories-text-editor"));
    return themed.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : themed;
}

} // namespace

// The capture sequence gets a real timer clock and desktop bridge; SetCapture can replace it
// whole.
CMainWnd::CMainWnd(bool oneShot)
    : m_bOneShot(oneShot)
    , m_capture(std::make_unique<StationCapture>(*this, std::make_unique<TimerClock>(), std::make_unique<BridgeDesktop>()))
{
    setWindowTitle(VopaNames::kDadidedTitle);
}

CMainWnd::~CMainWnd()
{
    OnDestroy();
}

void CMainWnd::SetCapture(std::unique_ptr<CaptureSequence> capture)
{
    m_capture = std::move(capture);
}

WindowId CMainWnd::windowId() const
{
    return m_endpoint ? m_endpoint->id() : 0;
}

const QSet<UINT> &CMainWnd::ForeignMessages()
{
    // Never WM_VOPA_QUERYFOREGROUND, whose lParam is an address here.
    static const QSet<UINT> messages = [] {
        // Built once on first use; the six hot-key messages are consecutive, so their range is
        // added in a loop.
        QSet<UINT> set{WM_VOPA_DADIDEDEXIT,  WM_VOPA_RELOADHOTKEYS, WM_VOPA_DROPWINDOW,    WM_VOPA_DROPDATA,
                       WM_VOPA_ASKSAVEFORMAT, WM_VOPA_IMAGERECEIVED, WM_VOPA_RELOADCHARSET, WM_COPYDATA,
                       WM_VOPA_HOOKERWINDOW,  WM_CLOSE};
        for (UINT m = WM_VOPA_HOTKEY1; m <= WM_VOPA_HOTKEY6; ++m)
            set.insert(m);
        return set;
    }();
    return messages;
}

bool CMainWnd::Create()
{
    m_endpoint = new IpcEndpoint(QString(), VopaNames::kDadidedTitle, this, this);
    // The same set that WindowProc checks is given to the endpoint.
    m_endpoint->setAcceptedMessages(ForeignMessages());

    if (!LoadTrayList()) {
        // No boxes yet: the main program makes the first ones. The list is
        // read again before each use.
        QProcess boxes;
        const QString vopa = ProgramPath(VopaNames::kVopaProgram);
        // The station blocks here, up to 5 s for the program to start and 30 s for it to finish; a
        // missing or non-executable program is skipped.
        if (QFileInfo(vopa).isExecutable()) {
            boxes.start(vopa, {VopaSwitches::kInitBoxes});
            if (boxes.waitForStarted(kStartWaitMs))
                boxes.waitForFinished(30000);
        }
    }
    // A one-shot station has no tray icon and shows no warning.
    if (!m_bOneShot)
        AddTrayIcon();
    // The hot keys need the X server; without it (a native Wayland start
    // with no XWayland to reach) the station runs without them, and says why.
    if (!m_bOneShot && !DesktopBridge::instance().isSupported())
        DadidedMessageBox(61264, Prompt::WarningIcon, kNoX11DisplayText);
    return true;
}

void CMainWnd::AddTrayIcon()
{
    auto *menu = new QMenu(this);
    // Rebuilt on each opening so the keys, boxes and recent papers are current; the source window
    // is recorded before the menu opens, and the built actions move into this lasting menu before
    // the temporary one is deleted later.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        RememberCaptureSource();
        menu->clear();
        QMenu *fresh = BuildTrayMenu();
        const QList<QAction *> actions = fresh->actions();
        for (QAction *action : actions) {
            action->setParent(menu);
            menu->addAction(action);
        }
        menu->setDefaultAction(fresh->defaultAction());
        fresh->deleteLater();
    });
    m_trayIcon = new QSystemTrayIcon(programIcon(), this);
    m_trayIcon->setToolTip(LoadString(61322).left(127));
    m_trayIcon->setContextMenu(menu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain activation (Trigger) starts a new paper; the commands open through the context
        // menu.
        if (reason == QSystemTrayIcon::Trigger)
            OnNewPaper();
    });
    m_trayIcon->show();
}

QMenu *CMainWnd::BuildTrayMenu()
{
    LoadTrayList();
    const HookKeyTable::Table keys = HookKeyTable::LoadHookKeys();
    auto *menu = new QMenu(this);
    const auto add = [&](int id, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    // The key entry index: 0 new paper, 3 continue, 1 fixed phrases, 2 capture; the label with its
    // key text is cut to 50 characters.
    const auto keyed = [&](int id, int entry) {
        return (LoadString(id) + HookKeyTable::KeyText(keys[size_t(entry)])).left(50);
    };

    menu->setDefaultAction(add(ID_NEW_PAPER, keyed(ID_NEW_PAPER, 0)));
    add(ID_CONTINUE, keyed(ID_CONTINUE, 3));
    menu->addSeparator();
    add(ID_FIXED_PHRASES, keyed(ID_FIXED_PHRASES, 1));
    add(ID_CAPTURE, keyed(ID_CAPTURE, 2));
    menu->addSeparator();
    DadidedRecentList recent;
    // A slot without a recent paper still gets an action, labelled only with its number n, which
    // is 1 for ID_RECENT_FIRST.
    for (int id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id) {
        const int n = id - ID_RECENT_FIRST + 1;
        QString title;
        QString place;
        if (!recent.GetRecentMenuText(id, title, place, *this)) {
            add(id, QString::number(n));
            continue;
        }
        if (title.size() >= 25)
            title = title.left(25);
        // The ampersand makes the digit the mnemonic, and the tab moves the bracketed place into
        // the shortcut column, e.g. "&2 Notes\t[Inbox]"; longer titles keep their first 25
        // characters.
        add(id, QStringLiteral("&%1 %2\t[%3]").arg(n).arg(title, place));
    }
    menu->addSeparator();
    add(ID_CLEAR_HISTORY, QStringLiteral("最近使った紙の履歴削除"));
    menu->addSeparator();
    add(ID_NEW_BOOKMARK, QStringLiteral("新しくしおりを作る"));
    menu->addSeparator();
    add(ID_CAPTURE_SETTINGS, QStringLiteral("取り込みの設定..."));
    add(ID_EXIT, QStringLiteral("Vopa 常駐の終了"));
    return menu;
}

void CMainWnd::RememberCaptureSource()
{
    if (const auto active = DesktopBridge::instance().activeWindow())
        m_hCaptureSource = active->window;
}

QString CMainWnd::ForegroundClass() const
{
    const auto active = DesktopBridge::instance().activeWindow();
    return active ? active->windowClass : QString();
}

void CMainWnd::SendToMainFrame(UINT message, WPARAM wParam, const QStringList &arguments, bool toggle)
{
    const QList<WindowId> frames = FindWindows(VopaNames::kFrameClass);
    // The main program in front: a toggling request closes it.
    const auto active = DesktopBridge::instance().activeWindow();
    // RECENTCHANGED never toggles, and an unknown process id (0) never matches.
    if (toggle && message != WM_VOPA_RECENTCHANGED && active && active->pid != 0) {
        for (WindowId frame : frames) {
            if (GetWindowProcessId(frame) == active->pid) {
                PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
                return;
            }
        }
    }
    // value(0) gives 0 when no frame exists. The first frame is reused unless MultiWnd is on and
    // that frame is visible: with MultiWnd 1 and a visible frame, a new process is started with
    // the arguments instead, while a hidden frame is always reused.
    const WindowId frame = frames.value(0);
    if (frame && (__GetProfileInt(kOption, QStringLiteral("MultiWnd"), 0) == 0 || !IsWindowVisible(frame))) {
        PostMessage(frame, message, wParam, 0);
        return;
    }
    StartProgram(VopaNames::kVopaProgram, arguments);
}

void CMainWnd::OnCommand(int id)
{
    // Capture commands go to the capture sequence; ID_EXIT closes the window, which runs OnDestroy
    // through event().
    switch (id) {
    case ID_NEW_PAPER:
        OnNewPaper();
        return;
    case ID_CONTINUE:
        OnContinueEdit();
        return;
    case ID_FIXED_PHRASES:
    case ID_CAPTURE:
    case ID_CAPTURE_TEXT:
    case ID_FREE_TEXT:
        m_capture->OnCommand(id);
        return;
    case ID_CLEAR_HISTORY:
        OnClearHistory();
        return;
    case ID_NEW_BOOKMARK:
        OnNewBookmark();
        return;
    case ID_CAPTURE_SETTINGS:
        OnCaptureSettings();
        return;
    case ID_EXIT:
        close();
        return;
    default:
        // Any other id counts only within the recent-paper range.
        if (id >= ID_RECENT_FIRST && id <= ID_RECENT_LAST)
            OnRecentPaper(id);
        return;
    }
}

void CMainWnd::OnNewPaper()
{
    if (!FindWindow(QString(), optionsTitle()))
        SendToMainFrame(WM_VOPA_SHOWMODE, 0, {}, true);
}

void CMainWnd::OnContinueEdit()
{
    SendToMainFrame(WM_VOPA_SHOWMODE, 10, {VopaSwitches::kContinue}, true);
}

void CMainWnd::OnRecentPaper(int id)
{
    if (FindWindow(QString(), optionsTitle()))
        return;
    // Slots are 1-based: ID_RECENT_FIRST + 2 gives 3, sent as wParam and in the start switch; a
    // recent paper never toggles.
    const int n = id - ID_RECENT_FIRST + 1;
    SendToMainFrame(WM_VOPA_SHOWMODE, WPARAM(n), {VopaSwitches::RecentSwitch(n)}, false);
}

void CMainWnd::OnClearHistory()
{
    if (DadidedMessageBox(61307, Prompt::QuestionIcon) != Prompt::Ok)
        return;
    {
        VopaSet &settings = VopaSet::instance();
        // The batch groups the removals and ends with this block, before the notice; each slot n
        // loses the keys n, nD and nP.
        VopaSet::Batch batch(settings);
        for (int n = 0; n < DadidedRecentList::kCount; ++n) {
            for (const QString &suffix : {QString(), QStringLiteral("D"), QStringLiteral("P")})
                settings.removeValue(QStringLiteral("Recent"), QString::number(n) + suffix);
        }
    }
    DadidedMessageBox(61281, Prompt::InformationIcon);
}

void CMainWnd::OnNewBookmark()
{
    WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass);
    if (!tag && StartProgram(VopaNames::kTagProgram))
        tag = WaitForWindow(VopaNames::kTagClass, VopaNames::kTagClass, kStartWaitMs);
    PostMessage(tag, WM_VOPA_TAGBOOKMARK, 0, 0);
}

void CMainWnd::OnCaptureSettings()
{
    // An open options window of that title already shows the capture page.
    if (FindWindow(QString(), optionsTitle()))
        return;
    if (const WindowId frame = FindWindow(VopaNames::kFrameClass)) {
        PostMessage(frame, WM_VOPA_OPENOPTIONS, 0, 0);
        return;
    }
    StartProgram(VopaNames::kVopaProgram, {VopaSwitches::kOption});
}

Prompt::Answer CMainWnd::DadidedMessageBox(int stringId, Prompt::Icon icon, int detailId)
{
    // Only a question returns the user's answer; every other icon returns Ok after showing the
    // message, with a detail text only for a non-zero detailId.
    if (icon == Prompt::QuestionIcon)
        return Prompt::Question(nullptr, LoadString(stringId), Prompt::OkCancel, Prompt::Ok, icon, LoadString(57344));
    Prompt::Message(nullptr, icon, LoadString(stringId), LoadString(57344), detailId ? LoadString(detailId) : QString());
    return Prompt::Ok;
}

void CMainWnd::ShowDadidedMessage(bool success, const QString &text, const QString &detail, const QString &path,
                                  int afterShownMs)
{
    NOTICEDATA notice;
    // An empty text falls back to the standard success or failure text.
    notice.text = !text.isEmpty() ? text : LoadString(success ? 61313 : 61314);
    notice.detail = detail;
    notice.path = path;
    notice.success = success ? 1 : 0;
    // Encoded and posted with the delay unchanged.
    NoticePost::Post(notice.Encode(), afterShownMs);
}

bool CMainWnd::SetScreenLock(bool lay)
{
    if (!lay) {
        delete m_screenLock;
        return true;
    }
    DesktopBridge &bridge = DesktopBridge::instance();
    // Without an active window there is nothing to cover, and false is returned with no cover
    // laid; otherwise any old cover is replaced by one over the active window's frame.
    std::optional<DesktopBridge::WindowInfo> source = bridge.activeWindow();
    if (!source)
        return false;
    delete m_screenLock;
    m_screenLock = new ScreenLockWnd(source->frame);
    m_screenLock->show();
    return true;
}

void CMainWnd::OpenBoxChooser(UINT pendingMessage)
{
    // The cover comes first, any earlier chooser is deleted, and the pending message is kept in
    // the new one for when a box is chosen; WindowProc lifts the cover when a capture message
    // arrives with a non-zero wParam.
    SetScreenLock(true);
    delete m_pSelectDlg;
    m_pSelectDlg = new CSelectDlg(*this);
    m_pSelectDlg->SetPendingMessage(pendingMessage);
    m_pSelectDlg->Open();
}

void CMainWnd::InstallHookKeys()
{
    // The hook program grabs the keys; it reads the same table from the one
    // settings store.
    PostMessage(Hooker(), WM_COMMAND, ID_HOOKER_RELOADKEYS, LPARAM(windowId()));
}

WindowId CMainWnd::Hooker() const
{
    // The handle the hook program reported, else one found by its class and title.
    return m_hHookerWnd ? m_hHookerWnd : FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle);
}

void CMainWnd::StartLowLevelHooker()
{
    const QString program = ProgramPath(VopaNames::kHookerProgram);
    if (!QFileInfo::exists(program)) {
        Prompt::Message(nullptr, Prompt::NoIcon, QStringLiteral("Attribute ERROR"), QString());
        return;
    }
    // Started detached, with the station's window id as its only argument.
    QProcess::startDetached(program, {QString::number(windowId())});
}

void CMainWnd::RegisterWithHooker()
{
    // A one-shot station, or one without X server support, runs no hook program.
    if (m_bOneShot || !DesktopBridge::instance().isSupported())
        return;
    StartLowLevelHooker();
    PostMessage(Hooker(), WM_COMMAND, ID_HOOKER_REGISTER, LPARAM(windowId()));
}

void CMainWnd::StopHooker()
{
    if (m_hHookerWnd)
        PostMessage(m_hHookerWnd, WM_COMMAND, ID_HOOKER_STOP, 0);
    // Asked again while one answers, but never longer than the bound.
    QDeadlineTimer deadline(kStopWaitMs);
    // Polls every 50 ms for at most 2 s, posting a stop to each hook window still found, and ends
    // early once none is left; the GUI thread waits meanwhile, and the cached handle is dropped
    // either way.
    while (!deadline.hasExpired()) {
        const QList<WindowId> hookers = FindWindows(VopaNames::kHookerClass, VopaNames::kHookerTitle);
        if (hookers.isEmpty())
            break;
        for (WindowId hooker : hookers)
            PostMessage(hooker, WM_COMMAND, ID_HOOKER_STOP, 0);
        QThread::msleep(50);
    }
    m_hHookerWnd = 0;
}

void CMainWnd::EndFastStartFrames()
{
    // A main window kept hidden for a fast start goes with the station.
    for (WindowId frame : FindWindows(VopaNames::kFrameClass)) {
        if (!IsWindowVisible(frame))
            PostMessage(frame, WM_CLOSE, 0, 0);
    }
    if (const WindowId fastStart = FindWindow(QString(), VopaNames::kFastStartTitle))
        PostMessage(fastStart, WM_CLOSE, 0, 0);
}

void CMainWnd::OnDestroy()
{
    // Keeps the second run, from the destructor after close(), from repeating the cleanup.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    delete m_pSelectDlg;
    SetScreenLock(false);
    // Gone for the others first, so that a closing main window no longer
    // counts on the station.
    if (m_endpoint)
        m_endpoint->unregister();
    if (!m_bOneShot) {
        EndFastStartFrames();
        if (m_trayIcon)
            m_trayIcon->hide();
        __WriteProfileInt(QStringLiteral("RSS"), QStringLiteral("Run"), 0);
    }
    // The bookmark program is closed only when no main frame remains.
    const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass);
    if (tag && !FindWindow(VopaNames::kFrameClass))
        PostMessage(tag, WM_CLOSE, 0, 0);
    if (!m_bOneShot)
        StopHooker();
}

bool CMainWnd::event(QEvent *event)
{
    // The handler's result goes back through the event, which is consumed.
    if (event->type() == WindowMessageEvent::eventType()) {
        auto *message = static_cast<WindowMessageEvent *>(event);
        message->setResult(
            WindowProc(message->message(), message->wParam(), message->lParam(), message->data(), message->foreign()));
        return true;
    }
    if (event->type() == QEvent::Close) {
        // Cleanup and the signal come before the base handling of the close.
        OnDestroy();
        emit stationClosed();
    }
    return QWidget::event(event);
}

void CMainWnd::OnDadidedExit(WPARAM wParam)
{
    // wParam 1 forces the exit; any other value ends the station only when no main frame exists.
    if (wParam == 1 || !FindWindow(VopaNames::kFrameClass))
        close();
}

void CMainWnd::OnDropWindow(WPARAM code, LPARAM value)
{
    // With UseDropDlg 0 (default 1), every drop-window code is ignored.
    if (__GetProfileInt(kSetting, QStringLiteral("UseDropDlg"), 1) == 0)
        return;
    switch (code) {
    case 0:
        // Code 0 closes the registered drop window; if none has registered yet, the close is kept
        // for the next one that does (code 3).
        if (m_hDropWnd)
            PostMessage(m_hDropWnd, WM_VOPA_DROPWINDOW, 9, 0);
        else
            m_bCloseDropPending = true;
        m_hDropWnd = 0;
        return;
    case 1:
        m_hDropWnd = 0;
        // Code 1 forgets the old window, starts a new drop-window process and sends code 6 to a
        // window titled kDornTitle if there is one.
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedDrop});
        if (const WindowId dorn = FindWindow(QString(), VopaNames::kDornTitle))
            PostMessage(dorn, WM_VOPA_DROPWINDOW, 6, 0);
        return;
    case 2: {
        const QString windowClass = ForegroundClass();
        if (windowClass.isEmpty())
            return;
        const QString section = QStringLiteral("Dadided\\NonCaptureClass");
        // Code 2: value 0 warns and marks the foreground window's class as not to be captured; any
        // other value clears a mark that is set. OnDropData sends 0 for an empty drop and 1 after
        // a delivered one.
        if (value == 0) {
            DadidedMessageBox(61275, Prompt::WarningIcon);
            __WriteProfileInt(section, windowClass, 1);
        } else if (__GetProfileInt(section, windowClass, 0) == 1) {
            __WriteProfileInt(section, windowClass, 0);
        }
        return;
    }
    case 3:
        // Only a drop window's endpoint is taken, never any other window.
        if (GetWindowTitle(WindowId(value)) != VopaNames::kDadidedDropTitle)
            return;
        m_hDropWnd = WindowId(value);
        if (m_bCloseDropPending) {
            PostMessage(m_hDropWnd, WM_VOPA_DROPWINDOW, 9, 0);
            m_bCloseDropPending = false;
        }
        return;
    // The LPARAM is range-checked before narrowing to int: -1 or 3 choose a folder, -2 is ignored,
    // and nothing is chosen while the next drop is to be skipped.
    case 4:
        // A box index, or -1 for the fixed box; nothing else is one.
        if (!m_bSkipNextDrop && value >= -1 && value < std::numeric_limits<int>::max())
            GetSaveFolder(int(value));
        return;
    case 5:
        // Code 5 is passed on to the drop window as its code 2.
        PostMessage(m_hDropWnd, WM_VOPA_DROPWINDOW, 2, 0);
        return;
    default:
        return;
    }
}

LRESULT CMainWnd::OnDropData(WPARAM wParam, LPARAM lParam, const QByteArray &data)
{
    // The skip set by a cancelled format menu is used up by this one drop.
    if (m_bSkipNextDrop) {
        m_bSkipNextDrop = false;
        return 0;
    }
    if (wParam == 0 && lParam == 0) {
        OnDropWindow(2, 0);
        return 0;
    }
    m_capture->OnMessage(WM_VOPA_DROPDATA, wParam, lParam, data);
    OnDropWindow(2, 1);
    return 0;
}

LRESULT CMainWnd::OnAskSaveFormat()
{
    // Without the SelectAvailData menu the choice is 1. The menu gives 1 for HTML, 2 for text and
    // 0 for the cancel entry or a dismissed menu, and 0 also makes the next drop be skipped.
    // HTMLSave is 1 only for choice 1, and the choice goes back to the asker.
    int choice = 1;
    if (__GetProfileInt(kSetting, QStringLiteral("SelectAvailData"), 0) != 0) {
        QMenu menu;
        menu.addAction(QStringLiteral("見たまま保存(HTML)"))->setData(1);
        menu.addAction(QStringLiteral("文字だけ保存(TXT)"))->setData(2);
        menu.addSeparator();
        menu.addAction(LoadString(61298))->setData(0);
        const QAction *chosen = menu.exec(QCursor::pos());
        choice = chosen ? chosen->data().toInt() : 0;
        m_bSkipNextDrop = choice == 0;
    }
    __WriteProfileInt(kSetting, QStringLiteral("HTMLSave"), choice == 1 ? 1 : 0);
    return choice;
}

LRESULT CMainWnd::OnHookKey(UINT message)
{
    // The signal comes first; keys that need it record the source window, and the command is
    // handed to the capture sequence's AfterHotKey to run.
    emit hotKeyReceived(message);
    if (HookKeyTable::MessageTakesCaptureSource(message))
        RememberCaptureSource();
    const int command = HookKeyTable::CommandOfMessage(message);
    m_capture->AfterHotKey([this, command] { OnCommand(command); });
    return 1;
}

void CMainWnd::OnHookerWindow(WindowId hooker)
{
    // Cached only for a window whose class and title are the hook program's.
    if (GetWindowClass(hooker) == VopaNames::kHookerClass && GetWindowTitle(hooker) == VopaNames::kHookerTitle)
        m_hHookerWnd = hooker;
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data, bool foreign)
{
    // Foreign messages outside the accepted set end here with 0; the hot-key range is handled
    // before the switch.
    if (foreign && !ForeignMessages().contains(message))
        return 0;
    if (message >= WM_VOPA_HOTKEY1 && message <= WM_VOPA_HOTKEY6)
        return OnHookKey(message);

    switch (message) {
    case WM_VOPA_DADIDEDEXIT:
        OnDadidedExit(wParam);
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_VOPA_RELOADHOTKEYS:
        InstallHookKeys();
        return 0;
    case WM_VOPA_DROPWINDOW:
        OnDropWindow(wParam, lParam);
        return 0;
    case WM_VOPA_DROPDATA:
        return OnDropData(wParam, lParam, data);
    case WM_VOPA_ASKSAVEFORMAT:
        return OnAskSaveFormat();
    case WM_VOPA_QUERYFOREGROUND:
        // Only this process's own code names an address of its own.
        if (foreign || lParam == 0)
            return 0;
        *reinterpret_cast<quint32 *>(lParam) = m_hCaptureSource;
        return 1;
    case WM_VOPA_HOOKERWINDOW:
        OnHookerWindow(WindowId(wParam));
        return 1;
    case WM_COMMAND:
        // The command id is the low 16 bits of wParam.
        OnCommand(int(wParam & 0xFFFF));
        return 0;
    case WM_COPYDATA:
        // Data over 8192 bytes is refused with 0.
        if (data.size() > kMaxCopyData)
            return 0;
        return m_capture->OnMessage(message, wParam, lParam, data);
    case WM_VOPA_CAPTUREREADY:
    case WM_VOPA_CAPTUREIMAGE:
    case WM_VOPA_IMAGERECEIVED:
        // A box came back from the chooser: the cover goes first.
        if (wParam != 0)
            SetScreenLock(false);
        return m_capture->OnMessage(message, wParam, lParam, data);
    case WM_VOPA_CAPTURE:
    case WM_VOPA_SENDCOPYKEYS:
    case WM_VOPA_RELOADCHARSET:
        // Passed to the capture sequence unchanged.
        return m_capture->OnMessage(message, wParam, lParam, data);
    default:
        return 0;
    }
}
