#pragma once

#include "app/frame/StartupCommand.h"
#include "common/WinTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class BoxScanPrefetch;
class CMainFrame;
class FontConfigStart;
class NamedMutex;

// The application object of the main program: it decides from the command
// line and from what already runs whether this process hands its request to
// a running main window, does a one-shot job, or builds the main frame.
class CIVApp : public QObject
{
    Q_OBJECT

public:
    CIVApp();
    ~CIVApp() override;

    static CIVApp *instance();

    // False: the process ends (one-shot jobs, hand-over, refusals). True:
    // the event loop runs with the main frame.
    BOOL InitInstance(const QStringList &arguments, int showCommand = 1);
    int ExitInstance();

    CMainFrame *MainFrame() const { return m_pMainWnd; }
    // The session ends (SessionEnd): the main window closes as its close
    // does; false when it stays, holding typing it could keep nowhere.
    bool EndWithSession();
    // The display went: what the main window can write without it.
    void KeepWithoutDisplay();

    // The read of the box a plain start opens (the program's arguments),
    // begun at once so that it runs while Qt and the window are set up;
    // none for other starts.
    static std::unique_ptr<BoxScanPrefetch> PrefetchStartBox(const QStringList &arguments);
    // The frame that InitInstance makes takes it for its first list.
    void SetStartScan(std::unique_ptr<BoxScanPrefetch> prefetch);
    // Fontconfig's set-up that main began: the frame, which measures text as
    // it is made, waits for it rather than have Qt do it a second time.
    void SetFontConfigStart(FontConfigStart *fontConfig);

    // Begins the path-conversion program at the very start, before Qt is
    // set up, when no Dadided can be running; RunHarnwick then only waits.
    static void StartHarnwickEarly();
    // Runs the path-conversion program unless Dadided runs (or takes the one
    // begun early), and waits for it at most timeoutMs.
    static void RunHarnwick(int timeoutMs = 10000);
    static void UpdateInstallPath();
    // The file argument as an absolute path; file: addresses become paths.
    static QString ResolveShellPath(const QString &path);
    // Starts another program of the program folder by absolute path; false,
    // and nothing shown, when it is missing or does not start.
    static bool StartProgram(const QString &program, const QStringList &arguments = {});
    static BOOL PlaySoundEffect(const QString &name);

    QString m_strOpenPath;

private:
    void StartDadided();
    void FirstRun(bool newestSystem);
    // True when the request went to a running main window (or one that
    // another start is making); false when this process is to make the
    // window, holding the single-instance guard while it lives.
    bool HandOver(const StartupCommand &command);

    CMainFrame *m_pMainWnd = nullptr;
    bool m_bStartDadided = false;
    std::unique_ptr<NamedMutex> m_frameGuard;
    std::unique_ptr<BoxScanPrefetch> m_startScan;
    FontConfigStart *m_fontConfig = nullptr;
};
