#pragma once

#include <QPoint>

// What the hint popup asks of the main frame: whether its window is the
// active one and where the mouse is. Tests pass a fake.
class HintHost
{
public:
    virtual bool IsMainWindowActive() = 0;
    // The mouse position in screen coordinates.
    virtual QPoint CursorPos() = 0;

protected:
    ~HintHost() = default;
};
