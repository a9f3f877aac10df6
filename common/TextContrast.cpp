/*
 * Measures relative luminance and contrast ratios of COLORREF colours. ReadableOn moves a text
 * colour's lightness one HLS step at a time, away from the ground, until the wanted ratio is met
 * or the lightness range ends.
 */
#include "common/TextContrast.h"

#include "common/ColorConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// The upper end of the lightness range the lightening loop climbs to.
constexpr WORD kFullLightness = 240;

double linearChannel(int value)
{
    const double c = value / 255.0;
    // sRGB decoding: 0 gives 0, 255 gives 1, and values up to about 10 stay on the linear part.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(COLORREF color)
{
    return 0.2126 * linearChannel(GetRValue(color)) + 0.7152 * linearChannel(GetGValue(color))
        + 0.0722 * linearChannel(GetBValue(color));
}

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ReadableOn(COLORREF text, COLORREF ground, double minimum)
{
    if (ContrastRatio(text, ground) >= minimum)
        return text;
    // Lighter where white stands out more from the ground than black does.
    const bool lighter = ContrastRatio(RGB(255, 255, 255), ground) >= ContrastRatio(RGB(0, 0, 0), ground);
    WORD hue = 0, lightness = 0, saturation = 0;
    RGBtoHLS(text, &hue, &lightness, &saturation);
    COLORREF shade = text;
    // Stops at the first shade that reaches minimum, or at lightness 0 or 240, where the extreme
    // shade is returned even if it falls short.
    while (ContrastRatio(shade, ground) < minimum && (lighter ? lightness < kFullLightness : lightness > 0)) {
        lightness = lighter ? lightness + 1 : lightness - 1;
        shade = HLStoRGB(hue, lightness, saturation);
    }
    return shade;
}
