#include "common/ColorConversion.h"

#include <gtest/gtest.h>

TEST(ColorConversionTest, HlsToRgb)
{
    struct Case
    {
        WORD h, l, s;
        COLORREF rgb;
    };
    const Case cases[] = {
        {160, 120, 240, 0xFF0000}, // pure blue
        {0, 120, 240, 0x0000FF},   // pure red
        {80, 120, 240, 0x00FF00},  // pure green
        {0, 240, 0, 0xFFFFFF},
        {77, 240, 0, 0xFFFFFF},    // any hue at full lightness without saturation
        {0, 0, 0, 0x000000},
        {0, 120, 0, 0x7F7F7F},     // 120 * 255 / 240 truncated
        {40, 60, 240, 0x008080},   // a dark yellow
    };
    for (const Case &c : cases)
        EXPECT_EQ(HLStoRGB(c.h, c.l, c.s), c.rgb) << c.h << "," << c.l << "," << c.s;
}

TEST(ColorConversionTest, RgbToHls)
{
    struct Case
    {
        COLORREF rgb;
        WORD h, l, s;
    };
    const Case cases[] = {
        {0x00FFFF, 40, 120, 240},  // yellow
        {0x0000FF, 240, 120, 240}, // pure red: 360 degrees is not reduced
        {0xFF0000, 160, 120, 240},
        {0x808080, 0, 120, 0},     // greys have no hue or saturation
        {0x000000, 0, 0, 0},
        {0xFFFFFF, 0, 240, 0},
        {0xA56E3A, 140, 104, 115}, // the default tab colour
    };
    for (const Case &c : cases) {
        WORD h = 999, l = 999, s = 999;
        RGBtoHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    }
}

TEST(ColorConversionTest, BlendMovesHalfWayTowardTheFirst)
{
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x000000), 0x808080u);
    EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF), 0x7F7F7Fu);
    EXPECT_EQ(BlendColor(0xFF80FF, 0xFFFFFF), 0xFFC0FFu);
    EXPECT_EQ(BlendColor(0x123456, 0x123456), 0x123456u);
}
