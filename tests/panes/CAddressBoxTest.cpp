// The address strip: its title in each state, and the label menu with and
// without the rename item, its marks, and a label chosen from it.

#include "panes/CAddressBox.h"

#include "common/CommandIds.h"
#include "platform/gui/Prompt.h"
#include "tests/panes/StripTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

namespace {

class AddressBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        address.setGeometry(0, 0, 287, 17);
        address.show();
    }

    QAction *itemOf(QMenu &menu, UINT command)
    {
        for (QAction *action : menu.actions()) {
            if (action->data().toUInt() == command)
                return action;
        }
        return nullptr;
    }

    FakeStripFrame frame;
    CAddressBox address{&frame};
    Prompt::Script modal;
};

} // namespace

TEST_F(AddressBoxTest, TheTitleNamesThePaperTheNewPaperOrTheMissingFolder)
{
    frame.AddPapers(2);
    frame.files.SetCurSel(1);
    EXPECT_EQ(address.TitleText(), QStringLiteral("001"));
    frame.linkBox = true;
    EXPECT_EQ(address.TitleText(), QStringLiteral("(新しい紙)"));
    frame.linkBox = false;
    frame.files.SetCurSel(-1);
    EXPECT_EQ(address.TitleText(), QStringLiteral("(新しい紙)"));
    QDir(frame.Folder()).removeRecursively();
    frame.files.Reload(frame.Folder());
    EXPECT_EQ(address.TitleText(), QStringLiteral("<エラー: boxの保存先フォルダが存在しません>"));
    // A click then offers the repair only.
    modal.NextMenu([](QMenu &menu) { return menu.actions().value(0); });
    QTest::mouseClick(&address, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(frame.commands, QList<UINT>{ID_REPAIR_BOX});
    EXPECT_EQ(frame.indexShown, 0);
}

TEST_F(AddressBoxTest, AClickOnTheTitleOpensThePaperIndex)
{
    frame.AddPapers(2);
    frame.files.SetCurSel(0);
    QTest::mouseClick(&address, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(frame.indexShown, 1);
    frame.linkBox = true;
    QTest::mouseClick(&address, Qt::LeftButton, {}, QPoint(100, 8));
    EXPECT_EQ(frame.indexShown, 1);
    EXPECT_EQ(address.GetTitleRect(), QRect(20, 0, 287 - 20 - 2, 17 - 1));
}

TEST_F(AddressBoxTest, TheLabelMenuOffersTheLabelsAndRenamesFromTheTitle)
{
    frame.AddPapers(2);
    frame.files.SetCurSel(0);
    frame.files.SetPaperLabel(CFileSet::kCurrent, 2);
    QMenu *shown = nullptr;
    modal.NextMenu([&](QMenu &menu) {
        shown = &menu;
        return itemOf(menu, ID_LABEL_FIRST + 3);
    });
    const QPoint onTitle = address.mapToGlobal(QPoint(100, 8));
    address.ShowLabelMenu(&onTitle);
    ASSERT_EQ(modal.menus.size(), 1);
    const QStringList items = modal.menus[0];
    // 名前変更, a separator, labels 0 .. 5, a separator and the dialog.
    ASSERT_EQ(items.size(), 2 + 6 + 2);
    EXPECT_EQ(items[0], QStringLiteral("名前変更"));
    EXPECT_EQ(items[2], QStringLiteral("&0 ") + frame.files.GetLabelName(0));
    EXPECT_EQ(items[4], QStringLiteral("&2 最重要"));
    EXPECT_EQ(items.last(), QStringLiteral("重要度の項目..."));
    EXPECT_EQ(frame.files.GetPaperLabel(CFileSet::kCurrent), 3);
    EXPECT_EQ(frame.labelChanges, QStringList{frame.PathOf("000.txt")});

    // On the icon: no rename item; the current label carries the mark.
    bool marked = false;
    modal.NextMenu([&](QMenu &menu) {
        marked = itemOf(menu, ID_LABEL_FIRST + 3)->isChecked() && menu.defaultAction() == itemOf(menu, ID_LABEL_FIRST + 3);
        return itemOf(menu, ID_LABEL_FIRST + 3);
    });
    const QPoint onIcon = address.mapToGlobal(QPoint(5, 8));
    address.ShowLabelMenu(&onIcon);
    EXPECT_EQ(modal.menus[1].size(), 6 + 2);
    EXPECT_TRUE(marked);
    EXPECT_EQ(frame.labelChanges.size(), 1); // the same label changes nothing

    // The new paper: every label item greyed.
    frame.files.SetCurSel(-1);
    bool greyed = false;
    modal.NextMenu([&](QMenu &menu) {
        greyed = !itemOf(menu, ID_LABEL_FIRST)->isEnabled() && itemOf(menu, ID_LABEL_DIALOG)->isEnabled();
        return itemOf(menu, ID_LABEL_DIALOG);
    });
    address.ShowLabelMenu();
    EXPECT_TRUE(greyed);
    EXPECT_EQ(frame.labelDialogs, 1);
}

// The strip keeps its width; a title cut short there is whole in its tip.
TEST_F(AddressBoxTest, ATitleCutShortIsWholeInItsTip)
{
    QDir().mkpath(frame.Folder());
    const QString longName = QStringLiteral("とても長い見出しの紙で、アドレスの欄には入りきらない名前になっています");
    QFile file(frame.PathOf(longName + ".txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    frame.AddPapers(1);
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf("000.txt")));
    EXPECT_EQ(address.TitleTip(), QString());
    frame.files.SetCurSel(frame.files.FindPaper(frame.PathOf(longName + ".txt")));
    EXPECT_EQ(address.TitleTip(), longName);

    // The missing folder's error text, however long the box's name.
    frame.boxes.GetTopic(CFileSet::kCurrent)->SetName(QStringLiteral("長い名前の箱の名前"));
    QDir(frame.Folder()).removeRecursively();
    frame.files.Reload(frame.Folder());
    EXPECT_EQ(address.TitleTip(), QStringLiteral("<エラー: 長い名前の箱の名前の保存先フォルダが存在しません>"));
    // The pointer resting on the title shows it.
    QHelpEvent rest(QEvent::ToolTip, QPoint(100, 8), address.mapToGlobal(QPoint(100, 8)));
    QApplication::sendEvent(&address, &rest);
    EXPECT_EQ(QToolTip::text(), address.TitleTip());
}
