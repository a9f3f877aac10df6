/*
 * Rescans the paper's hits in text order with a single callback and notes four candidates: a first
 * hit on the row's line, the hit with the row's number, the last hit before the line and the first
 * hit after it. It then takes them in that order.
 */
#include "store/HitRefind.h"

#include <cstdlib>

namespace {

// A hit with its line.
struct LineHit
{
    FindHit hit;
    int line = -1;
    explicit operator bool() const { return bool(hit); }
};

} // namespace

FindHit HitRefind::Refind(const FindPattern &pattern, const QString &text, const HitPlace &place)
{
    const int row = place.line;
    const auto nearerThanAbove = [&](int line) { return place.lineAbove < 0 || row - line < row - place.lineAbove; };
    const auto notFartherThanBelow = [&](int line) {
        return place.lineBelow < 0 || line - row <= place.lineBelow - row;
    };
    LineHit exact, byNumber, lastBefore, stopped;
    int number = 0;
    pattern.ForEachHit(text, pattern.Prepare(text), false, [&](const FindHit &hit, int line) {
        // Hits are numbered from 1. A hit past the row's line ends the scan, so a byNumber hit
        // below the line can only be that first one.
        ++number;
        if (line == row && place.sameLineBefore == 0) {
            exact = {hit, line};
            return false;
        }
        if (number == place.hitNo && (line < row ? nearerThanAbove(line) : notFartherThanBelow(line)))
            byNumber = {hit, line};
        if (line > row) {
            stopped = {hit, line};
            return false;
        }
        if (line < row)
            lastBefore = {hit, line};
        return true;
    });
    if (exact)
        return exact.hit;
    if (byNumber)
        return byNumber.hit;
    // A tie between the hit before and the hit after goes to the one after.
    if (lastBefore && (!stopped || row - lastBefore.line < stopped.line - row) && nearerThanAbove(lastBefore.line))
        return lastBefore.hit;
    if (stopped && (place.lineBelow < 0 || stopped.line - row < place.lineBelow - row))
        return stopped.hit;
    return {};
}
