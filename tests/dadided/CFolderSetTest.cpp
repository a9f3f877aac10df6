/*
 * Checks how CFolderSet reads the list of boxes from the shared VopaSet settings and picks the
 * folder that the next capture goes to. BoxListFixture's writeBoxes writes one 1-based "Tray\\N"
 * section per box, so "Tray\\2" is GetTopic(1), and it also makes each box's folder. LoadTrayList
 * must run before any GetTopic, FindTopicByID or GetSaveFolder call that uses the list.
 * GetSaveFolder picks the target and TargetPath and TargetName report it. GetCurrentTray then
 * writes that box's ID to "LastFolderID", and a feed folder set through SetFeedFolder writes 0
 * there instead.
 */
#include "dadided/CFolderSet.h"

#include "tests/dadided/BoxListFixture.h"

using Dadided::CFolderSet;

namespace {

class CFolderSetTest : public BoxListFixture
{
protected:
    // Reads a key from the "Setting" section of the same VopaSet singleton that CFolderSet reads
    // and writes.
    QString setting(const char *key) { return VopaSet::instance().getString("Setting", QLatin1String(key)); }
};

} // namespace

TEST_F(CFolderSetTest, TheBoxListAsTheMainProgramStoresIt)
{
    CFolderSet boxes;
    // With nothing written, the load fails, the count stays 0, and an index past the end gives a
    // null pointer rather than an error.
    EXPECT_FALSE(boxes.LoadTrayList()); // no Tray/Count
    EXPECT_EQ(boxes.GetCount(), 0);
    EXPECT_EQ(boxes.GetTopic(0), nullptr);

    writeBoxes({{"標準", 1000}, {"仕事", 7}, {"ゴミ箱", 9, 1}});
    VopaSet &settings = VopaSet::instance();
    // Swaps TrayColor for the older "Color" index key on the second and third boxes, so the load
    // must turn an index into a colour.
    settings.removeValue("Tray\\2", "TrayColor");
    settings.writeInt("Tray\\2", "Color", 4);
    settings.removeValue("Tray\\3", "TrayColor");
    settings.writeInt("Tray\\3", "Color", 10);
    ASSERT_TRUE(boxes.LoadTrayList());
    ASSERT_EQ(boxes.GetCount(), 3);
    EXPECT_EQ(boxes.GetTopic(0)->TrayColor, COLORREF(0x123456));
    EXPECT_EQ(boxes.GetTopic(1)->TrayColor, COLORREF(0xFF0000)); // colour index 4
    EXPECT_EQ(boxes.GetTopic(2)->TrayColor, COLORREF(0x808080)); // the old trash index
    EXPECT_EQ(boxes.GetTopic(2)->Type, 1);
    EXPECT_EQ(boxes.GetTopic(-1), nullptr);
    EXPECT_EQ(boxes.GetTopic(3), nullptr);
    // FindTopicByID gives the list index of the box with that ID: ID 7 is the second box, and the
    // unused ID 8 gives -1.
    EXPECT_EQ(boxes.FindTopicByID(7), 1);
    EXPECT_EQ(boxes.FindTopicByID(8), -1);
}

TEST_F(CFolderSetTest, ABoxWithoutAnIdGetsOneThatStays)
{
    writeBoxes({{"a", 5}, {"b", 6}});
    // The second box loses its ID. Loading must then invent one in 0..32767 that differs from the
    // first box's 5, write it back under "Tray\\2", and a second load must read the same value.
    VopaSet::instance().removeValue("Tray\\2", "ID");
    CFolderSet boxes;
    ASSERT_TRUE(boxes.LoadTrayList());
    const int id = boxes.GetTopic(1)->ID;
    EXPECT_GE(id, 0);
    EXPECT_LE(id, 32767);
    EXPECT_NE(id, 5);
    EXPECT_EQ(VopaSet::instance().getInt("Tray\\2", "ID", -1), id);
    CFolderSet again;
    again.LoadTrayList();
    EXPECT_EQ(again.GetTopic(1)->ID, id);
}

TEST_F(CFolderSetTest, TheTargetOfTheNextCapture)
{
    writeBoxes({{"標準", 1000}, {"仕事", 7}, {"趣味", 8}});
    CFolderSet boxes;
    boxes.LoadTrayList();
    VopaSet &settings = VopaSet::instance();

    // The cases run in order on one CFolderSet, and each prepare step adds to what the earlier
    // ones changed, so reordering them changes the results. A box of -1 lets the "GetTray" setting
    // choose. A folder removed in one case stays gone in the later ones.
    const struct
    {
        const char *what;
        std::function<void()> prepare;
        int box;
        bool result;
        QString path;
        QString name;
    } cases[] = {
        {"GetTray names no box: the first box", [&] { settings.writeInt("Setting", "GetTray", 1234); }, -1, true,
         folderOf("標準"), "標準"},
        {"the fixed box", [&] { settings.writeInt("Setting", "GetTray", 8); }, -1, true, folderOf("趣味"), "趣味"},
        {"a fixed box whose folder went: the first box",
         [&] { QDir(folderOf("趣味")).removeRecursively(); }, -1, true, folderOf("標準"), "標準"},
        {"and the first box's folder gone too: false", [&] { QDir(folderOf("標準")).removeRecursively(); }, -1,
         false, folderOf("標準"), "標準"},
        {"a chosen box, read from the settings now",
         [&] { settings.writeString("Tray\\2", "Path", folderOf("仕事") + "/"); }, 1, true, folderOf("仕事"), "仕事"},
        {"a sub-box chosen in the list menu, taken once",
         [&] { settings.writeString("Setting", "SaveSubFolder", folderOf("仕事") + "/a/b"); }, 1, true,
         folderOf("仕事") + "/a/b", "仕事"},
        {"then the box itself again", [] {}, 1, true, folderOf("仕事"), "仕事"},
        {"a box beyond the list", [] {}, 5, false, QString(), QString()},
    };
    // For case 5 the path is written with a trailing slash and TargetPath has none. Case 6's
    // sub-box is used for one call, which is why case 7 gets the plain box folder again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        EXPECT_EQ(boxes.GetSaveFolder(c.box), c.result);
        EXPECT_EQ(boxes.TargetPath(), c.path);
        EXPECT_EQ(boxes.TargetName(), c.name);
    }
    // The sub-box setting is emptied once it has been used.
    EXPECT_TRUE(setting("SaveSubFolder").isEmpty());
}

TEST_F(CFolderSetTest, ASubBoxStaysForABoxWhoseFolderIsMissing)
{
    writeBoxes({{"a", 1}, {"b", 2}});
    QDir(folderOf("b")).removeRecursively();
    VopaSet::instance().writeString("Setting", "SaveSubFolder", folderOf("b") + "/x");
    CFolderSet boxes;
    boxes.LoadTrayList();
    // When the box's own folder is gone, GetSaveFolder fails before it uses the sub-box, so
    // "SaveSubFolder" keeps its value.
    EXPECT_FALSE(boxes.GetSaveFolder(1));
    EXPECT_EQ(setting("SaveSubFolder"), folderOf("b") + "/x");
}

TEST_F(CFolderSetTest, ACaptureFromABrowserLogGoesToItsFolder)
{
    writeBoxes({{"a", 1}});
    CFolderSet boxes;
    // A feed folder wins even with no box list loaded, and its name is the last part of the path
    // ("today").
    boxes.SetFeedFolder(QStringLiteral("/nowhere/feeds/today"));
    EXPECT_TRUE(boxes.GetSaveFolder(0));
    EXPECT_EQ(boxes.TargetPath(), QStringLiteral("/nowhere/feeds/today"));
    EXPECT_EQ(boxes.TargetName(), QStringLiteral("today"));
}

TEST_F(CFolderSetTest, TheTargetIsRecordedAsTheLastUsedBox)
{
    writeBoxes({{"同じ", 11}, {"同じ", 12}, {"別", 13}});
    CFolderSet boxes;
    boxes.LoadTrayList();
    QString path;
    QString name;
    // Two boxes share one name. Choosing the second still returns index 1, but "LastFolderID" gets
    // 11, the ID of the first box with that name.
    ASSERT_TRUE(boxes.GetSaveFolder(1));
    EXPECT_EQ(boxes.GetCurrentTray(path, name), 1);
    EXPECT_EQ(path, folderOf("同じ"));
    EXPECT_EQ(VopaSet::instance().getInt("Setting", "LastFolderID", -1), 11); // the first of that name
    boxes.SetFeedFolder(QStringLiteral("/feeds/none"));
    boxes.GetSaveFolder(0);
    boxes.GetCurrentTray(path, name);
    EXPECT_EQ(VopaSet::instance().getInt("Setting", "LastFolderID", -1), 0);
}
