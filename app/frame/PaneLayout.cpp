/*
 * Places the panes from the client size and options, and decides two things about the docked
 * paper-list bar: the side it sits on, and what the frame is asked after the child's width
 * changes. Every function here is pure and keeps no state.
 */
#include "app/frame/PaneLayout.h"

#include <algorithm>

namespace {

// A gap wider than this between the child's edge and the client's edge means the bar sits on that
// side.
constexpr int kDockEdge = 6; // pixels that tell a docked bar from none

} // namespace

PaneLayout PaneLayout::compute(const PaneLayoutInput &in)
{
    PaneLayout out;
    const int W = in.width;
    const int H = in.height;
    const int M = in.showMenu ? kMenuHeight : 0;
    // The tabs are never narrower than 50 and the status row never lower than 20.
    const int T = std::max(kTabWidth, in.tabWidth);
    const int A0 = in.addOnBar ? (in.addOnBigIcons ? 36 : 20) : 0;
    const int statusRow = std::max(kStatusHeight, in.statusHeight);
    const int S = in.statusBar ? statusRow : 0;
    const int K = in.tickerBar ? kTickerHeight : 0;
    const int L = in.showSlider ? kSliderWidth : 0;
    out.menuHeight = M;

    if (in.addOnBar)
        out.addOnBar = QRect(0, 1, W - 2, A0);
    out.menuRow = QRect(0, A0 + 1, W - 2, M);
    out.tabStrip = QRect(0, M + A0, T, H - 1 - M - A0);
    if (in.tickerBar) {
        out.tickerBar = QRect(T + 1, M + A0 + 1, W - T - 3, K);
        out.slider = QRect(T + 1, M + A0 + K + 1, kSliderWidth, H - 2 - M - A0 - S - K);
    } else {
        // Without a ticker the slider's height adds the status row back: with H 600, menu 36, no
        // toolbar and a shown status of 20, it is 600-2-36-20+20 = 562.
        out.slider = QRect(T + 1, M + A0 + 1, kSliderWidth, H - 2 - M - A0 - S + statusRow);
    }

    const int x0 = T + L + 1;
    const int y0 = M + A0 + K + 1;
    // With W 800, tabs 50 and the slider shown (17), the paper starts at x 68 and is 730 wide.
    const int aw = W - T - 3 - L;
    const int ah = H - 2 - M - A0 - S - K;
    out.paper = QRect(x0, y0, aw, ah);
    out.attachmentStrip = QRect(0, 0, 0, 0);
    if (in.attachment) {
        const int sw = in.stripWidth;
        const int sh = in.stripHeight;
        // The strip takes its width (left, right) or its height (top, bottom) out of the paper; at
        // the bottom it stands just above the status row.
        switch (in.attachAline) {
        case 0:
            out.attachmentStrip = QRect(x0, y0, sw, ah);
            out.paper = QRect(x0 + sw, y0, aw - sw, ah);
            break;
        case 2:
            out.attachmentStrip = QRect(x0, y0, aw, sh);
            out.paper = QRect(x0, y0 + sh, aw, ah - sh);
            break;
        case 3:
            out.attachmentStrip = QRect(x0, H - 1 - S - sh, aw, sh);
            out.paper = QRect(x0, y0, aw, ah - sh);
            break;
        default: // 1, right
            out.attachmentStrip = QRect(x0 + aw - sw, y0, sw, ah);
            out.paper = QRect(x0, y0, aw - sw, ah);
            break;
        }
    }

    if (in.statusBar) {
        out.statusParent = QRect(T + 1, H - 1 - S, W - T - 3, S);
        // The heading-link switch keeps the parent's right end: the parts
        // stand left of it, so it covers none of their texts.
        out.statusBar = QRect(0, 0, std::max(0, W - T - 3 - in.linkSwitchWidth), S);
    }
    return out;
}

// The sides are tried left, right, top, bottom, and the first gap over the edge wins.
int GetListPaneDockSide(const QRect &child, const QRect &client, bool barDocked)
{
    if (!barDocked)
        return 0;
    if (child.left() - client.left() > kDockEdge)
        return 129;
    if (client.right() - child.right() > kDockEdge)
        return 131;
    if (child.top() - client.top() > kDockEdge)
        return 1;
    if (client.bottom() - child.bottom() > kDockEdge)
        return 3;
    return 0;
}

// With the bar 204 wide (d 200) and the child going from 900 to 700, dw is 200 = d: with no dock
// side yet the bar was just shown; dw of -200 means it was just hidden; any other dw leaves no
// message and placePanes true.
DockCompensation DockCompensation::decide(int dw, int d, int dockSide, bool childRightOfClientLeft,
                                          bool heightChanged, bool f4Old)
{
    DockCompensation out;
    // The frame is asked to lay out again only when the height changed too.
    const int relayout = heightChanged ? 1 : 0;
    if (dw == d && dockSide == 0) {
        // The bar has just been shown and narrowed the child.
        out.frameMessage = childRightOfClientLeft ? 4 : 2;
        out.relayout = relayout;
        out.placePanes = !f4Old;
    } else if (dw == -d) {
        // The bar has just been hidden and widened the child.
        out.frameMessage = dockSide == 129 ? 3 : 1;
        out.relayout = relayout;
        out.placePanes = !f4Old;
    } else if (dw == d) {
        out.placePanes = !f4Old;
    }
    return out;
}
