#pragma once

#include <QPoint>
#include <QRect>

// Where the parts of the box tab strip lie, as a pure function of its size,
// its head rows, the number of boxes and the first tab shown, so that the
// hit test and the scrolling can be checked without a window.
struct TabStripGeometry
{
    // Zones of HitTest.
    enum Zone { None = -1, Tab = 0, UpArrow = 1, DownArrow = 2, LinkRow = 3, NewBoxRow = 4 };
    static constexpr int kTabHeight = 40;
    static constexpr int kHeadRow = 35;
    static constexpr int kArrowBand = 12;

    int width = 50;       // W
    int bottom = 0;       // B, the client height
    bool linkRow = false; // Option "CMBOX"
    bool newBoxRow = true; // Option "MakeBox"
    int count = 0;        // boxes
    int firstTab = 0;
    int tabHeight = kTabHeight;

    // R: the head rows shown.
    int HeadRows() const { return (linkRow ? 1 : 0) + (newBoxRow ? 1 : 0); }
    // T: the top of the first tab shown.
    int Top() const { return HeadRows() > 0 ? HeadRows() * kHeadRow + kArrowBand : 0; }
    // The last visible tab, and whether a tab ends below the strip.
    int LastVisible() const;
    bool MoreBelow() const;
    Zone HitTest(const QPoint &p) const;
    // The tab under a point (x is not looked at); -1 for none.
    int TrayFromPoint(const QPoint &p) const;
    // whole: the tab's full rectangle; otherwise its inner rectangle, with
    // narrow the part right of the icon.
    QRect TrayRect(int tab, bool whole, bool narrow) const;
    // The rectangle of a head row; empty when it is not shown.
    QRect LinkRowRect() const;
    QRect NewBoxRowRect() const;
    // The first tab after a resize: back to the top once more than a tab's
    // height is free below the last tab.
    int FirstTabAfterResize() const;
    // One tab back (direction 1) or forward (any other); the new first tab.
    int Scrolled(int direction) const;
};
