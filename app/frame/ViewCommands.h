#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QFont>
#include <QString>

#include <map>

// Where the keyboard and the list pane are: the focus between the paper list
// and the paper view, the list shown or hidden (F4), the link list in the
// paper list's place, and the paper list's font variants.
class ViewCommands
{
public:
    explicit ViewCommands(const FrameContext &frame) : m_frame(frame) {}

    void RegisterCommands(CommandTable &commands);

    // The editor when it is shown, else the browser or document pane.
    void FocusPaperView();
    // Command 33135: to the paper list, or from it to the paper view.
    void SwitchFocus();
    // Command 33128: the paper list hidden, or shown again beside the paper
    // (the window widened on the list's side first).
    void ToggleList();
    bool IsListShown() const;
    // The link list in the paper list's place (on; its first link opens),
    // or the paper list back.
    void SetLinkBoxMode(BOOL on);
    // The paper list's font in bold or underlined, made once each.
    QFont GetListFont(BOOL bold, BOOL underline);

private:
    FrameContext m_frame;
    std::map<int, QFont> m_listFonts;
};
