#pragma once

#include "common/WinTypes.h"

#include <QIcon>
#include <QString>

class CDropRoadHost;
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
    virtual void ShowMessage(const QString &text) = 0;

    // Drags, drops, deletes and moves of papers go the one drop road.
    virtual CDropRoadHost &Drops() = 0;
    // Before an action on a file the browser may hold (8 delete, 9 rename):
    // 1 when the action waits for the browser and is run again later;
    // blank tells whether the browser showed nothing.
    virtual int LeaveBrowserView(int action, int *blank) = 0;
    // The open paper is shown in the browser again after a failed delete.
    virtual void ShowOpenPaperInBrowser() = 0;
    // The label dialog, run modally.
    virtual void ShowLabelDialog() = 0;
    // Labels of papers changed (path: the last one): the address strip,
    // the buttons, the tag program and the title bar follow.
    virtual void LabelsChanged(const QString &path) = 0;
    // The manual order changed: the paper slider and the paper number.
    virtual void RepaintSlider() = 0;
    virtual void UpdatePaperNumberMenu() = 0;
    virtual void PlaySoundEffect(const QString &name) = 0;
};
