// The paper road end to end in the real main window: a box is opened, a
// paper clicked in the list, text typed into the editor with the keyboard,
// and the files are found on disk in the paper's code.

#include "tests/app/PaperRoadFixture.h"

#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"

#include <QFileInfo>

namespace {

class MainWindowRoadTest : public PaperRoadFixture
{
protected:
    void prepare() override
    {
        QByteArray sjis;
        ASSERT_TRUE(CTextCodeConverter().ConvertToCharset("shift-jis", QStringLiteral("買い物\r\n牛乳"), sjis));
        write(other + "/list.txt", sjis);
    }
};

} // namespace

TEST_F(MainWindowRoadTest, TypingIntoTheWindowWritesThePapers)
{
    frame->LoadWindow(0, SW_SHOWNORMAL);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->SelectBox(1, 1, 1, 1, 1); // the "Other" box, as its tab would

    // A click on the paper's row opens it.
    CBinderCtrl *list = frame->PaperList();
    const int row = list->Model()->RowOfPaper(frame->FindPaper("list.txt"));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperPath(CFileSet::kCurrent) == other + "/list.txt"; }, 2000));
    EXPECT_EQ(editor()->GetWindowText(), QStringLiteral("list\r\n買い物\r\n牛乳"));

    // Typing at the end is saved in place, in the paper's own code.
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), "eggs");
    QByteArray expected;
    ASSERT_TRUE(frame->ConvertToCharset("shift-jis", QStringLiteral("買い物\r\n牛乳\r\neggs"), expected));
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(other + "/list.txt") == expected; }, 2000));

    // A new paper typed from scratch becomes a file named after its first line.
    frame->NewPaper(TRUE, TRUE);
    editor()->setFocus();
    QTest::keyClicks(editor(), "Plan");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), "step one");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(other + "/Plan.txt"); }, 2000));
    EXPECT_EQ(read(other + "/Plan.txt"), "step one");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperPath(CFileSet::kCurrent) == other + "/Plan.txt"; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->Model()->rowCount() == 2; }, 2000));

    // Closing writes what the keystroke timer has not written yet.
    QTest::keyClicks(editor(), " and two");
    frame->close();
    EXPECT_EQ(read(other + "/Plan.txt"), "step one and two");
}
