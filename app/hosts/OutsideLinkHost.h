#pragma once

#include "app/frame/FrameContext.h"
#include "panes/AddOnHost.h"
#include "panes/LinkListHost.h"
#include "panes/OutsideCommandHost.h"

#include <functional>

class CommandTable;
class OutsideLinks;

// What the outside links (the add-on toolbar, the news ticker, the link
// list) and the outside commands ask of the main frame, answered by the
// frame's parts. Programs start only by absolute path with an argument
// list; only http and https addresses go to the desktop's browser.
class OutsideLinkHost final : public AddOnHost, public LinkListHost, public OutsideCommandHost
{
public:
    // The frame's own roads the parts do not hold.
    struct FrameRoads
    {
        std::function<void()> rebuildFeedPage; // the feed list page of the current box
        std::function<WindowId()> windowId;    // the frame's endpoint
    };

    OutsideLinkHost(const FrameContext &frame, CommandTable &commands, OutsideLinks &links, FrameRoads roads);

    // The services all three share, as the ticker takes them.
    OutsideHost *Services() { return static_cast<AddOnHost *>(this); }

    bool StartProgram(const QString &program, const QStringList &args) override;
    void OpenUrl(const QUrl &url) override;
    void ShowMessage(const QString &text) override;
    void RecalcLayout() override;

    BOOL IsNewPaper() override;
    QString CurrentPaperPath() override;
    QString CurrentPaperFileName() override;
    QString CurrentBoxFolder() override;
    void ShowHint(const QString &text) override;
    void RunCommand(UINT id) override;

    void ShowFileInBrowser(const QString &path) override;

    BOOL IsLinkBoxMode() override;
    void LeaveLinkBox() override;
    void CreateHint() override;
    void ReloadAddOnBar() override;
    void RedrawTicker() override;
    void RebuildFeedPage() override;
    WindowId FrameWindowId() override;

private:
    FrameContext m_frame;
    CommandTable &m_commands;
    OutsideLinks &m_links;
    const FrameRoads m_roads;
};
