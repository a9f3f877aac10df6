/*
 * Table tests for three in-place edits of CRLF text in TextReform. Wrap breaks lines at a column
 * length, where a full-width character takes two columns; kinsoku keeps closing marks at a line's
 * end and opening marks at a line's start. JoinLines merges the lines of each paragraph, and
 * RemoveIndent strips leading blanks. Each returns whether it changed the text, and the tests
 * compare that with whether the expected text differs from the input.
 */
#include "editors/TextReform.h"

#include <gtest/gtest.h>

TEST(TextReform, WrapsAtTheLineLengthWithItsRules)
{
    const struct
    {
        const char *name;
        QString text;
        // Columns, not characters: at 4, "あいうえお" becomes "あい", "うえ", "お". With kinsoku at 10, "。"
        // would start the second line, so it stays on the first line, which then spans 12 columns.
        int length;
        // At three columns the rules no longer apply, and at one column each wide character still
        // gets a line, though it needs two.
        bool kinsoku;
        // At 10 with InsSpace, "the quick" moves "brown" whole and drops the blank. Without it,
        // the cut falls after exactly 10 characters, leaving "the quick " with its blank.
        bool insSpace;
        QString wrapped;
    } cases[] = {
        {"full-width characters two by two", u"あいうえお"_qs, 4, true, false, u"あい\r\nうえ\r\nお"_qs},
        {"a closing mark stays at the end", u"あいうえお。かき"_qs, 10, true, false, u"あいうえお。\r\nかき"_qs},
        {"without the rules it starts the line", u"あいうえお。かき"_qs, 10, false, false, u"あいうえお\r\n。かき"_qs},
        {"an opening mark goes to the next line", u"あいうえ「かき"_qs, 10, true, false, u"あいうえ\r\n「かき"_qs},
        {"an opening mark that would run over", u"あいう「かき"_qs, 7, true, false, u"あいう\r\n「かき"_qs},
        {"no rules at three columns", u"あ「い"_qs, 3, true, false, u"あ\r\n「\r\nい"_qs},
        {"one column: each wide character alone", u"あい"_qs, 1, true, false, u"あ\r\nい"_qs},
        {"words move whole", "the quick brown fox", 10, true, true, "the quick\r\nbrown fox"},
        {"words break without InsSpace", "the quick brown fox", 10, true, false, "the quick \r\nbrown fox"},
        {"a word longer than the line", "a abcdefghijkl b", 5, true, true, "a\r\nabcde\r\nfghij\r\nkl b"},
        {"a word ends at its comma", "aaaa bbbb, c", 9, true, true, "aaaa bbbb\r\n, c"},
        {"the text's own breaks stay", u"あいう\r\nえ"_qs, 4, true, false, u"あい\r\nう\r\nえ"_qs},
        {"a line as long as the length before a break", u"あい\r\nう"_qs, 4, true, false, u"あい\r\nう"_qs},
        {"a line as long as the length at the end", u"あい"_qs, 4, true, false, u"あい"_qs},
    };
    // Counting restarts after each existing CRLF: "あいう\r\nえ" at 4 gives "あい", "う", "え", and a line
    // exactly 4 columns long gains no extra break.
    for (const auto &c : cases) {
        QString text = c.text;
        const bool changed = TextReform::Wrap(text, c.length, c.kinsoku, c.insSpace);
        EXPECT_EQ(text, c.wrapped) << c.name;
        EXPECT_EQ(changed, c.wrapped != c.text) << c.name;
    }
}

TEST(TextReform, JoinsTheLinesOfParagraphs)
{
    const struct
    {
        const char *name;
        QString text;
        bool insSpace;
        QString joined;
    } cases[] = {
        {"Western words with a blank", "abc\r\ndef\r\nghi", true, "abc def ghi"},
        {"Western words without", "abc\r\ndef\r\nghi", false, "abcdefghi"},
        {"after a full-width character never a blank", u"あいう\r\nabc\r\ndef"_qs, true, u"あいうabc def"_qs},
        {"a bullet keeps its line", u"list\r\n・item\r\n①two\r\nnext"_qs, true, u"list\r\n・item\r\n①two next"_qs},
        {"empty lines become one", "para1\r\n\r\n\r\n\r\npara2", false, "para1\r\n\r\npara2"},
        {"an empty first line stays alone", "\r\n\r\n\r\nabcdef", false, "\r\nabcdef"},
        {"a break among the last four characters", "ab\r\ncd", false, "ab\r\ncd"},
    };
    // Four CRLFs in a row shrink to two, keeping one empty line. A line opening with a bullet
    // character is not joined to the one before it, though the next line still joins it. In
    // "ab\r\ncd", the break lies among the last four characters, so nothing is joined and false is
    // returned.
    for (const auto &c : cases) {
        QString text = c.text;
        EXPECT_EQ(TextReform::JoinLines(text, c.insSpace), c.joined != c.text) << c.name;
        EXPECT_EQ(text, c.joined) << c.name;
    }
}

TEST(TextReform, RemovesBlanksAndTabsAtLineStarts)
{
    // ASCII blanks and tabs go, but the full-width blank before "c" stays. A last line holding
    // only a blank is left as it is, so the second call reports no change.
    QString text = u"  a\r\n\tb\r\n　c\r\n d"_qs;
    EXPECT_TRUE(TextReform::RemoveIndent(text));
    EXPECT_EQ(text, u"a\r\nb\r\n　c\r\nd"_qs);
    text = "a\r\n ";
    EXPECT_FALSE(TextReform::RemoveIndent(text));
}
