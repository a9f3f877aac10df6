#include "store/PaperCharset.h"

#include <gtest/gtest.h>

TEST(PaperCharset, NamesAndMarksOfTheConvertItems)
{
    EXPECT_EQ(PaperCharset::DisplayName("shift-jis"), "Shift-JIS");
    EXPECT_EQ(PaperCharset::DisplayName("utf-8"), "UTF-8");
    EXPECT_EQ(PaperCharset::DisplayName("gb2312"), "gb2312");
    const struct
    {
        const char *item;
        const char *remembered;
        bool marked;
    } cases[] = {
        {"shift-jis", "Shift_JIS", true}, {"euc-jp", "euc_jp", true},         {"utf-8", "UTF_8", true},
        {"big5", "big-5", true},          {"johab", "x-johab", true},         {"euc-kr", "euc_kr", true},
        {"utf-8", "shift-jis", false},    {"dos-874", "dos-874", true},
        {"_autodetect_all", "dos-874", false}, {"_autodetect_all", "", true}, {"_autodetect_all", "utf-16", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::IsItemMarked(c.item, c.remembered), c.marked) << c.item << " " << c.remembered;
}

TEST(PaperCharset, DeclarationsOfTheHeadAreRewritten)
{
    const struct
    {
        const char *name;
        QString text;
        QString rewritten;
    } cases[] = {
        {"a meta tag",
         "<head><meta http-equiv=Content-Type content=\"text/html; charset=Shift_JIS\"></head><body>charset=x</body>",
         "<head><meta http-equiv=Content-Type content=\"text/html; charset=utf-8\"></head><body>charset=x</body>"},
        {"a quoted value", "<meta charset=\"euc-jp\">", "<meta charset=\"utf-8\">"},
        {"two in the head", "<meta charset=a><meta CHARSET=b></head>", "<meta charset=utf-8><meta CHARSET=utf-8></head>"},
        {"stops at the body", "<meta charset=a><body><p>charset=b</p>", "<meta charset=utf-8><body><p>charset=b</p>"},
        {"plain text keeps its last character", "note charset=abc", "note charset=utf-8c"},
        {"nothing declared", "no declaration", "no declaration"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaperCharset::RewriteDeclarations(c.text, "utf-8"), c.rewritten) << c.name;
}
