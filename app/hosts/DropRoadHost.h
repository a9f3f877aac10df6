/*
 * Declares DropRoadHost, the main frame's implementation of CDropRoadHost, holding only a
 * reference to the frame.
 */
#pragma once

#include "panes/CDropRoadHost.h"

class CMainFrame;

// What the drop road asks of the main frame, answered by the frame.
class DropRoadHost final : public CDropRoadHost
{
public:
    // The frame is referenced, not owned, and must outlive the host.
    explicit DropRoadHost(CMainFrame &frame) : m_frame(frame) {}

    CFileSet &DropFileSet() override;
    CFolderSet &DropFolderSet() override;
    CRecentSet &DropRecentSet() override;
    CTagSet &DropTagSet() override;
    DateIndex &DropDateIndex() override;
    DragOrigin CurrentDragOrigin() override;
    bool IsRightButtonDrag() override;
    QList<int> DraggedListPapers() override;
    void SaveOpenPaper() override;
    int MovePaperToBox(int box, BOOL copy, BOOL toTrash) override;
    void FocusPaperView() override;
    void HighlightTray(int box) override;
    void PostDropSound() override;
    void PostOwnListChange() override;
    void ShowMessage(const QString &text) override;

private:
    // Reached by every override; the set accessors return it directly.
    CMainFrame &m_frame;
};
