// The command-button strip: which buttons are offered in which state, a
// click and a held button (paging the slider with a fake clock), the
// view-mode tabs, the tag icon and the gradient's place.

#include "panes/CMenuBox.h"

#include "common/CommandIds.h"
#include "panes/CAddressBox.h"
#include "panes/CPageSlideBox.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/Prompt.h"
#include "tests/panes/StripTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

// The strip and the slider share one fake frame and take their timers from one FakeClock.
// Held-button repeats and the slider's settling therefore run only when the test calls Advance.
class MenuBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The timers are set before the strip is shown. Every repeat then comes from the fake
        // clock rather than from real time.
        strip.SetTimers(clock.MakeTimers());
        slider.SetTimers(clock.MakeTimers());
        // Gives the strip the slider that a held button pages.
        strip.SetSlider(&slider);
        strip.setGeometry(0, 0, 700, CMenuBox::kHeight);
        slider.setGeometry(0, 40, CPageSlideBox::kWidth, 300);
        strip.show();
        // Counts beeps instead of sounding them. The hook captures this, so TearDown removes it
        // before the fixture is destroyed.
        SetMessageBeepHook([this](UINT) { ++beeps; });
    }
    void TearDown() override { SetMessageBeepHook(nullptr); }

    // ButtonRect is static, so a button's place does not depend on the strip's state.
    QPoint buttonCentre(int i) const { return CMenuBox::ButtonRect(i).center(); }

    // The frame is declared before the strip and the slider, so it is built before them and
    // destroyed after them.
    FakeStripFrame frame;
    FakeClock clock;
    CMenuBox strip{&frame};
    CPageSlideBox slider{&frame};
    int beeps = 0;
    // Answers the menus that open during a test and records their entries; see the context-menu
    // test.
    Prompt::Script modal;
};

} // namespace

// Each row sets the papers, the selection and the kind of box, then checks buttons 0 to 3; button
// 4 is off in every row. Button 1 is off on the first paper, and button 2 (next paper, per the
// click test) is off on the last. Button 3 is off with no paper selected, in the trash box and in
// the link list.
TEST_F(MenuBoxTest, ButtonsAreOfferedByThePaperAndTheBox)
{
    struct Row
    {
        const char *state;
        int papers;
        int current;
        bool trashBox;
        bool linkBox;
        bool enabled[4];
    };
    const Row rows[] = {
        {"empty box, new paper", 0, -1, false, false, {true, false, false, false}},
        {"first paper", 3, 0, false, false, {true, false, true, true}},
        {"middle paper", 3, 1, false, false, {true, true, true, true}},
        {"last paper", 3, 2, false, false, {true, true, false, true}},
        {"new paper in a full box", 3, -1, false, false, {true, false, true, false}},
        {"in the trash box", 3, 1, true, false, {true, true, true, false}},
        {"link list", 3, 1, false, true, {true, true, true, false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        frame.AddPapers(row.papers);
        frame.files.SetCurSel(row.current);
        // Box 1 of the fake frame's boxes stands for the trash box.
        frame.boxes.SetCurSel(row.trashBox ? 1 : 0);
        frame.linkBox = row.linkBox;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(strip.IsButtonEnabled(i), row.enabled[i]) << "button " << i;
        EXPECT_FALSE(strip.IsButtonEnabled(4));
        // Clears the papers from disk so that each row starts without the last row's papers.
        QDir(frame.Folder()).removeRecursively();
    }
}

TEST_F(MenuBoxTest, AClickRunsTheButtonsCommandOnRelease)
{
    frame.AddPapers(4);
    frame.files.SetCurSel(1);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, buttonCentre(2));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, buttonCentre(0));
    QTest::mouseClick(&strip, Qt::LeftButton, {}, buttonCentre(3));
    EXPECT_EQ(frame.commands, (QList<UINT>{ID_NEXT_PAPER, ID_NEW_PAPER, ID_TRASH_PAPER}));

    // Pressed, dragged off and let go: nothing.
    QTest::mousePress(&strip, Qt::LeftButton, {}, buttonCentre(1));
    // Moving off the button drops the press (PressedButton is -1), so the release that follows
    // runs no command.
    moveTo(&strip, buttonCentre(1) + QPoint(0, 60));
    EXPECT_EQ(strip.PressedButton(), -1);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, buttonCentre(1) + QPoint(0, 60));
    EXPECT_EQ(frame.commands.size(), 3);

    // A disabled button beeps and does nothing.
    frame.files.SetCurSel(3);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, buttonCentre(2));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(frame.commands.size(), 3);
}

TEST_F(MenuBoxTest, HoldingNextPagesTheSliderAndLettingGoOpensThePaper)
{
    frame.AddPapers(12);
    frame.files.SetCurSel(2);
    QTest::mousePress(&strip, Qt::LeftButton, {}, buttonCentre(2));
    // The first repeat comes at 200 ms, so 1000 ms gives five pages. The highlight moves from
    // paper 2 to 7.
    clock.Advance(1000); // repeats at 200, 400, 600, 800 and 1000 ms
    EXPECT_TRUE(slider.IsSliding());
    EXPECT_EQ(slider.HighlightedEntry(), 7);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, buttonCentre(2));
    EXPECT_TRUE(frame.commands.isEmpty()); // the held button paged: no command
    // The paper opens only after the slider settles, 30 ms after the release.
    clock.Advance(30);
    EXPECT_FALSE(slider.IsSliding());
    EXPECT_EQ(frame.opened, QList<int>{7});

    // A short click after that is an ordinary click.
    QTest::mousePress(&strip, Qt::LeftButton, {}, buttonCentre(2));
    // At 100 ms the button is released before the first repeat at 200, so it counts as a click and
    // sends its command.
    clock.Advance(100);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, buttonCentre(2));
    EXPECT_EQ(frame.commands, QList<UINT>{ID_NEXT_PAPER});
}

// The tabs start at x 161 and are 86 wide: 161 + 85 is still tab 0, 161 + 86 is tab 1 and 161 +
// 172 is tab 2. Clicking the mode already shown does nothing, an unavailable mode beeps, and tab 0
// sends ID_VIEW_MODE_VIEW.
TEST_F(MenuBoxTest, ATabSwitchesTheViewModeTheOpenPaperOffers)
{
    frame.AddPapers(1);
    frame.files.SetCurSel(0);
    const int y = strip.TabsRect().center().y();
    frame.viewMode = 2;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(161 + 172 + 10, y)); // the mode shown
    EXPECT_TRUE(frame.commands.isEmpty());
    frame.unavailableMode = 1;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(161 + 86 + 10, y));
    EXPECT_EQ(beeps, 1);
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(161 + 10, y));
    EXPECT_EQ(frame.commands, QList<UINT>{ID_VIEW_MODE_VIEW});
    EXPECT_EQ(CMenuBox::TabAt(161 + 85), 0);
    EXPECT_EQ(CMenuBox::TabAt(161 + 86), 1);
    EXPECT_EQ(CMenuBox::TabAt(161 + 172), 2);
}

// A tag is added only when the icon is dragged and dropped while a paper is selected. With the
// selection at -1, the same drag adds nothing.
TEST_F(MenuBoxTest, TheTagIconDroppedSticksATagOnlyOnAPaper)
{
    frame.AddPapers(1);
    frame.files.SetCurSel(0);
    const QPoint icon = strip.TagIconRect().topLeft() + QPoint(5, 5);
    QTest::mousePress(&strip, Qt::LeftButton, {}, icon);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(600, 30));
    EXPECT_EQ(frame.tags, 1);
    frame.files.SetCurSel(-1);
    QTest::mousePress(&strip, Qt::LeftButton, {}, icon);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(600, 30));
    EXPECT_EQ(frame.tags, 1);
}

// The gradient starts at the larger of 475 and width - 300: for 1000, 1000 - 300 = 700, while 775
// and 470 both give 475. The buttons cover x 3 to 3 + 136, and the last of them is button 4.
TEST_F(MenuBoxTest, TheGradientStartsAt475OrThreeHundredFromTheRight)
{
    EXPECT_EQ(CMenuBox::GradientStart(470), 475);
    EXPECT_EQ(CMenuBox::GradientStart(775), 475);
    EXPECT_EQ(CMenuBox::GradientStart(1000), 700);
    EXPECT_EQ(CMenuBox::ButtonAt(2), -1);
    EXPECT_EQ(CMenuBox::ButtonAt(3), 0);
    EXPECT_EQ(CMenuBox::ButtonAt(3 + 136), 4);
    EXPECT_EQ(CMenuBox::ButtonAt(3 + 137), -1);
    // Painting in every state works.
    frame.AddPapers(2);
    frame.files.SetCurSel(1);
    EXPECT_FALSE(strip.grab().isNull());
    frame.linkBox = true;
    EXPECT_FALSE(strip.grab().isNull());
}

TEST_F(MenuBoxTest, TheContextMenuLeftOfTheAddressOffersTheColours)
{
    // The scripted answer picks the menu's first action.
    modal.NextMenu([](QMenu &menu) { return menu.actions().value(0); });
    // The point (20, 10) lies left of the address.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), strip.mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(&strip, &event);
    ASSERT_EQ(modal.menus.size(), 1);
    EXPECT_EQ(modal.menus[0], QStringList{QStringLiteral("色彩の変更...")});
    EXPECT_EQ(frame.commands, QList<UINT>{ID_INTERFACE_COLORS});
}
