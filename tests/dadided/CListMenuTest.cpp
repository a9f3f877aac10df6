/*
 * Checks CListMenu, which builds a tree of CListMenuItem from a box folder's subfolders and shows
 * each level of that tree as a CListMenuWnd window. The static Shape and Place functions work out
 * how big a level is and where it goes on the work area. Opening a level depends on the current
 * item in the level before it. SelectLevel and SelectItem write the chosen sub-path under
 * "SaveSubFolder". SelectItem also calls the SetOnSelect callback with the index set by
 * SetTrayIndex and closes every level.
 */
#include "dadided/CListMenu.h"

#include "dadided/CListMenuWnd.h"
#include "tests/dadided/BoxListFixture.h"
#include "tests/support/WindowsFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects the names of a node's direct children in the order the menu keeps them.
QStringList names(const CListMenuItem &node)
{
    QStringList result;
    for (const CListMenuItem &child : node.Children())
        result << child.GetName();
    return result;
}

class CListMenuTest : public BoxListFixture
{
protected:
    // Creates the folder and every missing parent under the fixture's temporary root, failing the
    // test at once if mkpath fails.
    void make(const QString &relative) { ASSERT_TRUE(QDir().mkpath(m_root.filePath(relative))); }
};

} // namespace

TEST_F(CListMenuTest, TheTreeOfSubFolders)
{
    make("box/b");
    make("box/a/inner/deeper");
    make("box/.hidden/x");
    make("box/page.files");
    make("box/Page.FILES");
    QFile(m_root.filePath("box/file.txt")).open(QIODevice::WriteOnly);

    CListMenu menu;
    // Four folders are listed: a, inner, deeper and b. The hidden folder is left out along with
    // its child, both ".files" folders are left out whatever their case, and the plain file is
    // ignored. "a" comes first even though "b" was made first.
    EXPECT_EQ(menu.SetRootFolder(m_root.filePath("box")), 4);
    EXPECT_EQ(names(menu), (QStringList{"a", "b"}));
    const CListMenuItem &a = menu.Children().at(0);
    EXPECT_EQ(names(a), QStringList{"inner"});
    EXPECT_EQ(names(a.Children().at(0)), QStringList{"deeper"});
    EXPECT_EQ(a.GetImage(), 2);
    EXPECT_EQ(a.GetSelectedImage(), 3);

    // A folder with no subfolders, an empty path and a missing path all give a count of 0.
    EXPECT_EQ(menu.SetRootFolder(m_root.filePath("box/b")), 0);
    EXPECT_EQ(menu.SetRootFolder(QString()), 0);
    EXPECT_EQ(menu.SetRootFolder(m_root.filePath("missing")), 0);
}

TEST_F(CListMenuTest, FoldersPastTheLengthLimitAreLeftOut)
{
    const QString base = m_root.filePath("l");
    // One unit is kept for the separator, so base + "/" + room characters is exactly kMaxPath
    // long. The "m" folder, one character longer, has to be dropped.
    const int room = CListMenu::kMaxPath - int(base.size()) - 1;
    ASSERT_GT(room, 2);
    make("l/" + QString(room, 'k'));       // exactly at the limit
    make("l/" + QString(room + 1, 'm'));   // one past it
    CListMenu menu;
    EXPECT_EQ(menu.SetRootFolder(base), 1);
    EXPECT_EQ(names(menu), QStringList{QString(room, 'k')});
}

TEST_F(CListMenuTest, LevelShapes)
{
    const QSize item(100, 20);
    const struct
    {
        int items;
        int workHeight;
        int rows;
        int columns;
        QSize size;
    } cases[] = {
        {3, 1000, 50, 1, QSize(104, 64)},
        {50, 1000, 50, 1, QSize(104, 1004)},
        {51, 1000, 50, 2, QSize(206, 1004)},
        {120, 1000, 50, 3, QSize(308, 1004)},
        {4, 10, 1, 4, QSize(410, 24)},
    };
    for (const auto &c : cases) {
        // Rows are how many 20-high items fit in the work height: 1000 / 20 = 50. When 10 / 20 is
        // 0, at least one row is kept. Columns are items / rows rounded up, so 51 gives 2 and 120
        // gives 3. The sizes fit width = columns × 102 + 2 (three columns: 308) and height = rows
        // used × 20 + 4 (three items: 64).
        const CListMenu::LevelShape shape = CListMenu::Shape(c.items, item, c.workHeight);
        EXPECT_EQ(shape.rows, c.rows) << c.items;
        EXPECT_EQ(shape.columns, c.columns) << c.items;
        EXPECT_EQ(shape.size, c.size) << c.items;
    }
}

TEST_F(CListMenuTest, LevelsStayOnTheWorkArea)
{
    const QRect work(0, 0, 1000, 800);
    const struct
    {
        const char *what;
        QRect wanted;
        bool toRight;
        QRect placed;
        bool nowToRight;
    } cases[] = {
        {"fits", QRect(100, 100, 200, 300), true, QRect(100, 100, 200, 300), true},
        {"past the bottom: up", QRect(100, 700, 200, 300), true, QRect(100, 500, 200, 300), true},
        {"past the right: ends there and turns left", QRect(900, 100, 200, 300), true, QRect(800, 100, 200, 300),
         false},
        {"left of the screen: turns right", QRect(-50, 100, 200, 300), false, QRect(0, 100, 200, 300), true},
        {"taller than the work area: at its top", QRect(10, 10, 200, 900), true, QRect(10, 0, 200, 900), true},
    };
    for (const auto &c : cases) {
        bool toRight = c.toRight;
        // Place clamps the level into the work area and may flip the side. A level reaching y 1000
        // moves up to 500 so its bottom is at 800. A level past the right edge moves to x 800 and
        // turns left. A level with a negative x moves to 0 and turns right. A level taller than
        // the work area sits at its top.
        EXPECT_EQ(CListMenu::Place(c.wanted, work, toRight), c.placed) << c.what;
        EXPECT_EQ(toRight, c.nowToRight) << c.what;
    }
}

TEST_F(CListMenuTest, AClickRecordsTheSubBoxAndChoosesTheBox)
{
    writeBoxes({{"one", 1}, {"two", 2}, {"three", 3}});
    make("three/a/b");
    CListMenu menu;
    int chosen = -1;
    menu.SetOnSelect([&](int tray) { chosen = tray; });
    // Index 2 is the third box, "three", whose folder holds "a", which holds "b", so the root
    // reports two folders.
    menu.SetTrayIndex(2);
    ASSERT_EQ(menu.SetRootFolder(folderOf("three")), 2);
    QWidget owner;
    ASSERT_TRUE(menu.ShowMenu(QPoint(10, 10), &owner, 1));
    ASSERT_TRUE(menu.IsOpen());
    CListMenuWnd *first = menu.Levels().first();
    // Level 1 can only be opened for the item that is current in level 0. SelectedSubPath(1) then
    // joins the current items of levels 0 and 1 into "a/b".
    first->SetCurrentItem(0);
    menu.OpenLevel(1, &menu.Children().at(0), QPoint(10, 10));
    ASSERT_EQ(menu.Levels().size(), 2);
    EXPECT_TRUE(menu.IsMenuWindow(menu.Levels().at(1)));
    EXPECT_FALSE(menu.IsMenuWindow(&owner));
    menu.Levels().at(1)->SetCurrentItem(0);
    EXPECT_EQ(menu.SelectedSubPath(1), QStringLiteral("a/b"));

    // A drop on b records the root folder joined with the sub-path.
    menu.SelectLevel(1);
    EXPECT_EQ(VopaSet::instance().getString("Setting", "SaveSubFolder"), folderOf("three") + "/a/b");
    VopaSet::instance().removeValue("Setting", "SaveSubFolder");

    // SelectItem writes the sub-path again, reports the box index set by SetTrayIndex, and closes
    // the menu. SelectLevel only did the write.
    menu.SelectItem(1);
    EXPECT_EQ(VopaSet::instance().getString("Setting", "SaveSubFolder"), folderOf("three") + "/a/b");
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(menu.IsOpen());
}

TEST_F(CListMenuTest, EscapeAndOtherButtonsCloseTheMenuTheLeftButtonDoesNot)
{
    make("box/a");
    CListMenu menu;
    ASSERT_EQ(menu.SetRootFolder(m_root.filePath("box")), 1);
    QWidget owner;
    QWidget elsewhere;
    elsewhere.setGeometry(500, 500, 50, 50);
    elsewhere.show();

    ASSERT_TRUE(menu.ShowMenu(QPoint(0, 0), &owner, 0));
    // A left click outside the menu leaves it open, but a right click or Escape closes it.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_TRUE(menu.IsOpen());
    QTest::mouseClick(&elsewhere, Qt::RightButton);
    EXPECT_FALSE(menu.IsOpen());

    ASSERT_TRUE(menu.ShowMenu(QPoint(0, 0), &owner, 1));
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_FALSE(menu.IsOpen());
}

// The station lists a box's folders as the box menu does: never through a
// link, so a box holding links back to itself ends its tree.
TEST_F(CListMenuTest, LinksAreNotFollowedSoALoopOfLinksEnds)
{
    make("loops/a");
    const QString box = m_root.filePath("loops");
    ASSERT_TRUE(QFile::link(box, box + "/back"));
    ASSERT_TRUE(QFile::link(box + "/a", box + "/elsewhere"));
    CListMenu menu;
    // The link to the root and the link to "a" are both left out, so only the real folder "a"
    // counts.
    EXPECT_EQ(menu.SetRootFolder(box), 1);
    EXPECT_EQ(names(menu), QStringList{"a"});
}

using StationMenuOnStickTest = WindowsFolders::StickBoxTest;

// A box carried from Windows on a stick: the station lists its folders as
// Explorer does, by the options the menu was made with.
TEST_P(StationMenuOnStickTest, TheMenuListsWhatExplorerShows)
{
    for (const WindowsFolders::Options &options : WindowsFolders::kOptions) {
        SCOPED_TRACE(::testing::PrintToString(options));
        // The options are written before each menu is built, since SetRootFolder applies them
        // while it reads the folder. Each child's name and whether it has children are compared
        // with WindowsFolders::shown for that stick and those options.
        WindowsFolders::writeOptions(options);
        CListMenu menu;
        menu.SetRootFolder(box);
        WindowsFolders::Level level;
        for (const CListMenuItem &child : menu.Children()) {
            level.names << child.GetName();
            level.deeper << int(!child.Children().empty());
        }
        EXPECT_EQ(level, WindowsFolders::shown(GetParam(), options.jokyu, options.system));
    }
}

// Runs the check once for each kind of stick listed, naming each run with caseName.
INSTANTIATE_TEST_SUITE_P(Sticks, StationMenuOnStickTest,
                         ::testing::Values(WindowsFolders::Stick::Ntfs, WindowsFolders::Stick::Exfat),
                         WindowsFolders::caseName);
