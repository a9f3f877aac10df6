#pragma once

#include "common/Messages.h"
#include "platform/net/http/CInetLoader.h"
#include "platform/net/InetCallback.h"
#include "updater/CInetTest.h"
#include "updater/ProgramCloser.h"
#include "updater/RennowCommandLine.h"
#include "updater/RennowPrompts.h"
#include "updater/RennowStrings.h"

#include <QWidget>

#include <functional>
#include <memory>

class IpcEndpoint;

namespace rennow {

// The update tool's hidden main window: the endpoint of class
// "VOPA_RENNOWDATE" by which the other programs find it, and the update
// sequence as an explicit state machine. Each step starts the next from its
// own completion (an answer, a transfer, a closed window), so the event
// loop runs throughout and a close request (WM_SYSCOMMAND SC_CLOSE) can end
// the step under way: a question is cancelled, a transfer stopped, the
// closing of the other programs given up. Nothing is installed after a
// cancel, and no record of the day is written.
class CMainFrame : public QWidget, public CInetTest
{
    Q_OBJECT

public:
    enum class State { Idle, Fetching, AskingDownload, Downloading, AskingInstall, Closing, Reporting, Done };

    struct Folders
    {
        QString install; // "LocalVersion.txt"
        QString archive; // downloaded installers
        QString work;    // "OnlineUpdateInfo.txt" and "update.txt"
    };
    // The program folder; "Vopa Data/Archives" and "Vopa Data/Rennowdate"
    // in the application-data folder, made when missing.
    static Folders DefaultFolders();

    // prompts: how the sequence asks and tells; null for the dialogs.
    explicit CMainFrame(RennowPrompts *prompts = nullptr, QWidget *parent = nullptr);
    ~CMainFrame() override;

    bool IsListening() const;

    void SetFolders(const Folders &folders) { m_folders = folders; }
    void SetInternetCheck(std::function<bool()> check) { m_isConnected = std::move(check); }
    void SetCloseTimeouts(const ProgramCloser::Timeouts &timeouts);

    // The language pack at start, for the lower-case edition.
    void LoadLanguagePackAtStart(const RennowCommandLine &line);
    // Runs the check the command line asks for, if it is due; checkFinished
    // follows once it has ended (at once when no check runs).
    void RunUpdateCheck(const RennowCommandLine &line);

    State GetState() const { return m_state; }
    // 1 when the check reached a result that counts as done, 0 when not,
    // -1 while none ran.
    int GetResult() const { return m_result; }
    bool IsCheckDone() const { return m_bCheckDone != 0; }
    // What the close request (SC_CLOSE) does, for the end of the session.
    void CancelCheck() { OnSysCommand(SC_CLOSE); }
    const RennowStrings &Strings() const { return m_strings; }

signals:
    void checkFinished();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CheckForUpdate(const QString &edition, bool direct);
    void FetchUpdateInfo();
    void OnUpdateInfo(int statusCode);
    void CompareVersions();
    void OnDownloadAnswer(bool download);
    void OnDownloadFinished(bool written) override;
    void OnInstallAnswer(bool install);
    void OnProgramsClosed(bool allClosed);
    void StartInstaller();

    void OnSysCommand(WPARAM command);
    void ReloadLanguagePack();
    bool IsUserAdmin() const;
    // Ends the sequence with result, after showing text when there is one.
    void EndCheck(int result, const QString &text = {}, RennowPrompts::Icon icon = RennowPrompts::Icon::None);
    void FinishRun();

    RennowCommandLine m_cmdLine;
    QString m_strEdition;
    QString m_strOnlineVersion;
    QString m_strCrc;
    QString m_strSha256;
    QString m_strFileUrl;
    QString m_strHost;
    int m_bCheckDone = 0;
    int m_bCancel = 0;
    bool m_bRecordCheck = true;
    bool m_bDirect = false;
    bool m_bCheckRan = false;
    int m_result = -1;
    State m_state = State::Idle;

    RennowStrings m_strings;
    QString m_strLang;
    Folders m_folders;
    std::function<bool()> m_isConnected;

    std::unique_ptr<RennowPrompts> m_ownPrompts;
    RennowPrompts *m_prompts;
    InetCallback m_infoSink;
    CInetLoader m_infoLoader{1};
    ProgramCloser *m_closer;
    IpcEndpoint *m_endpoint;
};

} // namespace rennow
