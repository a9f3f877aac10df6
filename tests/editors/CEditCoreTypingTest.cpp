/*
 * Tests how CEditCore turns keys and other input into edits: Backspace and Delete on markers and
 * line breaks, Enter with automatic indent, Tab and Shift+Tab on blocks, input-method results,
 * keys that insert nothing, write protection, and the date and signature commands. Many cases also
 * check undo: a change must be exactly one step, and nothing is left when nothing changed. Other
 * tests watch FakeEditFrame counters for the side effects of a change: one backup, the save timer
 * armed at 300 ms, and dropped links to other papers.
 */
#include "tests/editors/EditTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TypingTest : public ::testing::Test
{
protected:
    int Caret() const { return editor.GetCaret(); }

    FakeEditFrame frame;
    TestEditor editor{&frame};
};

} // namespace

TEST_F(TypingTest, BackspaceAndDeleteTakeAPairWhole)
{
    // The caret at 5 is just after the ｣ that closes the ｢ at 1.
    editor.Load(u8("a｢bc｣|d"));
    editor.OnChar(8, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    EXPECT_EQ(Caret(), 3); // just before where the ｣ was
    // One undo brings back both markers.
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), u8("a｢bc｣d"));

    editor.Load(u8("a|｢bc｣d"));
    editor.OnKeyDelete();
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), u8("a｢bc｣d"));
}

TEST_F(TypingTest, JoiningLinesIsUndoneWithTheCaretInPlace)
{
    editor.Load(QStringLiteral("ab\r\n|cd"));
    editor.OnChar(8, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(Caret(), 4); // after the CR LF

    editor.Load(QStringLiteral("ab|\r\ncd"));
    editor.OnKeyDelete();
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(Caret(), 2); // at the join

    // At the very end Delete changes nothing and leaves no step.
    editor.Load(QStringLiteral("ab|"));
    editor.OnKeyDelete();
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(TypingTest, EnterRepeatsTheIndentUpToTheCaret)
{
    // The options are loaded first, and each case then sets m_bAutoIndent itself after
    // construction.
    editor.LoadEditOptions();
    struct Case
    {
        const char *before;
        bool autoIndent;
        bool shift;
        const char *after;
    };
    // The indent copied is the run of blanks that starts the caret's line, cut at the caret: with
    // the caret between two ideographic spaces one is repeated, and spaces and tabs are copied as
    // they are. Shift+Enter or auto indent off gives a bare CR LF. In the last case the indent
    // comes from the caret's own line.
    const Case cases[] = {
        {"\u3000\u3000text|", true, false, "\u3000\u3000text\r\n\u3000\u3000"},
        {"\u3000\u3000text|", true, true, "\u3000\u3000text\r\n"},
        {"\u3000|\u3000text", true, false, "\u3000\r\n\u3000\u3000text"},
        {" \tx|", true, false, " \tx\r\n \t"},
        {"  x|", false, false, "  x\r\n"},
        {"a\r\n\tb|", true, false, "a\r\n\tb\r\n\t"},
    };
    for (const Case &c : cases) {
        struct Indenting : TestEditor
        {
            using TestEditor::TestEditor;
            void SetAutoIndent(bool on) { m_bAutoIndent = on; }
        } indenting(&frame);
        indenting.SetAutoIndent(c.autoIndent);
        indenting.Load(u8(c.before));
        indenting.OnChar(13, c.shift);
        EXPECT_EQ(indenting.Text(), u8(c.after)) << c.before;
        // The line break and its indent are one undo step.
        EXPECT_EQ(indenting.GetUndoCount(), 1);
    }
}

TEST_F(TypingTest, TabIndentsAndOutdentsABlock)
{
    editor.Load(QStringLiteral("[a\r\nb\r\nc]"));
    editor.OnChar(9, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("\ta\r\n\tb\r\n\tc"));
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 0);
    // The selection grows to the whole block: three added tabs make it 10 characters.
    EXPECT_EQ(e, 10);
    editor.OnChar(9, TRUE);
    EXPECT_EQ(editor.Text(), QStringLiteral("a\r\nb\r\nc"));

    editor.Load(QStringLiteral("[      a\r\n      b]"));
    editor.OnChar(9, TRUE);
    // Six leading spaces lose four, leaving two.
    EXPECT_EQ(editor.Text(), QStringLiteral("  a\r\n  b"));

    // A selection ending just after a CR LF leaves the next line alone.
    editor.Load(QStringLiteral("[a\r\n]b"));
    editor.OnChar(9, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("\ta\r\nb"));

    // Outdenting what has no indent changes nothing and leaves no step.
    editor.Load(QStringLiteral("[a\r\nb]"));
    editor.OnChar(9, TRUE);
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(TypingTest, AnInputMethodResultIsOneStep)
{
    editor.Load(QStringLiteral("|"));
    // The whole committed string is one step, so one undo empties the text.
    editor.CommitImeResult(u8("日本語入力"));
    EXPECT_EQ(editor.Text(), u8("日本語入力"));
    EXPECT_EQ(editor.GetUndoCount(), 1);
    editor.OnEditUndo();
    EXPECT_TRUE(editor.Text().isEmpty());
}

TEST_F(TypingTest, EscAndCtrlBackspaceInsertNothing)
{
    editor.Load(QStringLiteral("ab|"));
    // 27 is Esc and 0x7F the character Ctrl+Backspace sends.
    editor.OnChar(27, FALSE);
    editor.OnChar(0x7F, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("ab"));
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(TypingTest, WriteProtectionOnlyBeeps)
{
    editor.Load(QStringLiteral("ab|"));
    editor.SetReadOnlyFlag(TRUE);
    editor.OnChar(u'x', FALSE);
    editor.OnChar(8, FALSE);
    editor.OnKeyDelete();
    editor.CommitImeResult(QStringLiteral("y"));
    // Each of the four inputs beeps once and none arms the save timer.
    EXPECT_EQ(editor.beeps, 4);
    EXPECT_EQ(editor.Text(), QStringLiteral("ab"));
    EXPECT_EQ(frame.timerArms, 0);
}

TEST_F(TypingTest, ChangesMakeOneBackupAndArmTheSaveTimer)
{
    // A pending backup is made by the first real change only.
    editor.m_bBackupPending = 1;
    editor.SetText(QStringLiteral("a"));
    EXPECT_EQ(frame.backups, 0); // loading is no change
    // Setting the text stops the loader once.
    EXPECT_EQ(frame.loaderStops, 1);
    editor.TypeText(QStringLiteral("x"));
    editor.TypeText(QStringLiteral("y"));
    EXPECT_EQ(frame.backups, 1);
    // Each change arms the timer again, at 300 ms.
    EXPECT_EQ(frame.timerArms, 2);
    EXPECT_EQ(frame.lastTimerMs, 300);
    // With m_bIgnoreChange set, the next change arms no timer and clears the flag.
    editor.m_bIgnoreChange = 1;
    editor.TypeText(QStringLiteral("z"));
    EXPECT_EQ(frame.timerArms, 2);
    EXPECT_EQ(editor.m_bIgnoreChange, 0);
}

TEST_F(TypingTest, AChangeDropsTheLinksToOtherPapers)
{
    frame.editLink = true;
    editor.SetText(QStringLiteral("memo here"));
    // The range {0, 4} covers "memo".
    editor.SetLinkRanges({{0, 4}});
    editor.TypeText(QStringLiteral("x"));
    EXPECT_TRUE(editor.GetLinkRanges().isEmpty());
}

TEST_F(TypingTest, DateAndSignature)
{
    editor.Load(QStringLiteral("ab|"));
    editor.OnInsertDate();
    // At a line's end the date is followed by a CR LF; mid-line, as in the next case, it is not.
    EXPECT_EQ(editor.Text(), QStringLiteral("ab2024/05/06\r\n"));
    editor.Load(QStringLiteral("a|b"));
    editor.OnInsertDate();
    EXPECT_EQ(editor.Text(), QStringLiteral("a2024/05/06b"));

    QTemporaryDir root;
    // The temporary folder holds no signature file yet, so the built-in signature is used.
    frame.dataRoot = root.path();
    editor.Load(QStringLiteral("title|"));
    editor.InsertSignature();
    // Without a file the signature comes after a blank line: 作成日: and the date.
    EXPECT_EQ(editor.Text(), QString::fromUtf8("title\r\n\r\n作成日: 2024/05/06"));
    EXPECT_EQ(Caret(), 5); // the selection comes back

    QFile file(root.filePath(QString::fromUtf8("署名.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each %date% in the file is replaced, and the file's text follows a single CR LF.
    file.write("-- %date% / %date%");
    file.close();
    editor.Load(QStringLiteral("title|"));
    editor.InsertSignature();
    EXPECT_EQ(editor.Text(), QStringLiteral("title\r\n-- 2024/05/06 / 2024/05/06"));
    // Inserting the signature is one undo step.
    EXPECT_EQ(editor.GetUndoCount(), 1);
}
