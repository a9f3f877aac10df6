// The list dock: its two layouts, the strip beside or above the list, the
// sort tabs of its caption and its sizes.

#include "panes/CBinderHolder.h"
#include "panes/CBinderView.h"
#include "panes/CDateView.h"
#include "panes/CMyDockBar.h"

#include "tests/panes/PaneTestSupport.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTest>

// TabBounds gives four x edges. The first is left + 4 and the last is width - 20. At width 150 the
// tab of the given mode is widened while the others stay 33 wide, so mode 0 gives 4 to 59 for tab
// 0. At width 400 the tabs reach 55 each.
TEST(CMyDockBarTest, SortTabsShareTheCaption)
{
    struct Case
    {
        int width, left, mode;
        std::array<int, 4> bounds;
    };
    const Case cases[] = {
        // Client width 150: tabs (150 - 20 - 63) / 2 = 33 wide.
        {150, 0, 0, {4, 59, 92, 130}},
        {150, 0, 1, {4, 37, 92, 130}},
        {150, 0, 2, {4, 37, 70, 130}},
        // Wide: 55 at most.
        {400, 14, 1, {18, 73, 128, 380}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMyDockBar::TabBounds(c.width, c.left, c.mode), c.bounds) << c.width << " " << c.mode;
}

// Side by side only when docked at the top or bottom, or with no side while not floating. Left,
// Right and floating all stack.
TEST(CMyDockBarTest, SideBySideAtTheTopAndBottom)
{
    const std::tuple<int, bool, bool> cases[] = {
        {CMyDockBar::Top, false, true},    {CMyDockBar::Bottom, false, true}, {CMyDockBar::None, false, true},
        {CMyDockBar::None, true, false},   {CMyDockBar::Left, false, false},  {CMyDockBar::Right, false, false},
    };
    for (const auto &[side, floating, sideBySide] : cases)
        EXPECT_EQ(CMyDockBar::IsSideBySide(side, floating), sideBySide) << side;
}

namespace {

// The dock is built with three panes. The third starts as a hidden child of the window, and
// SetPanes takes it over.
class CMyDockBarLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setCentralWidget(new QWidget);
        window.resize(800, 600);
        dock = new CMyDockBar(&frame, &window);
        list = new QWidget;
        strip = new QWidget;
        third = new QWidget(&window);
        third->hide();
        dock->SetPanes(list, strip, third);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.show();
        // Waits until the window is exposed, so the geometries checked below have been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    FakeBinderFrame frame;
    QMainWindow window;
    CMyDockBar *dock = nullptr;
    QWidget *list = nullptr;
    QWidget *strip = nullptr;
    QWidget *third = nullptr;
};

} // namespace

// At the left the strip is stacked on the list: 70 high, the list beginning at y 70, both equally
// wide. Moved to the top they sit side by side, the strip 150 wide and 3 * 17 + 18 = 69 high.
TEST_F(CMyDockBarLayoutTest, TheStripStandsAboveTheListAtTheLeftAndBesideItAtTheTop)
{
    EXPECT_EQ(dock->DockSide(), CMyDockBar::Left);
    dock->SetStripSize(70);
    EXPECT_FALSE(dock->Holder()->IsSideBySideShown());
    EXPECT_EQ(strip->geometry().height(), 70);
    EXPECT_EQ(list->geometry().top(), 70);
    EXPECT_EQ(strip->width(), list->width());

    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    // The layout follows the move to the top only after events run, so the test polls for up to 2
    // s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->Holder()->IsSideBySideShown(); }, 2000));
    EXPECT_EQ(dock->DockSide(), CMyDockBar::Top);
    EXPECT_EQ(strip->width(), 150);
    EXPECT_EQ(list->geometry().left(), 150);
    EXPECT_EQ(dock->GetStripHeight(), 3 * 17 + 18);
}

// The dock holds the third window with an empty, hidden geometry, and resizing the strip leaves it
// empty.
TEST_F(CMyDockBarLayoutTest, TheThirdWindowIsHeldByTheDockOutOfSight)
{
    EXPECT_EQ(third->parentWidget(), dock);
    EXPECT_TRUE(third->geometry().isEmpty());
    EXPECT_FALSE(third->isVisible());
    dock->SetStripSize(70);
    EXPECT_TRUE(third->geometry().isEmpty());
}

// RecalcLayout shows or hides the date view by the frame's flag. Once it is hidden, the paper view
// takes the holder's full height.
TEST_F(CMyDockBarLayoutTest, TheDateViewSharesTheHolderWhileItIsShown)
{
    frame.dateView = true;
    dock->RecalcLayout();
    EXPECT_TRUE(dock->Holder()->DateView()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->Holder()->DateView()->height() > 0; }, 2000));
    frame.dateView = false;
    dock->RecalcLayout();
    EXPECT_FALSE(dock->Holder()->DateView()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->Holder()->PaperView()->height() == dock->Holder()->height(); },
                                2000));
}

// A press two pixels into tab 2 asks the frame for sort mode 2 and reports itself handled. In
// link-list mode the press is not handled and records no mode.
TEST_F(CMyDockBarLayoutTest, ATabOfTheCaptionAsksForItsOrder)
{
    const QRect caption = dock->CaptionRect();
    const std::array<int, 4> bounds = CMyDockBar::TabBounds(dock->width(), caption.left(), 0);
    EXPECT_TRUE(dock->OnCaptionPress(QPoint(bounds[2] + 2, caption.center().y())));
    EXPECT_EQ(frame.sortModes, QList<int>{2});
    // In the link list's place the tabs rest.
    frame.linkBoxMode = true;
    EXPECT_FALSE(dock->OnCaptionPress(QPoint(bounds[1] + 2, caption.center().y())));
    EXPECT_EQ(frame.sortModes, QList<int>{2});
}

// SaveSizes writes the dock width 240 under Window\Main.
TEST_F(CMyDockBarLayoutTest, SizesAreKeptInTheSettings)
{
    window.resizeDocks({dock}, {240}, Qt::Horizontal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->DockWidth() == 240; }, 2000));
    dock->SaveSizes();
    EXPECT_EQ(__GetProfileInt("Window\\Main", "ListDWidth", 0), 240);
    EXPECT_EQ(__GetProfileInt("Window\\Main", "ListCX", 0), 200);
    // The close button shows with its option, at the caption's right.
    __WriteProfileInt("Option", "CloseBtn", 1);
    auto *button = new QWidget;
    dock->SetCloseButton(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry().left(), dock->titleBarWidget()->width() - 18);
    dock->OnCloseButton();
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(CMyDockBarLayoutTest, TheSizingDragLeavesWidthsAndHeightsInStepsOfFive)
{
    // Drags the edge between the dock and the paper by distance and lets go.
    const auto drag = [&](QPoint edge, QPoint distance) {
        // Moves carry NoButton as their button with the left button held; the release carries the
        // left button with none held. Events are processed after each send so the dock reacts
        // before the next one.
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(&window, &event);
            QApplication::processEvents();
        };
        send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
        send(QEvent::MouseMove, edge + distance / 2, Qt::LeftButton);
        send(QEvent::MouseMove, edge + distance, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, edge + distance, Qt::NoButton);
    };
    // One pixel left of the central widget is the edge between it and a dock at the left.
    const auto rightEdge = [&] { return QPoint(window.centralWidget()->geometry().left() - 1, dock->geometry().center().y()); };
    const auto bottomEdge = [&] { return QPoint(dock->geometry().center().x(), window.centralWidget()->geometry().top() - 1); };
    const int widthBefore = dock->width();
    // A 43-pixel drag must change the width and leave it at 4 more than a multiple of five.
    // DockWidth must then match the shown width.
    drag(rightEdge(), QPoint(43, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->width() != widthBefore && dock->width() % 5 == 4; }, 2000))
        << widthBefore << " -> " << dock->width();
    EXPECT_EQ(dock->DockWidth(), dock->width());
    // Never below the least width.
    drag(rightEdge(), QPoint(-dock->width(), 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->width() == CMyDockBar::kMinWidth + 4; }, 2000)) << dock->width();

    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->DockSide() == CMyDockBar::Top; }, 2000));
    QApplication::processEvents();
    const int heightBefore = dock->height();
    // The same rule applies to the height once the dock sits at the top.
    drag(bottomEdge(), QPoint(0, 31));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->height() != heightBefore && dock->height() % 5 == 4; }, 2000))
        << heightBefore << " -> " << dock->height();
    EXPECT_EQ(dock->DockHeight(), dock->height());
    // A press that moves nothing keeps the length as it is.
    window.resizeDocks({dock}, {150}, Qt::Vertical);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock->height() == 150; }, 2000));
    // A press and release with no movement must leave the height of 150 unchanged.
    drag(bottomEdge(), QPoint());
    QApplication::processEvents();
    EXPECT_EQ(dock->height(), 150);
}

TEST(CMyDockBarShowTest, TheStripAskedForBeforeTheDockShowsIsSizedForTheSideItShowsAt)
{
    FakeBinderFrame frame;
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(800, 600);
    auto *dock = new CMyDockBar(&frame, &window);
    auto *list = new QWidget;
    auto *strip = new QWidget;
    dock->SetPanes(list, strip);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    // The box is selected before the window shows, as at the start.
    dock->SetStripSize(19);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(dock->DockSide(), CMyDockBar::Left);
    EXPECT_EQ(dock->GetStripHeight(), 19);
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->height() == 19 && strip->width() == list->width(); }, 2000));
}
