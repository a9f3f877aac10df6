/*
 * Checks the pure geometry of the main window: PaneLayout::compute turns a PaneLayoutInput (window
 * size, which bars show, icon size, status height, tab width, attachment strip) into one rectangle
 * per pane, while GetListPaneDockSide and DockCompensation::decide are called directly with
 * hand-made rectangles and flags. Each test sets only the fields it varies, computes, and compares
 * exact rectangles, so every expected number follows from the defaults checked first. Bars that
 * are off come back as empty optionals, which is how the cases tell a hidden bar from an empty
 * one.
 */
#include "app/frame/PaneLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PaneLayoutTest, DefaultOptionsOnAnOrdinaryWindow)
{
    PaneLayoutInput in;
    in.width = 800;
    in.height = 600;
    // The defaults alone give the reference layout: menu shown, no add-on, ticker or status bar,
    // no attachment.
    const PaneLayout l = PaneLayout::compute(in);
    EXPECT_EQ(l.menuHeight, 36);
    EXPECT_FALSE(l.addOnBar);
    // Width 798 is the 800-pixel window less two pixels, and the row starts at y 1.
    EXPECT_EQ(l.menuRow, QRect(0, 1, 798, 36));
    EXPECT_EQ(l.tabStrip, QRect(0, 36, 50, 563));
    EXPECT_FALSE(l.tickerBar);
    // Without a ticker bar the slider is 20 pixels taller than the paper area.
    EXPECT_EQ(l.slider, QRect(51, 37, 17, 582));
    // Paper width 747 = 798 − 51 (tab strip 50 plus one), height 562 = 599 − 37.
    EXPECT_EQ(l.paper, QRect(51, 37, 747, 562));
    // With no attachment the strip is an empty rectangle, not an optional.
    EXPECT_EQ(l.attachmentStrip, QRect(0, 0, 0, 0));
    EXPECT_FALSE(l.statusParent);
}

TEST(PaneLayoutTest, BarsTakeTheirRowsAndTheSliderItsColumn)
{
    struct Case
    {
        const char *name;
        PaneLayoutInput in;
        QRect menu, tabs, slider, paper;
        std::optional<QRect> addOn, ticker, status;
    };
    // Only these eight fields are set; every other field keeps its default, so the cases differ
    // from the reference layout in these alone.
    auto input = [](int w, int h, bool menu, bool slider, bool addOn, bool big, bool status, bool ticker) {
        PaneLayoutInput in;
        in.width = w;
        in.height = h;
        in.showMenu = menu;
        in.showSlider = slider;
        in.addOnBar = addOn;
        in.addOnBigIcons = big;
        in.statusBar = status;
        in.tickerBar = ticker;
        return in;
    };
    // In the full case the add-on row takes y 1 and pushes the menu to y 37; the ticker then sits
    // at y 73 and the paper starts under it at 93, and the shown slider moves the paper's x from
    // 51 to 68 = 51 + 17. Small icons make the add-on row 20 high, so the menu starts at y 21.
    const Case cases[] = {
        {"bare: tabs from 0 to H-1, paper from y 1", input(640, 480, false, false, false, true, false, false),
         QRect(0, 1, 638, 0), QRect(0, 0, 50, 479), QRect(51, 1, 17, 498), QRect(51, 1, 587, 478), std::nullopt,
         std::nullopt, std::nullopt},
        {"everything on, big icons", input(1024, 768, true, true, true, true, true, true), QRect(0, 37, 1022, 36),
         QRect(0, 72, 50, 695), QRect(51, 93, 17, 654), QRect(68, 93, 954, 654), QRect(0, 1, 1022, 36),
         QRect(51, 73, 971, 20), QRect(51, 747, 971, 20)},
        {"small icons and status bar", input(800, 600, true, false, true, false, true, false),
         QRect(0, 21, 798, 36), QRect(0, 56, 50, 543), QRect(51, 57, 17, 542), QRect(51, 57, 747, 522),
         QRect(0, 1, 798, 20), std::nullopt, QRect(51, 579, 747, 20)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PaneLayout l = PaneLayout::compute(c.in);
        EXPECT_EQ(l.menuRow, c.menu);
        EXPECT_EQ(l.tabStrip, c.tabs);
        EXPECT_EQ(l.slider, c.slider);
        EXPECT_EQ(l.paper, c.paper);
        EXPECT_EQ(l.addOnBar, c.addOn);
        EXPECT_EQ(l.tickerBar, c.ticker);
        EXPECT_EQ(l.statusParent, c.status);
        if (c.status) {
            // The bar is placed inside its parent, so it starts at 0,0; with no link switch width
            // set it spans the parent's full width.
            EXPECT_EQ(l.statusBar, QRect(0, 0, c.status->width(), 20));
        }
    }
}

TEST(PaneLayoutTest, TheStatusBarsPartsEndWhereTheHeadingLinkSwitchBegins)
{
    PaneLayoutInput in;
    in.width = 800;
    in.height = 600;
    in.statusBar = true;
    in.linkSwitchWidth = 206;
    const PaneLayout l = PaneLayout::compute(in);
    EXPECT_EQ(l.statusParent, QRect(51, 579, 747, 20));
    // 541 = 747 − 206: the bar leaves the switch's width free at the right of its parent.
    EXPECT_EQ(l.statusBar, QRect(0, 0, 541, 20));
    in.width = 200; // narrower than the switch: no room, never a negative one
    // At width 200 the parent is only 147 wide, less than 206, so the width is clamped to 0.
    EXPECT_EQ(PaneLayout::compute(in).statusBar, QRect(0, 0, 0, 20));
}

// A larger font makes the status bar higher: its row, the paper area above
// it and the slider that runs on behind it follow; it never gets lower than
// its own 20 pixels.
TEST(PaneLayoutTest, TheStatusRowIsAsHighAsTheBarNeeds)
{
    PaneLayoutInput in;
    in.width = 800;
    in.height = 600;
    in.statusBar = true;
    in.linkSwitchWidth = 206;
    // 0 and 12 are below the minimum and must still give 20; 26 must grow the row.
    for (const int need : {0, 12, 20, 26}) {
        SCOPED_TRACE(need);
        in.statusHeight = need;
        const int high = std::max(20, need);
        const PaneLayout l = PaneLayout::compute(in);
        EXPECT_EQ(l.statusParent, QRect(51, 599 - high, 747, high));
        EXPECT_EQ(l.statusBar, QRect(0, 0, 541, high));
        // The paper loses exactly the row's height, e.g. 562 − 26 = 536 for a need of 26.
        EXPECT_EQ(l.paper, QRect(51, 37, 747, 562 - high));
        // The slider keeps its full 562 whatever the status height, running on behind the status
        // row.
        EXPECT_EQ(l.slider, QRect(51, 37, 17, 562));
    }
}

TEST(PaneLayoutTest, AttachmentStripOnEachSide)
{
    PaneLayoutInput in;
    in.width = 800;
    in.height = 600;
    in.statusBar = true;
    in.attachment = true;
    in.stripWidth = 120;
    // The status bar already takes 20 of the 562, leaving the 542 the strip is cut from.
    in.stripHeight = 60;
    // Paper area: x0 51, y0 37, 747 x 542.
    const struct
    {
        int aline;
        QRect strip, paper;
    } cases[] = {
        {0, QRect(51, 37, 120, 542), QRect(171, 37, 627, 542)},
        {1, QRect(678, 37, 120, 542), QRect(51, 37, 627, 542)},
        {2, QRect(51, 37, 747, 60), QRect(51, 97, 747, 482)},
        // On the bottom edge, above the status bar.
        {3, QRect(51, 519, 747, 60), QRect(51, 37, 747, 482)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.aline);
        // A right strip starts at 678 = 798 − 120; a bottom one at 519 = 579 − 60, just above the
        // status bar.
        in.attachAline = c.aline;
        const PaneLayout l = PaneLayout::compute(in);
        EXPECT_EQ(l.attachmentStrip, c.strip);
        EXPECT_EQ(l.paper, c.paper);
    }
}

TEST(PaneLayoutTest, DockSideFollowsWhereTheChildLies)
{
    const QRect client(0, 0, 1000, 700);
    EXPECT_EQ(GetListPaneDockSide(QRect(204, 0, 796, 700), client, true), 129);
    EXPECT_EQ(GetListPaneDockSide(QRect(0, 0, 796, 700), client, true), 131);
    EXPECT_EQ(GetListPaneDockSide(QRect(0, 150, 1000, 550), client, true), 1);
    EXPECT_EQ(GetListPaneDockSide(QRect(0, 0, 1000, 550), client, true), 3);
    // A child inset three pixels on both sides touches no edge and gives 0.
    EXPECT_EQ(GetListPaneDockSide(QRect(3, 0, 994, 700), client, true), 0);
    // The last argument false gives 0 even for the rectangle that gave 129 above.
    EXPECT_EQ(GetListPaneDockSide(QRect(204, 0, 796, 700), client, false), 0);
}

TEST(PaneLayoutTest, ShowingOrHidingTheBarResizesTheFrame)
{
    // Shown on the left: widen to the left (4); on the right: 2.
    auto c = DockCompensation::decide(196, 196, 0, true, false, false);
    EXPECT_EQ(c.frameMessage, 4);
    EXPECT_EQ(c.relayout, 0);
    EXPECT_TRUE(c.placePanes);
    EXPECT_EQ(DockCompensation::decide(196, 196, 0, false, true, true).frameMessage, 2);
    EXPECT_EQ(DockCompensation::decide(196, 196, 0, false, true, true).relayout, 1);
    EXPECT_FALSE(DockCompensation::decide(196, 196, 0, false, true, true).placePanes);
    // Hidden from the left: 3; from the right: 1.
    EXPECT_EQ(DockCompensation::decide(-196, 196, 129, true, false, false).frameMessage, 3);
    EXPECT_EQ(DockCompensation::decide(-196, 196, 131, false, false, false).frameMessage, 1);
    // Narrowed by the bar while it is already docked: no message.
    c = DockCompensation::decide(196, 196, 131, false, false, true);
    EXPECT_FALSE(c.frameMessage);
    EXPECT_FALSE(c.placePanes);
    // An ordinary resize.
    c = DockCompensation::decide(30, 196, 129, true, true, true);
    EXPECT_FALSE(c.frameMessage);
    EXPECT_TRUE(c.placePanes);
}

// Box tabs wider for their count move every pane right of them.
TEST(PaneLayoutTest, WiderBoxTabsMoveThePanesBesideThem)
{
    PaneLayoutInput in;
    in.width = 800;
    in.height = 600;
    in.statusBar = true;
    in.tabWidth = 30; // never narrower than the layout's own
    // A requested 30 is below the layout's 50, so 50 is kept.
    EXPECT_EQ(PaneLayout::compute(in).tabStrip.width(), 50);
    in.tabWidth = 62;
    const PaneLayout l = PaneLayout::compute(in);
    EXPECT_EQ(l.tabStrip, QRect(0, 36, 62, 563));
    EXPECT_EQ(l.slider.left(), 63);
    // Every pane right of the strip moves from 51 to 63 = 62 + 1, and the paper narrows to 735 =
    // 798 − 63.
    EXPECT_EQ(l.paper, QRect(63, 37, 735, 542));
    EXPECT_EQ(l.statusParent, QRect(63, 579, 735, 20));
}
