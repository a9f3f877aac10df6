// The colours the box panes derive from the tab colour.

#include "panes/TrayColors.h"

#include "common/ColorConversion.h"

#include <gtest/gtest.h>

namespace {

WORD lightness(COLORREF colour)
{
    WORD h, l, s;
    RGBtoHLS(colour, &h, &l, &s);
    return l;
}

// The first grey whose lightness is at least l.
COLORREF greyOf(int l)
{
    for (int g = 0; g < 256; ++g) {
        if (lightness(RGB(g, g, g)) >= l)
            return RGB(g, g, g);
    }
    return 0xFFFFFF;
}

} // namespace

TEST(TrayColorsTest, NamesAreWhiteUpToLightness160AndDarkAbove)
{
    const COLORREF at160 = greyOf(160);
    ASSERT_EQ(lightness(at160), 160);
    EXPECT_EQ(TrayColors::TextOn(at160), 0xFFFFFFu);
    const COLORREF above = greyOf(161);
    ASSERT_GT(lightness(above), 160);
    // (The 0..240 scale rounds once each way.)
    EXPECT_NEAR(lightness(TrayColors::TextOn(above)), 60, 1);
    // The same hue: a light blue gives a dark blue.
    const COLORREF dark = TrayColors::TextOn(RGB(200, 220, 255));
    EXPECT_GT(GetBValue(dark), GetRValue(dark));
    EXPECT_EQ(TrayColors::TextOn(0xA56E3A), 0xFFFFFFu);
}

TEST(TrayColorsTest, LightenedAndDarkerShades)
{
    const COLORREF tray = 0xA56E3A;
    // (The 0..240 scale rounds once each way.)
    EXPECT_NEAR(lightness(TrayColors::Lightened(tray)), std::min(240, lightness(tray) + 100), 1);
    EXPECT_NEAR(lightness(TrayColors::Darker(RGB(200, 200, 200))), lightness(RGB(200, 200, 200)) - 30, 1);
    EXPECT_NEAR(lightness(TrayColors::Darker(greyOf(40))), 30, 1);
    EXPECT_NEAR(lightness(TrayColors::Darker(greyOf(20))), lightness(greyOf(20)), 1);
    EXPECT_NEAR(lightness(TrayColors::MenuDarker(greyOf(20))), 30, 1);
    EXPECT_EQ(TrayColors::Mix(RGB(0, 0, 0), RGB(255, 255, 255)), RGB(128, 128, 128));
}
