// The focus and list commands, the link list in the paper list's place and
// the list fonts.

#include "tests/app/PaperRoadFixture.h"

#include "app/FrameSettings.h"
#include "app/ViewCommands.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CBinderCtrl.h"

#include <QDockWidget>
#include <QListView>
#include <QStandardItemModel>

namespace {

class ViewCommandsTest : public PaperRoadFixture
{
};

} // namespace

TEST_F(ViewCommandsTest, F4HidesAndShowsTheListAndSaysWhichItWillDo)
{
    frame->show();
    QDockWidget *dock = frame->DockBar();
    ASSERT_TRUE(dock->isVisible());
    EXPECT_EQ(frame->Commands().Text(ID_TOGGLE_LIST), LoadString(IDS_HIDE_LIST));
    frame->Commands().Run(ID_TOGGLE_LIST);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(frame->Commands().Text(ID_TOGGLE_LIST), LoadString(IDS_SHOW_LIST));
    frame->Commands().Run(ID_TOGGLE_LIST);
    EXPECT_TRUE(dock->isVisible());
}

TEST_F(ViewCommandsTest, TheLinkListTakesThePaperListsPlaceAndGivesItBack)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("help"));
    item->setData(QStringLiteral("help.html"), Qt::UserRole);
    model.appendRow(item);
    QListView links(frame->DockBar());
    links.setModel(&model);
    frame->Panes().linkList = &links;
    frame->show();

    frame->ViewActions().SetLinkBoxMode(TRUE);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 1);
    EXPECT_FALSE(frame->PaperList()->isVisible());
    EXPECT_TRUE(links.isVisible());
    frame->ViewActions().SetLinkBoxMode(FALSE);
    EXPECT_EQ(frame->Settings().m_bLinkBoxMode, 0);
    EXPECT_TRUE(frame->PaperList()->isVisible());
    EXPECT_FALSE(links.isVisible());
    frame->Panes().linkList = nullptr;
}

TEST_F(ViewCommandsTest, ListFontsAreMadeOnceEachFromTheListsFace)
{
    ViewCommands &views = frame->ViewActions();
    const QFont bold = views.GetListFont(TRUE, FALSE);
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(bold.underline());
    EXPECT_EQ(bold.family(), frame->PaperList()->font().family());
    const QFont both = views.GetListFont(TRUE, TRUE);
    EXPECT_TRUE(both.bold() && both.underline());
    EXPECT_FALSE(views.GetListFont(FALSE, FALSE).bold());
    EXPECT_EQ(views.GetListFont(TRUE, FALSE), bold);
}
