#pragma once

#include "common/WinTypes.h"

#include <QPoint>
#include <QString>

class CDropRoadHost;
class CFileSet;
class CFolderSet;
class CommandTable;

// What the box tabs ask of the main frame. The frame answers through an
// adapter; tests pass a fake.
class CTopicBoxFrame
{
public:
    virtual CFileSet &TabFileSet() = 0;
    virtual CFolderSet &TabFolderSet() = 0;
    virtual CDropRoadHost &Drops() = 0;
    // The frame's commands: the box menu's items and the commands the tabs
    // send (the newest paper on a double click, a new box from the new-box
    // row).
    virtual CommandTable &Commands() = 0;

    // Makes box current with its own folder, the tabs repainted.
    virtual void SelectBox(int box) = 0;
    virtual void OpenPath(const QString &path) = 0;
    // The ancestor-box strip follows the box now, not at the next paint.
    virtual void RefreshStrip() = 0;
    // The date view's flag (command 33465): cleared when a tab is pressed;
    // the link-list row also shows the paper list again.
    virtual bool IsDateView() = 0;
    virtual void LeaveDateView(bool showList) = 0;
    virtual void SetLinkBoxMode(bool on) = 0;
    virtual void NewPaper() = 0;
    // The paper slider takes over a tab drag that left the strip.
    virtual void BeginSliderDrag() = 0;
    virtual void ShowHint(const QString &text) = 0;
    // The frame's paper index list at a point of the screen, width wide.
    virtual void ShowPaperIndexList(const QPoint &at, int width) = 0;
    virtual void PlaySoundEffect(const QString &name) = 0;

protected:
    ~CTopicBoxFrame() = default;
};
