// The focus and list commands, the link list in the paper list's place and
// the list fonts.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/FrameSettings.h"
#include "app/frame/ViewCommands.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderCtrl.h"

#include <QDockWidget>
#include <QListView>
#include <QStandardItemModel>
#include <QScreen>
#include <QTest>

namespace {

// Uses the fixture's frame and settings and adds nothing of its own.
class ViewCommandsTest : public PaperRoadFixture
{
};

} // namespace

TEST_F(ViewCommandsTest, F4HidesAndShowsTheListAndSaysWhichItWillDo)
{
    frame->show();
    QDockWidget *dock = frame->DockBar();
    ASSERT_TRUE(dock->isVisible());
    // The command's text names what the next run will do: hide while the list is shown, show once
    // it is hidden.
    EXPECT_EQ(frame->Commands().Text(ID_TOGGLE_LIST), LoadString(IDS_HIDE_LIST));
    frame->Commands().Run(ID_TOGGLE_LIST);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(frame->Commands().Text(ID_TOGGLE_LIST), LoadString(IDS_SHOW_LIST));
    frame->Commands().Run(ID_TOGGLE_LIST);
    EXPECT_TRUE(dock->isVisible());
}

TEST_F(ViewCommandsTest, F4KeepsThePapersWidthAndNeverGrowsTheWindowPastTheScreen)
{
    // The width checks below rely on m_bF4Old being 1.
    ASSERT_EQ(frame->Settings().m_bF4Old, 1);
    QDockWidget *dock = frame->DockBar();
    QWidget *paper = frame->centralWidget();
    const int screenWidth = frame->screen()->geometry().width();
    // Hidden and shown again, twice, in a window narrower than the screen
    // and in one as wide as it.
    for (const int windowWidth : {screenWidth - 300, screenWidth}) {
        frame->setGeometry(0, 40, windowWidth, 400);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // Waits until the list is shown and takes width from the paper, so the widths measured
        // next include it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock->isVisible() && paper->width() < windowWidth; }, 2000));
        const int paperWidth = paper->width();
        // Example: a window 1620 wide with a paper 1400 wide gives a list 220 wide, so hiding the
        // list must leave a window 1400 wide.
        const int listWidth = windowWidth - paperWidth;
        for (int round = 0; round < 2; ++round) {
            frame->Commands().Run(ID_TOGGLE_LIST);
            // Hiding the list must take exactly the list's width off the window and leave the
            // paper's width unchanged.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return frame->width() == windowWidth - listWidth && paper->width() == paperWidth; }, 2000))
                << windowWidth << " hidden: " << frame->width() << " " << paper->width();
            frame->Commands().Run(ID_TOGGLE_LIST);
            EXPECT_TRUE(QTest::qWaitFor([&] { return paper->width() == paperWidth; }, 2000))
                << windowWidth << " shown: " << paper->width();
            EXPECT_EQ(frame->width(), windowWidth);
            // right() is x + width - 1, so a window at x 0 that is as wide as the screen ends at
            // screenWidth - 1.
            EXPECT_LE(frame->geometry().right(), screenWidth - 1);
        }
    }
}

TEST_F(ViewCommandsTest, TheLinkListTakesThePaperListsPlaceAndGivesItBack)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("help"));
    // The link target is kept under Qt::UserRole, beside the text that is shown.
    item->setData(QStringLiteral("help.html"), Qt::UserRole);
    model.appendRow(item);
    // A stack-owned list made a child of the dock and handed to the frame as its link list.
    QListView links(frame->DockBar());
    links.setModel(&model);
    frame->Panes().linkList = &links;
    frame->show();

    // Switching the mode both records the setting and swaps which of the two lists is visible.
    frame->ViewActions().SetLinkBoxMode(TRUE);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 1);
    EXPECT_FALSE(frame->PaperList()->isVisible());
    EXPECT_TRUE(links.isVisible());
    frame->ViewActions().SetLinkBoxMode(FALSE);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_TRUE(frame->PaperList()->isVisible());
    EXPECT_FALSE(links.isVisible());
    // Cleared so the frame holds no pointer to the local list once it is destroyed.
    frame->Panes().linkList = nullptr;
}

TEST_F(ViewCommandsTest, ListFontsAreMadeOnceEachFromTheListsFace)
{
    ViewCommands &views = frame->ViewActions();
    const QFont bold = views.GetListFont(TRUE, FALSE);
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(bold.underline());
    // The bold font keeps the paper list's family.
    EXPECT_EQ(bold.family(), frame->PaperList()->font().family());
    const QFont both = views.GetListFont(TRUE, TRUE);
    EXPECT_TRUE(both.bold() && both.underline());
    EXPECT_FALSE(views.GetListFont(FALSE, FALSE).bold());
    // Asking again with the same flags gives a font equal to the first one.
    EXPECT_EQ(views.GetListFont(TRUE, FALSE), bold);
}
