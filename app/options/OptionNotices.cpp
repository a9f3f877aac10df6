/*
 * Tells the other running programs, through window lookups and messages, that options were
 * written. Also closes the update tool and starts it again around a data-root move.
 */
#include "app/options/OptionNotices.h"

#include "common/Messages.h"
#include "common/Names.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "platform/ipc/NamedBlock.h"

namespace {

constexpr int kReplyMs = 5000;

} // namespace

void OptionNotices::AfterOptionsWritten(bool contextMenuWasOn, WindowId dialog)
{
    if (const WindowId hooker = FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle))
        PostMessage(hooker, WM_COMMAND, ID_HOOKER_RELOADKEYS, LPARAM(dialog));
    // Sent with a 5-second timeout instead of posted, so the station has handled the reload, or
    // the wait has run out, before the set-up program starts below.
    if (const WindowId station = NamedBlock::readWindowId(VopaNames::kDadidedMap))
        SendMessageTimeout(station, WM_VOPA_RELOADHOTKEYS, 0, 0, kReplyMs);

    const bool contextMenu = __GetProfileInt(QStringLiteral("Setting"), QStringLiteral("IEExtMenu"), 1) != 0;
    // The set-up runs with the option switch whenever the menu is on. It runs with the delete
    // switch only when the menu was on and is now off; off before and after starts nothing.
    if (contextMenu)
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSetupOption});
    else if (contextMenuWasOn)
        StartProgram(VopaNames::kDadidedProgram, {VopaSwitches::kDadidedSetupDelete});

    if (const WindowId station = FindWindow(QString(), VopaNames::kDadidedTitle))
        PostMessage(station, WM_VOPA_RELOADCHARSET, 0, 0);
}

bool OptionNotices::CloseUpdateTool()
{
    const WindowId rennow = FindWindow(VopaNames::kRennowClass);
    if (!rennow)
        return false;
    SendMessageTimeout(rennow, WM_SYSCOMMAND, SC_CLOSE, 0, kReplyMs);
    return true;
}

void OptionNotices::RestartUpdateTool(bool wasRunning)
{
    if (!wasRunning || FindWindow(VopaNames::kRennowClass))
        return;
    StartProgram(VopaNames::kRennowProgram,
                 {VopaSwitches::kRennowVersion + VopaNames::kEdition, VopaSwitches::kRennowDirect});
}
