#pragma once

#include "common/WinTypes.h"

// Hue, lightness and saturation on the 0..240 scale that the colour
// dialogs and the pane colours work in, and the half-and-half mix the panes
// use for blended marks. Every derived colour of the panes goes through these.

// Hue 0..240 (240 = 360 degrees), lightness and saturation 0..240.
COLORREF HLStoRGB(WORD hue, WORD lightness, WORD saturation);
void RGBtoHLS(COLORREF color, WORD *hue, WORD *lightness, WORD *saturation);
int HueToRGB(int m1, int m2, int hue);

// Moves each channel of b 128/255 of the way toward a.
COLORREF BlendColor(COLORREF a, COLORREF b);
