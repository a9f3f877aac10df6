#include "linkconv/CAbsToRltApp.h"

#include "common/Names.h"
#include "linkconv/CAbsToRltDlg.h"
#include "platform/ProgramFolder.h"
#include "platform/ipc/IpcClient.h"

#include <QApplication>
#include <QProcess>

CAbsToRltApp::CAbsToRltApp() : m_mutex(VopaNames::kMarliskMutex) {}

CAbsToRltApp::~CAbsToRltApp() = default;

BOOL CAbsToRltApp::InitInstance(const QStringList &arguments)
{
    if (!m_mutex.tryLock()) {
        // The running converter comes to the front; this start's file is
        // not handed over.
        if (const WindowId running = FindWindow(VopaNames::kMarliskClass)) {
            PostMessage(running, WM_VOPA_CONVLIST, 0, 0);
            return FALSE;
        }
    }
    m_dialog = std::make_unique<CAbsToRltDlg>(MarliskCommandLine::Parse(arguments));
    m_dialog->SetRestarter([this](const QStringList &again) { return Restart(again); });
    return TRUE;
}

int CAbsToRltApp::Run()
{
    // The dialog is the program's one window and its loop the program's:
    // the program ends when the dialog does.
    QObject::connect(m_dialog.get(), &QDialog::finished, qApp, [] { QCoreApplication::exit(0); });
    m_dialog->show();
    QApplication::exec();
    m_dialog.reset();
    return 0;
}

bool CAbsToRltApp::Restart(const QStringList &arguments)
{
    m_mutex.unlock();
    return QProcess::startDetached(ProgramPath(VopaNames::kMarliskProgram), arguments);
}
