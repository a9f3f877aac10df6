#pragma once

#include "common/WinTypes.h"
#include "platform/FileOps.h"

#include <QString>

class CFolderSet;

// Turning a box into a sub-box of another: its folder moves into the other
// box's folder and the box leaves the list. The target is taken before
// anything changes, a target that lies in the source folder is refused,
// and the list changes and is saved only once the folder has moved; a
// failed or declined move changes nothing.
class BoxMove
{
public:
    // The box shown in row of a list that leaves out box current.
    static int BoxOfRow(int row, int current);

    // Moves box source into box target. On success the source box has left
    // the list (the first box is current), the list is saved, Option/
    // TeikeiFile names the first box's folder when it named the source's,
    // and movedTo tells where the folder went. On failure error says why,
    // or is empty when the user declined.
    static BOOL MoveIntoBox(CFolderSet &boxes, int source, int target, const FileOps::Options &options,
                            QString *movedTo, QString *error);
};
