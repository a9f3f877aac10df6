#pragma once

#include "app/frame/FrameContext.h"
#include "common/WinTypes.h"
#include "platform/gui/CommandTable.h"

#include <QList>

class CEditEx;

// Switching the open paper between its three views (store/ViewModes): the
// page in the browser (0), the page edited in the browser (1) and the
// source in the editor (2). Its commands are the 編集方法 submenu, F5 and
// Shift+F5.
class ViewSwitch
{
public:
    explicit ViewSwitch(const FrameContext &frame);

    void RegisterCommands(CommandTable &commands);
    // The 編集方法 submenu.
    static QList<CommandTable::MenuItem> MenuLayout();
    // The command that switches to mode, and back (-1 for another command).
    static UINT CommandOf(int mode);
    static int ModeOfCommand(UINT command);

    // Shows the open paper in mode 0, 1 or 2; -1 only notes the time of a
    // switch. FALSE when the paper stays as it was shown.
    BOOL SetViewMode(int mode);
    // Commands 33259 and 33349: the paper in mode 0 or 1.
    void OnBrowserViewMode(int mode);
    // Command 33347: the paper as source in the editor.
    void OnSourceViewMode();
    // F5 (forward) and Shift+F5: the next mode the paper offers, or a beep.
    void OnStepViewMode(BOOL forward);
    BOOL IsViewModeAvailable(int mode, BOOL flag) const;
    // F5 (forward) and Shift+F5: the mode to switch to, -1 to beep.
    int NextViewMode(BOOL forward) const;

private:
    PaperRoad &Papers() const;
    CEditEx *Editor() const;
    BOOL ShowEditorPaperInBrowser(int mode);
    BOOL SwitchBrowserPaper(int mode);
    void ShowPaperSource();
    // A text paper becomes an HTML page opened for editing; FALSE when the
    // user declined or the page could not be made.
    BOOL ConvertTextPaperToHtml();
    // The refusals a paper the browser cannot edit meets; TRUE when refused.
    BOOL RefuseBrowserEditing(int mode);
    // After a switch: the remembered mode, the layout, the focus and the
    // status bar's parts.
    void FinishViewSwitch(int mode);

    FrameContext m_frame;
    CommandTable *m_commands = nullptr;
};
