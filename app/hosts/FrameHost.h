#pragma once

#include "common/Messages.h"
#include "panes/CBinderCtrl.h"

class QWidget;

// What the main frame's parts ask of the frame itself: its window, its
// timers, its title bar, the focus and the paper list. The frame answers
// through a small adapter; a test of a part passes a fake.
class FrameHost
{
public:
    // Timer ids of the frame.
    enum Timer { kAutoSaveTimer = 2, kOwnChangeTimer = 4, kRenameTimer = 5, kFastStartTimer = 6,
                 kSavingTimer = 7, kPaperGoneTimer = 8, kDateTimer = 99 };

    // The frame's window: the parent of prompts and the receiver of the
    // workers' reports.
    virtual QWidget *Window() = 0;
    // Whether the frame's window is the active window.
    virtual bool IsActive() = 0;
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    virtual bool IsTimerRunning(int id) const = 0;
    virtual void UpdateTitleBar() = 0;
    virtual void UpdateButtons() = 0;
    // The view tabs follow the open paper's kind and its view.
    virtual void UpdateViewTabs() = 0;
    virtual void FocusPaperView() = 0;
    virtual void PaperListChanged(ListChange kind) = 0;
    // Posts a private message to the frame; its handler runs later.
    virtual void PostFrameMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
    // The fixed-phrase file goes back to its box before a paper is left.
    virtual void SyncFixedPhraseFile() = 0;
    // A paper is being opened or a new paper begins: the news ticker moves on.
    virtual void PaperOpening() = 0;

protected:
    ~FrameHost() = default;
};
