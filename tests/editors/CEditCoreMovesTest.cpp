/*
 * Tests caret moves in CEditCore: word steps that stop where the kind of character changes, going
 * to visual lines in a wrapped view with a beep for lines that do not exist, and opening the link
 * under the caret only when it is a strict web or mail address. Mail addresses run through the
 * configured mailer. The fixture's FakeEditFrame records in launches what would be opened. After
 * each test the fixture clears the Option profile section, so the Mailer setting written by one
 * test reaches no other.
 */
#include "editors/CEditCore.h"

#include "platform/VopaSet.h"
#include "tests/editors/EditTestSupport.h"

#include <gtest/gtest.h>

namespace {

class MovesTest : public ::testing::Test
{
protected:
    void TearDown() override { VopaSet::instance().removeSection(QStringLiteral("Option")); }

    int Caret() const { return editor.GetCaret(); }

    FakeEditFrame frame;
    TestEditor editor{&frame};
};

} // namespace

TEST_F(MovesTest, WordMovesStopAtEachChangeOfKindButNotAtBlanks)
{
    editor.Load(u"あ|いう漢字カナ abc\r\nghi"_qs);
    // In "あいう漢字カナ abc\r\nghi" the stops are 3 (hiragana to kanji), 5 (kanji to katakana), 8 (past
    // the blank to abc), 11 (line end), 13 (after the CR LF) and 16 (text end).
    const QList<int> forward = {3, 5, 8, 11, 13, 16};
    for (int expected : forward) {
        editor.OnWordForward();
        EXPECT_EQ(Caret(), expected);
    }
    // Back from the next line's start: the end of the line before it.
    editor.Load(u"abc def\r\n|ghi"_qs);
    // From 9, just after the CR LF, the first step back lands at 7, the end of "abc def"; at 0 a
    // further step stays put.
    editor.OnWordBack();
    EXPECT_EQ(Caret(), 7);
    editor.OnWordBack();
    EXPECT_EQ(Caret(), 4);
    editor.OnWordBack();
    EXPECT_EQ(Caret(), 0);
    editor.OnWordBack();
    EXPECT_EQ(Caret(), 0);

    // A selection grows at its end.
    editor.Load(u"[ab]c def"_qs);
    editor.OnWordForward();
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 0);
    // The start stays at 0 while the end moves from 2 past "c " to 4.
    EXPECT_EQ(e, 4);
}

TEST_F(MovesTest, GoToLineCountsVisualLines)
{
    // A wrap width of 4 gives visual lines "abcd", "efgh" and "ij", numbered from 0 and starting
    // at 0, 4 and 10.
    WrapView view(editor, 4);
    editor.SetView(&view);
    editor.Load(u"|abcdefgh\r\nij"_qs);
    editor.GoToLine(1);
    EXPECT_EQ(Caret(), 4);
    editor.GoToLine(2);
    EXPECT_EQ(Caret(), 10);
    editor.GoToLine(3);
    editor.GoToLine(-1);
    EXPECT_EQ(Caret(), 10);
    EXPECT_EQ(editor.beeps, 2);
    editor.OnGoToEnd();
    // 12 is the text's length.
    EXPECT_EQ(Caret(), 12);
    editor.OnGoToStart();
    EXPECT_EQ(Caret(), 0);
    // Detaches the local view before it goes out of scope.
    editor.SetView(nullptr);
}

TEST_F(MovesTest, OnlyStrictAddressesLeave)
{
    // The arguments expected below are the words after the program, with the address put in for
    // %1.
    __WriteProfileString(QStringLiteral("Option"), QStringLiteral("Mailer"), QStringLiteral("/usr/bin/mailer -t %1"));
    // Only the ｢ ｣-wrapped https address and the plain mail address open; a link starting with
    // "-", one with a blank, a one-slash scheme and an empty string launch nothing and record
    // nothing.
    const struct
    {
        QString link;
        NavigationPolicy::Launch::Kind kind;
        QStringList arguments;
    } cases[] = {
        {u"｢https://example.com/a?b=1｣"_qs, NavigationPolicy::Launch::Desktop, {}},
        {"me@example.com", NavigationPolicy::Launch::Program, {"-t", "me@example.com"}},
        {"-oProxyCommand=x@example.com", NavigationPolicy::Launch::None, {}},
        {"http://exa mple.com", NavigationPolicy::Launch::None, {}},
        {"http:/etc/passwd", NavigationPolicy::Launch::None, {}},
        {"", NavigationPolicy::Launch::None, {}},
    };
    for (const auto &c : cases) {
        frame.launches.clear();
        // Sets the link directly instead of finding it under the caret.
        editor.m_strLinkUnderCaret = c.link;
        const BOOL opened = editor.OpenUrlUnderCaret();
        EXPECT_EQ(opened, c.kind != NavigationPolicy::Launch::None) << c.link.toStdString();
        if (!opened) {
            EXPECT_TRUE(frame.launches.isEmpty());
            continue;
        }
        ASSERT_EQ(frame.launches.size(), 1);
        EXPECT_EQ(frame.launches[0].kind, c.kind);
        EXPECT_EQ(frame.launches[0].arguments, c.arguments);
    }
    editor.m_strLinkUnderCaret = u"｢https://example.com/a｣"_qs;
    editor.OpenUrlUnderCaret();
    // The ｢ ｣ around the link are not part of the opened address.
    EXPECT_EQ(frame.launches.last().url, QUrl("https://example.com/a"));
}
