#pragma once

#include "app/frame/FrameContext.h"

#include <QString>

// The status bar's paper parts: the caret's line and column, the
// last-write time and the code of the open paper, and the messages of the
// first part (the browser's status text among them), which speak of the box
// folder and paper they were written in and go once either changes, or the
// folder goes or comes back.
class PaperStatus
{
public:
    explicit PaperStatus(const FrameContext &frame) : m_frame(frame) {}

    // With editorFlag the caret's line and column, the last-write time and
    // the code; else time and code (the code the browser's paper has). A
    // message written in another box folder or paper goes.
    void UpdateStatusInfo(int editorFlag);
    void ShowStatusParts(bool show);
    void SetStatusText(const QString &text);

private:
    // The box folder and paper the user is in, and whether the folder is
    // there.
    QString Place() const;
    void ClearMessageOfAnotherPlace(bool fourParts);

    FrameContext m_frame;
    // Where the first part's message was written; empty while it has none.
    QString m_strMessagePlace;
};
