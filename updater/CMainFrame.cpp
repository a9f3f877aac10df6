/*
 * Runs one update check as a chain of asynchronous steps: fetch the version file, compare it with
 * the local version, ask to download, download and verify, ask to install, close the other
 * programs, start the installer. Each step sets m_state before it waits, and each completion
 * handler returns at once unless the state still matches, so a callback arriving after a cancel
 * does nothing. Every path ends in EndCheck, which may show a message before FinishRun records the
 * day and emits checkFinished. Window messages from the IPC endpoint feed close requests into the
 * same state machine.
 */
#include "updater/CMainFrame.h"

#include "common/Names.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/WindowMessageEvent.h"
#include "platform/net/NetPolicy.h"
#include "updater/FileDigest.h"
#include "updater/RennowDialogs.h"
#include "updater/UpdateInfo.h"
#include "updater/UpdateSchedule.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>

namespace rennow {

namespace {

const QString kOnlineInfoFile = QStringLiteral("OnlineUpdateInfo.txt");
const QString kLocalVersionFile = QStringLiteral("LocalVersion.txt");
const QString kAgent = QStringLiteral("vopa rennowdate session");
const QString kLanguageEdition = QStringLiteral("vopadesk");
// The version file is capped at 64 KiB, fetched with 30 seconds of idle time and 60 seconds in
// all.
constexpr qint64 kMaxVersionFile = 64 * 1024;
constexpr int kInfoIdleTimeoutMs = 30 * 1000;
constexpr int kInfoTotalTimeoutMs = 60 * 1000;

// Some interface other than the loop-back one is up and running.
bool IsInternetConnected()
{
    // Only the interface flags are read, so an up, running non-loop-back interface counts as
    // connected even with no route to the server.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(interfaces.begin(), interfaces.end(), [](const QNetworkInterface &i) {
        const auto flags = i.flags();
        return !flags.testFlag(QNetworkInterface::IsLoopBack) && flags.testFlag(QNetworkInterface::IsUp)
            && flags.testFlag(QNetworkInterface::IsRunning);
    });
}

QString CurrentLanguage()
{
    // "jpn" is used when no language is stored.
    return VopaSet::instance().getString(QStringLiteral("Setting"), QStringLiteral("Lang"), QStringLiteral("jpn"));
}

} // namespace

CMainFrame::Folders CMainFrame::DefaultFolders()
{
    Folders folders;
    folders.install = ProgramFolder();
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without an application-data folder, archives go under the install folder and work stays
    // empty, which QDir treats as the current directory; nothing is created in this case.
    if (appData.isEmpty()) {
        folders.archive = QDir(folders.install).filePath(QStringLiteral("Archives"));
        return folders;
    }
    const QDir data(QDir(appData).filePath(QStringLiteral("Vopa Data")));
    folders.archive = data.filePath(QStringLiteral("Archives"));
    folders.work = data.filePath(QStringLiteral("Rennowdate"));
    // Both are made here so that later writes into them do not fail for a missing folder.
    QDir().mkpath(folders.archive);
    QDir().mkpath(folders.work);
    return folders;
}

// RennowDialogs gets m_strings, which is already built because it is declared before m_ownPrompts;
// a supplied prompts object is only borrowed.
CMainFrame::CMainFrame(RennowPrompts *prompts, QWidget *parent)
    : QWidget(parent)
    , m_isConnected(IsInternetConnected)
    , m_ownPrompts(prompts ? nullptr : std::make_unique<RennowDialogs>(m_strings))
    , m_prompts(prompts ? prompts : m_ownPrompts.get())
    , m_infoSink([this](int statusCode) { OnUpdateInfo(statusCode); })
    , m_closer(new ProgramCloser(ProgramCloser::Timeouts(), this))
    , m_endpoint(new IpcEndpoint(VopaNames::kRennowClass, m_strings.Text(RennowStrings::kTitle), this, this))
{
    // Registers the three message kinds that event() handles.
    m_endpoint->setAcceptedMessages({WM_SYSCOMMAND, WM_CLOSE, WM_VOPA_UPDATEACTIVATE});
    m_infoLoader.SetUserAgent(kAgent);
    m_infoLoader.SetMaxSize(kMaxVersionFile);
    m_infoLoader.SetTimeouts(kInfoIdleTimeoutMs, kInfoTotalTimeoutMs);
    connect(m_closer, &ProgramCloser::finished, this, &CMainFrame::OnProgramsClosed);
}

CMainFrame::~CMainFrame()
{
    m_endpoint->unregister();
}

bool CMainFrame::IsListening() const
{
    return m_endpoint->isListening();
}

void CMainFrame::SetCloseTimeouts(const ProgramCloser::Timeouts &timeouts)
{
    // Rebuilt because a closer's timeouts are fixed at construction; the new one needs its
    // finished connection again.
    delete m_closer;
    m_closer = new ProgramCloser(timeouts, this);
    connect(m_closer, &ProgramCloser::finished, this, &CMainFrame::OnProgramsClosed);
}

void CMainFrame::LoadLanguagePackAtStart(const RennowCommandLine &line)
{
    if (!line.WantsLanguagePack())
        return;
    m_strLang = CurrentLanguage();
    m_strings.LoadPack(m_strLang);
}

void CMainFrame::RunUpdateCheck(const RennowCommandLine &line)
{
    m_cmdLine = line;
    // Without a version switch there is nothing to check; checkFinished still follows, and
    // m_bCheckRan stays false so no day is recorded.
    if (!line.HasVersion()) {
        FinishRun();
        return;
    }
    // Folders given through SetFolders are kept; defaults are used only when both install and
    // archive are empty.
    if (m_folders.install.isEmpty() && m_folders.archive.isEmpty())
        m_folders = DefaultFolders();
    // A direct run always checks; otherwise UpdateSchedule decides from the work folder and
    // today's date.
    if (line.IsDirect())
        CheckForUpdate(line.Edition(), true);
    else if (UpdateSchedule::IsUpdateCheckDue(m_folders.work, QDate::currentDate()))
        CheckForUpdate(line.Edition(), false);
    else
        FinishRun();
}

// ---- the sequence ------------------------------------------------------------

void CMainFrame::CheckForUpdate(const QString &edition, bool direct)
{
    m_strEdition = edition;
    m_bDirect = direct;
    // Lets FinishRun record the day only for runs that really checked.
    m_bCheckRan = true;
    ReloadLanguagePack();
    FetchUpdateInfo();
}

void CMainFrame::FetchUpdateInfo()
{
    // In a scheduled run every failure ends silently with result 0; only a direct run shows the
    // reason.
    if (!m_isConnected()) {
        EndCheck(0, m_bDirect ? m_strings.Text(RennowStrings::kNotConnected) : QString());
        return;
    }
    m_strHost = NetPolicy::ServerHost(NetPolicy::kUpdateHostKey);
    // The query carries "p=" followed by the installation's identifier.
    const QUrl url = NetPolicy::ServerUrl(m_strHost, m_cmdLine.VersionFile(),
                                          QStringLiteral("p=") + UpdateInfo::InstallIdentifier());
    if (!url.isValid()) {
        EndCheck(0, m_bDirect ? m_strings.Text(RennowStrings::kNotConfigured) : QString());
        return;
    }
    m_state = State::Fetching;
    m_infoLoader.Load(url.toString(), &m_infoSink);
}

void CMainFrame::OnUpdateInfo(int statusCode)
{
    if (m_state != State::Fetching)
        return;
    const CInetLoader::Failure failure = m_infoLoader.GetFailure();
    // TooLarge means the server answered with more than 64 KiB, so it is reported like a wrong
    // status; every other failure is reported as a name-resolution problem.
    if (failure != CInetLoader::Failure::None && failure != CInetLoader::Failure::TooLarge) {
        EndCheck(0, m_bDirect ? m_strings.Text(RennowStrings::kNameResolution) : QString());
        return;
    }
    if (failure == CInetLoader::Failure::TooLarge || statusCode != 200) {
        EndCheck(0, m_bDirect ? m_strings.Text(RennowStrings::kBadAnswer).arg(statusCode) : QString());
        return;
    }
    QByteArray answer = m_infoLoader.GetData();
    // Removing CR turns CRLF lines into LF ones before the text is saved and parsed.
    answer.replace('\r', QByteArray());
    m_infoLoader.Reset();
    // A failed write ends with result 0 and no message, even in a direct run.
    if (!AtomicFile::writeOwn(QDir(m_folders.work).filePath(kOnlineInfoFile), answer)) {
        EndCheck(0);
        return;
    }
    CompareVersions();
}

void CMainFrame::CompareVersions()
{
    // The offer is parsed from the saved file, not from the buffer just released.
    const QString online = QString::fromUtf8(ReadWholeFile(QDir(m_folders.work).filePath(kOnlineInfoFile)));
    const QString local = QString::fromUtf8(ReadWholeFile(QDir(m_folders.install).filePath(kLocalVersionFile)));
    const std::optional<UpdateInfo::Offer> offer = UpdateInfo::OnlineOffer(online, m_strEdition);
    ReloadLanguagePack();
    // No offer for this edition, or none newer than the local one, still counts as a finished
    // check (result 1), so the day is recorded.
    if (!offer || !UpdateInfo::IsNewer(offer->versions, UpdateInfo::LocalVersions(local))) {
        EndCheck(1, m_bDirect ? m_strings.Text(RennowStrings::kUpToDate) : QString(),
                 RennowPrompts::Icon::Information);
        return;
    }
    m_strOnlineVersion = offer->versions.version;
    m_strCrc = offer->crc;
    m_strSha256 = offer->sha256;
    m_strFileUrl = offer->fileUrl;
    // A newer version with an unwritable install folder is reported even in a scheduled run, and
    // the check counts as done.
    if (!IsUserAdmin()) {
        EndCheck(1, m_strings.Text(RennowStrings::kNotAdministrator));
        return;
    }
    m_state = State::AskingDownload;
    m_prompts->AskDownload(m_strEdition, m_strOnlineVersion, [this](bool download) { OnDownloadAnswer(download); });
}

void CMainFrame::OnDownloadAnswer(bool download)
{
    if (m_state != State::AskingDownload)
        return;
    // m_bCancel covers either answer from a question that a close request shut.
    if (!download || m_bCancel) {
        EndCheck(0);
        return;
    }
    ReloadLanguagePack();
    // Only from the update server, and only over https.
    const QUrl url(m_strFileUrl, QUrl::StrictMode);
    // The address is tested before anything starts: it must be fetchable and on the same host as
    // the version file, and only then does the download begin.
    if (!NetPolicy::IsFetchableUrl(url) || !NetPolicy::IsOnHost(url, m_strHost)
        || !DownloadToFolder(m_folders.archive, m_strFileUrl)) {
        EndCheck(0, m_strings.Text(RennowStrings::kDownloadFailed));
        return;
    }
    m_state = State::Downloading;
}

void CMainFrame::OnDownloadFinished(bool written)
{
    if (m_state != State::Downloading)
        return;
    if (!written) {
        EndCheck(0, m_strings.Text(RennowStrings::kDownloadFailed));
        return;
    }
    // A file that fails verification is removed so it can never be offered to run.
    if (!VerifyInstaller(DownloadPath(), m_strCrc, m_strSha256)) {
        QFile::remove(DownloadPath());
        m_bRecordCheck = false;
        EndCheck(0, m_strings.Text(RennowStrings::kDownloadFailed));
        return;
    }
    // Adds the owner's execute bit so the installer can be started directly where permissions
    // matter.
    QFile::setPermissions(DownloadPath(), QFile::permissions(DownloadPath()) | QFile::ExeOwner);
    ReloadLanguagePack();
    m_state = State::AskingInstall;
    m_prompts->AskInstall(m_strEdition, m_strOnlineVersion, [this](bool install) { OnInstallAnswer(install); });
}

void CMainFrame::OnInstallAnswer(bool install)
{
    if (m_state != State::AskingInstall)
        return;
    ReloadLanguagePack();
    // Declined, the verified installer stays in the archive folder.
    if (!install || m_bCancel) {
        // A declined install still counts as a finished check, so the day is recorded.
        EndCheck(1);
        return;
    }
    // The state is set before Start because Start can emit finished synchronously when no windows
    // are open, and OnProgramsClosed only acts in Closing.
    m_state = State::Closing;
    m_closer->Start();
}

void CMainFrame::OnProgramsClosed(bool allClosed)
{
    if (m_state != State::Closing)
        return;
    // A cancelled closing arrives here as finished(false); it ends with result 1 and no message.
    if (m_bCancel) {
        EndCheck(1);
        return;
    }
    if (!allClosed) {
        EndCheck(1, m_strings.Text(RennowStrings::kProgramsStillOpen));
        return;
    }
    StartInstaller();
}

void CMainFrame::StartInstaller()
{
    // Checked again just before it runs: the file sat on disk meanwhile.
    const QString path = DownloadPath();
    if (!VerifyInstaller(path, m_strCrc, m_strSha256)) {
        QFile::remove(path);
        EndCheck(1, m_strings.Text(RennowStrings::kDownloadFailed));
        return;
    }
    // The installer runs detached, with the archive folder as its working directory.
    if (!QProcess::startDetached(path, {}, m_folders.archive)) {
        EndCheck(1, m_strings.Text(RennowStrings::kInstallerNotStarted));
        return;
    }
    EndCheck(1);
}

void CMainFrame::EndCheck(int result, const QString &text, RennowPrompts::Icon icon)
{
    m_result = result;
    // Without text the run ends at once; otherwise it stays in Reporting until the message is
    // dismissed.
    if (text.isEmpty()) {
        FinishRun();
        return;
    }
    m_state = State::Reporting;
    m_prompts->Message(text, icon, [this] { FinishRun(); });
}

void CMainFrame::FinishRun()
{
    // The day is recorded only when a check ran, it ended with result 1 and no system command or
    // failed verification cleared m_bRecordCheck.
    if (m_bCheckRan && m_result == 1 && m_bRecordCheck)
        UpdateSchedule::WriteUpdateRecord(m_folders.work, QDate::currentDate(), m_cmdLine.IsDirect());
    m_state = State::Done;
    // From here closeEvent accepts, so the window can close.
    m_bCheckDone = 1;
    emit checkFinished();
}

// ---- messages ----------------------------------------------------------------

bool CMainFrame::event(QEvent *event)
{
    // Any event that is not a forwarded window message goes to the base class.
    if (event->type() != WindowMessageEvent::eventType())
        return QWidget::event(event);
    auto *message = static_cast<WindowMessageEvent *>(event);
    switch (message->message()) {
    case WM_SYSCOMMAND:
        OnSysCommand(message->wParam());
        break;
    case WM_CLOSE:
        close();
        break;
    case WM_VOPA_UPDATEACTIVATE:
        // wParam 1 makes the prompts topmost; any other value clears it.
        m_prompts->SetTopmost(message->wParam() == 1);
        break;
    default:
        break;
    }
    // Every forwarded message, known or not, counts as handled.
    return true;
}

void CMainFrame::OnSysCommand(WPARAM command)
{
    // Any system command, close or not, stops the day from being recorded.
    m_bRecordCheck = false;
    if (command != SC_CLOSE)
        return;
    // Set before acting, so answer handlers that run later end the sequence instead of moving on.
    m_bCancel = 1;
    switch (m_state) {
    case State::Fetching:
        // The loader is stopped first; if its completion still arrives, OnUpdateInfo ignores it
        // because EndCheck has left Fetching.
        m_infoLoader.Stop();
        EndCheck(0);
        break;
    case State::AskingDownload:
    case State::AskingInstall:
        // The questions' answer handlers then see m_bCancel and end the check.
        m_prompts->CloseQuestions();
        break;
    case State::Downloading:
        StopDownload();
        EndCheck(0);
        break;
    case State::Closing:
        // Cancel emits finished(false), and OnProgramsClosed ends with result 1 because m_bCancel
        // is set.
        m_closer->Cancel();
        break;
    case State::Done:
        // The run has ended, so closeEvent accepts this close.
        close();
        break;
    case State::Idle:
    // A message on screen finishes through its own callback.
    case State::Reporting:
        break;
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    // Refused until the sequence has ended; the program ends with it.
    if (!m_bCheckDone)
        event->ignore();
    else
        event->accept();
}

// ---- helpers -------------------------------------------------------------------

void CMainFrame::ReloadLanguagePack()
{
    // Only the lower-case "vopadesk" edition follows language changes during the run.
    if (m_strEdition != kLanguageEdition)
        return;
    const QString language = CurrentLanguage();
    if (language == m_strLang)
        return;
    // m_strLang stays: a changed language is loaded again at every call.
    m_strings.LoadPack(language);
}

// Installing means replacing the programs in the install folder.
bool CMainFrame::IsUserAdmin() const
{
    // A writable install folder is taken as the right to install.
    const QFileInfo folder(m_folders.install);
    return folder.isDir() && folder.isWritable();
}

} // namespace rennow
