/*
 * Tests for PRINTSETTINGS, which reads print options from the "Print" profile section, fills in
 * defaults, and turns millimetres, type sizes and paper choices into twips. Some tests write keys
 * into that shared section with __WriteProfileInt or __WriteProfileString and then call Read().
 * Others set the fields directly on a default-constructed object. The defaults test reads before
 * any earlier test has written to the section. The last test clears the section so that no written
 * values are left behind.
 */
#include "platform/VopaSet.h"
#include "printtool/PRINTSETTINGS.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Writes one integer under the same "Print" section that PRINTSETTINGS::Read takes its values
// from.
void writePrint(const char *key, int value)
{
    __WriteProfileInt(QStringLiteral("Print"), QLatin1String(key), value);
}

} // namespace

TEST(PRINTSETTINGSTest, DefaultsAreTheSectionsDefaults)
{
    const PRINTSETTINGS s = PRINTSETTINGS::Read();
    EXPECT_EQ(s.FontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(s.KeikoFont, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(s.FontPoint, 105);
    EXPECT_EQ(s.Offset, 50);
    EXPECT_EQ(s.Paper, PRINTSETTINGS::A4);
    EXPECT_EQ(s.PageNum, 1);
    EXPECT_EQ(s.TitleBig, 1);
    EXPECT_EQ(s.PaperName(), QStringLiteral("A4"));
}

// Every length in whole twips, computed in the same integer steps.
TEST(PRINTSETTINGSTest, TwipsOfTheTypeSizes)
{
    struct Case
    {
        int fontPoint, offset, wideTab;
        int body, title, line, halfWidth, tab;
    };
    // The rows fit these rules. Line is body plus Offset percent of body: 210 + 210*50/100 = 315.
    // Tab is four half widths, or eight with WideTab: 4*104 = 416 and 8*178 = 1424.
    const Case cases[] = {
        {105, 50, 0, 210, 262, 315, 104, 416},
        {105, 50, 1, 210, 262, 315, 104, 832},
        {105, 0, 0, 210, 262, 210, 104, 416},
        {105, 60, 0, 210, 262, 336, 104, 416},
        {90, 50, 0, 180, 225, 270, 89, 356},
        {100, 30, 0, 200, 250, 260, 99, 396},
        {120, 50, 0, 240, 300, 360, 119, 476},
        {180, 10, 1, 360, 450, 396, 178, 1424},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fontPoint << " " << c.offset << " " << c.wideTab);
        // The fields are set directly rather than through Read, so whatever the profile holds does
        // not affect these cases.
        PRINTSETTINGS s;
        s.FontPoint = c.fontPoint;
        s.Offset = c.offset;
        s.WideTab = c.wideTab;
        EXPECT_EQ(s.BodyTwips(), c.body);
        EXPECT_EQ(s.TitleTwips(), c.title);
        EXPECT_EQ(s.LineTwips(), c.line);
        EXPECT_EQ(s.HalfWidthTwips(), c.halfWidth);
        EXPECT_EQ(s.TabTwips(), c.tab);
    }
}

TEST(PRINTSETTINGSTest, TwipsOfPaperAndMargins)
{
    struct Case
    {
        int paper, margin;
        QSize page;
        int marginTwips;
        QPageSize::PageSizeId id;
        const char *name;
    };
    // Millimetres become twips by truncating mm*1440/25.4. For example, a 20 mm margin gives 1133
    // and the 297 mm height of A4 gives 16837.
    const Case cases[] = {
        {0, 20, {11905, 16837}, 1133, QPageSize::A4, "A4"},
        {1, 20, {10318, 14570}, 1133, QPageSize::JisB5, "B5"},
        {2, 10, {12240, 15840}, 566, QPageSize::Letter, "Letter"},
        {7, 30, {11905, 16837}, 1700, QPageSize::A4, "A4"}, // any other value is A4
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper);
        // Each case goes through the profile and Read(), so the paper and margin keys are checked
        // as they are stored.
        writePrint("Paper", c.paper);
        writePrint("Lmargin", c.margin);
        writePrint("Rmargin", c.margin);
        writePrint("Tmargin", c.margin);
        writePrint("Bmargin", c.margin);
        const PRINTSETTINGS s = PRINTSETTINGS::Read();
        EXPECT_EQ(s.PageTwips(), c.page);
        EXPECT_EQ(s.MarginTwips(), QMargins(c.marginTwips, c.marginTwips, c.marginTwips, c.marginTwips));
        EXPECT_EQ(s.PageSizeId(), c.id);
        EXPECT_EQ(s.PaperName(), QLatin1String(c.name));
    }
}

// On paper the page number's bottom lies 16 mm above the paper's edge, or
// the bottom margin less 1 mm when that is smaller.
TEST(PRINTSETTINGSTest, PageNumberDistanceFollowsTheBottomMargin)
{
    // Pairs of Bmargin in millimetres and the expected distance in twips. From a 16 mm margin
    // upward the result stays at 907 twips.
    const std::pair<int, int> cases[] = {{10, 510}, {15, 793}, {16, 907}, {20, 907}, {30, 907}};
    for (const auto &[margin, twips] : cases) {
        PRINTSETTINGS s;
        s.Bmargin = margin;
        EXPECT_EQ(s.PageNumberBottomTwips(), twips) << margin;
    }
}

TEST(PRINTSETTINGSTest, PrinterPapersMapToPaperValues)
{
    // PaperOfPageSize maps a page size back to the Paper value that PageSizeId gives for it. Sizes
    // with no Paper value give -1.
    EXPECT_EQ(PRINTSETTINGS::PaperOfPageSize(QPageSize::A4), 0);
    EXPECT_EQ(PRINTSETTINGS::PaperOfPageSize(QPageSize::JisB5), 1);
    EXPECT_EQ(PRINTSETTINGS::PaperOfPageSize(QPageSize::Letter), 2);
    // ISO B5 is not the paper "B5" means.
    EXPECT_EQ(PRINTSETTINGS::PaperOfPageSize(QPageSize::B5), -1);
    EXPECT_EQ(PRINTSETTINGS::PaperOfPageSize(QPageSize::A3), -1);
}

TEST(PRINTSETTINGSTest, LongFaceNamesAreCut)
{
    __WriteProfileString(QStringLiteral("Print"), QStringLiteral("FontName"), QString(300, QLatin1Char('f')));
    // A 300-character face name comes back as its first 199 characters.
    EXPECT_EQ(PRINTSETTINGS::Read().FontName.size(), 199);
}

// A value no page can hold counts as not set, before any arithmetic: the
// twips of what is left never overflow.
TEST(PRINTSETTINGSTest, ValuesNoPageCanHoldTakeTheirDefaults)
{
    struct Case
    {
        const char *key;
        // A pointer to a member lets one loop check whichever field each key fills.
        int PRINTSETTINGS::*field;
        int value, read;
    };
    // Each limit sits at the paper's edge. A 209 mm left margin is kept but 210, the full A4
    // width, is not. An Offset of 7917 gives 210 + 210*7917/100 = 16835 twips, which fits the
    // 16837-twip A4 height, while 7918 does not.
    const Case cases[] = {
        {"Lmargin", &PRINTSETTINGS::Lmargin, 200000, 20},
        {"Lmargin", &PRINTSETTINGS::Lmargin, -1, 20},
        {"Lmargin", &PRINTSETTINGS::Lmargin, 209, 209},
        {"Lmargin", &PRINTSETTINGS::Lmargin, 210, 20},
        {"Rmargin", &PRINTSETTINGS::Rmargin, 0, 0},
        {"Tmargin", &PRINTSETTINGS::Tmargin, 296, 296},
        {"Tmargin", &PRINTSETTINGS::Tmargin, 297, 20},
        {"Bmargin", &PRINTSETTINGS::Bmargin, INT_MIN, 20},
        {"FontPoint", &PRINTSETTINGS::FontPoint, 0, 105},
        {"FontPoint", &PRINTSETTINGS::FontPoint, -5, 105},
        {"FontPoint", &PRINTSETTINGS::FontPoint, 8418, 8418}, // a body of 16836 twips, the paper 16837
        {"FontPoint", &PRINTSETTINGS::FontPoint, 8419, 105},
        {"Offset", &PRINTSETTINGS::Offset, 1900000, 50},       // lines of about 4,000,000 twips
        {"Offset", &PRINTSETTINGS::Offset, INT_MAX, 50},
        {"Offset", &PRINTSETTINGS::Offset, 7917, 7917},        // lines of 16835 twips
        {"Offset", &PRINTSETTINGS::Offset, 7918, 50},
        {"Offset", &PRINTSETTINGS::Offset, -100, -100},
        {"Offset", &PRINTSETTINGS::Offset, -101, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.value);
        // Clearing the section before each case leaves only one key differing from the defaults.
        // Without this, a value from an earlier case would still be read.
        VopaSet::instance().removeSection(QStringLiteral("Print"));
        writePrint(c.key, c.value);
        const PRINTSETTINGS s = PRINTSETTINGS::Read();
        EXPECT_EQ(s.*c.field, c.read);
        // Whatever was stored, the line height never passes the page height, so the twips
        // arithmetic stays in range.
        EXPECT_LE(s.LineTwips(), s.PageTwips().height());
    }
    // Leaves the section empty so that no value written here is read elsewhere.
    VopaSet::instance().removeSection(QStringLiteral("Print"));
}
