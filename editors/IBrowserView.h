#pragma once

#include "common/Messages.h"

#include <QString>

class CWBParent;
class CommandTable;

// What the web view and its hosts need of the paper view: posting to the
// frame, its messages, the view mode, the main host and the commands.
class IBrowserView
{
public:
    virtual ~IBrowserView() = default;

    // Posts a private message to the frame; its handler runs later.
    virtual void PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Whether the frame's window is the active window.
    virtual bool IsForeground() = 0;
    // A message box over the frame: an information (OK) box, or a question
    // that answers true for Yes.
    virtual void ShowMessage(const QString &text) = 0;
    virtual bool AskYesNo(const QString &text) = 0;

    // 0 the HTML paper is shown, 1 it is edited in the browser, 2 the text
    // editor shows the paper.
    virtual int GetViewMode() = 0;
    // The process-mode flag: set while the open HTML paper is edited in the
    // browser.
    virtual bool IsHtmlEdit() = 0;
    virtual void SetHtmlEdit(bool on) = 0;
    virtual CWBParent *MainHost() = 0;
    virtual void ShowFileInBrowser(const QString &pathOrUrl) = 0;
    // The frame's commands, which the tool box and the page's menu run.
    virtual CommandTable &Commands() = 0;
};
