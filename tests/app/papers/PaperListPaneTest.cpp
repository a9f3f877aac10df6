// The paper list in the main window: its dock, which a stored layout or a
// stray click can never take away for good, and the frame's images that
// its rows without a file of their own show.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/StartupCommand.h"
#include "panes/CBinderCtrl.h"
#include "panes/CBinderModel.h"

#include <QDockWidget>
#include <QImage>

namespace {

class PaperListPaneTest : public PaperRoadFixture
{
protected:
    QDockWidget *dock() const { return frame->DockBar(); }
    bool closable() const { return dock()->features().testFlag(QDockWidget::DockWidgetClosable); }

    static QImage pixels(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }
};

// A box with more papers than the list shows before its group row.
class GroupRowTest : public PaperListPaneTest
{
protected:
    void prepare() override
    {
        for (int i = 0; i < 366; ++i)
            write(box + QStringLiteral("/paper %1.txt").arg(i, 3, 10, QLatin1Char('0')), "x");
    }
};

} // namespace

TEST_F(PaperListPaneTest, TheListDockHasACloseButtonOnlyWhenTheOptionAsksForOne)
{
    EXPECT_FALSE(closable());
    EXPECT_TRUE(dock()->features().testFlag(QDockWidget::DockWidgetMovable));
    EXPECT_TRUE(dock()->features().testFlag(QDockWidget::DockWidgetFloatable));

    __WriteProfileInt("Option", "CloseBtn", 1);
    frame->ApplyListDockFeatures();
    EXPECT_TRUE(closable());
    // Never on a floating dock.
    dock()->setFloating(true);
    EXPECT_FALSE(closable());
    dock()->setFloating(false);
    EXPECT_TRUE(closable());
}

TEST_F(PaperListPaneTest, ALayoutStoredWithTheListHiddenShowsItAgain)
{
    dock()->hide();
    VopaSet::instance().writeBinary("Window\\Bar\\BarStateMN", "State", frame->saveState());
    frame->LoadWindow(StartupCommand::NewPaper, SW_SHOWNORMAL);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_TRUE(frame->IsDockBarDocked());
}

TEST_F(GroupRowTest, RowsWithoutAFileShowTheFramesImages)
{
    CBinderCtrl *list = frame->PaperList();
    ASSERT_EQ(list->Model()->rowCount(), 366);
    const QIcon noPaper = list->GetItemIcon(-1);
    const QIcon closed = list->GetItemIcon(365);
    list->SetGroupOpen(TRUE);
    const QIcon open = list->GetItemIcon(365);
    FILEDATA day;
    day.placeholder = 1;
    const QIcon placeholder = list->GetItemIcon(-1, &day);
    for (const QIcon &icon : {noPaper, closed, open, placeholder})
        ASSERT_FALSE(icon.isNull());
    // The group row's two states and the day look different.
    EXPECT_NE(pixels(closed), pixels(open));
    EXPECT_NE(pixels(placeholder), pixels(noPaper));
    EXPECT_NE(pixels(placeholder), pixels(closed));
}
