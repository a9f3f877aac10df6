#pragma once

#include "app/frame/FrameContext.h"
#include "platform/gui/CommandTable.h"

#include <functional>

class OptionsDialogHost;

// The options commands of the main window, "動作設定..." and "日付の設定...",
// and the one road to the options dialog for every opener (these commands,
// the capture settings command, the capture station's request and the
// start switch). After OK the window and the capture station take the
// options, whichever opener it was.
class OptionCommands
{
public:
    OptionCommands(const FrameContext &frame, OptionsDialogHost &host, std::function<void()> accepted);

    void RegisterCommands(CommandTable &commands);
    // Runs the dialog on page (0 basic, 1 editing, 3 capture).
    void ShowOptionsDialog(int page);

private:
    // The commands leave the link list for a new paper first.
    void OnOptionsCommand(int page);

    FrameContext m_frame;
    OptionsDialogHost &m_host;
    std::function<void()> m_accepted;
};
