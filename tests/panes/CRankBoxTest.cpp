// The ancestor-box strip: its rows, the heights it asks for, the caption
// row's up button, filters and menus.

#include "panes/CMyDockBar.h"
#include "panes/CRankBox.h"
#include "panes/CRankListBox.h"
#include "panes/PaneMenus.h"

#include "tests/panes/PaneTestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace {

class CRankBoxTest : public ::testing::Test
{
protected:
    void Open(const QString &sub)
    {
        CTopic *box = frame.boxes.GetTopic(0);
        frame.AddFolder(sub);
        box->SetCurrentPath(frame.PathOf(sub));
        box->SetCurrentName(QFileInfo(sub).fileName());
        box->SetSubBoxOpen(TRUE);
    }
    void Show()
    {
        strip = std::make_unique<CRankBox>(&frame);
        strip->resize(220, 130);
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        strip->Refresh();
    }

    FakeBinderFrame frame;
    std::unique_ptr<CRankBox> strip;
};

} // namespace

TEST(CRankBoxHeightTest, TheStripAsksForItsRowsAndTheDockDecides)
{
    // Requested: the caption row and at most five ancestor rows; while a
    // drag is over it, all of them.
    const std::pair<int, int> requested[] = {{0, 19}, {3, 70}, {5, 104}, {6, 104}};
    for (const auto &[rows, height] : requested)
        EXPECT_EQ(CRankBox::RequestedHeight(rows), height) << rows;
    EXPECT_EQ(CRankBox::ExpandedHeight(6), 120);

    struct Case
    {
        int side;
        bool floating;
        int height, levels, pane;
        QSize size; // strip width, strip height
    };
    const Case cases[] = {
        {CMyDockBar::Left, false, 19, 0, 300, {0, 19}},
        {CMyDockBar::Left, false, 70, 3, 300, {150, 70}},
        {CMyDockBar::Right, false, 120, 6, 300, {150, 120}},
        // At the top or bottom the strip stands beside the list, four rows
        // tall at most.
        {CMyDockBar::Top, false, 19, 0, 300, {0, 18}},
        {CMyDockBar::Top, false, 70, 3, 300, {150, 69}},
        {CMyDockBar::Bottom, false, 120, 6, 300, {150, 86}},
        {CMyDockBar::None, false, 104, 5, 300, {150, 86}},
        // Floating: never taller than the pane.
        {CMyDockBar::None, true, 120, 6, 100, {150, 96}},
        {CMyDockBar::None, true, 70, 3, 300, {150, 70}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMyDockBar::StripSize(c.side, c.floating, c.height, c.levels, c.pane), c.size)
            << c.side << " " << c.height;
}

TEST_F(CRankBoxTest, OneRowPerFolderBelowTheBoxComparedExactly)
{
    Show();
    EXPECT_TRUE(strip->Ancestors().isEmpty());
    EXPECT_EQ(frame.stripSizes.last(), 19);
    Open("a/b/c");
    strip->Refresh();
    EXPECT_EQ(strip->Ancestors(), (QStringList{frame.PathOf("a"), frame.PathOf("a/b"), frame.PathOf("a/b/c")}));
    EXPECT_EQ(strip->List()->count(), 3);
    EXPECT_EQ(frame.stripSizes.last(), 70);
    EXPECT_EQ(strip->GetParentFolder(), frame.PathOf("a/b"));
    // A folder of the same name in another case is not below the box.
    frame.boxes.GetTopic(0)->SetCurrentPath(frame.Folder().toUpper() + "/x");
    strip->Refresh();
    EXPECT_TRUE(strip->Ancestors().isEmpty());
}

TEST_F(CRankBoxTest, TheUpButtonLeadsToTheParentFolder)
{
    Show();
    // At the box folder there is nothing above.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->UpButtonRect().center());
    EXPECT_TRUE(frame.openedPaths.isEmpty());
    Open("a/b");
    strip->Refresh();
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, strip->UpButtonRect().center());
    ASSERT_EQ(frame.openedPaths.size(), 1);
    EXPECT_EQ(frame.openedPaths.first().first, frame.PathOf("a"));
    EXPECT_EQ(frame.files.FindSubDirHistory(frame.PathOf("a")), frame.PathOf("a/b"));
    // Pressed on the button but released elsewhere: nothing.
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, strip->UpButtonRect().center());
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, QPoint(30, 60));
    EXPECT_EQ(frame.openedPaths.size(), 1);
}

TEST_F(CRankBoxTest, TheCaptionRowLeavesTheSubBoxAndARowOpensItsFolder)
{
    Open("a/b");
    Show();
    // A click on the first ancestor row opens it.
    const QRect row = strip->List()->visualItemRect(strip->List()->item(0));
    QTest::mouseClick(strip->List()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(frame.boxes.GetTopic(0)->GetCurrentPath(), frame.PathOf("a"));
    EXPECT_EQ(frame.selectedBoxes, QList<int>{0});
    // The caption row returns to the box folder.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, QPoint(40, 8));
    EXPECT_EQ(frame.selectedBoxes, (QList<int>{0, 0}));
    EXPECT_FALSE(frame.boxes.GetTopic(0)->IsSubBoxOpen());
}

TEST_F(CRankBoxTest, TheFiltersChangeWhatTheListShows)
{
    Show();
    __WriteProfileInt("Setting", "ScheduleTerm", 61);
    // "２箇月" is the term already: nothing is written or read again.
    emit strip->ScheduleTerm()->activated(1);
    EXPECT_EQ(frame.paperListRefreshes, 0);
    emit strip->ScheduleTerm()->activated(3);
    EXPECT_EQ(__GetProfileInt("Setting", "ScheduleTerm", 0), 182);
    EXPECT_EQ(frame.paperListRefreshes, 1);
    strip->LabelFilter()->setCurrentIndex(3);
    emit strip->LabelFilter()->activated(3);
    EXPECT_EQ(frame.files.GetLabelFilter(), 3);
    EXPECT_EQ(frame.paperListReloads, 1);
    // The labels change and the choice stays.
    strip->FillLabelFilter();
    EXPECT_EQ(strip->LabelFilter()->currentIndex(), 3);
    EXPECT_EQ(strip->LabelFilter()->itemText(0), QString::fromUtf8("すべて"));
}

TEST_F(CRankBoxTest, AFilterPopupIsMadeWithItsFirstClickInTheStripFont)
{
    // The combo boxes only hold the choices the caption row draws; their
    // popups are made when first opened.
    Show();
    QComboBox *filter = strip->LabelFilter();
    EXPECT_EQ(filter->font(), strip->StripFont());
    EXPECT_EQ(filter->findChild<QAbstractItemView *>(), nullptr);
    EXPECT_EQ(strip->ScheduleTerm()->findChild<QAbstractItemView *>(), nullptr);

    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, filter->geometry().center());
    const QAbstractItemView *choices = filter->findChild<QAbstractItemView *>();
    ASSERT_NE(choices, nullptr);
    EXPECT_TRUE(choices->isVisible());
    EXPECT_EQ(choices->window()->font(), strip->StripFont());
    EXPECT_EQ(choices->font(), strip->StripFont());
    filter->hidePopup();
}

TEST_F(CRankBoxTest, MenusOfTheCaptionRowAndTheRowsCarryTheLabelFilter)
{
    for (UINT id : {32858u, 32989u, 33175u, 33312u, 61295u, 61296u, 61297u})
        frame.table.Add(id, {QString::number(id), {}, {}, {}, {}, {}});
    const auto ids = [&](CRankBox::Menu menu) {
        QList<UINT> list;
        for (const CommandTable::MenuItem &item :
             PaneMenus::Available(frame.table, CRankBox::MenuLayout(menu, 2, {"a", "b"}))) {
            if (!item.title.isEmpty()) {
                for (const CommandTable::MenuItem &inner : item.items)
                    list.append(inner.id);
                continue;
            }
            list.append(item.id);
        }
        return list;
    };
    EXPECT_EQ(ids(CRankBox::Menu::Box), (QList<UINT>{32858, 32989, 0, 61295, 61296, 61297}));
    EXPECT_EQ(ids(CRankBox::Menu::TrashBox), (QList<UINT>{32858, 32989, 0, 33175, 0, 61295, 61296, 61297}));
    EXPECT_EQ(ids(CRankBox::Menu::SubFolder), (QList<UINT>{33312, 0, 61295, 61296, 61297}));
}
