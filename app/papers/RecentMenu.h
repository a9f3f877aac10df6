#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>

// The recent papers (最近使った紙): nine commands whose texts and states
// come from the recent list each time the menu opens, each opening its
// paper through the box switch.
class RecentMenu
{
public:
    explicit RecentMenu(const FrameContext &frame) : m_frame(frame) {}

    void RegisterCommands(CommandTable &commands);
    static QList<CommandTable::MenuItem> MenuLayout();
    // Recent entry id - 33085 through the path road, with the sound; an
    // entry the system cannot name is refused with a message.
    BOOL OpenRecent(UINT id);

private:
    FrameContext m_frame;
};
