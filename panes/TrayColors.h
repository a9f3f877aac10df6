#pragma once

#include "common/WinTypes.h"

// The colours the box tabs, the ancestor-box strip and the box menu derive
// from the tab colour (Setting "Color-Tray"), on the 0..240 scale.
namespace TrayColors {

// The names on a background: white while its lightness is at most 160,
// else the same hue and saturation at lightness 60.
COLORREF TextOn(COLORREF background);
// Lightness raised by 100 (at most 240), saturation at most 120.
COLORREF Lightened(COLORREF colour);
// The tab strip's lines: lightness less 30 from 60 up, 30 from 30 to 59,
// unchanged below 30.
COLORREF Darker(COLORREF colour);
// The box menu's selected text and border: lightness less 30 from 60 up,
// else 30.
COLORREF MenuDarker(COLORREF colour);
// A colour that stands out on colour: the same hue, very light on a dark
// colour and very dark on a light one.
COLORREF Contrast(COLORREF colour);
// Each channel: a + (b - a) x 128 / 255, truncated toward zero.
COLORREF Mix(COLORREF a, COLORREF b);

} // namespace TrayColors
