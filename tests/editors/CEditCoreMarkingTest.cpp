#include "tests/editors/EditTestSupport.h"

#include <gtest/gtest.h>

TEST(MarkingTest, MarkAndUnmark)
{
    struct Case
    {
        const char *before;
        const char *after;
        int beeps;
    };
    const Case cases[] = {
        {"ab[cd]ef", "ab｢cd｣ef", 0},
        {"a｢b|c｣d", "abcd", 0},                  // inside a span: unmark
        {"a｢bc｣|d", "abcd", 0},                  // just after it too
        {"line one|\r\nx", "｢line one｣\r\nx", 0}, // no selection: the whole line
        {"a\r\n|\r\nb", "a\r\n\r\nb", 1},         // an empty line beeps
        {"｢a[b｣c]d", "｢abc｣d", 0},               // starts inside a span: it grows
        {"a[b｢c]d｣", "a｢bcd｣", 0},               // ends inside one: it starts earlier
        {"｢a[b｣c｢d]e｣", "｢abcde｣", 0},          // the two spans join
        {"｢a[bc]d｣", "｢abcd｣", 1},              // wholly inside a span beeps
        {"[ab\r\n]cd", "｢ab｣\r\ncd", 0},         // the line break stays outside
        {"[a｢b｣c]", "｢abc｣", 0},                 // markers inside are folded in
    };
    for (const Case &c : cases) {
        FakeEditFrame frame;
        TestEditor editor(&frame);
        editor.Load(u8(c.before));
        editor.OnMarker();
        EXPECT_EQ(editor.Text(), u8(c.after)) << c.before;
        EXPECT_EQ(editor.beeps, c.beeps) << c.before;
        if (c.beeps == 0) {
            // Every change is one undo.
            editor.OnEditUndo();
            QString original = u8(c.before);
            original.remove(u'|').remove(u'[').remove(u']');
            EXPECT_EQ(editor.Text(), original) << c.before;
        }
    }
}

TEST(MarkingTest, ASoftWrappedLineIsMarkedToItsEnd)
{
    FakeEditFrame frame;
    TestEditor editor(&frame);
    WrapView view(editor, 4);
    editor.SetView(&view);
    editor.Load(QStringLiteral("ab|cdefgh\r\nx"));
    // Visual lines: "abcd", "efgh", "x"; the caret is on the first, which
    // ends in a soft wrap and so has no line break to leave out.
    editor.OnMarker();
    EXPECT_EQ(editor.Text(), u8("｢abcd｣efgh\r\nx"));
    editor.SetView(nullptr);
}

TEST(MarkingTest, OnlyForWritableTextPapers)
{
    FakeEditFrame frame;
    frame.ext = QStringLiteral(".html");
    TestEditor editor(&frame);
    editor.Load(QStringLiteral("[ab]"));
    EXPECT_FALSE(editor.IsCommandEnabled(ID_MARKER));
    editor.OnCommand(ID_MARKER);
    EXPECT_EQ(editor.beeps, 1);
    EXPECT_EQ(editor.Text(), QStringLiteral("ab"));
}

TEST(MarkingTest, MarkerCommandText)
{
    FakeEditFrame frame;
    TestEditor editor(&frame);
    editor.Load(u8("a｢b|c｣d"));
    EXPECT_EQ(editor.GetMarkerCommandText(), QStringLiteral("マーカを消す\tCtrl+B"));
    editor.SetSel(0, 0);
    EXPECT_EQ(editor.GetMarkerCommandText(), QStringLiteral("マーカで塗る\tCtrl+B"));
    editor.SetReadOnlyFlag(TRUE);
    EXPECT_EQ(editor.GetMarkerCommandText(), QStringLiteral("マーカ\tCtrl+B"));
}

TEST(MarkingTest, AMovedSelectionLandsWhereItWasDropped)
{
    struct Case
    {
        const char *before; // the selection in [ ]
        int dropAfter;      // index in the text without [ ] and |
        const char *after;
        const char *selected;
    };
    const Case cases[] = {
        {"[ab]cdef", 6, "cdefab", "ab"},
        {"cd[ab]ef", 0, "abcdef", "ab"},
        // The selection begins in one span and ends in another: they join
        // where it was, and the text lands after "X" all the same.
        {"｢a[b｣c｢d]e｣XYZ", 10, "｢ae｣XbcdYZ", "bcd"},
        // Into a span goes the plain text.
        {"[x｢y｣]z｢abc｣", 8, "z｢abxyc｣", "xy"},
    };
    for (const Case &c : cases) {
        FakeEditFrame frame;
        TestEditor editor(&frame);
        editor.Load(u8(c.before));
        editor.MoveSelectionTo(c.dropAfter);
        EXPECT_EQ(editor.Text(), u8(c.after)) << c.before;
        QString selected;
        editor.GetSelText(selected);
        EXPECT_EQ(selected, u8(c.selected)) << c.before;
        editor.OnEditUndo();
        QString original = u8(c.before);
        original.remove(u'[').remove(u']');
        EXPECT_EQ(editor.Text(), original) << c.before;
    }
}
