#pragma once

#include "app/frame/FrameContext.h"

#include <QString>

// The status bar's paper parts: the caret's line and column, the
// last-write time and the code of the open paper, and the browser's
// status text.
class PaperStatus
{
public:
    explicit PaperStatus(const FrameContext &frame) : m_frame(frame) {}

    // With editorFlag the caret's line and column, the last-write time and
    // the code; else time and code (the code the browser's paper has).
    void UpdateStatusInfo(int editorFlag);
    void ShowStatusParts(bool show);
    void SetStatusText(const QString &text);

private:
    FrameContext m_frame;
};
