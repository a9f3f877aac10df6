#pragma once

#include "common/WinTypes.h"

#include <QIcon>
#include <QString>

class CFileSet;
class CFolderSet;

// What the paper list asks of the main frame. The frame implements it;
// tests pass a fake.
class CBinderFrame
{
public:
    virtual ~CBinderFrame() = default;

    // The store parts of the frame.
    virtual CFileSet &BinderFileSet() = 0;
    virtual CFolderSet &BinderFolderSet() = 0;
    // An image of the frame's small image list: 13 no paper, 14 and 15 the
    // group row closed and open, 18 a schedule placeholder.
    virtual QIcon SmallImage(int image) = 0;

    // Opens paper index of the current box, saving the open paper first;
    // fromClick is 1 for a click and 0 from the keyboard timer.
    virtual void OpenPaper(int index, BOOL fromClick) = 0;
    // A folder path as the current folder (asNewBox 0) or as a new box.
    virtual void OpenPath(const QString &path, BOOL asNewBox) = 0;
    virtual void OpenWithShell(const QString &path, const QString &ext) = 0;
    virtual void FocusPaperView() = 0;
    // Re-sorts the current box and refreshes the list.
    virtual void SetSortMode(int mode) = 0;
    // Runs a command of the frame as its menu would.
    virtual void SendCommand(UINT id) = 0;
    // Throws the selected papers away, as the paper-list menu does.
    virtual void DeleteSelectedPapers() = 0;
    virtual void ShowMessage(const QString &text) = 0;
};
