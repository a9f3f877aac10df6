#pragma once

#include "store/TagHost.h"

class CMainFrame;

// The tag set's road to the tag program "VopaTag": its window is an endpoint
// found by class and title, it is started from the program folder, and its
// messages are posted through the program's message layer. Without the
// program the posts reach no one and nothing is reported.
class TagProgramLink final : public TagHost
{
public:
    explicit TagProgramLink(CMainFrame &frame);

    quint64 FindTagWindow() override;
    bool StartTagProgram() override;
    bool PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam) override;
    QPoint CursorPos() override;
    void FocusPaperView() override;
    void FocusMainWindow() override;

private:
    CMainFrame &m_frame;
    // Until the frame's first paint a start waits for it: the first paint
    // needs no tag program.
    bool m_painted = false;
    bool m_startPending = false;
};
