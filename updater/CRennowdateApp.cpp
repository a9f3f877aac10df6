#include "updater/CRennowdateApp.h"

#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/RuntimeFolder.h"
#include "updater/CMainFrame.h"

#include <QCoreApplication>
#include <QMessageBox>

CRennowdateApp::CRennowdateApp()
    : m_guard(VopaNames::kRennowClass)
{
}

CRennowdateApp::~CRennowdateApp() = default;

BOOL CRennowdateApp::InitInstance(const QStringList &args)
{
    RennowStrings strings;
    if (RuntimeFolder::path().isEmpty()) {
        QMessageBox::warning(nullptr, strings.Text(RennowStrings::kTitle),
                             strings.Text(RennowStrings::kCannotRegister));
        return FALSE;
    }
    if (!m_guard.tryLock() || FindWindow(VopaNames::kRennowClass))
        return FALSE;
    m_frame = std::make_unique<rennow::CMainFrame>();
    if (!m_frame->IsListening()) {
        QMessageBox::warning(nullptr, strings.Text(RennowStrings::kTitle),
                             strings.Text(RennowStrings::kCannotRegister));
        return FALSE;
    }
    // Queued: a run that ends at once must still end the event loop.
    QObject::connect(m_frame.get(), &rennow::CMainFrame::checkFinished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const RennowCommandLine line = RennowCommandLine::Parse(args);
    m_frame->LoadLanguagePackAtStart(line);
    m_frame->RunUpdateCheck(line);
    return TRUE;
}
