/*
 * Checks the ｢ ｣ marker handling of CEditCore: how pairs are found in a text, how a text's markers
 * are classed, which marker strings each file extension uses, and that the pair table the editor
 * keeps stays equal to a fresh BuildMarkerPairs scan. The table is checked through dates,
 * headings, Backspace and thousands of random replacements. Tests that need an editor build a
 * TestEditor on a FakeEditFrame, and some take their text through Load, where | sets the caret.
 * Subclasses override MarkerPairsChanged to see when the editor reports that its table changed.
 */
#include "tests/editors/EditTestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(MarkerPairsTest, PairRule)
{
    struct Case
    {
        const char *text;
        // Each pair is {index of the ｢, index of the ｣} in characters; in "｢\r\nab｣" the ｣ is at 5
        // because the CR LF counts as two.
        QList<MARKERPAIR> pairs;
    };
    const Case cases[] = {
        {"｢a｢b｣c｣", {{0, 4}}},        // a ｢ inside a pair and the second ｣ pair with nothing
        {"｣x｢y", {}},                 // no ｣ after the ｢
        {"｢", {}},
        {"", {}},
        {"｢a｣｢b｣", {{0, 2}, {3, 5}}},
        {"a｣｢b｣c", {{2, 4}}},
        {"｢\r\nab｣", {{0, 5}}},        // across lines
    };
    // The rule from the text, and the table an opened paper starts with.
    FakeEditFrame frame;
    TestEditor editor(&frame);
    for (const Case &c : cases) {
        // Each case is checked twice: against the static scan, and against the table the editor
        // builds when its text is set.
        EXPECT_EQ(CEditCore::BuildMarkerPairs(u8(c.text)), c.pairs) << c.text;
        editor.SetText(u8(c.text));
        EXPECT_EQ(editor.GetMarkerPairs(), c.pairs) << c.text;
    }
}

TEST(MarkerPairsTest, ClassifyMarkers)
{
    struct Case
    {
        const char *text;
        int kind;
        int count;
    };
    // In these cases kind reads as flags: 1 when some ｣ has no open ｢ before it, 2 when a ｢ is
    // left unclosed, 3 for both, and 0 when there are none or all are paired. count is every
    // marker, paired or not, so "｢a｣b｢" gives kind 2 and count 3.
    const Case cases[] = {
        {"abc", 0, 0}, {"a｢b｣c", 0, 2}, {"b｣c", 1, 1}, {"a｢b", 2, 1},
        {"x｣y｢z", 3, 2}, {"｣｢", 3, 2}, {"｢a｣b｢", 2, 3}, {"｣a｢b｣", 1, 3},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that the count is written even when the text has no markers.
        int count = -1;
        EXPECT_EQ(CEditCore::ClassifyMarkers(u8(c.text), &count), c.kind) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(MarkerPairsTest, MarkerStringsPerExtension)
{
    struct Case
    {
        const char *ext;
        int result;
        QByteArray open, close;
    };
    const Case cases[] = {
        {".txt", 2, "[[", "]]"},
        {".TXT", 2, "[[", "]]"},
        {".html", 1, QByteArray(1, char(0xA2)), QByteArray(1, char(0xA3))},
        {".HTML", 1, QByteArray(1, char(0xA2)), QByteArray(1, char(0xA3))},
        {".htm", 0, "", ""},
        {".mht", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case &c : cases) {
        // Seeding both outputs with junk checks that each is overwritten, and emptied for the
        // extensions that give 0.
        QByteArray open("junk"), close("junk");
        // The extension is matched without regard to case; .htm and .mht, unlike .html, get no
        // markers.
        EXPECT_EQ(GetMarkerStrings(QString::fromLatin1(c.ext), open, close), c.result) << c.ext;
        EXPECT_EQ(open, c.open) << c.ext;
        EXPECT_EQ(close, c.close) << c.ext;
    }
}

TEST(MarkerPairsTest, TheTableFollowsEveryEdit)
{
    // Also the edits the frame makes: the date, the signature, a new heading.
    FakeEditFrame frame;
    TestEditor editor(&frame);
    editor.Load(u8("head\r\n|x｢ab｣"));
    // In "head\r\nx｢ab｣" the ｢ is at 7 and the ｣ at 10.
    EXPECT_EQ(editor.GetMarkerPairs(), (QList<MARKERPAIR>{{7, 10}}));
    editor.OnInsertDate();
    // The ten-character date goes in at the caret before x, so both indices move by 10.
    EXPECT_EQ(editor.GetMarkerPairs(), (QList<MARKERPAIR>{{17, 20}}));
    editor.SelectHeading(QStringLiteral("a longer heading"));
    // The new heading replaces the four characters of "head" with sixteen, moving the pair by 12
    // more.
    EXPECT_EQ(editor.GetMarkerPairs(), (QList<MARKERPAIR>{{29, 32}}));
    // -1, -1 puts the caret at the text's end, just after the ｣.
    editor.SetSel(-1, -1);
    // Backspace just after the ｣ takes the pair, found through the table.
    editor.OnChar(8, FALSE);
    EXPECT_EQ(editor.Text(), QStringLiteral("a longer heading\r\n2024/05/06xab"));
    EXPECT_TRUE(editor.GetMarkerPairs().isEmpty());
}

TEST(MarkerPairsTest, SelTextIsTheWholeSelection)
{
    FakeEditFrame frame;
    TestEditor editor(&frame);
    // 1200 characters make one line far longer than the others, and the selection must still come
    // back whole.
    const QString longLine(1200, u'x');
    editor.SetText(QStringLiteral("a\r\n") + longLine + QStringLiteral("\r\nb"));
    // Index 1 is the first CR and 1205 = 3 + 1200 + 2 is just after the second CR LF, so 1204
    // characters are selected.
    editor.SetSel(1, 1205);
    QString out;
    EXPECT_TRUE(editor.GetSelText(out));
    EXPECT_EQ(out, QStringLiteral("\r\n") + longLine + QStringLiteral("\r\n"));
    editor.SetSel(2, 2);
    // An empty selection gives false and leaves out empty rather than holding the earlier text.
    EXPECT_FALSE(editor.GetSelText(out));
    EXPECT_TRUE(out.isEmpty());
}

TEST(MarkerPairsTest, HeadingSelection)
{
    struct Case
    {
        const char *ext;
        const char *text;
        int selEnd;
    };
    // Only in a .txt paper does a trailing .txt on the heading, in any case, stay outside the
    // selection; only the last dot counts, so "a.b.txt" selects "a.b", and an empty first line
    // selects nothing.
    const Case cases[] = {
        {".txt", "memo.txt\r\nbody", 4},
        {".txt", "memo.TXT\r\nbody", 4},
        {".html", "page.txt\r\nbody", 8},
        {".txt", "\r\nbody", 0},
        {".txt", "a.b.txt", 3},
    };
    for (const Case &c : cases) {
        FakeEditFrame frame;
        frame.ext = QString::fromLatin1(c.ext);
        TestEditor editor(&frame);
        editor.SetText(u8(c.text));
        editor.SelectHeading();
        int s, e;
        editor.GetSel(s, e);
        EXPECT_EQ(s, 0) << c.text;
        EXPECT_EQ(e, c.selEnd) << c.text;
    }
    FakeEditFrame frame;
    TestEditor editor(&frame);
    editor.SetText(QString(600, u'h') + QStringLiteral("\r\nbody"));
    QString heading;
    editor.GetHeadingTitle(heading);
    // A 600-character first line gives a title of its first 500 characters.
    EXPECT_EQ(heading, QString(500, u'h'));
}

TEST(MarkerPairsTest, TheTableAfterAnyEditIsTheRebuiltOne)
{
    // Edits that add, remove and move markers anywhere: the table kept up
    // edit by edit must equal a fresh scan of the text.
    class Recording : public TestEditor
    {
    public:
        using TestEditor::TestEditor;
        // -1 in both means no report came during the step.
        int from = -1, to = -1;

    protected:
        void MarkerPairsChanged(int f, int t) override
        {
            from = f;
            to = t;
        }
    };
    FakeEditFrame frame;
    Recording editor(&frame);
    const QStringList pieces{u8("｢"), u8("｣"), u8("｢x｣"), u8("ab"), QString(), u8("｣｢")};
    editor.SetText(u8("a｢b｣c｢d\r\ne｣f｢g｣h｢i"));
    // A fixed seed makes the 3000 steps the same on every run.
    QRandomGenerator rng(3);
    for (int step = 0; step < 3000; ++step) {
        const int len = editor.GetWindowTextLength();
        // Both ends range over 0..len inclusive and may be equal or reversed, so some steps are
        // pure insertions, and the empty piece makes pure deletions.
        const int a = int(rng.bounded(len + 1)), b = int(rng.bounded(len + 1));
        const QList<MARKERPAIR> before = editor.GetMarkerPairs();
        editor.from = editor.to = -1;
        editor.SetSel(a, b);
        editor.ReplaceSel(pieces[int(rng.bounded(int(pieces.size())))]);
        const QList<MARKERPAIR> after = CEditCore::BuildMarkerPairs(editor.GetWindowText());
        // ASSERT stops at the first step that disagrees and names it.
        ASSERT_EQ(editor.GetMarkerPairs(), after) << "step " << step;
        if (before.size() != after.size()) { // a changed table is reported
            ASSERT_GE(editor.to, editor.from) << "step " << step;
        }
    }
}

TEST(MarkerPairsTest, TypingInsideASpanChangesNoOtherLine)
{
    class Recording : public TestEditor
    {
    public:
        using TestEditor::TestEditor;
        int reports = 0;

    protected:
        void MarkerPairsChanged(int, int) override { ++reports; }
    };
    FakeEditFrame frame;
    Recording editor(&frame);
    editor.Load(u8("｢ab|cd｣\r\n｢x｣"));
    // Typing z inside the first span moves the later pair by one index but changes no pairing, and
    // no report comes.
    editor.TypeText(QStringLiteral("z"));
    EXPECT_EQ(editor.reports, 0);
    // A ｣ typed there closes the first span early and leaves its old ｣ stray, which is reported
    // once.
    editor.TypeText(u8("｣"));
    EXPECT_EQ(editor.reports, 1);
}
