#pragma once

#include "common/WinTypes.h"
#include "dadided/DadidedCommandLine.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CDropDlg;
class CIconBox;
class CMainWnd;
class CMessageBox;
class NamedMutex;

// The application object of the capture station. The command line chooses
// the kind of process: the resident station with its tray icon and hot
// keys, a one-shot capture, the drop window, the capture settings, the
// free-text settings, a notice, the icon box, or the context-menu set-up.
class CDadidedApp : public QObject
{
    Q_OBJECT

public:
    enum ProcessMode { Resident = 0, Notice = 2, IconBox = 3 };

    CDadidedApp();
    ~CDadidedApp() override;

    // False: the process ends (ExitInstance still runs). True: the event
    // loop runs until the process's window goes.
    BOOL InitInstance(const QStringList &arguments);
    int ExitInstance();

    // The main program of this build, asked over its endpoint; false after
    // the message when a running one is of another version.
    static BOOL CheckMainVersion();
    // Plays an effect sound when Setting/Sound is on.
    static BOOL PlaySoundResource(const QString &name);

    CMainWnd *MainWnd() const { return m_pMainWnd.get(); }
    const DadidedCommandLine &Command() const { return m_command; }
    int ProcessModeValue() const { return m_nProcessMode; }

private:
    BOOL RunSetup();
    BOOL StartOneShot();
    BOOL StartDropWindow();
    BOOL RunCaptureSettings();
    BOOL StartNotice();
    BOOL StartResident();
    BOOL StartIconBox();
    // The capture guard: a one-shot capture or a drop window runs.
    bool TakeCaptureGuard();
    // Takes the guard of that name into guard; false where another holds
    // it, and, saying why the station cannot start, where none can be made
    // (its runtime folder full or read-only).
    static bool TakeGuard(std::unique_ptr<NamedMutex> &guard, const QString &name);
    void StartTagProgram();

    DadidedCommandLine m_command;
    std::unique_ptr<NamedMutex> m_hDadidedMutex;
    std::unique_ptr<NamedMutex> m_hDropMutex;
    std::unique_ptr<NamedMutex> m_captureGuard;
    std::unique_ptr<CMainWnd> m_pMainWnd;
    std::unique_ptr<CMessageBox> m_pNotice;
    std::unique_ptr<CDropDlg> m_pDropDlg;
    std::unique_ptr<CIconBox> m_pIconBox;
    bool m_bWindowBlock = false;
    int m_nProcessMode = Resident;
};
