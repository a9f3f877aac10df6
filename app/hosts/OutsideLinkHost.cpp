/*
 * Answers the outside links and the outside commands by reading the frame context's file set, box
 * set, settings and panes. Work is handed on to the command table, the outside links and the two
 * frame roads. Each answer is read from the frame's parts at the moment of the call, and the host
 * itself changes nothing between calls.
 */
#include "app/hosts/OutsideLinkHost.h"

#include "app/frame/FrameSettings.h"
#include "app/frame/ViewCommands.h"
#include "app/hosts/FrameHost.h"
#include "app/outside/OutsideLinks.h"
#include "app/papers/PaperRoad.h"
#include "editors/CWBParent.h"
#include "panes/CHintDlg.h"
#include "platform/gui/CommandTable.h"
#include "platform/gui/Prompt.h"
#include "platform/net/NetPolicy.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CTopic.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

OutsideLinkHost::OutsideLinkHost(const FrameContext &frame, CommandTable &commands, OutsideLinks &links,
                                 FrameRoads roads)
    : m_frame(frame)
    , m_commands(commands)
    , m_links(links)
    , m_roads(std::move(roads))
{
}

bool OutsideLinkHost::StartProgram(const QString &program, const QStringList &args)
{
    // Never looked up on a path nor run through a shell: the file named.
    const QFileInfo file(program);
    // A relative name, a folder or a file without execute permission returns false and nothing
    // starts. A program that does start is detached and outlives the frame.
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return false;
    return QProcess::startDetached(program, args);
}

void OutsideLinkHost::OpenUrl(const QUrl &url)
{
    // Any other address is dropped with no message.
    if (NetPolicy::IsWebUrl(url))
        QDesktopServices::openUrl(url);
}

void OutsideLinkHost::ShowMessage(const QString &text)
{
    Prompt::Information(m_frame.host.Window(), text);
}

void OutsideLinkHost::RecalcLayout()
{
    m_links.RecalcLayout();
}

BOOL OutsideLinkHost::IsNewPaper()
{
    return m_frame.files.IsNewPaper();
}

QString OutsideLinkHost::CurrentPaperPath()
{
    return m_frame.files.GetPaperPath(CFileSet::kCurrent);
}

QString OutsideLinkHost::CurrentPaperFileName()
{
    return m_frame.files.GetPaperFileName(CFileSet::kCurrent);
}

QString OutsideLinkHost::CurrentBoxFolder()
{
    const CTopic *box = m_frame.boxes.GetTopic(m_frame.boxes.GetCurSel());
    // With no topic at the current selection the answer is an empty string.
    return box ? box->GetCurrentPath() : QString();
}

void OutsideLinkHost::ShowHint(const QString &text)
{
    if (m_frame.panes.hint)
        m_frame.panes.hint->ShowHint(text);
}

void OutsideLinkHost::RunCommand(UINT id)
{
    m_commands.Run(id);
}

void OutsideLinkHost::ShowFileInBrowser(const QString &path)
{
    CWBParent *host = m_frame.panes.mainHost;
    if (!host)
        return;
    // A main host with no browser yet is first given a blank page, and the call waits for it
    // before the host is raised and the file shown.
    if (!host->GetBrowser())
        host->NavigateBlankAndWait();
    host->raise();
    m_frame.parts.papers->ShowFileInBrowser(path);
}

BOOL OutsideLinkHost::IsLinkBoxMode()
{
    return m_frame.settings.m_bLinkBoxMode;
}

void OutsideLinkHost::LeaveLinkBox()
{
    // Link-box mode is turned off before the new paper is made.
    m_frame.parts.viewCommands->SetLinkBoxMode(FALSE);
    m_frame.parts.papers->NewPaper(TRUE, TRUE);
}

void OutsideLinkHost::CreateHint()
{
    if (m_frame.panes.hint)
        m_frame.panes.hint->CreateHint();
}

void OutsideLinkHost::ReloadAddOnBar()
{
    m_links.ReloadAddOns();
}

void OutsideLinkHost::RedrawTicker()
{
    m_links.RedrawTicker();
}

void OutsideLinkHost::RebuildFeedPage()
{
    if (m_roads.rebuildFeedPage)
        m_roads.rebuildFeedPage();
}

WindowId OutsideLinkHost::FrameWindowId()
{
    // Without a window-id road the frame answers 0.
    return m_roads.windowId ? m_roads.windowId() : 0;
}
