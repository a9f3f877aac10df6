/*
 * Derives zones, tab indexes and rectangles from the struct's fields alone. Head rows stack from
 * the top in 35-pixel steps, and a 12-pixel arrow band follows them. Tabs then start at Top() in
 * steps of tabHeight, counted from firstTab. LastVisible and MoreBelow decide the down arrow and
 * forward scrolling.
 */
#include "panes/TabStripGeometry.h"

#include <algorithm>

int TabStripGeometry::LastVisible() const
{
    // Example: with both head rows, Top() is 2*35+12=82; with bottom 200, tabHeight 40 and
    // firstTab 0, (200-82)/40 gives 2, so tab 2 is the last one, shown in part, and it is capped
    // at count-1.
    return std::min(firstTab + (bottom - Top()) / tabHeight, count - 1);
}

bool TabStripGeometry::MoreBelow() const
{
    const int last = LastVisible();
    // In that example tab 2 ends at 82+3*40=202, which is past 200, so a tab lies below; an empty
    // strip never has one.
    return count > 0 && Top() + (last - firstTab + 1) * tabHeight > bottom;
}

TabStripGeometry::Zone TabStripGeometry::HitTest(const QPoint &p) const
{
    const int r = HeadRows();
    const int x = p.x(), y = p.y();
    const bool across = x >= 0 && x <= width;
    if (r > 0) {
        // The first head row spans y 6 to 29 and is the link row whenever it is shown; the second
        // spans 41 to 64.
        if (y > 5 && y < 30)
            return linkRow ? LinkRow : NewBoxRow;
        if (r > 1 && y > 40 && y < 65)
            return NewBoxRow;
        // Above the first tab, an up arrow counts only while tabs are scrolled away and the point
        // lies across the strip; otherwise the band is None.
        if (y <= r * kHeadRow + kArrowBand && firstTab > 0)
            return y >= r * kHeadRow && across ? UpArrow : None;
        if (y >= bottom - kArrowBand && MoreBelow())
            return y <= bottom && across ? DownArrow : None;
        if (y > r * kHeadRow + kArrowBand && y < (count - firstTab) * tabHeight + r * kHeadRow + kArrowBand)
            return Tab;
        return None;
    }
    if (y <= kArrowBand && firstTab > 0)
        return y >= 0 && across ? UpArrow : None;
    if (y >= bottom - kArrowBand && MoreBelow())
        return y <= bottom && across ? DownArrow : None;
    if (y > 0 && y < (count - firstTab) * tabHeight)
        return Tab;
    return None;
}

int TabStripGeometry::TrayFromPoint(const QPoint &p) const
{
    const int r = HeadRows();
    if (r > 0 && p.y() <= r * kHeadRow + kArrowBand)
        return -1;
    const int offset = p.y() - Top();
    if (offset < 0)
        return -1;
    // Example: Top() 82, tabHeight 40, y 130: the offset is 48, so the tab is firstTab+1.
    const int tab = offset / tabHeight + firstTab;
    return tab >= 0 && tab < count ? tab : -1;
}

QRect TabStripGeometry::TrayRect(int tab, bool whole, bool narrow) const
{
    if (tab < 0)
        return {};
    const int top = Top() + (tab - firstTab) * tabHeight;
    if (whole)
        return QRect(QPoint(0, top), QPoint(width - 1, top + tabHeight - 1));
    return QRect(QPoint(narrow ? 31 : 2, top + (narrow ? 1 : 2)), QPoint(width - 2, top + tabHeight - 2));
}

QRect TabStripGeometry::LinkRowRect() const
{
    return linkRow ? QRect(QPoint(0, 5), QPoint(width - 1, 29)) : QRect();
}

QRect TabStripGeometry::NewBoxRowRect() const
{
    if (!newBoxRow)
        return {};
    const int y = linkRow ? 40 : 5;
    return QRect(QPoint(0, y), QPoint(width - 1, y + 24));
}

int TabStripGeometry::FirstTabAfterResize() const
{
    const int last = LastVisible();
    const int spare = bottom - Top() - (last - firstTab + 1) * tabHeight;
    // Returns to the top only when tabs are scrolled away and more than a whole tab's height is
    // free.
    return spare > tabHeight && firstTab > 0 ? 0 : firstTab;
}

int TabStripGeometry::Scrolled(int direction) const
{
    if (direction == 1)
        return firstTab > 0 ? firstTab - 1 : firstTab;
    return MoreBelow() ? firstTab + 1 : firstTab;
}
