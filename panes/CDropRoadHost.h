#pragma once

#include "common/WinTypes.h"

#include <QList>
#include <QString>

class CFileSet;
class CFolderSet;
class CRecentSet;
class CTagSet;
class DateIndex;

// What the drop road asks of the main frame: the store parts whose records
// follow moved papers, the drag flags of the panes that drag papers out,
// and the frame's answers to a drop (saving the open paper first, the
// arrival mark, the drop sound, the folder read again as its own change).
// The frame answers through an adapter; tests pass a fake.
class CDropRoadHost
{
public:
    // Which pane of this program drags papers now, as its drag flag says.
    enum class DragOrigin { Outside, PaperList, AddressStrip };

    virtual CFileSet &DropFileSet() = 0;
    virtual CFolderSet &DropFolderSet() = 0;
    virtual CRecentSet &DropRecentSet() = 0;
    virtual CTagSet &DropTagSet() = 0;
    virtual DateIndex &DropDateIndex() = 0;

    virtual DragOrigin CurrentDragOrigin() = 0;
    // The paper list drags with the right button: the place it is dropped
    // on asks whether to move or to copy.
    virtual bool IsRightButtonDrag() = 0;
    // The paper indexes the paper list drags, in row order.
    virtual QList<int> DraggedListPapers() = 0;
    // Writes the open paper (and what the keystroke timer still holds)
    // before its file moves.
    virtual void SaveOpenPaper() = 0;
    // The frame's own road for the open paper: its file, its editor state
    // and its records. Non-zero when the file operation succeeded.
    virtual int MovePaperToBox(int box, BOOL copy, BOOL toTrash) = 0;
    virtual void FocusPaperView() = 0;
    // The arrival mark on the tab of box.
    virtual void HighlightTray(int box) = 0;
    // WM_VOPA_PLAYDROPSOUND to the frame.
    virtual void PostDropSound() = 0;
    // WATCHDATA::bOwnListChange and WM_VOPA_FOLDERCHANGED: the frame reads
    // the current folder again as its own change.
    virtual void PostOwnListChange() = 0;
    // A message to the user; the road calls it only once the drop is over.
    virtual void ShowMessage(const QString &text) = 0;

protected:
    ~CDropRoadHost() = default;
};
