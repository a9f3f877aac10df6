/*
 * Converts a colour to hue, lightness and saturation on the 0..240 scale through RGBtoHLS, changes
 * lightness or saturation, and converts back through HLStoRGB; Mix alone works on the RGB
 * channels.
 */
#include "panes/TrayColors.h"

#include "common/ColorConversion.h"

#include <algorithm>

namespace TrayColors {

namespace {

struct Hls
{
    WORD h = 0, l = 0, s = 0;
};

Hls hls(COLORREF colour)
{
    Hls v;
    RGBtoHLS(colour, &v.h, &v.l, &v.s);
    return v;
}

} // namespace

COLORREF TextOn(COLORREF background)
{
    const Hls v = hls(background);
    return v.l > 160 ? HLStoRGB(v.h, 60, v.s) : 0xFFFFFF;
}

COLORREF Lightened(COLORREF colour)
{
    const Hls v = hls(colour);
    // Example: lightness 180 becomes min(240, 280) = 240, and saturation 200 becomes 120.
    return HLStoRGB(v.h, WORD(std::min(240, v.l + 100)), std::min<WORD>(v.s, 120));
}

COLORREF Darker(COLORREF colour)
{
    const Hls v = hls(colour);
    // Example: lightness 45 becomes 30, while 20 stays 20.
    const WORD l = v.l >= 60 ? WORD(v.l - 30) : v.l >= 30 ? WORD(30) : v.l;
    return HLStoRGB(v.h, l, v.s);
}

COLORREF MenuDarker(COLORREF colour)
{
    const Hls v = hls(colour);
    return HLStoRGB(v.h, v.l >= 60 ? WORD(v.l - 30) : WORD(30), v.s);
}

COLORREF Contrast(COLORREF colour)
{
    const Hls v = hls(colour);
    return HLStoRGB(v.h, v.l <= 120 ? WORD(220) : WORD(20), v.s);
}

COLORREF Mix(COLORREF a, COLORREF b)
{
    // Example: x 0 and y 255 give 255*128/255 = 128, nearly an even blend.
    const auto channel = [](int x, int y) { return x + (y - x) * 128 / 255; };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

} // namespace TrayColors
