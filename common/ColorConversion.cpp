#include "common/ColorConversion.h"

#include <algorithm>

int HueToRGB(int m1, int m2, int hue)
{
    if (hue < 0)
        hue += 240;
    if (hue > 240)
        hue -= 240;
    if (hue < 40)
        return m1 + ((m2 - m1) * hue + 20) / 40;
    if (hue < 120)
        return m2;
    if (hue < 160)
        return m1 + ((m2 - m1) * (160 - hue) + 20) / 40;
    return m1;
}

COLORREF HLStoRGB(WORD hue, WORD lightness, WORD saturation)
{
    const int h = hue, l = lightness, s = saturation;
    if (s == 0) {
        const int grey = l * 255 / 240;
        return RGB(grey, grey, grey);
    }
    const int m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const int m1 = 2 * l - m2;
    const int r = (HueToRGB(m1, m2, h + 80) * 255 + 120) / 240;
    const int g = (HueToRGB(m1, m2, h) * 255 + 120) / 240;
    const int b = (HueToRGB(m1, m2, h - 80) * 255 + 120) / 240;
    return RGB(r, g, b);
}

void RGBtoHLS(COLORREF color, WORD *hue, WORD *lightness, WORD *saturation)
{
    const float r = float(GetRValue(color));
    const float g = float(GetGValue(color));
    const float b = float(GetBValue(color));
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float l = (mx + mn) / 510.0f;
    float h = 0.0f;
    float s = 0.0f;
    if (mx != mn) {
        const float d = mx - mn;
        s = l <= 0.5f ? d / (mx + mn) : d / (510.0f - mx - mn);
        const float rc = (mx - r) / d;
        const float gc = (mx - g) / d;
        const float bc = (mx - b) / d;
        // Later tests override earlier ones, so a tie between channels
        // resolves toward blue.
        if (r == mx)
            h = (bc + 6.0f - gc) * 60.0f;
        if (g == mx)
            h = (rc + 2.0f - bc) * 60.0f;
        if (b == mx)
            h = (gc + 4.0f - rc) * 60.0f;
        if (h > 360.0f)
            h -= 360.0f;
    }
    *hue = WORD(int(h * 240.0f / 360.0f));
    *lightness = WORD(int(l * 240.0f));
    *saturation = WORD(int(s * 240.0f));
}

COLORREF BlendColor(COLORREF a, COLORREF b)
{
    const auto mix = [](int from, int toward) { return (from - (128 * (from - toward)) / 255) & 0xff; };
    return RGB(mix(GetRValue(b), GetRValue(a)), mix(GetGValue(b), GetGValue(a)),
               mix(GetBValue(b), GetBValue(a)));
}
