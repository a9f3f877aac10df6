#pragma once

#include "common/WinTypes.h"

#include <array>

// The tab colour of a box saved before boxes had their own, chosen by its
// colour index (0-9); any other index (10 marked the old trash box) gets the
// grey the first-run trash box is made with. The main program and the
// capture station read old box records alike.
inline constexpr std::array<COLORREF, 10> kLegacyTrayColors = {
    0x00FF00, 0x0000FF, 0x00FFFF, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFF00C0, 0x0066FF, 0xC0C0C0, 0x000000,
};
inline constexpr COLORREF kLegacyOtherTrayColor = 0x808080;

inline constexpr COLORREF LegacyTrayColor(int colorIndex)
{
    return colorIndex >= 0 && colorIndex < int(kLegacyTrayColors.size()) ? kLegacyTrayColors[size_t(colorIndex)]
                                                                          : kLegacyOtherTrayColor;
}
