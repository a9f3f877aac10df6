#pragma once

#include <QString>

class CFolderSet;

// Which box shows a folder that is to be opened: the box itself, one of
// its sub-folders as a sub-box, or none (the folder becomes a new box).
// The current box is preferred: its own folder scores 1000, its open
// sub-box 800, a folder below it 500. Another box whose folder is the
// folder of an opened file scores 300 and ends the search; otherwise the
// box with the longest folder that holds the folder wins. Folders hold
// one another by whole components only.
struct BoxChoice
{
    int box = -1;     // -1: no box holds the folder
    bool sub = false; // the folder opens as a sub-box of box
    int score = 0;

    // folder: the folder itself, or the folder of a file (isFile). With
    // asNewBox nothing but another box's own folder for a file counts.
    static BoxChoice Choose(const CFolderSet &boxes, const QString &folder, bool isFile, bool asNewBox);
};
