#pragma once

#include "common/Messages.h"

#include <QPoint>
#include <QtGlobal>

// What the tag set asks of the main frame: the tag program's window (found,
// started and posted to through the program's message layer), the pointer
// and the keyboard focus. The store links Qt Core only, so the frame answers
// these (and a fake in the tests). Without a host the tag records are kept
// and no one is told.
class TagHost
{
public:
    // The tag program's window, 0 when none runs.
    virtual quint64 FindTagWindow() = 0;
    // Starts the tag program, hidden; false when it cannot be started.
    virtual bool StartTagProgram() = 0;
    // Posts a message to the tag program's window and does not wait.
    virtual bool PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The pointer on the screen.
    virtual QPoint CursorPos() = 0;
    virtual void FocusPaperView() {}
    virtual void FocusMainWindow() {}

protected:
    ~TagHost() = default;
};
