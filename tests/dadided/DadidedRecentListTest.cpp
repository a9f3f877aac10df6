/*
 * Tests DadidedRecentList against the "Recent" section of VopaSet. There, entry n keeps its name
 * under key n, a box ID under nD and a folder under nP. The fixture clears the section before each
 * test and writes entries with store. It reads them back through a fresh list's LoadRecent, so
 * each check sees what was saved rather than one list's memory. The cases cover how AddRecent
 * reorders and what it stores, and the menu texts built with a loaded CFolderSet.
 */
#include "dadided/DadidedRecentList.h"

#include "dadided/CFolderSet.h"
#include "tests/dadided/BoxListFixture.h"

namespace {

class DadidedRecentListTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        // Clearing the section means each test starts from an empty recent list.
        VopaSet::instance().removeSection(QStringLiteral("Recent"));
    }

    // Entries 0.. named n0, n1, ... in folder /f<i>.
    void store(const QStringList &names)
    {
        VopaSet &settings = VopaSet::instance();
        // The writes go in one batch. Each entry gets box ID -1 and, when it has a name, the
        // folder "/f/" plus that name. An empty name gets an empty folder.
        VopaSet::Batch batch(settings);
        for (int n = 0; n < names.size(); ++n) {
            settings.writeString("Recent", QString::number(n), names[n]);
            settings.writeInt("Recent", QString::number(n) + "D", -1);
            settings.writeString("Recent", QString::number(n) + "P", names[n].isEmpty() ? "" : "/f/" + names[n]);
        }
    }

    QStringList names()
    {
        // A new list is loaded here, so the names come from the settings and not from the list
        // that added them. All kCount slots are read, and empty ones give empty names.
        DadidedRecentList list;
        list.LoadRecent();
        QStringList result;
        for (int n = 0; n < DadidedRecentList::kCount; ++n)
            result << list.Name(n);
        return result;
    }
};

} // namespace

TEST_F(DadidedRecentListTest, ASavedFileGoesOnTop)
{
    // Nine names fill every slot the expectations read, so adding a new file pushes the last one
    // out.
    const QStringList full{"0.txt", "1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt", "7.txt", "8.txt"};
    const struct
    {
        const char *what;
        QStringList before;
        QString added;
        QStringList after;
    } cases[] = {
        {"a new file: the others move down, the last goes", full, "/box/new.txt",
         {"new.txt", "0.txt", "1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt", "7.txt"}},
        {"entry 3 again: 0-2 move down, 4-8 stay", full, "/elsewhere/3.txt",
         {"3.txt", "0.txt", "1.txt", "2.txt", "4.txt", "5.txt", "6.txt", "7.txt", "8.txt"}},
        {"gaps close up", {"a.txt", "", "b.txt", "", "", "", "", "", ""}, "/x/c.txt",
         {"c.txt", "a.txt", "b.txt", "", "", "", "", "", ""}},
        {"an empty list", {}, "/x/only.txt", {"only.txt", "", "", "", "", "", "", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases run in one test, so the section is cleared again. Otherwise one case's
        // saved list would become the next case's start.
        VopaSet::instance().removeSection(QStringLiteral("Recent"));
        store(c.before);
        DadidedRecentList list;
        // AddRecent gets a full path but stores only the file name as the entry. A name already
        // listed moves to the top even when it comes from another folder, as the second case
        // shows.
        list.AddRecent(c.added, -1);
        EXPECT_EQ(names(), c.after);
    }
    // The last case left only.txt on top. Its folder is the path without the file name, and the
    // box ID -1 passed to AddRecent is kept.
    DadidedRecentList list;
    list.LoadRecent();
    EXPECT_EQ(list.Folder(0), QStringLiteral("/x"));
    EXPECT_EQ(list.BoxID(0), -1);
}

TEST_F(DadidedRecentListTest, TheTopFileAgainChangesNothing)
{
    store({"top.txt", "b.txt"});
    // This distinct folder makes any rewrite visible. Adding the top name again with another
    // folder and box leaves the saved entry as it was.
    VopaSet::instance().writeString("Recent", "0P", "/kept");
    DadidedRecentList list;
    list.AddRecent(QStringLiteral("/other/top.txt"), 5);
    list.LoadRecent();
    EXPECT_EQ(list.Folder(0), QStringLiteral("/kept")); // not saved
}

TEST_F(DadidedRecentListTest, AFileInTheRootKeepsTheRootAsItsFolder)
{
    // Taking the file name off "/top.txt" would leave nothing, yet the folder must come out as
    // "/".
    DadidedRecentList().AddRecent(QStringLiteral("/top.txt"), -1);
    DadidedRecentList list;
    list.LoadRecent();
    EXPECT_EQ(list.Name(0), QStringLiteral("top.txt"));
    EXPECT_EQ(list.Folder(0), QStringLiteral("/"));
}

TEST_F(DadidedRecentListTest, MenuTexts)
{
    writeBoxes({{"仕事", 7}, {"特別", 8, 2}});
    Dadided::CFolderSet boxes;
    boxes.LoadTrayList();
    // Five entries, with the fifth one empty. The writes below give each of the first four a
    // different source for its place.
    store({"memo.TXT", "page.html", "lost.txt", "top.txt", ""});
    VopaSet &settings = VopaSet::instance();
    settings.writeInt("Recent", "0D", 7);
    settings.writeInt("Recent", "1D", 8); // type 2: its folder's name
    settings.writeString("Recent", "1P", "/home/me/Pages");
    settings.writeInt("Recent", "2D", 99); // a box that went
    settings.writeString("Recent", "2P", "/home/me/old");
    settings.writeString("Recent", "3P", "/top");

    DadidedRecentList list;
    const struct
    {
        int n;
        QString title;
        QString place;
    } cases[] = {
        {0, "memo", "仕事"}, {1, "page.html", "Pages"}, {2, "lost", "old"}, {3, "top", "/top"},
    };
    // Titles drop a .txt extension in either case but keep .html. The place is the box name for
    // box 7, the folder's last part for the type 2 box and for a box that is gone, and the whole
    // folder when the ID is -1.
    for (const auto &c : cases) {
        QString title;
        QString place;
        ASSERT_TRUE(list.GetRecentMenuText(DadidedRecentList::kFirstCommand + c.n, title, place, boxes)) << c.n;
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(place, c.place);
    }
    QString title;
    QString place;
    // An empty slot and a command past the nine slots both return false.
    EXPECT_FALSE(list.GetRecentMenuText(DadidedRecentList::kFirstCommand + 4, title, place, boxes));
    EXPECT_FALSE(list.GetRecentMenuText(DadidedRecentList::kFirstCommand + 9, title, place, boxes));
}
