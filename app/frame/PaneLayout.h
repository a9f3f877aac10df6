#pragma once

#include <QRect>

#include <optional>

// Where the main child window puts its panes, as a pure function of the
// client size and the display options, so the rules can be checked without
// any window.
struct PaneLayoutInput
{
    int width = 0;  // client width W
    int height = 0; // client height H
    bool showMenu = true;      // menu row (Setting/ShowMenu)
    bool showSlider = false;   // paper slider (Option/Tumami)
    bool addOnBar = false;     // shortcut toolbar (Option/AddCheck)
    bool addOnBigIcons = true; // ADDON/IconBig
    bool statusBar = false;    // Option/StatusBar
    bool tickerBar = false;    // the ticker bar window exists
    bool attachment = false;   // the open paper has the attachment flag
    int attachAline = 1;       // 0 left, 1 right, 2 top, 3 bottom
    int stripWidth = 0;        // attachment strip size as the strip keeps it
    int stripHeight = 0;
    int linkSwitchWidth = 0;   // the heading-link switch at the status bar's right end
    int tabWidth = 0;          // the box tabs as wide as their count needs (at least kTabWidth)
    int statusHeight = 0;      // the status bar as high as its font needs (at least kStatusHeight)
};

struct PaneLayout
{
    static constexpr int kTabWidth = 50;
    static constexpr int kMenuHeight = 36;
    static constexpr int kStatusHeight = 20;
    static constexpr int kTickerHeight = 20;
    static constexpr int kSliderWidth = 17;

    int menuHeight = 0;
    std::optional<QRect> addOnBar; // none: the toolbar is hidden
    QRect menuRow;
    QRect tabStrip;
    std::optional<QRect> tickerBar;
    QRect slider;
    QRect paper;           // editor and main browser host
    QRect attachmentStrip; // empty at 0, 0 without the attachment flag
    std::optional<QRect> statusParent; // none: the status bar is hidden
    QRect statusBar;                   // inside its parent, left of the heading-link switch

    static PaneLayout compute(const PaneLayoutInput &in);
};

// The side on which the docked paper-list bar sits, seen from where the
// main child lies in the frame's client area: 129 left, 131 right, 1 top,
// 3 bottom, 0 none (also when the bar is hidden or floating).
int GetListPaneDockSide(const QRect &child, const QRect &client, bool barDocked);

// The width compensation of a size change of the main child: when the
// paper-list bar was just shown or hidden, the frame is asked to widen or
// narrow itself by the bar's width (WM_VOPA_DOCKFRAME).
struct DockCompensation
{
    std::optional<int> frameMessage; // wParam of WM_VOPA_DOCKFRAME to send
    int relayout = 0;                // its lParam
    bool placePanes = true;

    // dw: previous width minus the new one; d: the bar's width minus 4.
    static DockCompensation decide(int dw, int d, int dockSide, bool childRightOfClientLeft, bool heightChanged,
                                   bool f4Old);
};
