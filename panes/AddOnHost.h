#pragma once

#include "common/WinTypes.h"
#include "panes/OutsideHost.h"

// What the add-on toolbar asks of the main frame besides the outside
// services: the paper and box its programs are started on, the hint popup
// and the frame's commands (the toolbar's menu and close box run 33458 and
// 33459).
class AddOnHost : public OutsideHost
{
public:
    // TRUE while no paper is selected (the new paper).
    virtual BOOL IsNewPaper() = 0;
    virtual QString CurrentPaperPath() = 0;
    virtual QString CurrentPaperFileName() = 0;
    // The folder in use of the current box: the open sub-box, else the box.
    virtual QString CurrentBoxFolder() = 0;
    virtual void ShowHint(const QString &text) = 0;
    virtual void RunCommand(UINT id) = 0;
};
