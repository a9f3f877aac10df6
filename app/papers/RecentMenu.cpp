/*
 * Registers one command for each recent slot from ID_RECENT_FIRST to ID_RECENT_LAST, whose state,
 * text and action all ask the frame's recent set by id, and lays them out in the menu in that
 * order.
 */
#include "app/papers/RecentMenu.h"

#include "app/boxes/PathOpener.h"
#include "app/frame/CIVApp.h"
#include "app/hosts/FrameHost.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/Prompt.h"
#include "store/CRecentSet.h"

void RecentMenu::RegisterCommands(CommandTable &commands)
{
    for (UINT id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id) {
        // Recent papers change behind the program's back (a capture, another
        // window): the texts are read again each time.
        CommandTable::Command command;
        command.enabled = [this, id] {
            bool enabled = false;
            // Only the enabled flag, set through the pointer, is used; the returned text is
            // dropped.
            m_frame.recent.RecentMenuItemText(int(id), &enabled);
            return enabled;
        };
        command.textRule = [this, id] { return m_frame.recent.RecentMenuItemText(int(id)); };
        command.run = [this, id] {
            OpenRecent(id);
            m_frame.host.FocusPaperView();
        };
        commands.Add(id, command);
    }
}

QList<CommandTable::MenuItem> RecentMenu::MenuLayout()
{
    QList<CommandTable::MenuItem> items;
    for (UINT id = ID_RECENT_FIRST; id <= ID_RECENT_LAST; ++id)
        items.append(id);
    return items;
}

BOOL RecentMenu::OpenRecent(UINT id)
{
    QString error;
    // The recent set calls back into OpenPath with the entry's path; any error text it leaves is
    // shown whether or not the paper opened, and the sound plays only on success.
    const BOOL opened = m_frame.recent.OpenRecent(
        int(id), [this](const QString &path) { return m_frame.parts.paths->OpenPath(path, FALSE); }, &error);
    if (!error.isEmpty())
        Prompt::Information(m_frame.host.Window(), error);
    if (opened)
        CIVApp::PlaySoundEffect(LoadString(IDS_SOUND_RECENT));
    return opened;
}
