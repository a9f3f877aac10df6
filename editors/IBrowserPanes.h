#pragma once

#include <QString>

// The panes around the web view: tool buttons, status bar and title bar.
class IBrowserPanes
{
public:
    virtual ~IBrowserPanes() = default;

    virtual void UpdateButtons() = 0;
    virtual void UpdateStatusInfo() = 0;
    virtual void UpdateTitleBar() = 0;
    virtual bool HasStatusBar() = 0;
    virtual void ShowStatusParts(bool show) = 0;
    virtual void SetStatusText(const QString &text) = 0;
    // The name of the box (or sub-box) in use; may be empty.
    virtual QString CurrentBoxName() = 0;
};
