#pragma once

#include <QList>
#include <QString>

// The moves between file systems that were cut off in the middle (the
// program killed, the machine stopped), as the journal of moves holds them
// (MoveJournal), settled at the next start: a move whose copies are all
// there and the same as their sources, its first source still the file it
// was, is finished (the sources go); a move whose paper never arrived is
// undone (what it had copied goes); a move whose sources had begun to go
// is finished. Only what the other side holds the same is ever removed
// (MatchingTree), by descriptor. A paper that then stands on both sides
// (one side changed since, or something there is not the move's) is left
// on both, for the user to be told.
class InterruptedMoves
{
public:
    struct Pair
    {
        QString source;
        QString target;
    };
    struct Settled
    {
        int finished = 0;
        int undone = 0;
        // The entries that stand on both sides.
        QList<Pair> bothSides;
    };
    // Settles every move no mover holds; one whose folders cannot be
    // reached as they were (a stick that is out) waits for a later start.
    static Settled settle();
};
