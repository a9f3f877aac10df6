#include "tests/editors/EditTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

namespace {

const QString kPrivate = QString::fromLatin1(kVopaTextMime);

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    const QMimeData *Clip() const { return QGuiApplication::clipboard()->mimeData(); }

    FakeEditFrame frame;
    TestEditor editor{&frame};
};

} // namespace

TEST_F(ClipboardTest, CopyOffersThePrivateFormatAndPlainText)
{
    editor.Load(u8("x[a｢b｣c]y"));
    editor.OnEditCopy();
    const QByteArray expected("a\0\x62\xff" "b\0\x63\xff" "c\0\0\0", 12);
    EXPECT_EQ(Clip()->data(kPrivate), expected);
    EXPECT_EQ(Clip()->text(), QStringLiteral("abc"));
    EXPECT_EQ(editor.Text(), u8("xa｢b｣cy")); // copying changes nothing
}

TEST_F(ClipboardTest, AMarkerWhosePartnerStaysBehindIsNotCopied)
{
    editor.Load(u8("｢a[b｣c]"));
    editor.OnEditCopy();
    EXPECT_FALSE(Clip()->hasFormat(kPrivate));
    EXPECT_EQ(Clip()->text(), QStringLiteral("bc"));
}

TEST_F(ClipboardTest, AnHtmlPaperCopiesItsTextUnchanged)
{
    frame.ext = QStringLiteral(".html");
    editor.Load(u8("[a｢b｣c]"));
    editor.OnEditCopy();
    EXPECT_FALSE(Clip()->hasFormat(kPrivate));
    EXPECT_EQ(Clip()->text(), u8("a｢b｣c"));
}

TEST_F(ClipboardTest, LineBreaksAreLfOnTheClipboardAndCrLfInTheText)
{
    editor.Load(QStringLiteral("[a\r\nb]"));
    editor.OnEditCopy();
    EXPECT_EQ(Clip()->text(), QStringLiteral("a\nb"));
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2\r3"));
    editor.SetSel(-1, -1);
    editor.OnEditPaste();
    EXPECT_EQ(editor.Text(), QStringLiteral("a\r\nb1\r\n2\r\n3"));
}

TEST_F(ClipboardTest, PastingBackBringsTheSpan)
{
    editor.Load(u8("[a｢b｣c]"));
    editor.OnEditCopy();
    editor.SetSel(-1, -1);
    editor.OnEditPaste();
    EXPECT_EQ(editor.Text(), u8("a｢b｣ca｢b｣c"));
    EXPECT_EQ(editor.GetMarkerPairCount(), 2);
}

TEST_F(ClipboardTest, PasteAndCutKeepSpansBalanced)
{
    struct Case
    {
        const char *clipboard; // private format
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        // Into a span only plain text goes.
        {"P｢Q｣", "｢ab|c｣", "｢abPQc｣"},
        // Replacing a selection holding a span's ｣ keeps the span closed.
        {"N", "｢a[b｣c]d", "｢a｣Nd"},
        // ...and one holding a ｢ reopens the span after the pasted text.
        {"N", "a[b｢c]d｣", "aN｢d｣"},
        {"N", "｢a[b｣x｢c]d｣", "｢a｣N｢d｣"},
    };
    for (const Case &c : cases) {
        auto *data = new QMimeData;
        data->setData(kPrivate, CEditCore::EncodePrivateText(u8(c.clipboard)));
        data->setText(CEditCore::StripMarkers(u8(c.clipboard)));
        QGuiApplication::clipboard()->setMimeData(data);
        editor.Load(u8(c.before));
        editor.OnEditPaste();
        EXPECT_EQ(editor.Text(), u8(c.after)) << c.before;
    }
}

TEST_F(ClipboardTest, CutKeepsSpansWhole)
{
    struct Case
    {
        const char *before;
        const char *after;
        const char *clipboard;
    };
    const Case cases[] = {
        {"x[a｢b]c｣", "x｢c｣", "ab"},     // only the ｢ selected: it stays
        {"｢a[b｣c]", "｢a｣", "bc"},      // only the ｣ selected: it stays
        {"｢a[b｣x｢c]d｣", "｢ad｣", "bxc"}, // the two spans join
        {"[a｢b｣c]", "", "abc"},
    };
    for (const Case &c : cases) {
        editor.Load(u8(c.before));
        editor.OnEditCut();
        EXPECT_EQ(editor.Text(), u8(c.after)) << c.before;
        EXPECT_EQ(Clip()->text(), u8(c.clipboard)) << c.before;
    }
}

TEST_F(ClipboardTest, DeletingALoneMarkerTakesItsPartner)
{
    editor.Load(u8("a[｢]bc｣d"));
    editor.OnKeyDelete();
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 1);
    editor.OnEditUndo();
    EXPECT_EQ(editor.Text(), u8("a｢bc｣d"));
    // The border of two spans joins them.
    editor.Load(u8("｢a[｣｢]b｣"));
    editor.OnEditClear();
    EXPECT_EQ(editor.Text(), u8("｢ab｣"));
}

TEST_F(ClipboardTest, PasteWithNothingOnTheClipboardFailsAndKeepsTheSelection)
{
    editor.Load(QStringLiteral("a[bc]d"));
    QGuiApplication::clipboard()->clear();
    editor.OnEditPaste();
    EXPECT_EQ(editor.beeps, 1);
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    EXPECT_FALSE(editor.CanUndo());
    // An empty text counts as nothing too.
    QGuiApplication::clipboard()->setText(QString());
    editor.OnEditPaste();
    EXPECT_EQ(editor.beeps, 2);
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
}

TEST_F(ClipboardTest, WriteProtectionRefusesCutAndPaste)
{
    editor.Load(QStringLiteral("a[bc]d"));
    editor.SetReadOnlyFlag(TRUE);
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    editor.OnCommand(ID_EDIT_CUT);
    editor.OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(editor.beeps, 2);
    EXPECT_EQ(editor.Text(), QStringLiteral("abcd"));
    EXPECT_FALSE(editor.IsCommandEnabled(ID_EDIT_CLEAR));
    EXPECT_TRUE(editor.IsCommandEnabled(ID_EDIT_COPY));
}

// The marks of stray bytes go with the private format and the code of the
// paper they came from; other programs get U+FFFD for them. They come back
// as marks only into a paper of that code: in another, and from any other
// program, a lone surrogate becomes a character the paper's code holds.
TEST_F(ClipboardTest, MarksOfStrayBytesComeBackOnlyIntoPapersOfTheirCode)
{
    const QChar getaMark(0x3013);
    const QString mark(QChar(0xdc82)), geta(getaMark);
    frame.charset = "shift-jis";
    frame.standIn = getaMark;
    editor.Load("[a" + mark + "b]");
    editor.OnEditCopy();
    EXPECT_EQ(CEditCore::DecodePrivateText(Clip()->data(kPrivate)), "a" + mark + "b");
    EXPECT_EQ(Clip()->data(QString::fromLatin1(kVopaTextSourceMime)), "shift-jis\n/box/paper.txt");
    EXPECT_EQ(Clip()->text(), u"a\uFFFDb"_qs);

    const struct {
        const char *code;
        QChar standIn;
        QString pasted;
    } papers[] = {
        {"shift-jis", getaMark, "a" + mark + "b"},
        {"Shift_JIS", getaMark, "a" + mark + "b"},
        {"euc-jp", getaMark, "a" + geta + "b"},
        {"utf-8", QChar(0xfffd), u"a\uFFFDb"_qs},
        {"iso-8859-1", QChar(u'?'), "a?b"},
    };
    for (const auto &paper : papers) {
        frame.charset = paper.code;
        frame.standIn = paper.standIn;
        editor.Load("|");
        editor.OnEditPaste();
        EXPECT_EQ(editor.Text(), paper.pasted) << paper.code;
    }

    // From another program: no lone surrogate is a mark; a pair stays.
    frame.charset = "shift-jis";
    frame.standIn = getaMark;
    QGuiApplication::clipboard()->setText("x" + mark + QChar(0xd800) + u"y😀"_qs);
    editor.Load("|");
    editor.OnEditPaste();
    EXPECT_EQ(editor.Text(), "x" + geta + geta + u"y😀"_qs);
    // Nor one in a private format that names no code.
    auto *data = new QMimeData;
    data->setData(kPrivate, CEditCore::EncodePrivateText("p" + mark));
    QGuiApplication::clipboard()->setMimeData(data);
    editor.Load("|");
    editor.OnEditPaste();
    EXPECT_EQ(editor.Text(), "p" + geta);
}
