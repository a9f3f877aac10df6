#include "updater/CRennowdateApp.h"

#include "common/Names.h"
#include "platform/gui/ProgramStart.h"
#include "platform/ipc/IpcClient.h"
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
    // Without a folder to meet in, or with no room there, it cannot start;
    // a guard another holds, or a window of its class, ends it quietly.
    const auto cannotStart = [&strings](const QString &why) {
        SayCannotStart(strings.Text(RennowStrings::kCannotRegister) + QLatin1Char('\n') + why,
                       strings.Text(RennowStrings::kTitle));
        return FALSE;
    };
    if (RuntimeFolder::path().isEmpty())
        return cannotStart(RuntimeFolder::whyUnusable(QString()));
    if (!m_guard.tryLock())
        return m_guard.isUsable() ? FALSE : cannotStart(m_guard.whyUnusable());
    if (FindWindow(VopaNames::kRennowClass))
        return FALSE;
    m_frame = std::make_unique<rennow::CMainFrame>();
    if (!m_frame->IsListening())
        return cannotStart(RuntimeFolder::whyUnusable(RuntimeFolder::path()));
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
