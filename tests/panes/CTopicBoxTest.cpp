// The box tabs: selecting, reordering with the box list saved, the
// new-box row, the box menu, the arrival mark, the capture target and the
// box menu opening over a tab.

#include "common/CommandIds.h"
#include "panes/CListMenu.h"
#include "panes/CListMenuWnd.h"
#include "panes/CTopicBox.h"
#include "panes/PaneMenus.h"
#include "platform/VopaSet.h"

#include "tests/panes/PaneTestSupport.h"
#include "tests/support/RenderedContrast.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

namespace {

// Each test begins with the frame's own box, named box, four ordinary boxes b1 to b4 with ids 1001
// to 1004 and a trash box with id 2000.
class CTopicBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        __WriteProfileInt("Option", "MakeBox", 0); // tabs from y = 0
        // The order checked at the start of the first test, box, b4, b3, b2, b1, trash, shows
        // where AddBox puts each of these.
        for (int i = 1; i <= 4; ++i)
            frame.AddBox(QStringLiteral("b%1").arg(i), CTopic::Ordinary, 1000 + i);
        frame.AddBox("trash", CTopic::Trash, 2000);
    }
    // Each call builds a new 50-pixel-wide strip, destroying any earlier one, and waits until it
    // is exposed so that grabs and mouse events reach a laid-out widget.
    void Show(int height = 400)
    {
        strip = std::make_unique<CTopicBox>(&frame);
        strip->resize(50, height);
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
    }
    // The centre of tab i as GetTrayRect reports it with these two flags; mouse events in the
    // tests aim here.
    QPoint Tab(int i) const { return strip->GetTrayRect(i, TRUE, FALSE).center(); }
    // The frame's box names in list order, which a drag on the strip rearranges.
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < frame.boxes.GetCount(); ++i)
            names.append(frame.boxes.GetTopic(i)->GetName());
        return names;
    }

    FakeBinderFrame frame;
    std::unique_ptr<CTopicBox> strip;
};

} // namespace

TEST_F(CTopicBoxTest, APressSelectsAndADragReordersTheBoxesSavedAtTheRelease)
{
    Show();
    ASSERT_EQ(Names(), (QStringList{"box", "b4", "b3", "b2", "b1", "trash"}));
    // The press alone selects box 1 and refreshes the strip once.
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Tab(1));
    EXPECT_EQ(frame.selectedBoxes, QList<int>{1});
    EXPECT_EQ(frame.stripRefreshes, 1);
    // Dragged two tabs down: the box moves with the pointer, tab by tab.
    QTest::mouseMove(strip.get(), Tab(2));
    // After two steps b4 has gone from index 1 to 3 while b3 and b2 each moved up one; the
    // selection follows b4 to 3 and each step plays one sound.
    QTest::mouseMove(strip.get(), Tab(3));
    EXPECT_EQ(Names(), (QStringList{"box", "b3", "b2", "b4", "b1", "trash"}));
    EXPECT_EQ(frame.boxes.GetCurSel(), 3);
    EXPECT_EQ(frame.sounds.size(), 2);
    EXPECT_EQ(__GetProfileInt("Tray", "Count", 0), 0); // not saved yet
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Tab(3));
    // The release writes all six boxes. Profile sections count from 1, so Tray\2 holds b3, which
    // now stands at index 1.
    EXPECT_EQ(__GetProfileInt("Tray", "Count", 0), 6);
    QString second;
    __GetProfileString("Tray\\2", "Name", second);
    EXPECT_EQ(second, "b3");
}

// A press on the current tab only repaints it, unless the box's folder
// was missing: then it is read again (a share mounted again, a stick put
// back).
TEST_F(CTopicBoxTest, APressOnTheCurrentTabReadsTheBoxAgainOnlyWhereItsFolderWasMissing)
{
    Show();
    QTemporaryDir data;
    const QString folder = data.filePath("share");
    ASSERT_TRUE(QDir().mkpath(folder));
    // While the folder exists, a press and release on the current tab selects nothing.
    frame.files.Reload(folder);
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Tab(0));
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Tab(0));
    EXPECT_EQ(frame.selectedBoxes, QList<int>{});

    // With the folder removed and the list read again, the same press selects box 0.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    frame.files.Reload(folder);
    ASSERT_TRUE(frame.files.IsFolderMissing());
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Tab(0));
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Tab(0));
    EXPECT_EQ(frame.selectedBoxes, QList<int>{0});
}

TEST_F(CTopicBoxTest, ADragThatLeavesTheStripHandsOverToThePaperSlider)
{
    Show();
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, Tab(0));
    // Forty pixels right of the tab's centre is outside the 50-wide strip, so the drag is handed
    // over once.
    QTest::mouseMove(strip.get(), Tab(0) + QPoint(40, 0));
    EXPECT_EQ(frame.sliderDrags, 1);
    // Once handed over, moving over tab 2 no longer reorders the boxes.
    QTest::mouseMove(strip.get(), Tab(2));
    EXPECT_EQ(Names().first(), "box");
}

TEST_F(CTopicBoxTest, TheNewBoxRowRunsTheFramesNewBoxCommandWhenReleasedOnIt)
{
    // A value of 1 shows the new-box row, which the fixture's 0 kept hidden.
    __WriteProfileInt("Option", "MakeBox", 1);
    int newBoxes = 0;
    // The command's action only counts its runs.
    frame.table.Add(ID_NEW_BOX, {"新しい箱を作る...", {}, {}, {}, {}, [&newBoxes] { ++newBoxes; }});
    Show();
    const QPoint row = strip->Geometry().NewBoxRowRect().center();
    // Released elsewhere: nothing.
    QTest::mousePress(strip.get(), Qt::LeftButton, {}, row);
    QTest::mouseRelease(strip.get(), Qt::LeftButton, {}, Tab(2));
    EXPECT_EQ(newBoxes, 0);
    // A press and release both on the row run the command once.
    QTest::mouseClick(strip.get(), Qt::LeftButton, {}, row);
    EXPECT_EQ(newBoxes, 1);
    // The hint over the row.
    strip->OnMouseHover(row);
    // The hint is the command's title without its trailing dots: 新しい箱を作る... gives 新しい箱を作る.
    EXPECT_EQ(frame.hints.last(), QString::fromUtf8("新しい箱を作る"));
}

TEST_F(CTopicBoxTest, TheBoxMenuShowsTheFramesCommandsOfItsKind)
{
    frame.table.Add(33117, {"最新の紙を開く", {}, {}, {}, {}, {}});
    frame.table.Add(32993, {"フォルダを開く", {}, {}, {}, {}, {}});
    frame.table.Add(33175, {"ゴミ箱を空にする", {}, {}, {}, {}, {}});
    const auto ids = [&](bool trash) {
        QList<UINT> list;
        // Available keeps only the registered commands; 0 is a separator.
        for (const CommandTable::MenuItem &item : PaneMenus::Available(frame.table, CTopicBox::MenuLayout(trash)))
            list.append(item.id);
        return list;
    };
    EXPECT_EQ(ids(false), (QList<UINT>{33117, 0, 32993}));
    // The trash box's menu has the extra registered command after the ordinary ones.
    EXPECT_EQ(ids(true), (QList<UINT>{33117, 0, 32993, 33175}));
}

TEST_F(CTopicBoxTest, TheArrivalMarkShowsOnceAtATime)
{
    Show();
    strip->HighlightTray(2);
    strip->HighlightTray(0); // ignored while one shows
    EXPECT_EQ(strip->Highlighted(), 2);
    // The mark clears itself within three seconds, after which Highlighted is -1 and a new mark is
    // taken.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->Highlighted() == -1; }, 3000));
    strip->HighlightTray(0);
    EXPECT_EQ(strip->Highlighted(), 0);
}

TEST_F(CTopicBoxTest, TheCaptureTargetIsTheFixedBoxOrTheLastOne)
{
    struct Case
    {
        int fix, get, last, target;
    };
    // FixTray 0 makes LastFolderID the target, 1003; FixTray 1 makes it GetTray, 1002; with
    // everything 0 the target is 0.
    const Case cases[] = {{0, 1002, 1003, 1003}, {1, 1002, 1003, 1002}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        __WriteProfileInt("Setting", "FixTray", c.fix);
        __WriteProfileInt("Setting", "GetTray", c.get);
        __WriteProfileInt("Setting", "LastFolderID", c.last);
        EXPECT_EQ(CTopicBox::CaptureTarget(), c.target);
    }
    // The mark, a red arrow, left of the target's icon.
    __WriteProfileInt("Setting", "FixTray", 0);
    __WriteProfileInt("Setting", "LastFolderID", 1003);
    Show();
    const int target = frame.FindBox("b3");
    const QRect tab = strip->GetTrayRect(target, TRUE, FALSE);
    const QImage image = strip->grab().toImage();
    // x = (50 - 16) / 2 - 12 + 6 = 11, a point left of the 16-pixel icon centred in the 50-pixel
    // strip; y is 8 pixels below the top of b3's tab.
    const QColor mark = image.pixelColor((50 - 16) / 2 - 12 + 6, tab.top() + 8);
    EXPECT_GT(mark.red(), 150);
    EXPECT_LT(mark.green(), 100);
    // The same point on tab 1, which is b4 and not the target, must not show the mark's colour.
    const QColor none = image.pixelColor((50 - 16) / 2 - 12 + 6, strip->GetTrayRect(1, TRUE, FALSE).top() + 8);
    EXPECT_NE(none, mark);
}

TEST_F(CTopicBoxTest, OnAFreshHomeTheStandardBoxIsTheCaptureTarget)
{
    for (const int fix : {0, 1}) {
        // With GetTray and LastFolderID removed, both FixTray values give 1000, the frame's own
        // box, whose tab then carries the mark.
        VopaSet::instance().removeValue(QStringLiteral("Setting"), QStringLiteral("GetTray"));
        VopaSet::instance().removeValue(QStringLiteral("Setting"), QStringLiteral("LastFolderID"));
        __WriteProfileInt("Setting", "FixTray", fix);
        EXPECT_EQ(CTopicBox::CaptureTarget(), 1000) << fix;
    }
    Show();
    const QImage image = strip->grab().toImage();
    const QRect tab = strip->GetTrayRect(frame.FindBox("box"), TRUE, FALSE);
    const QColor mark = image.pixelColor((50 - 16) / 2 - 12 + 6, tab.top() + 8);
    EXPECT_GT(mark.red(), 150);
    EXPECT_LT(mark.green(), 100);
}

TEST_F(CTopicBoxTest, EachBoxsIconTakesItsOwnColour)
{
    // COLORREF keeps red in its low byte and blue in its third byte.
    frame.boxes.GetTopic(1)->SetTrayColor(0x0000FF); // red
    frame.boxes.GetTopic(2)->SetTrayColor(0xFF0000); // blue
    Show();
    const QImage image = strip->grab().toImage();
    const auto body = [&](int tab) {
        // Column 25 is the strip's centre; 14 pixels below the tab's top falls inside the icon's
        // body.
        return image.pixelColor(25, strip->GetTrayRect(tab, TRUE, FALSE).top() + 4 + 10);
    };
    EXPECT_GT(body(1).red(), body(1).blue());
    EXPECT_GT(body(2).blue(), body(2).red());
}

TEST_F(CTopicBoxTest, TheWheelScrollsOneTabWhateverItsTurn)
{
    // Fifteen boxes in a 200-pixel strip do not all fit, so it can scroll.
    for (int i = 0; i < 10; ++i)
        frame.AddBox(QStringLiteral("more%1").arg(i), CTopic::Ordinary, 3000 + i);
    Show(200);
    // A delta of -360 is three notches of 120, yet the strip moves by only one tab.
    QWheelEvent down(QPointF(10, 10), strip->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -360), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip.get(), &down);
    EXPECT_EQ(strip->FirstTab(), 1);
    // ScrollTraysToEnd(2) leaves nothing more below; ScrollTraysToEnd(1) brings back the first
    // tab.
    strip->ScrollTraysToEnd(2);
    EXPECT_FALSE(strip->Geometry().MoreBelow());
    strip->ScrollTraysToEnd(1);
    EXPECT_EQ(strip->FirstTab(), 0);
}

TEST_F(CTopicBoxTest, RestingOverATabOpensItsBoxMenu)
{
    // A value of 1 lets resting over a tab open its menu; b2 gets a sub-folder so its menu has a
    // row.
    __WriteProfileInt("Option", "Popup", 1);
    frame.AddFolder("b2/sub");
    Show();
    const int b2 = frame.FindBox("b2");
    strip->OnMouseHover(Tab(b2));
    CListMenu &menu = strip->ListMenu();
    ASSERT_TRUE(menu.IsOpen());
    EXPECT_EQ(menu.GetTrayIndex(), b2);
    // A box without sub-folders, and the trash box, open none.
    strip->OnMouseHover(Tab(frame.FindBox("b1")));
    EXPECT_FALSE(menu.IsOpen());
    strip->OnMouseHover(Tab(b2));
    strip->OnMouseHover(Tab(frame.FindBox("trash")));
    EXPECT_FALSE(menu.IsOpen());
    // A choice opens the chosen folder.
    strip->OnMouseHover(Tab(b2));
    menu.Window(0)->SetCurSel(0);
    // The first row of the first menu window is b2/sub; the folder opens later, so the test waits
    // up to two seconds, and the menu is closed afterwards.
    menu.SelectItem(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.openedPaths.isEmpty(); }, 2000));
    EXPECT_EQ(frame.openedPaths.last().first, frame.PathOf("b2/sub"));
    EXPECT_FALSE(menu.IsOpen());
}

TEST_F(CTopicBoxTest, PapersOfTheListAreNotMarkedOnTheirOwnBoxsTab)
{
    Show();
    // Papers dragged from the list come from the current box, tab 0.
    frame.origin = CDropRoadHost::DragOrigin::PaperList;
    EXPECT_FALSE(strip->MarkDropTray(TRUE, Tab(0)));
    EXPECT_TRUE(strip->MarkDropTray(TRUE, Tab(2)));
    EXPECT_EQ(strip->DropMark(), 2);
    // Unless a sub-box of it is open.
    frame.boxes.GetTopic(0)->SetSubBoxOpen(TRUE);
    EXPECT_TRUE(strip->MarkDropTray(TRUE, Tab(0)));
    // FALSE clears the mark, and DropMark reports -1.
    strip->MarkDropTray(FALSE);
    EXPECT_EQ(strip->DropMark(), -1);
}

TEST_F(CTopicBoxTest, ADragRestingOnTheDownArrowGoesOnScrollingUntilItLeaves)
{
    Show(140); // three tabs and a bit: the down arrow shows
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(frame.PathOf("x.txt"))});
    // Four pixels above the bottom of a 140-pixel strip lies on the down arrow.
    const QPoint arrow(25, strip->height() - 4);
    ASSERT_EQ(strip->HitTest(arrow), TabStripGeometry::DownArrow);
    QDragEnterEvent enter(arrow, Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &enter);
    QDragMoveEvent move(arrow, Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    // Entering the strip and one move over the arrow scroll by one tab.
    QCoreApplication::sendEvent(strip.get(), &move);
    EXPECT_EQ(strip->FirstTab(), 1);
    // No further move: the strip scrolls on by itself to the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->FirstTab() >= 3; }, 3000));
    EXPECT_TRUE(strip->IsDragScrolling());
    QDragLeaveEvent leave;
    // Leaving stops the scrolling that went on with no further move.
    QCoreApplication::sendEvent(strip.get(), &leave);
    EXPECT_FALSE(strip->IsDragScrolling());
}

// The current tab's count stands whole beside its icon: the strip asks for
// the width four digits need, and no more for fewer.
TEST_F(CTopicBoxTest, TheCountStandsWholeBesideTheIcon)
{
    Show();
    // With the fixture's few papers the strip asks for kWidth only.
    EXPECT_EQ(strip->sizeHint().width(), CTopicBox::kWidth);
    const QDateTime now = QDateTime::currentDateTime();
    // 2002 papers give a four-digit count, as the assertion below checks.
    for (int i = 0; i < 2002; ++i)
        frame.AddPaper(QStringLiteral("p%1.txt").arg(i), now, now);
    frame.Scan();
    const QString count = QString::number(frame.files.GetPaperCount(TRUE));
    ASSERT_EQ(count.size(), 4);
    const int need = QFontMetrics(strip->font()).horizontalAdvance(count);
    // At kWidth the count's place is narrower than the text; after resizing to the new size hint
    // the text fits and ends inside the strip.
    EXPECT_GT(need, strip->CountPlace(0).width());
    strip->resize(strip->sizeHint().width(), 400);
    EXPECT_GE(strip->CountPlace(0).width(), need);
    EXPECT_LE(strip->CountPlace(0).right(), strip->width() - 1);
}

// The open box's count reads on the strip's blue in the light theme and in
// the dark ones, whose face is dark.
TEST_F(CTopicBoxTest, TheCountReadsOnTheStripInEveryTheme)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Thirty-eight papers give a two-digit count to measure.
    for (int i = 0; i < 38; ++i)
        frame.AddPaper(QStringLiteral("p%1.txt").arg(i), now, now);
    frame.Scan();
    for (const ThemePalette &theme : DesktopPalettes()) {
        SCOPED_TRACE(theme.name);
        // The palette applies while inUse lives; Show then builds a new strip under it each time.
        const ThemeInUse inUse(theme.palette);
        Show();
        const int current = frame.boxes.GetCurSel();
        // Beside the icon, short of the tab's right edge.
        const QRect count = strip->CountPlace(strip->GetTrayRect(current, TRUE, FALSE).top()).adjusted(0, 0, -2, 0);
        const PaintedText text = MeasurePaintedText(strip->grab().toImage(), count);
        // The ground is the strip's blue, 0x3A6EA5, in every theme; the text must paint some
        // pixels and reach kReadableContrast against it.
        EXPECT_EQ(text.ground, QColor(0x3A, 0x6E, 0xA5));
        EXPECT_GT(text.pixels, 0);
        EXPECT_GE(text.ratio, kReadableContrast) << qPrintable(text.text.name());
    }
}
