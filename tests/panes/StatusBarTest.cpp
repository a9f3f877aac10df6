#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"

#include "tests/panes/PaneTestSupport.h"

TEST(StatusBarTest, PartEdges)
{
    EXPECT_EQ(StatusBar::ComputeEdges(800, true), (QList<int>{500, 600, 700, 800}));
    EXPECT_EQ(StatusBar::ComputeEdges(800, false), (QList<int>{600, 700, 800}));
}

TEST(StatusBarTest, FourPartsForTheEditorThreeForTheBrowser)
{
    FakeBinderFrame frame;
    StatusBarDummyParent parent(&frame.files);
    StatusBar &bar = *parent.Bar();
    bar.resize(800, 20);
    bar.ShowParts(StatusBar::SW_SHOW, 1, 2);
    EXPECT_EQ(bar.PartCount(), 4);
    bar.ShowParts(StatusBar::SW_SHOW, 1, 0);
    EXPECT_EQ(bar.PartCount(), 3);
    bar.ShowParts(StatusBar::SW_SHOW, 0, 2);
    EXPECT_EQ(bar.PartCount(), 3);
    bar.ShowParts(StatusBar::SW_HIDE, 1, 2);
    EXPECT_TRUE(bar.isHidden());
}

TEST(StatusBarTest, LogicalParts)
{
    FakeBinderFrame frame;
    StatusBar bar(&frame.files);
    bar.SetPartText(1, QStringLiteral("12 : 3"), TRUE);
    bar.SetPartText(2, QStringLiteral("first second third"), TRUE);
    bar.SetPartText(3, QStringLiteral("/box/a.txt utf-8"), TRUE);
    EXPECT_EQ(bar.PartText(1), QStringLiteral("12 : 3"));
    EXPECT_EQ(bar.PartText(2), QStringLiteral("first"));
    EXPECT_EQ(bar.PartTip(2), QStringLiteral("first second third"));
    EXPECT_EQ(bar.PartText(3), QStringLiteral("/box/a.txt utf-8"));

    bar.SetPartText(1, QStringLiteral("99 : 9"), FALSE); // no such part: nothing
    bar.SetPartText(2, QStringLiteral("word"), FALSE);
    bar.SetPartText(3, QStringLiteral("path"), FALSE);
    EXPECT_EQ(bar.PartText(1), QStringLiteral("word"));
    EXPECT_EQ(bar.PartText(2), QStringLiteral("path"));
}

TEST(StatusBarTest, PapersThatAreNotTextCarryAMark)
{
    FakeBinderFrame frame;
    const QDateTime now = QDateTime::currentDateTime();
    frame.AddPaper(QStringLiteral("a.txt"), now, now);
    frame.AddPaper(QStringLiteral("b.html"), now.addSecs(1), now.addSecs(1));
    frame.Scan();
    StatusBar bar(&frame.files);
    bar.SetPartText(0, QStringLiteral("new"), TRUE);
    EXPECT_FALSE(bar.PartHasIcon(0)); // the new paper counts as text
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("b.html")));
    bar.SetPartText(0, QStringLiteral("page"), TRUE);
    EXPECT_TRUE(bar.PartHasIcon(0));
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("a.txt")));
    bar.SetPartText(0, QStringLiteral("text"), TRUE);
    EXPECT_FALSE(bar.PartHasIcon(0));
}
