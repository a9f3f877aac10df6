#include "app/frame/CIVApp.h"

#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainFrame.h"
#include "app/papers/PaperRoad.h"
#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "editors/CEditEx.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/AfterFirstPaint.h"
#include "platform/gui/FontConfigStart.h"
#include "platform/gui/ProgramStart.h"
#include "platform/gui/Prompt.h"
#include "platform/gui/SoundLibrary.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "store/BoxScanPrefetch.h"
#include "store/InterruptedMoveNotice.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <thread>

namespace {

CIVApp *s_app = nullptr;

// The path-conversion program as the start began it before Qt was set up:
// looked for and started on a thread of its own (reading the window records
// and spawning the program take the main thread a millisecond), taken once
// the thread is done.
class EarlyHarnwick
{
public:
    void Start()
    {
        m_thread = std::jthread([this] {
            // Only when no record of Dadided exists at all: a record left by
            // a Dadided that has gone is settled by RunHarnwick's full look.
            if (!AnyWindowRecord(QString(), VopaNames::kDadidedTitle))
                m_harnwick = ChildProcess::Start(ProgramPath(VopaNames::kHarnwickProgram));
        });
    }

    std::unique_ptr<ChildProcess> Take()
    {
        if (m_thread.joinable())
            m_thread.join();
        return std::move(m_harnwick);
    }

private:
    std::unique_ptr<ChildProcess> m_harnwick;
    std::jthread m_thread; // ends (joined) before the program above goes
};

EarlyHarnwick &earlyHarnwick()
{
    static EarlyHarnwick harnwick;
    return harnwick;
}

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");
// The single-instance guard of the main window, a lock file in the runtime folder.
const QString kFrameGuard = QStringLiteral("VOPA_FRAME");
constexpr int kFrameWaitMs = 30000;
constexpr int kFrameWaitStepMs = 50;

// The start box's kept scan lives with the user's other caches, outside
// the boxes.
QString StartBoxSnapshotPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/Qel/Vopa/startbox.scan");
}

} // namespace

CIVApp::CIVApp()
{
    s_app = this;
}

CIVApp::~CIVApp()
{
    delete m_pMainWnd;
    if (s_app == this)
        s_app = nullptr;
}

CIVApp *CIVApp::instance()
{
    return s_app;
}

void CIVApp::StartHarnwickEarly()
{
    earlyHarnwick().Start();
}

void CIVApp::RunHarnwick(int timeoutMs)
{
    std::unique_ptr<ChildProcess> harnwick = earlyHarnwick().Take();
    if (!harnwick) {
        if (FindWindow(QString(), VopaNames::kDadidedTitle))
            return;
        harnwick = ChildProcess::Start(ProgramPath(VopaNames::kHarnwickProgram));
    }
    // A hung converter must not hold the start up: it is killed when it goes.
    if (harnwick)
        harnwick->WaitForExit(timeoutMs);
}

void CIVApp::UpdateInstallPath()
{
    QString path;
    __GetProfileString(QString(), QStringLiteral("InstallPath"), path);
    if (!path.isEmpty())
        return;
    path = ProgramFolder();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (!path.isEmpty())
        __WriteProfileString(QString(), QStringLiteral("InstallPath"), path);
}

QString CIVApp::ResolveShellPath(const QString &path)
{
    if (path.startsWith(QLatin1String("file:"))) {
        // Only this machine's files: an address naming another host is none.
        const QUrl url(path);
        const bool local = url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
        return local ? url.toLocalFile() : QString();
    }
    return QFileInfo(path).absoluteFilePath();
}

bool CIVApp::StartProgram(const QString &program, const QStringList &arguments)
{
    return ::StartProgram(program, arguments);
}

BOOL CIVApp::PlaySoundEffect(const QString &name)
{
    if (__GetProfileInt(kSetting, QStringLiteral("Sound"), 1) == 0)
        return FALSE;
    if (SoundLibrary::instance().PlayResource(name))
        return TRUE;
    Prompt::Warning(nullptr, IDS_NO_SOUND);
    Prompt::Warning(nullptr, name);
    return FALSE;
}

void CIVApp::StartDadided()
{
    // The login may start the station beside this program (its autostart
    // starts both): one that has come since this program looked is the
    // display's, and a second would only race it for the display.
    if (!NamedMutex::isHeld(VopaNames::kDadidedMutex) && !NamedBlock::readWindowId(VopaNames::kDadidedMap))
        StartProgram(VopaNames::kDadidedProgram);
    m_bStartDadided = false;
}

BOOL CIVApp::InitInstance(const QStringList &arguments, int showCommand)
{
    RunHarnwick();
    const StartupCommand command = StartupCommand::parse(arguments);
    if (command.wait)
        QThread::msleep(1000);
    // A running options dialog blocks every start.
    if (FindWindow(QString(), LoadString(IDS_OPTIONS_TITLE)))
        return FALSE;
    if (command.harnwickOnly)
        return FALSE;
    if (command.initBoxes) {
        CMainFrame boxes;
        if (!boxes.LoadTopics())
            boxes.CreateDefaultBoxes(FALSE);
        return FALSE;
    }

    m_bStartDadided = __GetProfileInt(kOption, QStringLiteral("StayTask"), 1)
        && !NamedBlock::readWindowId(VopaNames::kDadidedMap);
    UpdateInstallPath();
    if (!command.filePath.isEmpty()) {
        const QString resolved = ResolveShellPath(command.filePath);
        m_strOpenPath = resolved.isEmpty() ? command.filePath : resolved;
    }

    // Hand the request to the running main window.
    if (!command.fixedPhrase && !__GetProfileInt(kOption, QStringLiteral("MultiWnd"), 0) && !command.otherWindow
        && HandOver(command))
        return FALSE;

    // This system takes the newest system's road, on which the first run
    // ends with a request to start again.
    const bool newestSystem = command.firstRun;
    if (newestSystem)
        m_bStartDadided = false;

    if (m_fontConfig)
        m_fontConfig->Wait();
    m_pMainWnd = new CMainFrame;
    if (newestSystem)
        m_pMainWnd->m_bNoLayoutSave = 1;
    if (!m_pMainWnd->Create())
        return FALSE;
    m_pMainWnd->Boxes().OfferScan(std::move(m_startScan));
    AfterFirstPaint::Run(m_pMainWnd, [frame = m_pMainWnd] {
        // From the next turn of the event loop: the read behind the window
        // waits for what the first paint left queued, and a program told to
        // end meanwhile does not begin it.
        QTimer::singleShot(0, frame, [frame] { frame->Boxes().SettleStartScan(); });
        frame->setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-text-editor")));
    });
    // A claim that went from the open box's folder after its scan listed
    // it, or a move between drives cut off in the middle that was finished
    // or undone: the list is read again. The papers such a move left on
    // both sides are told.
    m_pMainWnd->RemoveStaleTemporaries(
        [frame = QPointer<CMainFrame>(m_pMainWnd)](int settled) {
            if (frame && settled > 0)
                frame->Boxes().OnFolderChanged();
        },
        [frame = QPointer<CMainFrame>(m_pMainWnd)](const InterruptedMoves::Settled &moves) {
            if (!frame)
                return;
            if (moves.finished + moves.undone > 0)
                frame->Boxes().OnFolderChanged();
            frame->Papers().TellKeptAside(InterruptedMoveNotice::Text(moves.bothSides));
        });
    connect(m_pMainWnd, &CMainFrame::frameClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    if (command.history) {
        m_pMainWnd->m_bNoLayoutSave = 1;
        m_pMainWnd->AddRecentToDateIndex();
        PostWindowMessage(m_pMainWnd, WM_CLOSE);
        return TRUE;
    }
    if (command.tagOption)
        return TRUE; // the label options come with the tag program; the hidden frame stays

    m_pMainWnd->LoadLabelDefs();
    if (command.firstRun)
        FirstRun(newestSystem);
    if (command.option) {
        m_pMainWnd->m_bNoLayoutSave = 1;
        m_pMainWnd->ShowOptionsDialog(3);
        PostWindowMessage(m_pMainWnd, WM_CLOSE);
        return TRUE;
    }

    if (!newestSystem)
        m_pMainWnd->LoadWindow(command.startMode, showCommand);
    if (m_bStartDadided)
        StartDadided();
    if (command.fixedPhrase) {
        const int index = m_pMainWnd->FindPaper(LoadString(IDS_FIXED_PHRASE_FILE));
        if (index >= 0 && index != m_pMainWnd->CFileSet::GetCurSel()) {
            m_pMainWnd->OpenPaper(index, TRUE, FALSE);
        } else if (index < 0 && m_pMainWnd->Editor()) {
            // The template becomes the unsaved new paper of that box.
            m_pMainWnd->Editor()->ReplaceSel(LoadString(IDS_FIXED_PHRASE_TEMPLATE));
            m_pMainWnd->Editor()->Redraw();
        }
    }

    // The daily update check; the date timer starts it again on a new day.
    if (!FindWindow(VopaNames::kRennowClass) && __GetProfileInt(kOption, QStringLiteral("Rennowdate"), 1))
        StartProgram(VopaNames::kRennowProgram, {VopaSwitches::kRennowVersion + VopaNames::kEdition});
    return TRUE;
}

std::unique_ptr<BoxScanPrefetch> CIVApp::PrefetchStartBox(const QStringList &arguments)
{
    const StartupCommand command = StartupCommand::parse(arguments);
    if (command.startMode != StartupCommand::NewPaper || command.initBoxes || command.harnwickOnly)
        return nullptr;
    return std::make_unique<BoxScanPrefetch>(&BoxScanPrefetch::FirstBoxTerms, StartBoxSnapshotPath());
}

void CIVApp::SetStartScan(std::unique_ptr<BoxScanPrefetch> prefetch)
{
    m_startScan = std::move(prefetch);
}

void CIVApp::SetFontConfigStart(FontConfigStart *fontConfig)
{
    m_fontConfig = fontConfig;
}

bool CIVApp::HandOver(const StartupCommand &command)
{
    // Starts at the same moment would each find no window and each make
    // one: only the holder of the guard makes it, the others wait for its
    // window and hand over to that.
    m_frameGuard = std::make_unique<NamedMutex>(kFrameGuard);
    const QDeadlineTimer deadline(kFrameWaitMs);
    for (;;) {
        const bool mine = m_frameGuard->tryLock();
        if (const WindowId running = FindWindow(VopaNames::kFrameClass)) {
            m_frameGuard.reset();
            if (m_bStartDadided)
                StartDadided();
            if (command.startMode == StartupCommand::OpenFile)
                __WriteProfileString(kSetting, QStringLiteral("TempOpenPath"), m_strOpenPath);
            SendMessageTimeout(running, WM_VOPA_SHOWMODE, WPARAM(command.startMode), 0, kFrameWaitMs);
            return true;
        }
        // Without a runtime folder, or with no room in it for the guard,
        // there is no guard and no one to hand over to: the window comes
        // all the same.
        if (mine || !m_frameGuard->isUsable())
            return false;
        if (deadline.hasExpired()) {
            // The holder never showed a window: no second one either, and
            // this start's request is not handed over.
            SayCannotStart(CannotStartText(
                QStringLiteral("先に起動した vopa の窓が %1 秒たっても開きません。その窓が開いてから、もう一度起動してください。")
                    .arg(kFrameWaitMs / 1000)));
            return true;
        }
        QThread::msleep(kFrameWaitStepMs);
    }
}

void CIVApp::FirstRun(bool newestSystem)
{
    QString firstBox;
    __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), firstBox);
    const QString name = LoadString(IDS_FIXED_PHRASE_FILE);
    const QString source = firstBox + QLatin1Char('/') + name;
    if (!firstBox.isEmpty() && QFileInfo::exists(source)) {
        const QString target = m_pMainWnd->GetDefaultDataFolder(FALSE) + QLatin1Char('/') + name;
        if (AtomicFile::copyOwn(source, target, true))
            __WriteProfileString(kOption, QStringLiteral("TeikeiFile"), firstBox);
    }
    if (!newestSystem)
        return;
    Prompt::Information(nullptr, IDS_SETUP_DONE);
    m_bStartDadided = false;
    m_pMainWnd->m_bNoLayoutSave = 1;
    PostWindowMessage(m_pMainWnd, WM_CLOSE);
    if (const WindowId tag = FindWindow(VopaNames::kTagClass, VopaNames::kTagClass))
        PostMessage(tag, WM_CLOSE);
    if (const WindowId dadided = FindWindow(QString(), VopaNames::kDadidedTitle))
        PostMessage(dadided, WM_CLOSE);
    if (__GetProfileInt(kSetting, QStringLiteral("IEExtMenu"), 1))
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSetup, VopaSwitches::kFirstRun});
}

bool CIVApp::EndWithSession()
{
    if (!m_pMainWnd) {
        QCoreApplication::quit();
        return true;
    }
    return m_pMainWnd->EndWithSession();
}

void CIVApp::KeepWithoutDisplay()
{
    if (m_pMainWnd)
        m_pMainWnd->KeepWithoutDisplay();
}

int CIVApp::ExitInstance()
{
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    m_frameGuard.reset();
    return 0;
}
