#pragma once

#include "common/WinTypes.h"

// How well a text reads on its ground, by the luminance ratio of the
// accessibility guidelines: 1 for equal colours, 21 for black on white. Where
// a colour of our own meets a ground the desktop's theme chooses, the colour
// is moved to the nearest of its hue that reads there.

// The least ratio a painted text must show against its ground.
inline constexpr double kReadableContrast = 4.5;
// The ratio a pen aims at: anti-aliasing leaves few pixels of a small
// glyph's strokes in the pen's whole colour, so the pen needs the enhanced
// ratio for its strokes to show the least one.
inline constexpr double kPenContrast = 7.0;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(COLORREF color);

// (lighter + 0.05) / (darker + 0.05).
double ContrastRatio(COLORREF a, COLORREF b);

// text itself where it reads on ground; else text of the same hue and
// saturation made lighter or darker, away from the ground, as little as
// reaches minimum (as far as it goes where no shade of the hue does).
COLORREF ReadableOn(COLORREF text, COLORREF ground, double minimum = kPenContrast);
