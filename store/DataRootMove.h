#pragma once

#include "platform/FileOps.h"

#include <QString>

class CFolderSet;

// What the data root's change moves: the folder "Rennowdate" of the old
// root goes into the new root (a taken name gets a number). The move comes
// first; only when it is done do the boxes whose folders lay in it, and
// Option/TeikeiFile, follow it to its new place, and the box list is
// saved. A move that fails or is declined changes no record and says why.
class DataRootMove
{
public:
    static const QString kFolderName;

    struct Outcome
    {
        bool moved = false;
        bool failed = false;
        QString movedFrom;
        QString movedTo;
        QString error; // why it failed, where the file system says
    };

    static Outcome Move(CFolderSet &boxes, const QString &oldRoot, const QString &newRoot,
                        const FileOps::Options &options);
    // path at its place below to when it lies in from (from itself
    // included); empty when it does not.
    static QString Repointed(const QString &path, const QString &from, const QString &to);
};
