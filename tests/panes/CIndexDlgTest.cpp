// The paper index: its rows are the box's papers, Space steps round them, a
// chosen row opens its paper (or its sub-box), and a missing folder beeps;
// the colour list drops down under a button of the browser's tool box.

#include "panes/CIndexDlg.h"

#include "panes/CColorComboBox.h"
#include "panes/CIndexBox.h"
#include "platform/gui/MessageBeep.h"
#include "tests/panes/StripTestSupport.h"

#include <QAbstractItemView>
#include <QListView>
#include <QTest>

namespace {

class IndexDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strip.setGeometry(0, 0, 287, 17);
        strip.show();
        SetMessageBeepHook([this](UINT) { ++beeps; });
    }
    void TearDown() override { SetMessageBeepHook(nullptr); }

    FakeStripFrame frame;
    QWidget strip; // the address strip
    CIndexDlg index{&frame, &strip};
    int beeps = 0;
};

} // namespace

TEST_F(IndexDlgTest, TheListShowsThePapersAndSpaceStepsRoundThem)
{
    frame.AddPapers(3);
    frame.files.SetCurSel(1);
    index.ShowPaperList(true, QRect(20, 0, 200, 16));
    CIndexBox *list = index.PaperList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->RowCount(), 3);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(index.geometry().topLeft(), QPoint(20, 16));
    QTest::keyClick(list->View(), Qt::Key_Space);
    EXPECT_EQ(list->SelectedRow(), 2);
    QTest::keyClick(list->View(), Qt::Key_Space);
    EXPECT_EQ(list->SelectedRow(), 0);
    QTest::keyClick(list->View(), Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(frame.opened, QList<int>{0});
    EXPECT_EQ(frame.focused, 1);
}

TEST_F(IndexDlgTest, TheOpenPaperOrEscapeOpensNothingAndASubBoxOpensAsABox)
{
    frame.AddPapers(2);
    QDir(frame.Folder()).mkdir(QStringLiteral("sub"));
    frame.Scan();
    const int sub = frame.files.FindPaper(frame.PathOf("sub"));
    ASSERT_GE(sub, 0);
    frame.files.SetCurSel(-1);
    index.ShowPaperList(false, QRect(0, 0, 200, 16));
    EXPECT_EQ(index.PaperList()->SelectedRow(), 0); // the first for the new paper
    QTest::keyClick(index.PaperList()->View(), Qt::Key_Escape);
    EXPECT_TRUE(frame.opened.isEmpty());
    EXPECT_EQ(frame.focused, 1);

    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("000.txt")));
    index.ShowPaperList(true, QRect(0, 0, 200, 16));
    index.PaperList()->SelectRow(sub);
    QTest::keyClick(index.PaperList()->View(), Qt::Key_Enter);
    EXPECT_EQ(frame.openedPaths, QStringList{frame.PathOf("sub")});
    EXPECT_TRUE(frame.opened.isEmpty());
}

TEST_F(IndexDlgTest, AMissingFolderBeepsAndAnEmptyBoxShowsNoList)
{
    frame.Scan();
    index.ShowPaperList(true, QRect(0, 0, 200, 16));
    EXPECT_FALSE(index.PaperList()->isVisible());
    QDir(frame.Folder()).removeRecursively();
    frame.files.Reload(frame.Folder());
    index.ShowPaperList(true, QRect(0, 0, 200, 16));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(index.PaperList()->isVisible());
}

TEST_F(IndexDlgTest, TheColourListDropsDownUnderAToolBoxButtonAndHandsOnTheColourText)
{
    QStringList chosen;
    QObject::connect(&index, &CIndexDlg::colorChosen, [&chosen](const QString &text) { chosen.append(text); });
    // Background colours under (206, 25) of the tool box: the eight of the
    // background only, then the fifteen of both, after the two specials.
    index.ShowColorList(true);
    CColorComboBox *colours = index.ColorList();
    EXPECT_EQ(colours->count(), 2 + 8 + 15);
    EXPECT_EQ(index.mapToGlobal(QPoint(0, 0)), QPoint(206, 25));
    EXPECT_EQ(index.width(), 100);
    EXPECT_TRUE(colours->view()->isVisible());
    emit colours->activated(2);
    EXPECT_EQ(chosen, QStringList{"d-#FFCACA"});
    EXPECT_EQ(index.geometry(), QRect(-10, -10, 0, 0));
    EXPECT_GE(frame.focused, 1);

    // Text colours: the original colour is an empty text.
    index.ShowColorList(false);
    EXPECT_EQ(colours->count(), 2 + 15);
    EXPECT_EQ(index.mapToGlobal(QPoint(0, 0)), QPoint(175, 25));
    emit colours->activated(0);
    EXPECT_EQ(chosen.last(), QString());
    // Closed without a choice: parked, nothing handed on.
    index.ShowColorList(false);
    colours->hidePopup();
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(index.geometry(), QRect(-10, -10, 0, 0));
}
