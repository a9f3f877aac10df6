#pragma once

#include "common/WinTypes.h"
#include "panes/OutsideHost.h"
#include "platform/ipc/IpcMessage.h"

// What the outside commands ask of the main frame.
class OutsideCommandHost : public OutsideHost
{
public:
    // While the link list stands in the paper list's place.
    virtual BOOL IsLinkBoxMode() = 0;
    // The paper list back and a new paper started.
    virtual void LeaveLinkBox() = 0;
    virtual void CreateHint() = 0;
    // The add-on toolbar reads its section (and icon size) again.
    virtual void ReloadAddOnBar() = 0;
    virtual void RedrawTicker() = 0;
    // The feed list page of the current box, made before the feed fetcher.
    virtual void RebuildFeedPage() = 0;
    virtual QString CurrentBoxFolder() = 0;
    // The frame's endpoint, which the feed fetcher reports to.
    virtual WindowId FrameWindowId() = 0;
};
