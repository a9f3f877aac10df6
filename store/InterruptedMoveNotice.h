#pragma once

#include "platform/InterruptedMoves.h"

#include <QString>

// What the user is told at the start of papers that a move cut off in the
// middle left on both sides: each where it was and where it went, the
// first ten named and the rest counted. Empty when there are none.
class InterruptedMoveNotice
{
public:
    static QString Text(const QList<InterruptedMoves::Pair> &bothSides);
};
