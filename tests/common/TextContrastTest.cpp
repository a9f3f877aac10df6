#include "common/TextContrast.h"

#include "common/ColorConversion.h"

#include <gtest/gtest.h>

TEST(TextContrastTest, RatiosOfKnownPairs)
{
    struct Case
    {
        COLORREF a, b;
        double ratio;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), 21.0},
        {RGB(255, 255, 255), RGB(0, 0, 0), 21.0}, // either way round
        {RGB(0x77, 0x77, 0x77), RGB(0x77, 0x77, 0x77), 1.0},
        {RGB(255, 255, 255), RGB(0xC8, 0xC8, 0xC8), 1.67},
        {RGB(0, 0, 255), RGB(0x42, 0x42, 0x45), 1.17},
        {RGB(255, 0, 0), RGB(255, 255, 255), 4.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
}

// A colour that does not read is moved along its own lightness, away from
// the ground, no further than it must; one that reads stays as it is.
TEST(TextContrastTest, TheReadableShadeOfAHue)
{
    struct Case
    {
        const char *what;
        COLORREF text, ground;
        bool lighter;
    };
    const Case cases[] = {
        {"blue on a dark face", RGB(0, 0, 255), RGB(0x42, 0x42, 0x45), true},
        {"red on a dark face", RGB(255, 0, 0), RGB(0x32, 0x32, 0x32), true},
        {"black on a dark face", RGB(0, 0, 0), RGB(0x42, 0x42, 0x45), true},
        {"a dark face on a blue strip", RGB(0x42, 0x42, 0x45), RGB(0x3A, 0x6E, 0xA5), true},
        {"red on white", RGB(255, 0, 0), RGB(255, 255, 255), false},
        {"white on light grey", RGB(255, 255, 255), RGB(0xC8, 0xC8, 0xC8), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const COLORREF shade = ReadableOn(c.text, c.ground, kReadableContrast);
        EXPECT_GE(ContrastRatio(shade, c.ground), kReadableContrast);
        WORD hue = 0, lightness = 0, saturation = 0, shadeHue = 0, shadeLightness = 0, shadeSaturation = 0;
        RGBtoHLS(c.text, &hue, &lightness, &saturation);
        RGBtoHLS(shade, &shadeHue, &shadeLightness, &shadeSaturation);
        if (saturation > 30 && shadeLightness > 0 && shadeLightness < 240) {
            EXPECT_NEAR(shadeHue, hue, 2);
            EXPECT_NEAR(shadeSaturation, saturation, 3);
        }
        EXPECT_EQ(shadeLightness > lightness, c.lighter);
        // No further than it must.
        EXPECT_LT(ContrastRatio(shade, c.ground), kReadableContrast + 0.3);
    }

    // A pen aims at the enhanced ratio.
    const COLORREF pen = ReadableOn(RGB(0, 0, 255), RGB(0x42, 0x42, 0x45));
    EXPECT_GE(ContrastRatio(pen, RGB(0x42, 0x42, 0x45)), kPenContrast);
    EXPECT_EQ(ReadableOn(RGB(0, 0, 255), RGB(0xF0, 0xF0, 0xF0)), RGB(0, 0, 255));
    EXPECT_EQ(ReadableOn(RGB(255, 255, 255), RGB(0x32, 0x32, 0x32)), RGB(255, 255, 255));
    // Where no shade of the hue reads, the farthest one.
    EXPECT_EQ(ReadableOn(RGB(0x70, 0x70, 0x70), RGB(0x76, 0x76, 0x76), 21.0), RGB(0, 0, 0));
}
