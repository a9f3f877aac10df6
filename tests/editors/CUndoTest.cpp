/*
 * Tests the editor's undo list through a TestEditor on a fake frame. Each test types or loads
 * text, then undoes and redoes and checks the text, the caret and the step counts. Together they
 * fix a limit of 301 steps, the dropping of redo steps on new input, no step for a change that
 * changes nothing, pairs that move as one step, and an empty list after SetText.
 */
#include "tests/editors/EditTestSupport.h"

#include <gtest/gtest.h>

namespace {

class CUndoTest : public ::testing::Test
{
protected:
    // Each call adds one undo step, as the count in the first test shows.
    void Type(const QString &text) { editor.TypeText(text); }

    FakeEditFrame frame;
    TestEditor editor{&frame};
};

} // namespace

TEST_F(CUndoTest, KeepsTheNewest301Steps)
{
    // 302 steps are one over the limit, so the oldest is dropped and undoing all 301 leaves the
    // first x.
    for (int i = 0; i < 302; ++i)
        Type(QStringLiteral("x"));
    EXPECT_EQ(editor.GetUndoCount(), 301);
    for (int i = 0; i < 301; ++i) {
        ASSERT_TRUE(editor.CanUndo());
        editor.Undo();
    }
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(editor.Text(), QStringLiteral("x"));
}

TEST_F(CUndoTest, TypingAfterUndoDropsTheRedoSteps)
{
    Type(QStringLiteral("a"));
    Type(QStringLiteral("b"));
    Type(QStringLiteral("c"));
    editor.Undo();
    editor.Undo();
    EXPECT_TRUE(editor.CanRedo());
    Type(QStringLiteral("d"));
    EXPECT_FALSE(editor.CanRedo());
    // "abc" undone twice is "a", and typing d gives "ad".
    EXPECT_EQ(editor.Text(), QStringLiteral("ad"));
}

TEST_F(CUndoTest, AChangeThatChangesNothingLeavesNoStepAndKeepsRedo)
{
    Type(QStringLiteral("a"));
    editor.Undo();
    // Esc after an undo: no step, and the undone step can still be redone.
    editor.OnChar(27, FALSE);
    // With nothing selected, replacing the selection by an empty string alters no text, so AddUndo
    // must record nothing and must keep the redo step.
    editor.BeginUndo();
    editor.ReplaceSel(QString());
    editor.AddUndo(CUndo::KindPlain);
    EXPECT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(editor.Text(), QStringLiteral("a"));
}

TEST_F(CUndoTest, APairIsUndoneAndRedoneAsOne)
{
    // The brackets mark the selection and are not text, since the undo gives "abcdef".
    editor.Load(QStringLiteral("ab[cd]ef"));
    editor.OnMarker();
    EXPECT_EQ(editor.Text(), QString::fromUtf8("ab｢cd｣ef"));
    editor.Undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("abcdef"));
    EXPECT_FALSE(editor.CanUndo());
    editor.Redo();
    EXPECT_EQ(editor.Text(), QString::fromUtf8("ab｢cd｣ef"));
    EXPECT_FALSE(editor.CanRedo());
}

TEST_F(CUndoTest, UndoOfKindOnePutsTheCaretAtTheStart)
{
    editor.Load(QStringLiteral("ab|cd"));
    // Delete at caret 2 removes c; the undo restores it and leaves the caret at 2, before the
    // restored character, not after it.
    editor.OnKeyDelete();
    EXPECT_EQ(editor.Text(), QStringLiteral("abd"));
    editor.Undo();
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);
}

TEST_F(CUndoTest, TheLimitNeverSplitsAPair)
{
    // A pair first, then plain steps until the limit reaches the pair: both
    // halves leave together, and every remaining step can be undone.
    editor.Load(QStringLiteral("[ab]"));
    editor.OnMarker();
    // The x's land after the closing mark, as the final text shows.
    editor.SetSel(-1, -1);
    for (int i = 0; i < 300; ++i)
        Type(QStringLiteral("x"));
    // 300 plain steps plus the two halves of the pair would be 302; the limit drops both halves
    // together, leaving 300.
    EXPECT_EQ(editor.GetUndoCount(), 300);
    while (editor.CanUndo())
        editor.Undo();
    EXPECT_EQ(editor.Text(), QString::fromUtf8("｢ab｣"));
    while (editor.CanRedo())
        editor.Redo();
    EXPECT_EQ(editor.Text(), QString::fromUtf8("｢ab｣") + QString(300, u'x'));
}

TEST_F(CUndoTest, LoadingATextEmptiesTheList)
{
    Type(QStringLiteral("a"));
    editor.SetText(QStringLiteral("new"));
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanRedo());
    EXPECT_FALSE(editor.GetModify());
}
