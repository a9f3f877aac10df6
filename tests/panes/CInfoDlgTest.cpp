// Character information: counts by code point, line breaks and tabs, widths
// in CP932 papers and by East Asian Width in the others, and the dialog's
// texts.

#include "panes/CInfoDlg.h"

#include "store/codec/CTextCodeConverter.h"

#include <gtest/gtest.h>

// Each row runs Count on one text in one code and checks six totals. For the Shift-JIS row,
// "abc\r\n\t" plus あ is 3 + 2 + 1 + 2 = 8 bytes. That gives 4 characters (a, b, c, あ, leaving out
// the CR LF and the tab), 1 wide, 3 narrow, 1 tab and 1 line break. In UTF-8, あ takes three bytes,
// so the total is 9.
TEST(InfoDlgTest, CountsCharactersByCodePointAndWidthByTheCode)
{
    struct Row
    {
        const char *name;
        QString text;
        const char *charset;
        CInfoDlg::Counts expected;
    };
    const QString a = QString::fromUtf8("あ");
    const QString emoji = QString::fromUtf8("😀");      // one code point, a surrogate pair
    const QString ambiguous = QString::fromUtf8("○α"); // East Asian Width A
    // The codes decide bytes and width together. In UTF-8, ○α is 3 + 2 = 5 bytes and both count as
    // wide; in CP932 each is two bytes, making 4. ｱ is 3 bytes in UTF-8 and 1 in CP932, and narrow
    // in both. Ａ takes 2 bytes in euc-jp and is wide. An emoji that CP932 cannot hold counts as
    // one narrow byte. Both "shift-jis" and "shift_jis" are given as names.
    const Row rows[] = {
        {"the Shift-JIS example", QStringLiteral("abc\r\n\t") + a, "shift-jis", {8, 4, 1, 3, 1, 1}},
        {"the same text in UTF-8", QStringLiteral("abc\r\n\t") + a, "utf-8", {9, 4, 1, 3, 1, 1}},
        {"a lone CR keeps the character after it", QStringLiteral("a\rb"), "utf-8", {3, 2, 0, 2, 0, 1}},
        {"CR CR LF is two line breaks", QStringLiteral("\r\r\n"), "utf-8", {3, 0, 0, 0, 0, 2}},
        {"a lone LF is a character", QStringLiteral("a\nb"), "utf-8", {3, 3, 0, 3, 0, 0}},
        {"a surrogate pair is one wide character", emoji + QStringLiteral("x"), "utf-8", {5, 2, 1, 1, 0, 0}},
        {"a character CP932 lacks counts as its \"?\"", emoji, "shift-jis", {1, 1, 0, 1, 0, 0}},
        {"ambiguous widths are wide outside CP932", ambiguous, "utf-8", {5, 2, 2, 0, 0, 0}},
        {"and wide in CP932 by its two bytes", ambiguous, "shift-jis", {4, 2, 2, 0, 0, 0}},
        {"half-width katakana are narrow everywhere", QString::fromUtf8("ｱ"), "utf-8", {3, 1, 0, 1, 0, 0}},
        {"half-width katakana in CP932", QString::fromUtf8("ｱ"), "shift_jis", {1, 1, 0, 1, 0, 0}},
        {"full-width letters are wide", QString::fromUtf8("Ａ"), "euc-jp", {2, 1, 1, 0, 0, 0}},
        {"nothing", QString(), "utf-8", {0, 0, 0, 0, 0, 0}},
    };
    // One converter serves every row, so no row depends on a fresh converter.
    CTextCodeConverter converter;
    for (const Row &row : rows) {
        // Labels any failure with the row's name, since the checks below are shared by all rows.
        SCOPED_TRACE(row.name);
        const CInfoDlg::Counts counts = CInfoDlg::Count(row.text, QString::fromLatin1(row.charset), converter);
        EXPECT_EQ(counts.bytes, row.expected.bytes);
        EXPECT_EQ(counts.characters, row.expected.characters);
        EXPECT_EQ(counts.fullWidth, row.expected.fullWidth);
        EXPECT_EQ(counts.halfWidth, row.expected.halfWidth);
        EXPECT_EQ(counts.tabs, row.expected.tabs);
        EXPECT_EQ(counts.lineBreaks, row.expected.lineBreaks);
    }
}

// Fields are looked up by number, and each holds its count as text with a unit suffix.
TEST(InfoDlgTest, TheDialogNamesWhatItCounted)
{
    CTextCodeConverter converter;
    // The same text and code as the first Shift-JIS row of the counting test, so the texts below
    // carry its totals: 8 bytes, 4 characters, 1 and 3 by width, 1 tab, 1 line break.
    const CInfoDlg whole(QStringLiteral("abc\r\n\t") + QString::fromUtf8("あ"), false, QStringLiteral("shift-jis"),
                         converter);
    EXPECT_EQ(whole.Field(1197), QStringLiteral("本文全体の文字情報"));
    EXPECT_EQ(whole.Field(1003), QStringLiteral("8 Bytes"));
    EXPECT_EQ(whole.Field(1002), QStringLiteral("4 文字（改行、タブを除く）"));
    EXPECT_EQ(whole.Field(1005), QStringLiteral("1 文字"));
    EXPECT_EQ(whole.Field(1009), QStringLiteral("3 文字"));
    EXPECT_EQ(whole.Field(1010), QStringLiteral("1 個"));
    EXPECT_EQ(whole.Field(1011), QStringLiteral("1 個"));
    // With the flag true, the same field number holds a different heading than for the whole text.
    // The character field still counts "ab" as 2.
    const CInfoDlg selection(QStringLiteral("ab"), true, QStringLiteral("utf-8"), converter);
    EXPECT_EQ(selection.Field(1197), QStringLiteral("選択中の文字情報"));
    EXPECT_EQ(selection.Field(1002), QStringLiteral("2 文字（改行、タブを除く）"));
}
