#pragma once

#include "store/FindPattern.h"

#include <QString>

// Where a row of the batch search's result list said a hit was: its line,
// its number in the paper, how many rows of the same line come before it
// under its paper row, and the lines of its neighbour rows (-1 for a paper
// row or none).
struct HitPlace
{
    int line = 0;
    int hitNo = 0;
    int sameLineBefore = 0;
    int lineAbove = -1;
    int lineBelow = -1;
};

// Finding a listed hit again in the paper's text as it is now, which may
// have changed since the search: the first hit on the row's line (for the
// first row of a line), else the hit of the row's number while it lies
// nearer than the neighbour rows, else the nearest hit before or after the
// row's line while it lies nearer than they do.
class HitRefind
{
public:
    static FindHit Refind(const FindPattern &pattern, const QString &text, const HitPlace &place);
};
