// The box menu: its levels read one at a time from a real folder, links
// never followed, large levels read on a worker, and its windows fitted
// onto a small screen.

#include "panes/CListMenu.h"
#include "panes/CListMenuWnd.h"
#include "platform/FolderLevel.h"
#include "tests/support/WindowsFolders.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class CListMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    void folder(const QString &relative) { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    void file(const QString &relative)
    {
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void link(const QString &target, const QString &relative)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
    }
    static QStringList names(const CListMenuItem &item)
    {
        QStringList list;
        for (const CListMenuItem &child : item.GetChildren())
            list.append(child.GetName());
        return list;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CListMenuTest, ALevelListsItsOwnSubFoldersInNameOrder)
{
    // A box with a loop of links: "loop" points back at the box, "up" at
    // its parent; neither is followed, so the tree ends.
    for (const char *name : {"box/b", "box/a/deep/deeper", "box/C", "box/.hidden/x", "box/page.FILES/x",
                             "box/a/files"})
        folder(name);
    file("box/paper.txt");
    link(path("box"), "box/loop");
    link(path("."), "box/a/up");
    const QString longName = QString(240 - path("box/").size(), QLatin1Char('x'));
    folder("box/" + longName);           // exactly 240 characters: listed
    folder("box/" + longName + "y");     // 241: left out

    struct Case
    {
        QString folder;
        QStringList names;
        QList<int> deeper;
    };
    const Case cases[] = {
        {path("box"), {"C", "a", "b", longName}, {0, 1, 0, 0}},
        {path("box/a"), {"deep", "files"}, {1, 0}},
        {path("box/a/deep"), {"deeper"}, {0}},
    };
    for (const Case &c : cases) {
        QList<FolderLevel::Entry> entries;
        const FolderLevel::Outcome outcome = FolderLevel::Read(c.folder, entries);
        FolderLevel::Probe(c.folder, entries);
        QStringList read;
        QList<int> deeper;
        for (const FolderLevel::Entry &entry : entries) {
            read.append(entry.name);
            deeper.append(entry.hasChildren);
        }
        EXPECT_EQ(read, c.names) << c.folder.toStdString();
        EXPECT_EQ(deeper, c.deeper) << c.folder.toStdString();
        EXPECT_EQ(outcome, FolderLevel::Outcome::Complete);
    }
    QList<FolderLevel::Entry> none;
    EXPECT_EQ(FolderLevel::Read(path("missing"), none), FolderLevel::Outcome::Unreadable);

    // Opening every level there is ends: the links lead nowhere.
    CListMenu menu;
    menu.SetRootFolder(path("box"));
    QStringList all;
    std::function<void(CListMenuItem &)> open = [&](CListMenuItem &item) {
        ASSERT_TRUE(menu.ReadItem(item));
        for (CListMenuItem &child : item.GetChildren()) {
            all.append(child.GetPath().mid(path("box").size() + 1));
            open(child);
        }
    };
    open(menu);
    EXPECT_EQ(all, (QStringList{"C", "a", "a/deep", "a/deep/deeper", "a/files", "b", longName}));
}

TEST_F(CListMenuTest, NamesAreDecodedAndStandAloneOnceTheLevelIsGone)
{
    // A name that is not UTF-8 is left out; the others keep their own
    // characters however their texts were read together.
    for (const QString &name : {QStringLiteral("日記"), QStringLiteral("b"), QStringLiteral("a😀z")})
        folder("box/" + name);
    ASSERT_EQ(::mkdir((QFile::encodeName(path("box")) + "/bad\xff").constData(), 0700), 0);

    QList<FolderLevel::Entry> entries;
    ASSERT_EQ(FolderLevel::Read(path("box"), entries), FolderLevel::Outcome::Complete);
    ASSERT_EQ(entries.size(), 3);
    QString first = entries[0].name;
    QString last = entries[2].name;
    entries.clear();
    EXPECT_EQ(first, QStringLiteral("a😀z"));
    EXPECT_EQ(last, QStringLiteral("日記"));
    // Each ends as a string does, and growing one leaves the other alone.
    EXPECT_EQ(first.utf16()[first.size()], 0);
    first += QStringLiteral("-longer than the rest of the level");
    first.prepend(QLatin1Char('<'));
    EXPECT_EQ(first, QStringLiteral("<a😀z-longer than the rest of the level"));
    EXPECT_EQ(last, QStringLiteral("日記"));
    // The last one holding the level's text grows in place.
    last.prepend(QLatin1Char('<'));
    last += QStringLiteral("-longer than the rest of the level");
    EXPECT_EQ(last, QStringLiteral("<日記-longer than the rest of the level"));
}

// The worker moves a level's names into its items and goes on asking
// whether each goes deeper by views of them; the items take the room of a
// level freed before.
TEST_F(CListMenuTest, TheNamesAskedAfterTheirItemsWereMadeStayReadable)
{
    for (const char *name : {"box/a/x", "box/b", "box/日記/y"})
        folder(name);
    QList<FolderLevel::Entry> entries;
    ASSERT_EQ(FolderLevel::Read(path("box"), entries), FolderLevel::Outcome::Complete);
    const FolderLevel::NameViews views = FolderLevel::ViewsOf(entries);
    EXPECT_EQ(views.texts.size(), 1) << "a level's names share one text";

    std::vector<CListMenuItem> room = CListMenuItem::ItemsOf("/elsewhere", {{"old1"}, {"old2"}, {"old3"}, {"old4"}});
    const CListMenuItem *roomAt = room.data();
    std::vector<CListMenuItem> items = CListMenuItem::ItemsOf(path("box"), std::move(entries), std::move(room));
    EXPECT_EQ(items.data(), roomAt);
    QStringList made;
    for (const CListMenuItem &item : items)
        made.append(item.GetPath());
    EXPECT_EQ(made, (QStringList{path("box/a"), path("box/b"), path("box/日記")}));

    // The items and their level's text go; the views still name them.
    items.clear();
    items.shrink_to_fit();
    QStringList viewed;
    for (QStringView name : views.names)
        viewed.append(name.toString());
    EXPECT_EQ(viewed, (QStringList{"a", "b", "日記"}));
    EXPECT_EQ(FolderLevel::Probe(path("box"), views.names), (QList<int>{1, 0, 1}));

    // Names read apart are held each.
    const QList<FolderLevel::Entry> apart{{QString("p") + "q"}, {QString("r") + "s"}};
    const FolderLevel::NameViews held = FolderLevel::ViewsOf(apart);
    EXPECT_EQ(held.texts.size(), 2);
    EXPECT_EQ(held.names[1], u"rs");
}

TEST_F(CListMenuTest, AnItemInAFolderMakesItsPathAndIsFoundByIt)
{
    struct Case
    {
        QString folder;
        QString path;
    };
    const Case cases[] = {{"/box", "/box/sub"}, {"/", "/sub"}, {"/box/", "/box/sub"}};
    for (const Case &c : cases) {
        CListMenuItem item;
        item.SetName(QStringLiteral("sub"));
        item.SetFolder(c.folder);
        EXPECT_EQ(item.GetPath(), c.path) << c.folder.toStdString();
        EXPECT_TRUE(item.IsAt(c.path));
        EXPECT_TRUE(item.IsAbove(c.path + "/deep"));
        for (const QString &other : {c.path + "x", c.path.chopped(1), c.folder, QString(c.path).replace("sub", "sum")}) {
            EXPECT_FALSE(item.IsAt(other)) << other.toStdString();
            EXPECT_FALSE(item.IsAbove(other)) << other.toStdString();
        }
    }
}

TEST_F(CListMenuTest, TheMenuReadsALevelOnlyWhenItOpens)
{
    folder("box/a/deep");
    folder("box/b");
    CListMenu menu;
    EXPECT_EQ(menu.SetRootFolder(path("box")), 2);
    EXPECT_EQ(names(menu), (QStringList{"a", "b"}));
    CListMenuItem &a = menu.GetChildren()[0];
    // Known to go deeper, but not read yet.
    EXPECT_FALSE(a.IsRead());
    EXPECT_EQ(a.HasChildren(), CListMenuItem::Children::Some);
    EXPECT_EQ(menu.GetChildren()[1].HasChildren(), CListMenuItem::Children::None);
    // A folder made now shows when the level opens.
    folder("box/a/later");
    EXPECT_TRUE(menu.ReadItem(a));
    EXPECT_EQ(names(a), (QStringList{"deep", "later"}));
    EXPECT_EQ(a.GetChildren()[0].GetPath(), path("box/a/deep"));
    EXPECT_EQ(menu.SetRootFolder(path("box/b")), 0);
    EXPECT_EQ(menu.SetRootFolder(QString()), 0);
}

TEST_F(CListMenuTest, ALargeLevelIsReadOnAWorker)
{
    for (int i = 0; i < FolderLevel::kUiThreadBudget + 10; ++i)
        folder(QStringLiteral("big/f%1").arg(i, 4, 10, QLatin1Char('0')));
    folder("big/f0003/inner");
    CListMenu menu;
    QSignalSpy read(&menu, &CListMenu::rootRead);
    EXPECT_EQ(menu.SetRootFolder(path("big")), -1);
    EXPECT_TRUE(menu.IsReading());
    ASSERT_TRUE(read.wait(10000));
    EXPECT_EQ(read.first().first().toInt(), FolderLevel::kUiThreadBudget + 10);
    EXPECT_EQ(menu.GetChildren()[3].GetName(), "f0003");
    // Whether each goes deeper follows from the same worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu.GetChildren()[3].HasChildren() == CListMenuItem::Children::Some; },
                                10000));
    EXPECT_EQ(menu.GetChildren()[4].HasChildren(), CListMenuItem::Children::None);
}

// The worker stays for the next large level: a level asked for while
// another is read replaces it, and only the new one is reported.
TEST_F(CListMenuTest, ALaterLargeLevelReplacesTheOneInProgress)
{
    for (int i = 0; i < FolderLevel::kUiThreadBudget + 10; ++i) {
        folder(QStringLiteral("first/a%1").arg(i, 4, 10, QLatin1Char('0')));
        folder(QStringLiteral("second/b%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    folder("second/b0999");
    CListMenu menu;
    QSignalSpy read(&menu, &CListMenu::rootRead);
    EXPECT_EQ(menu.SetRootFolder(path("first")), -1);
    EXPECT_EQ(menu.SetRootFolder(path("second")), -1);
    ASSERT_TRUE(read.wait(10000));
    EXPECT_FALSE(read.wait(200));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().first().toInt(), FolderLevel::kUiThreadBudget + 11);
    EXPECT_EQ(menu.GetChildren().front().GetPath(), path("second/b0000"));
    EXPECT_EQ(menu.GetChildren().back().GetName(), "b0999");

    // And once more, on the same worker.
    EXPECT_EQ(menu.SetRootFolder(path("first")), -1);
    ASSERT_TRUE(read.wait(10000));
    EXPECT_EQ(menu.GetChildren().front().GetName(), "a0000");
}

TEST_F(CListMenuTest, AChoiceNamesTheFolderOfTheItemsOfEachLevel)
{
    folder("box/first/second/third");
    CListMenu menu;
    ASSERT_EQ(menu.SetRootFolder(path("box")), 1);
    ASSERT_TRUE(menu.Open(QPoint(10, 10), nullptr, TRUE));
    CListMenuWnd *level0 = menu.Window(0);
    level0->SetCurSel(0);
    ASSERT_TRUE(level0->OpenCurrentSubMenu());
    menu.Window(1)->SetCurSel(0);
    ASSERT_TRUE(menu.Window(1)->OpenCurrentSubMenu());
    menu.Window(2)->SetCurSel(0);
    menu.SelectItem(2, 0);
    EXPECT_EQ(menu.GetSelectedPath(FALSE), "first/second/third");
    EXPECT_EQ(menu.GetSelectedPath(TRUE), path("box/first/second/third"));
    // Another item of a shallower level hides the deeper levels.
    level0->SetCurSel(-1);
    EXPECT_FALSE(menu.Window(1)->isVisible());
    menu.Close();
    EXPECT_FALSE(menu.IsOpen());
}

namespace {

WindowsFolders::Level levelOf(const CListMenuItem &item)
{
    WindowsFolders::Level level;
    for (const CListMenuItem &child : item.GetChildren()) {
        level.names << child.GetName();
        level.deeper << int(child.HasChildren() == CListMenuItem::Children::Some);
    }
    return level;
}

// A box carried from Windows on a stick.
using BoxMenuOnStickTest = WindowsFolders::StickBoxTest;

} // namespace

TEST_P(BoxMenuOnStickTest, TheMenuListsWhatExplorerShowsByTheOptionsItWasMadeWith)
{
    for (const WindowsFolders::Options &options : WindowsFolders::kOptions) {
        SCOPED_TRACE(::testing::PrintToString(options));
        WindowsFolders::writeOptions(options);
        CListMenu menu;
        menu.SetRootFolder(box);
        EXPECT_EQ(levelOf(menu), WindowsFolders::shown(GetParam(), options.jokyu, options.system));
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, BoxMenuOnStickTest,
                         ::testing::Values(WindowsFolders::Stick::Ntfs, WindowsFolders::Stick::Exfat),
                         WindowsFolders::caseName);

// A level too large for the user-interface thread is read on the worker by
// the same rule, with the options the menu was given last.
TEST(BoxMenuOnNtfsTest, ALargeLevelLeavesOutWhatWindowsHides)
{
    QString box;
    QString why;
    const std::unique_ptr<TestMount> stick = WindowsFolders::stickWithBox(WindowsFolders::Stick::Ntfs, &box, &why);
    if (!stick)
        GTEST_SKIP() << "no stick: " << why.toStdString();
    QStringList plain;
    for (int i = 0; i < FolderLevel::kUiThreadBudget; ++i) {
        plain << QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkdir(box + "/" + plain.last()));
    }
    CListMenu menu;
    for (const WindowsFolders::Options &options : WindowsFolders::kOptions) {
        SCOPED_TRACE(::testing::PrintToString(options));
        menu.SetFileFlags(options.jokyu, options.system);
        QSignalSpy read(&menu, &CListMenu::rootRead);
        ASSERT_EQ(menu.SetRootFolder(box), -1);
        ASSERT_TRUE(read.wait(10000));
        const WindowsFolders::Level shown = WindowsFolders::shown(WindowsFolders::Stick::Ntfs, options.jokyu,
                                                                  options.system);
        const WindowsFolders::Level expected{plain + shown.names, QList<int>(plain.size(), 0) + shown.deeper};
        // Whether each goes deeper follows from the same worker.
        QTest::qWaitFor([&] { return levelOf(menu) == expected; }, 10000);
        EXPECT_EQ(levelOf(menu), expected);
    }
}

TEST(CListMenuWndTest, TheWindowFitsOntoASmallScreen)
{
    using Fit = CListMenuWnd::Fit;
    struct Case
    {
        QPoint at;
        QRect work;
        int count;
        QRect rect;
        int columns, rows;
        bool rightward;
    };
    const QSize cell(100, 20);
    const Case cases[] = {
        // Thirty folders where twelve fit in height: three columns of
        // twelve rows (the last column holds six).
        {{10, 0}, {0, 0, 800, 240}, 30, {10, 0, 3 * 100 + 2 * 2 + 4, 12 * 20 + 4}, 3, 12, true},
        // Few folders: one column, as tall as they need.
        {{10, 50}, {0, 0, 800, 600}, 5, {10, 50, 104, 104}, 1, 5, true},
        // Past the right edge: moved left to end there, and its levels open
        // to the left from now on.
        {{750, 50}, {0, 0, 800, 600}, 5, {700, 50, 104, 104}, 1, 5, false},
        // Past the bottom: moved up.
        {{10, 550}, {0, 0, 800, 600}, 5, {10, 500, 104, 104}, 1, 5, true},
        // Above and left of the work area: put back into it.
        {{-20, 10}, {0, 30, 800, 600}, 2, {0, 30, 104, 44}, 1, 2, true},
    };
    for (const Case &c : cases) {
        CListMenuWnd::FitInput in;
        in.topLeft = c.at;
        in.workArea = c.work;
        in.cell = cell;
        in.count = c.count;
        in.rightward = true;
        const Fit fit = CListMenuWnd::FitOnScreen(in);
        EXPECT_EQ(fit.rect, c.rect) << c.count << " at " << c.at.x();
        EXPECT_EQ(fit.columns, c.columns);
        EXPECT_EQ(fit.rows, c.rows);
        EXPECT_EQ(fit.rightward, c.rightward);
    }
}
