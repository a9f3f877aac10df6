// The text editor's window: links to other papers found on a worker, the
// mouse on links and in the margin, and the address links of a full view.

#include "editors/CEditEx.h"
#include "editors/CEditHeader.h"
#include "editors/CEditLinkCheck.h"
#include "editors/CEditLinkCheckCtrl.h"

#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "tests/editors/EditTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.editLink = true;
        frame.newPaper = false;
        frame.targets = {{"memo", "/box/memo.txt", 0, false},
                         {"memo2", "/box/memo2.txt", 1, false},
                         {"plans", "/box/plans", 2, true},
                         {"", "/box/untitled.txt", 3, false}};
        editor.resize(420, 300);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        SetMessageBeepHook([](UINT) {});
    }
    void TearDown() override { SetMessageBeepHook(nullptr); }

    QList<LINKRANGE> Scan(const QString &text)
    {
        editor.SetText(text);
        editor.RescanLinks();
        EXPECT_TRUE(editor.WaitForLinkScan(10000));
        return editor.GetLinkRanges();
    }

    // A point on the character at pos, in the view's coordinates.
    QPoint ViewPoint(int pos) const
    {
        return editor.PosFromChar(pos) - editor.viewport()->geometry().topLeft() + QPoint(1, 3);
    }

    FakeEditFrame frame;
    CEditEx editor{&frame};
};

} // namespace

TEST_F(EditorWindowTest, TheScanFindsTheOtherPapersAndAnEditDropsItsResult)
{
    const QString text = "title\r\nsee memo2 and the plans, not memo";
    EXPECT_EQ(Scan(text), (QList<LINKRANGE>{{11, 16}, {25, 30}, {36, 40}}));
    // The empty heading of a paper links nothing; switched off, nothing.
    frame.editLink = false;
    EXPECT_TRUE(Scan(text).isEmpty());
    frame.editLink = true;

    // Typing while a scan runs: its result, made for the old text, never
    // lands; the links stay gone until the next scan.
    QString big = "title\r\n";
    for (int i = 0; i < 20000; ++i)
        big += "a memo line\r\n";
    editor.SetText(big);
    editor.RescanLinks();
    editor.SetSel(0, 0);
    editor.TypeText("x");
    EXPECT_FALSE(editor.IsLinkScanRunning());
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_TRUE(editor.GetLinkRanges().isEmpty());
    // The new paper has none.
    frame.newPaper = true;
    EXPECT_TRUE(Scan(text).isEmpty());
}

TEST_F(EditorWindowTest, ALinkOpensItsPaperOrOffersThePapersItNames)
{
    Scan("title\r\nsee memo2 and plans");
    // A click selects the whole link; a double click opens what it names.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, ViewPoint(13));
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(e, 16);
    editor.OpenLinkedPaper("plans");
    ASSERT_EQ(frame.opened.size(), 1);
    EXPECT_TRUE(frame.opened[0].folder);

    Prompt::Script script;
    script.NextMenu([](QMenu &menu) { return menu.actions().at(1); });
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, ViewPoint(13));
    ASSERT_EQ(script.menus.size(), 1);
    EXPECT_EQ(script.menus[0], QStringList({"memo.txt", "memo2.txt", "", "キャンセル"}));
    ASSERT_EQ(frame.opened.size(), 2);
    EXPECT_EQ(frame.opened[1].path, "/box/memo2.txt");
}

TEST_F(EditorWindowTest, TheMarginSelectsWholeLinesAndScrollsWhileDragged)
{
    QString text = "title";
    for (int i = 1; i < 60; ++i)
        text += QStringLiteral("\r\nline %1").arg(i);
    editor.SetText(text);
    QApplication::processEvents();
    int left, top;
    editor.GetMargins(&left, &top);
    const QPoint line2(2, editor.PosFromChar(editor.LineIndex(2)).y() + 3);
    QTest::mousePress(&editor, Qt::LeftButton, {}, line2);
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, editor.LineIndex(2));
    EXPECT_EQ(e, editor.LineIndex(3));

    // Below the view: one line scrolled at once (the timer goes on from
    // there), the anchor line still selected.
    const int first = editor.GetFirstVisibleLine();
    QMouseEvent below(QEvent::MouseMove, QPointF(2, editor.height() + 20), editor.mapToGlobal(QPointF(2, editor.height() + 20)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &below);
    EXPECT_EQ(editor.GetFirstVisibleLine(), first + 1);
    editor.GetSel(s, e);
    EXPECT_EQ(s, editor.LineIndex(2));
    EXPECT_GT(e, editor.LineIndex(3));
    editor.OnTimer(1);
    EXPECT_EQ(editor.GetFirstVisibleLine(), first + 2);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, line2);

    // The last line runs to the end of the text.
    editor.SetText("title\r\nlast");
    QApplication::processEvents();
    QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(2, editor.PosFromChar(7).y() + 3));
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(2, editor.PosFromChar(7).y() + 3));
    editor.GetSel(s, e);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(e, 11);
}

TEST_F(EditorWindowTest, ADoubleClickSelectsAWordUpToTheLineEnd)
{
    editor.SetText(u"title\r\n漢字かなabc def\r\nnext"_qs);
    QApplication::processEvents();
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, ViewPoint(11));
    int s, e;
    editor.GetSel(s, e);
    EXPECT_EQ(s, 11);
    EXPECT_EQ(e, 14);
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, ViewPoint(16));
    editor.GetSel(s, e);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(e, 18);
}

TEST_F(EditorWindowTest, ScrollingKeepsTheCaretWhereItStandsOnTheScreen)
{
    QString text = "title";
    for (int i = 1; i < 80; ++i)
        text += QStringLiteral("\r\nline %1").arg(i);
    editor.SetText(text);
    QApplication::processEvents();
    const int line = 5;
    editor.SetSel(editor.LineIndex(line), editor.LineIndex(line), FALSE);
    const int y = editor.PosFromChar(editor.GetCaret()).y();
    editor.OnScrollLines(3);
    EXPECT_EQ(editor.GetFirstVisibleLine(), 3);
    EXPECT_EQ(editor.LineFromChar(editor.GetCaret()), line + 3);
    EXPECT_EQ(editor.PosFromChar(editor.GetCaret()).y(), y);
}

TEST_F(EditorWindowTest, AFullListOfAddressLinksLengthensNoOtherLink)
{
    // More address links in view than the list keeps: the one that runs on
    // over a soft wrap was not kept, and the last kept one stays as it was.
    editor.resize(900, 900);
    const QString text = "title\r\n" + QStringLiteral("a@b ").repeated(CEditEx::kMaxUrlRanges + 20) + "http://"
                         + QString(300, u'w');
    editor.SetText(text);
    editor.grab();
    const QList<CEditEx::URLRANGE> &ranges = editor.GetUrlRanges();
    ASSERT_EQ(ranges.size(), CEditEx::kMaxUrlRanges);
    EXPECT_EQ(ranges.last().nEnd - ranges.last().nStart, 3);
}

TEST_F(EditorWindowTest, TheRulerMarksTheCaretsColumn)
{
    editor.ShowHeader(TRUE);
    CEditHeader *ruler = editor.Header();
    ASSERT_TRUE(ruler->isVisible());
    EXPECT_EQ(ruler->height(), CEditHeader::kHeight);
    EXPECT_EQ(ruler->GetCharWidth(), editor.GetColumnWidth());
    editor.SetText("title\r\nabcdef");
    editor.SetSel(7, 7, FALSE);
    QApplication::processEvents();
    const int origin = editor.viewport()->geometry().left();
    const int first = ruler->CaretMarkX();
    EXPECT_GE(first, origin);
    // One column to the right moves the mark by one column's width.
    editor.SetSel(8, 8, FALSE);
    EXPECT_NEAR(ruler->CaretMarkX() - first, editor.GetColumnWidth(), 1);
    EXPECT_EQ(ruler->GetVisibleColumns(), (ruler->width() - origin) / editor.GetColumnWidth());
    editor.ShowHeader(FALSE);
    EXPECT_FALSE(ruler->isVisible());
}

TEST_F(EditorWindowTest, TheHeadingLinkSwitchScansAgainOrLetsTheLinksGo)
{
    CEditLinkCheck bar(&frame, &editor);
    EXPECT_TRUE(bar.Control()->IsChecked());
    editor.SetText("title\r\nsee memo");
    bar.Control()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(frame.editLink);
    EXPECT_TRUE(editor.GetLinkRanges().isEmpty());
    bar.Control()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(frame.editLink);
    ASSERT_TRUE(editor.WaitForLinkScan(10000));
    EXPECT_EQ(editor.GetLinkRanges(), (QList<LINKRANGE>{{11, 15}}));
}
