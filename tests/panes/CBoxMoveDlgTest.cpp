/*
 * Tests CBoxMoveDlg, which moves the current box into another box once the user confirms, and the
 * upper bound CTrayNumDlg puts on its count. A FakeBoxDialogHost holds boxes A, B and C with B
 * current. Prompt::Script answers the dialogs' questions and records their texts, so accept() can
 * be driven without a user.
 */
#include "panes/CBoxMoveDlg.h"
#include "panes/CTrayNumDlg.h"

#include "tests/panes/BoxPaneTestSupport.h"

#include <QFileInfo>
#include <QListWidget>

namespace {

// Boxes A, B (current) and C.
class CBoxMoveDlgTest : public ::testing::Test
{
protected:
    CBoxMoveDlgTest()
    {
        host.AddBox("A", "A", 1000);
        host.AddBox("C", "C", 1002); // new boxes go second: A, C
        host.AddBox("B", "B", 1001); // A, B, C
        // With B current, the list offers only A and C.
        host.boxes.SetCurSel(1);
    }

    static QListWidget *list(CBoxMoveDlg &dialog)
    {
        // The list widget is found by its object name, the decimal text of IDC_LIST.
        return dialog.findChild<QListWidget *>(QString::number(CBoxMoveDlg::IDC_LIST));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < host.boxes.GetCount(); ++i)
            out.append(host.boxes.GetTopic(i)->GetName());
        return out;
    }

    FakeBoxDialogHost host;
    Prompt::Script user;
};

} // namespace

TEST_F(CBoxMoveDlgTest, TheCurrentBoxMovesIntoTheChosenOne)
{
    ASSERT_EQ(names(), (QStringList{"A", "B", "C"}));
    CBoxMoveDlg dialog(&host);
    dialog.show();
    ASSERT_EQ(list(dialog)->count(), 2);
    EXPECT_EQ(list(dialog)->item(0)->text(), "A");
    EXPECT_EQ(list(dialog)->item(1)->text(), "C");
    list(dialog)->setCurrentRow(1);

    // A No leaves the dialog open and the boxes as they were, and the recorded question names both
    // B and C.
    user.NextAnswer(Prompt::No); // first the user thinks again
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(user.texts.value(0), QStringLiteral("『B』箱を小箱にしてもよろしいですか？\n\n『B』箱は『C』箱へ移動されます。"));

    user.NextAnswer(Prompt::Yes);
    // On Yes, B's folder with its paper ends up inside C's folder and B leaves the list. The host
    // is told once to let go, selects index 0 and redraws the tabs once.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(names(), (QStringList{"A", "C"}));
    EXPECT_TRUE(QFileInfo::exists(host.PathOf("C/B/paper.txt")));
    EXPECT_EQ(host.letGo, 1);
    EXPECT_EQ(host.selected, QList<int>{0});
    EXPECT_EQ(host.tabRedraws, 1);
}

TEST_F(CBoxMoveDlgTest, AFailedMoveKeepsTheBoxAndTheDialog)
{
    CBoxMoveDlg dialog(&host);
    dialog.show();
    list(dialog)->setCurrentRow(0);
    // With A's folder deleted the move fails. After Yes a second prompt gives the reason, the
    // dialog stays open, B's paper stays where it was, and index 1 is selected again.
    ASSERT_TRUE(QDir(host.PathOf("A")).removeRecursively());
    user.NextAnswer(Prompt::Yes);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(user.texts.size(), 2); // the question and why it failed
    EXPECT_TRUE(QFileInfo::exists(host.PathOf("B/paper.txt")));
    EXPECT_EQ(host.selected, QList<int>{1}); // the box is read again where it is
}

TEST_F(CBoxMoveDlgTest, TheDropListCountStaysWithinTheBoxes)
{
    // The three saved boxes set CTrayNumDlg's upper bound. 5 is lowered to 3 with one message,
    // while 3 and 2 pass without one.
    host.boxes.SaveTopics(); // three boxes
    struct Case
    {
        int value, result;
        bool told;
    };
    for (const Case c : {Case{5, 3, true}, Case{3, 3, false}, Case{2, 2, false}}) {
        user.texts.clear();
        CTrayNumDlg dialog;
        dialog.m_nTrayNum = c.value;
        dialog.show();
        dialog.accept();
        EXPECT_EQ(dialog.m_nTrayNum, c.result) << c.value;
        EXPECT_EQ(user.texts.size(), c.told ? 1 : 0) << c.value;
    }
}
