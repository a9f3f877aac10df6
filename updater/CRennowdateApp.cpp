#include "updater/CRennowdateApp.h"

#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/RuntimeFolder.h"
#include "updater/CMainFrame.h"

#include <QCoreApplication>

CRennowdateApp::CRennowdateApp()
    : m_guard(VopaNames::kRennowClass)
{
}

CRennowdateApp::~CRennowdateApp() = default;

BOOL CRennowdateApp::InitInstance(const QStringList &args)
{
    RennowStrings strings;
    if (RuntimeFolder::path().isEmpty()) {
        Prompt::Warning(nullptr, strings.Text(RennowStrings::kCannotRegister), strings.Text(RennowStrings::kTitle));
        return FALSE;
    }
    if (!m_guard.tryLock() || FindWindow(VopaNames::kRennowClass))
        return FALSE;
    m_frame = std::make_unique<rennow::CMainFrame>();
    if (!m_frame->IsListening()) {
        Prompt::Warning(nullptr, strings.Text(RennowStrings::kCannotRegister), strings.Text(RennowStrings::kTitle));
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

bool CRennowdateApp::EndWithSession()
{
    if (m_frame)
        m_frame->CancelCheck();
    else
        QCoreApplication::quit();
    return true;
}
