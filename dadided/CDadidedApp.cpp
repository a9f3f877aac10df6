#include "dadided/CDadidedApp.h"

#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "dadided/CDropDlg.h"
#include "dadided/CIconBox.h"
#include "dadided/CMainWnd.h"
#include "dadided/CMessageBox.h"
#include "dadided/NoticePost.h"
#include "dadided/COption.h"
#include "dadided/CSettingDlg.h"
#include "dadided/CaptureSequence.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/Prompt.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/gui/SoundLibrary.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"

#include <QApplication>
#include <QWindow>

namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kOption = QStringLiteral("Option");
// Set once the set-up run has told that no browser takes its menu entries.
const QString kContextMenuNoticeTold = QStringLiteral("IEExtMenuNoticeTold");
constexpr int kVersionWaitMs = 5000;
constexpr int kTagStartWaitMs = 5000;
const QString kFailedToStart = QStringLiteral("Failed To Start");

void quitLater()
{
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void showText(const QString &text)
{
    Prompt::Message(nullptr, Prompt::NoIcon, text, LoadString(57344));
}

} // namespace

CDadidedApp::CDadidedApp() = default;

CDadidedApp::~CDadidedApp()
{
    ExitInstance();
}

BOOL CDadidedApp::PlaySoundResource(const QString &name)
{
    if (__GetProfileInt(kSetting, QStringLiteral("Sound"), 1) == 0)
        return FALSE;
    return SoundLibrary::instance().PlayResource(name);
}

BOOL CDadidedApp::CheckMainVersion()
{
    // No main window running: nothing to be out of step with.
    const WindowId frame = FindWindow(VopaNames::kFrameClass);
    if (!frame)
        return TRUE;
    const std::optional<LRESULT> version = SendMessageTimeout(frame, WM_VOPA_QUERYVERSION, 0, 0, kVersionWaitMs);
    if (!version || *version == kVopaVersion)
        return TRUE;
    showText(LoadString(61278));
    return FALSE;
}

BOOL CDadidedApp::InitInstance(const QStringList &arguments)
{
    m_command = DadidedCommandLine::parse(arguments);
    switch (m_command.kind) {
    case DadidedCommandLine::Setup:
        return RunSetup();
    case DadidedCommandLine::OneShotCapture:
        return StartOneShot();
    case DadidedCommandLine::DropWindow:
        return StartDropWindow();
    case DadidedCommandLine::CaptureSettings:
        return RunCaptureSettings();
    case DadidedCommandLine::FreeTextSettings:
        if (m_command.ketugou) {
            CSettingDlg dialog;
            Prompt::Run(dialog);
        }
        return FALSE;
    case DadidedCommandLine::Notice:
        return StartNotice();
    case DadidedCommandLine::IconBox:
        m_nProcessMode = IconBox;
        return StartIconBox();
    case DadidedCommandLine::Resident:
        if (m_command.startup && __GetProfileInt(kOption, QStringLiteral("StayTask"), 1) == 0)
            return FALSE;
        return StartResident();
    }
    return FALSE;
}

BOOL CDadidedApp::RunSetup()
{
    // Browsers here take no context-menu entries from other programs: the
    // run says so where entries were to be added, and removes nothing, as
    // none can exist. The rest of the set-up has nothing to do here either
    // (no shortcuts of an older edition). The options dialog runs the set-up
    // on every OK while the option is on (its default), so the notice is
    // told once on this machine: by the first run after installing, or else
    // by the first set-up run from the options.
    const bool install = m_command.setupLanguage.isEmpty() && !(m_command.setupOption && m_command.setupDelete);
    const bool told = __GetProfileInt(kSetting, kContextMenuNoticeTold, 0) != 0;
    if (install && (m_command.setupFirst || !told)) {
        showText(LoadString(61340));
        __WriteProfileInt(kSetting, kContextMenuNoticeTold, 1);
    }
    if (!m_command.setupOption && !m_command.setupFirst)
        StartProgram(VopaNames::kVopaProgram);
    return FALSE;
}

bool CDadidedApp::TakeGuard(std::unique_ptr<NamedMutex> &guard, const QString &name)
{
    guard = std::make_unique<NamedMutex>(name);
    if (guard->tryLock())
        return true;
    if (!guard->isUsable())
        SayCannotStart(CannotStartText(guard->whyUnusable()), LoadString(57344));
    return false;
}

bool CDadidedApp::TakeCaptureGuard()
{
    // A lock file, not a setting: it goes with its process, so a crash never
    // leaves every later capture refused.
    return TakeGuard(m_captureGuard, VopaNames::kCaptureGuard);
}

BOOL CDadidedApp::StartOneShot()
{
    if (!TakeCaptureGuard())
        return FALSE;
    // An image capture names its address as its own argument.
    if (m_command.image && m_command.operand.isEmpty())
        return FALSE;
    if (!CheckMainVersion())
        return FALSE;
    m_pMainWnd = std::make_unique<CMainWnd>(true);
    if (!m_pMainWnd->Create()) {
        showText(kFailedToStart);
        return FALSE;
    }
    connect(m_pMainWnd.get(), &CMainWnd::stationClosed, this, quitLater);
    // The extension's log lies in the one folder of its own (BrowserLog):
    // a folder given after "/BaseHtml:" is no longer read for it.
    if (m_command.rss) {
        if (m_command.operand.isEmpty()) {
            showText(QStringLiteral("必要な情報が取得できませんでした。 \nRSS"));
            return FALSE;
        }
        if (m_command.operand.size() < 2) {
            showText(QStringLiteral("必要な情報が取得できませんでした。\nRSS"));
            return FALSE;
        }
        m_pMainWnd->SetFeedFolder(m_command.operand);
    } else if (!m_command.firefox && __GetProfileInt(QStringLiteral("RSS"), QStringLiteral("Run"), 0) != 0) {
        showText(QStringLiteral("自動取り込み中なので、取り込めません。"));
        return FALSE;
    }
    m_pMainWnd->Capture().StartOneShot(m_command);
    return TRUE;
}

BOOL CDadidedApp::StartDropWindow()
{
    if (!TakeCaptureGuard())
        return FALSE;
    if (!TakeGuard(m_hDropMutex, VopaNames::kDadidedDropMutex))
        return FALSE;
    m_pDropDlg = std::make_unique<CDropDlg>();
    if (!m_pDropDlg->Create()) {
        showText(kFailedToStart);
        return FALSE;
    }
    connect(m_pDropDlg.get(), &CDropDlg::dropClosed, this, quitLater);
    m_pDropDlg->show();
    return TRUE;
}

BOOL CDadidedApp::StartIconBox()
{
    m_pIconBox = std::make_unique<CIconBox>();
    connect(m_pIconBox.get(), &CIconBox::iconClosed, this, quitLater);
    m_pIconBox->Create();
    return TRUE;
}

BOOL CDadidedApp::RunCaptureSettings()
{
    COption dialog;
    // Opened from the main program: over the window in front.
    std::unique_ptr<QWindow> owner;
    if (m_command.fromVopa) {
        if (const auto active = DesktopBridge::instance().activeWindow()) {
            owner.reset(QWindow::fromWinId(active->window));
            dialog.winId();
            if (owner)
                dialog.windowHandle()->setTransientParent(owner.get());
        }
    }
    Prompt::Run(dialog);
    return FALSE;
}

BOOL CDadidedApp::StartNotice()
{
    const WindowId open = CMessageBox::OpenNotice();
    if (open && SendMessageTimeout(open, WM_VOPA_NOTICEUPDATE, m_command.hide ? 1 : 0, 0, kVersionWaitMs) == 100)
        return FALSE;
    m_nProcessMode = Notice;
    m_pNotice = std::make_unique<CMessageBox>(m_command.hide, m_command.wait);
    if (!m_pNotice->Create()) {
        showText(kFailedToStart);
        return FALSE;
    }
    connect(m_pNotice.get(), &CMessageBox::noticeClosed, this, quitLater);
    return m_pNotice->ShowNotice();
}

void CDadidedApp::StartTagProgram()
{
    if (FindWindow(VopaNames::kTagClass, VopaNames::kTagClass) || !StartProgram(VopaNames::kTagProgram))
        return;
    PostMessage(WaitForWindow(VopaNames::kTagClass, VopaNames::kTagClass, kTagStartWaitMs), WM_VOPA_TAGSHOW, 0, 0);
}

BOOL CDadidedApp::StartResident()
{
    if (!CheckMainVersion())
        return FALSE;
    if (!TakeGuard(m_hDadidedMutex, VopaNames::kDadidedMutex))
        return FALSE; // one runs already (it keeps the station), or none could be made
    m_pMainWnd = std::make_unique<CMainWnd>(false);
    if (!m_pMainWnd->Create()) {
        showText(kFailedToStart);
        return FALSE;
    }
    connect(m_pMainWnd.get(), &CMainWnd::stationClosed, this, quitLater);
    m_bWindowBlock = NamedBlock::writeWindowId(VopaNames::kDadidedMap, m_pMainWnd->windowId());
    VopaSet::instance().removeValue(kSetting, QStringLiteral("SaveSubFolder"));
    if (!FindWindow(VopaNames::kFrameClass))
        StartProgram(VopaNames::kVopaProgram);
    if (!FindWindow(VopaNames::kRennowClass) && __GetProfileInt(kOption, QStringLiteral("Rennowdate"), 0) != 0
        && !FindWindow(VopaNames::kFrameClass))
        StartProgram(VopaNames::kRennowProgram, {VopaSwitches::kRennowVersion + VopaNames::kEdition});
    if (__GetProfileInt(kOption, QStringLiteral("KeepTag"), 0) != 0)
        StartTagProgram();
    m_pMainWnd->RegisterWithHooker();
    return TRUE;
}

int CDadidedApp::ExitInstance()
{
    // A notice still waiting for the one before it is shown all the same.
    NoticePost::Flush();
    if (m_pMainWnd) {
        m_pMainWnd->OnDestroy();
        m_pMainWnd.reset();
    }
    m_pNotice.reset();
    m_pDropDlg.reset();
    m_pIconBox.reset();
    if (m_bWindowBlock) {
        NamedBlock::remove(VopaNames::kDadidedMap);
        m_bWindowBlock = false;
    }
    m_hDadidedMutex.reset();
    m_hDropMutex.reset();
    m_captureGuard.reset();
    return 0;
}
