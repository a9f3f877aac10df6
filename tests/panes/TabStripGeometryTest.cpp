// Where the box tab strip's parts lie: head rows, arrows and tabs.

#include "panes/TabStripGeometry.h"

#include <gtest/gtest.h>

namespace {

TabStripGeometry strip(bool linkRow, bool newBoxRow, int count, int first, int bottom = 400)
{
    TabStripGeometry g;
    g.width = 50;
    g.bottom = bottom;
    g.linkRow = linkRow;
    g.newBoxRow = newBoxRow;
    g.count = count;
    g.firstTab = first;
    return g;
}

} // namespace

TEST(TabStripGeometryTest, HitTest)
{
    using Z = TabStripGeometry;
    struct Case
    {
        TabStripGeometry g;
        int x, y;
        TabStripGeometry::Zone zone;
        int tab;
    };
    const Case cases[] = {
        // Both head rows: the link row, then the new-box row from 40 to 65.
        {strip(true, true, 5, 0), 10, 10, Z::LinkRow, -1},
        {strip(true, true, 5, 0), 10, 50, Z::NewBoxRow, -1},
        {strip(true, true, 5, 0), 10, 35, Z::None, -1},
        // The tabs start below the rows and the arrow band: T = 2 * 35 + 12.
        {strip(true, true, 5, 0), 10, 83, Z::Tab, 0},
        {strip(true, true, 5, 0), 10, 82 + 40, Z::Tab, 1},
        {strip(true, true, 5, 0), 10, 82 + 5 * 40, Z::None, -1},
        // Only the link row: no new-box zone at all.
        {strip(true, false, 5, 0), 10, 10, Z::LinkRow, -1},
        {strip(true, false, 5, 0), 10, 50, Z::Tab, 0},
        // Only the new-box row.
        {strip(false, true, 5, 0), 10, 10, Z::NewBoxRow, -1},
        // Scrolled: the up arrow lies in the band under the head rows.
        {strip(false, true, 5, 2), 10, 36, Z::UpArrow, -1},
        {strip(false, true, 5, 2), 60, 36, Z::None, -1},
        {strip(false, true, 5, 2), 10, 48, Z::Tab, 2},
        // No head rows: the tabs from y = 0, the up arrow over the first
        // visible tab's top 12 pixels.
        {strip(false, false, 5, 0), 10, 5, Z::Tab, 0},
        {strip(false, false, 5, 1), 10, 5, Z::UpArrow, 1},
        {strip(false, false, 5, 1), 10, 13, Z::Tab, 1},
        // More tabs than fit: the down arrow at the bottom 12 pixels.
        {strip(false, false, 20, 0, 200), 10, 195, Z::DownArrow, 4},
        {strip(false, false, 20, 0, 200), 10, 187, Z::Tab, 4},
        {strip(false, false, 4, 0, 200), 10, 195, Z::None, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.g.HitTest(QPoint(c.x, c.y)), c.zone) << c.y << " first " << c.g.firstTab;
        EXPECT_EQ(c.g.TrayFromPoint(QPoint(c.x, c.y)), c.tab) << c.y << " first " << c.g.firstTab;
    }
}

TEST(TabStripGeometryTest, ScrollingOneTabAtATime)
{
    struct Case
    {
        int count, first, bottom, direction, result;
    };
    const Case cases[] = {
        {10, 0, 200, 1, 0},  // nothing above
        {10, 3, 200, 1, 2},
        {10, 0, 200, 2, 1},  // more below
        {10, 4, 200, 2, 5},  // tab 9 still ends below the strip
        {10, 5, 200, 2, 5},  // tabs 5 to 9 fill it exactly
        {3, 0, 400, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(strip(false, false, c.count, c.first, c.bottom).Scrolled(c.direction), c.result)
            << c.first << " " << c.direction;
}

TEST(TabStripGeometryTest, GrowingShowsTheTabsFromTheFirstAgain)
{
    // Tabs 6..9 take 160 of 400 pixels: more than a tab is free.
    EXPECT_EQ(strip(false, false, 10, 6, 400).FirstTabAfterResize(), 0);
    EXPECT_EQ(strip(false, false, 10, 6, 200).FirstTabAfterResize(), 6);
    EXPECT_EQ(strip(false, false, 10, 0, 400).FirstTabAfterResize(), 0);
}

TEST(TabStripGeometryTest, TabRectangles)
{
    const TabStripGeometry g = strip(false, true, 5, 1);
    const int top = 47 + 40; // T = 35 + 12, tab 2 is the second shown
    EXPECT_EQ(g.TrayRect(2, true, false), QRect(0, top, 50, 40));
    EXPECT_EQ(g.TrayRect(2, false, false), QRect(QPoint(2, top + 2), QPoint(48, top + 38)));
    EXPECT_EQ(g.TrayRect(2, false, true), QRect(QPoint(31, top + 1), QPoint(48, top + 38)));
    EXPECT_TRUE(g.TrayRect(-1, true, false).isNull());
    EXPECT_EQ(g.NewBoxRowRect(), QRect(0, 5, 50, 25));
    EXPECT_EQ(strip(true, true, 5, 0).NewBoxRowRect(), QRect(0, 40, 50, 25));
}
