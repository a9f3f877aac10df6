/*
 * Unit tests of the HtmlEditMarkup helpers that build table and link markup, strip links and step
 * the font size, checked against exact strings and boolean results.
 */
#include "editors/HtmlEditMarkup.h"

#include <gtest/gtest.h>

using namespace HtmlEditMarkup;

TEST(HtmlEditMarkup, TablesAndTheirRange)
{
    // Without a width, each first-row cell gets an equal percent share, 100/3 giving 33; later
    // rows have plain cells.
    EXPECT_EQ(TableHtml(3, 2, 1, 0, false, {}),
              "<table border = 1>\n<tr>\n<td width = 33%></td>\n<td width = 33%></td>\n<td width = 33%></td>\n</tr>\n"
              "<tr>\n<td></td>\n<td></td>\n<td></td>\n</tr>\n</table>\n");
    // With the pixel flag false the width carries "%"; with it true the width is written in plain
    // pixels.
    EXPECT_TRUE(TableHtml(1, 1, 0, 80, false, {}).startsWith("<table width = 80% border = 0>\n"));
    EXPECT_TRUE(TableHtml(1, 1, 2, 400, true, {}).startsWith("<table width = 400 border = 2>\n"));
    // A caption is text of the page, never markup.
    EXPECT_TRUE(TableHtml(1, 1, 1, 0, false, "<script>x</script> & co")
                    .contains("<caption> &lt;script&gt;x&lt;/script&gt; &amp; co </caption>\n"));
    EXPECT_TRUE(IsTableInRange(15, 50, 5));
    EXPECT_FALSE(IsTableInRange(16, 2, 1));
    EXPECT_FALSE(IsTableInRange(2, 51, 1));
    EXPECT_FALSE(IsTableInRange(2, 2, 6));
    EXPECT_FALSE(IsTableInRange(0, 2, 1));
}

TEST(HtmlEditMarkup, LinksOverTheSelection)
{
    EXPECT_TRUE(HoldsLink("a <a href=\"x\">b</a>"));
    EXPECT_TRUE(HoldsLink("<img src=\"file:///x.png\">"));
    // "file:" counts as a link only in a quoted src, not in another attribute.
    EXPECT_FALSE(HoldsLink("<img src=\"x.png\" alt=\"file:\">"));
    EXPECT_FALSE(HoldsLink("plain text"));
    EXPECT_FALSE(HoldsLink("file: without quotes"));
    EXPECT_EQ(RemoveLinks("a <A HREF=\"x\">b</A> c <a href='y'>d</a>"), "a b c d");
    // An unclosed tag is left as it is, while a closed anchor tag is removed with its attributes
    // and its text kept.
    EXPECT_EQ(RemoveLinks("<a name=x"), "<a name=x");
    EXPECT_EQ(RemoveLinks("<a name=x>y"), "y");
    // The address is one attribute value whatever it holds.
    EXPECT_EQ(LinkHtml("http://x/?a=1&b=\"><script>", "<b>t</b>"),
              "<A HREF = \"http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt; \"><b>t</b></A>");
}

TEST(HtmlEditMarkup, FontSizeSteps)
{
    const struct
    {
        const char *reported;
        bool up;
        // By the cases, "0", "" and "null" act as size 3, so up gives 4 and down gives 2. Sizes
        // stay within 1..7, and nullopt means there is no step left in the requested direction.
        std::optional<int> next;
    } cases[] = {
        {"0", true, 4}, {"0", false, 2}, {"", false, 2}, {"null", true, 4}, {"3", true, 4},
        {"7", true, std::nullopt}, {"1", false, std::nullopt}, {"6", true, 7}, {"2", false, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FontSizeStep(c.reported, c.up), c.next) << c.reported << c.up;
}
