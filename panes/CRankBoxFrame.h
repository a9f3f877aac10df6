#pragma once

#include "common/WinTypes.h"

#include <QString>

class CDropRoadHost;
class CFileSet;
class CFolderSet;
class CommandTable;

// What the ancestor-box strip asks of the main frame. The frame answers
// through an adapter; tests pass a fake.
class CRankBoxFrame
{
public:
    virtual CFileSet &StripFileSet() = 0;
    virtual CFolderSet &StripFolderSet() = 0;
    virtual CDropRoadHost &Drops() = 0;
    virtual CommandTable &Commands() = 0;
    // The box tabs' colour, which the strip's colours come from.
    virtual COLORREF TrayColor() = 0;
    // The current box again: its own folder with leaveSubBox, else the
    // folder its record names now.
    virtual void SelectBox(int box, BOOL leaveSubBox) = 0;
    virtual void OpenPath(const QString &path) = 0;
    virtual void FocusPaperView() = 0;
    // The strip asks for a height; the list dock decides its size.
    virtual void SetStripSize(int height) = 0;
    // The box is read again for a new schedule term.
    virtual void RefreshPaperList() = 0;
    // The list shows only the papers of label filter - 1 (0: all): the
    // folder is read again, keeping the open paper while it is listed.
    virtual void SetLabelFilter(int filter) = 0;
    // A word the input method is composing goes in where it is typed,
    // before one of the strip's lists takes the keyboard.
    virtual void CommitComposition() = 0;

protected:
    ~CRankBoxFrame() = default;
};
