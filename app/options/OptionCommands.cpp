/*
 * Registers the two options commands, each opening the dialog on its own page, and calls the
 * accepted callback only when the dialog ends with OK.
 */
#include "app/options/OptionCommands.h"

#include "app/frame/FrameSettings.h"
#include "app/hosts/FrameHost.h"
#include "app/options/COptionDlgEx.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "platform/gui/Prompt.h"

namespace {

constexpr int kBasicPage = 0;
constexpr int kEditingPage = 1;

} // namespace

OptionCommands::OptionCommands(const FrameContext &frame, OptionsDialogHost &host, std::function<void()> accepted)
    : m_frame(frame)
    , m_host(host)
    , m_accepted(std::move(accepted))
{
}

void OptionCommands::RegisterCommands(CommandTable &commands)
{
    commands.Add(ID_OPTIONS, {QStringLiteral("動作設定..."), {}, {}, {}, {}, [this] { OnOptionsCommand(kBasicPage); }});
    commands.Add(ID_DATE_OPTIONS,
                 {QStringLiteral("日付の設定..."), {}, {}, {}, {}, [this] { OnOptionsCommand(kEditingPage); }});
}

void OptionCommands::OnOptionsCommand(int page)
{
    // In link-box mode the flag is cleared and a new paper is opened before the dialog shows.
    if (m_frame.settings.m_bLinkBoxMode) {
        m_frame.settings.m_bLinkBoxMode = 0;
        m_frame.parts.papers->NewPaper(1, 1);
    }
    ShowOptionsDialog(page);
}

void OptionCommands::ShowOptionsDialog(int page)
{
    COptionDlgEx dialog(m_host, page, m_frame.host.Window());
    // An empty callback is allowed; OK then triggers nothing further here.
    if (Prompt::Run(dialog) == QDialog::Accepted && m_accepted)
        m_accepted();
}
