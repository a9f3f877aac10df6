/*
 * Exercises CFolderSet, the ordered list of boxes kept in the "Tray" settings sections, on top of
 * StoreFixture. Most tests write settings straight through VopaSet, then run LoadTopics or
 * SaveTopics and read the keys back, so loading, the repair of older sections and saving are
 * checked against the stored data itself. StoreRandom::setSource replaces the random numbers
 * wherever ID repair or a random colour depends on them. The other tests cover where new boxes are
 * inserted and what stays current, the colour and name tables, the data folders, folder creation
 * and the cleanup of stale temporary files.
 */
#include "store/CFolderSet.h"
#include "store/StoreRandom.h"

#include "common/FileTime.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <deque>

using namespace StoreTest;

namespace {

// Builds a box of the given type whose path is its name under /data, so a test can check that the
// path survives a save and load.
CTopic box(const QString &name, int type = CTopic::Ordinary)
{
    CTopic t;
    t.SetName(name);
    t.SetPath("/data/" + name);
    t.SetType(type);
    return t;
}

QStringList names(const CFolderSet &set)
{
    QStringList out;
    for (int i = 0; i < set.GetCount(); ++i)
        out << set.GetTopic(i)->GetName();
    return out;
}

// The default fallback of -999 lets a test tell a key that was never written from one that holds a
// real value.
int stored(const QString &section, const char *key, int fallback = -999)
{
    return VopaSet::instance().getInt(section, QString::fromLatin1(key), fallback);
}

// A box list as older settings hold it, with these IDs (-1: none stored).
void storeBoxes(const QList<int> &ids)
{
    VopaSet &s = VopaSet::instance();
    s.writeInt("Tray", "Count", int(ids.size()));
    // Sections are numbered from 1, so box n lives in "Tray\n". Type and TrayColor are always
    // written, which leaves the ID as the only key whose presence varies.
    for (int n = 1; n <= ids.size(); ++n) {
        const QString section = QStringLiteral("Tray\\%1").arg(n);
        s.writeString(section, "Name", QStringLiteral("B%1").arg(n));
        s.writeInt(section, "Type", 0);
        s.writeInt(section, "TrayColor", 0);
        if (ids[n - 1] != -1)
            s.writeInt(section, "ID", ids[n - 1]);
    }
}

// Random numbers are drawn from draws, in turn.
void drawFrom(std::deque<int> &draws)
{
    // The deque is captured by reference and must outlive every draw. Each call takes the front
    // value, so a test that checks draws.empty() proves exactly how many numbers were drawn.
    StoreRandom::setSource([&draws] {
        const int v = draws.front();
        draws.pop_front();
        return v;
    });
}

} // namespace

class CFolderSetTest : public StoreFixture
{
};

TEST_F(CFolderSetTest, NoSavedListLoadsNothing)
{
    CFolderSet set;
    // Without a "Tray" count there is no saved list, and LoadTopics reports failure. An index of
    // -100 asks for the current box, and an empty set has none.
    EXPECT_FALSE(set.LoadTopics());
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetTopic(-100), nullptr);

    VopaSet::instance().writeInt("Tray", "Count", 0);
    // A stored count of 0 is a valid empty list, so loading succeeds.
    EXPECT_TRUE(set.LoadTopics());
    EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(CFolderSetTest, SaveSkipsTemporaryBoxesAndLoadReadsEveryField)
{
    CFolderSet set;
    CTopic a = box("A");
    a.SetFont("IPAGothic");
    a.SetFontSize(20);
    a.SetEditColor(7);
    a.SetReturn(3);
    a.SetID(1000);
    a.SetSort(2);
    a.SetSchedule(1);
    a.SetHeader(0);
    a.SetLineNum(1);
    a.SetEof(1);
    a.SetSpace(1);
    a.SetSpaceHalf(1);
    a.SetTab(1);
    a.SetKeikoColor(0x123456);
    a.SetTrayColor(0x654321);
    set.AddTopic(a);
    CTopic temporary = box("Temporary", CTopic::Temporary);
    set.AddTopic(temporary);
    CTopic trash = box("Trash", CTopic::Trash);
    trash.SetID(2000);
    set.AddTopic(trash);
    ASSERT_EQ(names(set), (QStringList{"A", "Temporary", "Trash"}));

    ASSERT_TRUE(set.SaveTopics());
    // The temporary box is not written, so the trash box becomes section 2 and the count is 2.
    EXPECT_EQ(stored("Tray", "Count"), 2);
    EXPECT_EQ(VopaSet::instance().getString("Tray\\2", "Name"), "Trash");

    CFolderSet loaded;
    ASSERT_TRUE(loaded.LoadTopics());
    ASSERT_EQ(names(loaded), (QStringList{"A", "Trash"}));
    const CTopic &l = *loaded.GetTopic(0);
    EXPECT_EQ(l.GetPath(), "/data/A");
    EXPECT_EQ(l.GetFont(), "IPAGothic");
    EXPECT_EQ(l.GetFontSize(), 20);
    EXPECT_EQ(l.GetEditColor(), 7);
    EXPECT_EQ(l.GetReturn(), 3);
    EXPECT_EQ(l.GetID(), 1000);
    EXPECT_EQ(l.GetSort(), 2);
    EXPECT_EQ(l.GetSchedule(), 1);
    EXPECT_EQ(l.GetHeader(), 0);
    EXPECT_EQ(l.GetLineNum(), 1);
    EXPECT_EQ(l.GetEof(), 1);
    EXPECT_EQ(l.GetSpace() + l.GetSpaceHalf() + l.GetTab(), 3);
    EXPECT_EQ(l.GetKeikoColor(), 0x123456u);
    EXPECT_EQ(l.GetTrayColor(), 0x654321u);
    EXPECT_EQ(loaded.GetTopic(1)->GetType(), CTopic::Trash);
    // Both lookups return an index into the loaded list, and -1 for an ID that no box holds.
    EXPECT_EQ(loaded.FindTrashTopic(), 1);
    EXPECT_EQ(loaded.FindTopicByID(2000), 1);
    EXPECT_EQ(loaded.FindTopicByID(3), -1);

    // A list that holds boxes is not read again.
    VopaSet::instance().writeInt("Tray", "Count", 0);
    // Loading still reports success, and both loaded boxes remain.
    EXPECT_TRUE(loaded.LoadTopics());
    EXPECT_EQ(loaded.GetCount(), 2);
}

TEST_F(CFolderSetTest, LegacyColourIsWrittenForOtherReaders)
{
    struct Case
    {
        int type, color, written;
    };
    // Ordinary colours 10 and 12 are both written as 9, while 3 is written unchanged. A trash box
    // is written as 10 whatever its own colour is.
    const Case cases[] = {{CTopic::Ordinary, 3, 3}, {CTopic::Ordinary, 12, 9}, {CTopic::Ordinary, 10, 9},
                          {CTopic::Trash, 0, 10}};
    for (const Case &c : cases) {
        CFolderSet set;
        CTopic t = box("X", c.type);
        t.SetColor(c.color);
        set.AddTopic(t);
        set.SaveTopics();
        EXPECT_EQ(stored("Tray\\1", "Color"), c.written) << c.type << " " << c.color;
    }
}

TEST_F(CFolderSetTest, LoadRepairsBoxesOfOlderVersions)
{
    struct Case
    {
        const char *what;
        int color;
        bool withType, withTray;
        int type;
        COLORREF tray;
        bool saved;
    };
    // Without "Type", a legacy colour of 10 marks the trash box and any other colour an ordinary
    // box. Without "TrayColor", the tray colour is derived from the legacy colour. Only the
    // complete section loads without being saved again.
    const Case cases[] = {
        {"complete", 4, true, true, CTopic::Ordinary, 0x111111, false},
        {"old trash box", 10, false, true, CTopic::Trash, 0x111111, true},
        {"no type", 3, false, true, CTopic::Ordinary, 0x111111, true},
        {"legacy tab colour", 7, true, false, CTopic::Ordinary, 0x0066FF, true},
        {"legacy colour 0", 0, true, false, CTopic::Ordinary, 0x00FF00, true},
        {"colour outside the table", 12, true, false, CTopic::Ordinary, 0x808080, true},
    };
    for (const Case &c : cases) {
        // Cleared each round, because otherwise keys written for one case would still be there for
        // the next.
        VopaSet::instance().removeSection("Tray");
        VopaSet &s = VopaSet::instance();
        s.writeInt("Tray", "Count", 1);
        s.writeString("Tray\\1", "Name", "Old");
        s.writeInt("Tray\\1", "ID", 42);
        s.writeInt("Tray\\1", "Color", c.color);
        if (c.withType)
            s.writeInt("Tray\\1", "Type", 0);
        if (c.withTray)
            s.writeInt("Tray\\1", "TrayColor", 0x111111);

        CFolderSet set;
        ASSERT_TRUE(set.LoadTopics());
        const CTopic &t = *set.GetTopic(0);
        EXPECT_EQ(t.GetType(), c.type) << c.what;
        EXPECT_EQ(t.GetTrayColor(), c.tray) << c.what;
        // Keys the old version never wrote read with the loader's defaults.
        EXPECT_EQ(t.GetFontSize(), 11) << c.what;
        EXPECT_EQ(t.GetReturn(), 0) << c.what;
        // A repaired list is saved at once: "Type" is there afterwards.
        EXPECT_EQ(stored("Tray\\1", "Type") != -999, c.saved || c.withType) << c.what;
        EXPECT_EQ(stored("Tray\\1", "TrayColor") != -999, c.saved || c.withTray) << c.what;
    }
}

TEST_F(CFolderSetTest, MissingIdsAreRepairedUniqueAndNeverZero)
{
    storeBoxes({-1, -1, 1}); // the last box already holds 1
    // Four draws are needed: two are rejected and two accepted.
    std::deque<int> draws{0, 500, 500, 7};
    drawFrom(draws);

    CFolderSet set;
    ASSERT_TRUE(set.LoadTopics());
    // 0 would become 1, held by box 3; box 2 may not take box 1's 500.
    EXPECT_EQ(set.GetTopic(0)->GetID(), 500);
    EXPECT_EQ(set.GetTopic(1)->GetID(), 7);
    EXPECT_EQ(set.GetTopic(2)->GetID(), 1);
    // The repaired IDs are already in the settings after loading, without any call to SaveTopics.
    EXPECT_EQ(stored("Tray\\1", "ID"), 500);
    EXPECT_EQ(stored("Tray\\2", "ID"), 7);
    EXPECT_TRUE(draws.empty());
}

TEST_F(CFolderSetTest, ZeroAndSharedIdsOfOlderSettingsAreRepaired)
{
    // Box 1's 0 becomes 1, which is free, with no draw. Box 3 shares 300 and rejects 300, then 42
    // (box 5's, even though box 5 comes later), then 0 (1, now box 1's), and takes 5. Box 4's 0
    // can no longer become 1, so it draws 6. Box 6 shares 42 and draws 7.
    storeBoxes({0, 300, 300, 0, 42, 42});
    // The draws collide with the stored IDs first.
    std::deque<int> draws{300, 42, 0, 5, 6, 7};
    drawFrom(draws);

    CFolderSet set;
    ASSERT_TRUE(set.LoadTopics());
    QList<int> loaded;
    for (int i = 0; i < set.GetCount(); ++i) {
        loaded << set.GetTopic(i)->GetID();
        // Each loaded ID must also have been written back to that box's own section.
        EXPECT_EQ(stored(QStringLiteral("Tray\\%1").arg(i + 1), "ID"), loaded.last());
    }
    // The first holder of an ID keeps it; the others get unused ones.
    EXPECT_EQ(loaded, (QList<int>{1, 300, 5, 6, 42, 7}));
    EXPECT_TRUE(draws.empty());
}

TEST_F(CFolderSetTest, AddingKeepsTheCurrentIndexOnTheSameBox)
{
    struct Case
    {
        int current;
        int type;
        int index;
        const char *currentName;
    };
    // The list is A, B, C; the new box D.
    const Case cases[] = {
        {-1, CTopic::Ordinary, 1, nullptr}, {0, CTopic::Ordinary, 1, "A"}, {1, CTopic::Ordinary, 1, "B"},
        {2, CTopic::Ordinary, 1, "C"},      {2, CTopic::Trash, 3, "C"},
    };
    for (const Case &c : cases) {
        CFolderSet set;
        // Once the list holds a box, a new ordinary box goes in at index 1. So C and then B land
        // at 1, and the list reads A, B, C. A trash box goes at the end instead.
        EXPECT_EQ(set.AddTopic(box("A")), 0);
        EXPECT_EQ(set.AddTopic(box("C")), 1);
        EXPECT_EQ(set.AddTopic(box("B")), 1);
        set.SetCurSel(c.current);
        // Inserting D at 1 shifts a current index of 1 or 2 up by one, so it still names B or C.
        // Indexes 0 and -1 stay as they are, and the trash box appended at 3 shifts nothing.
        EXPECT_EQ(set.AddTopic(box("D", c.type)), c.index);
        EXPECT_EQ(set.GetTopic(c.index)->GetName(), "D");
        const CTopic *current = set.GetTopic(-100);
        EXPECT_EQ(current ? current->GetName() : QString(), QString::fromLatin1(c.currentName)) << c.current;
    }
}

TEST_F(CFolderSetTest, MovingABoxKeepsItsRecordAndMakesItCurrent)
{
    CFolderSet set;
    set.AddTopic(box("A"));
    set.AddTopic(box("C"));
    set.AddTopic(box("B"));
    ASSERT_EQ(names(set), (QStringList{"A", "B", "C"}));
    set.SetCurSel(1);
    // Kept as a pointer to show that MoveTopic reorders the same record rather than a copy of it.
    CTopic *c = set.GetTopic(2);

    set.MoveTopic(2, 0);
    EXPECT_EQ(names(set), (QStringList{"C", "A", "B"}));
    // The moved box becomes current, whatever was current before.
    EXPECT_EQ(set.GetCurSel(), 0);
    EXPECT_EQ(set.GetTopic(0), c);

    set.MoveTopic(0, 2);
    EXPECT_EQ(names(set), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(set.GetCurSel(), 2);

    set.SetCurSel(1);
    // Moving to the same index, moving past the end, or moving from a negative index changes
    // neither the order nor the current box.
    set.MoveTopic(1, 1);
    set.MoveTopic(0, 3);
    set.MoveTopic(-1, 0);
    EXPECT_EQ(names(set), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(set.GetCurSel(), 1);
}

TEST_F(CFolderSetTest, RemovedBoxLeavesItsOldSectionWhichLoadingIgnores)
{
    CFolderSet set;
    set.AddTopic(box("A"));
    set.AddTopic(box("C"));
    set.AddTopic(box("B"));
    set.SetCurSel(2);
    set.SaveTopics();
    // An index beyond the list is ignored.
    set.RemoveTopic(7);
    EXPECT_EQ(set.GetCount(), 3);
    // Removing B while C is current leaves index 0 current, not C's new index 1.
    set.RemoveTopic(1);
    EXPECT_EQ(set.GetCurSel(), 0);
    set.SaveTopics();
    EXPECT_EQ(stored("Tray", "Count"), 2);
    // Section 3 from the first save stays behind with C in it. Only the first Count sections are
    // read.
    EXPECT_EQ(VopaSet::instance().getString("Tray\\3", "Name"), "C");

    CFolderSet loaded;
    loaded.LoadTopics();
    EXPECT_EQ(names(loaded), (QStringList{"A", "C"}));
    // RemoveAllTopics also resets the current index to -1.
    loaded.RemoveAllTopics();
    EXPECT_EQ(loaded.GetCount(), 0);
    EXPECT_EQ(loaded.GetCurSel(), -1);
}

TEST_F(CFolderSetTest, ColourTables)
{
    CFolderSet set;
    QString name;
    COLORREF text = 1, back = 2, mark = 3;
    set.GetColorScheme(name, 6, text, back, mark);
    EXPECT_EQ(name, QStringLiteral("さわやかブルー"));
    EXPECT_EQ(text, 0xFF8080u);
    EXPECT_EQ(back, 0xC8FFFFu);
    EXPECT_EQ(mark, 0xA00000u);

    set.GetColorScheme(name, 2, text, back, mark); // the user's own, not set yet
    EXPECT_EQ(name, QStringLiteral("Mｙオリジナル２"));
    EXPECT_EQ(text, 0x000000u);
    EXPECT_EQ(back, 0xFFFFFFu);
    EXPECT_EQ(mark, 0x808080u);
    // The user's scheme 2 is read from "Original Colors\2", so a stored Back value replaces its
    // default.
    VopaSet::instance().writeInt("Original Colors\\2", "Back", 0x0000FF);
    set.GetColorScheme(name, 2, text, back, mark);
    EXPECT_EQ(back, 0x0000FFu);

    text = 1, back = 2, mark = 3;
    // An index past the table empties the name and leaves all three colours untouched; their
    // values 1, 2 and 3 still sum to 6.
    set.GetColorScheme(name, 26, text, back, mark);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(text + back + mark, 6u);

    set.GetColorScheme(name, 24, text, back, mark);
    EXPECT_EQ(name, QStringLiteral("ランダム"));
    EXPECT_NE(text, back);

    EXPECT_EQ(GetPaletteColor(2), 0xFF8000u);
    EXPECT_EQ(GetPaletteColor(26), 0xC0C0C0u);
    // With the random source fixed, index -1 asks for a palette colour chosen by the draw.
    StoreRandom::setSource([] { return 27 + 9; });
    EXPECT_EQ(GetPaletteColor(-1), 0x0066FFu);
    EXPECT_EQ(CFolderSet::GetPaletteColorName(0), QStringLiteral("緑"));
    EXPECT_EQ(CFolderSet::GetPaletteColorName(27), QStringLiteral("その他..."));
    // The palette name table ends at 27 and the return-mark table at 4. The index just past each
    // end gives an empty name.
    EXPECT_TRUE(CFolderSet::GetPaletteColorName(28).isEmpty());
    EXPECT_EQ(CFolderSet::GetReturnMarkName(2), QStringLiteral("Word型"));
    EXPECT_EQ(CFolderSet::GetReturnMarkName(4), QStringLiteral("表示しない"));
    EXPECT_TRUE(CFolderSet::GetReturnMarkName(5).isEmpty());
}

TEST_F(CFolderSetTest, RandomSchemeIsDarkOnLightOrLightOnDark)
{
    CFolderSet set;
    QString name;
    COLORREF text, back, mark;
    auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    for (int parity : {0, 1}) {
        // The parity of the first draw picks the ordering: even gives text darker than the
        // background, odd gives the reverse. The remaining draws are zeros.
        std::deque<int> draws{parity, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        drawFrom(draws);
        set.GetColorScheme(name, 24, text, back, mark);
        if (parity == 0)
            EXPECT_LT(brightness(text), brightness(back));
        else
            EXPECT_GT(brightness(text), brightness(back));
        // In both orderings the mark colour equals the text colour.
        EXPECT_EQ(text, mark);
    }
}

TEST_F(CFolderSetTest, DataFolders)
{
    CFolderSet set;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With no NewTray option, the data root is a folder under Documents, the same as the default
    // data folder.
    EXPECT_EQ(set.GetDataRoot(TRUE), documents + "/Vopa Data");
    EXPECT_EQ(set.GetDefaultDataFolder(TRUE), documents + "/Vopa Data");

    struct Case
    {
        const char *newTray, *root;
    };
    // A trailing slash is dropped from NewTray, except on "/", where dropping it would leave
    // nothing. GetDefaultDataFolder(FALSE) keeps the Documents folder whatever NewTray holds.
    for (const Case &c : {Case{"/srv/Data/", "/srv/Data"}, Case{"/srv/Data", "/srv/Data"}, Case{"/", "/"}}) {
        VopaSet::instance().writeString("Option", "NewTray", c.newTray);
        EXPECT_EQ(set.GetDataRoot(TRUE), c.root);
        EXPECT_EQ(set.GetDefaultDataFolder(FALSE), documents + "/Vopa Data");
    }

    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(set.GetAppDataFolder(), appData + "/Vopa Data");
    const QString backup = set.GetBackupFolder();
    // The backup path ends in a slash, and GetBackupFolder creates the folder.
    EXPECT_EQ(backup, appData + "/Vopa Data/Backup/");
    EXPECT_TRUE(QFileInfo(backup).isDir());
    EXPECT_TRUE(CFolderSet::GetInternetCacheFolder().isEmpty());
}

TEST_F(CFolderSetTest, CreateFolderTreeMakesEveryMissingLevel)
{
    QString deep = path("a");
    // Fourteen nested levels below "a", none of which exist yet, are created in a single call.
    for (int i = 0; i < 14; ++i)
        deep += QStringLiteral("/level%1").arg(i);
    EXPECT_TRUE(CFolderSet::CreateFolderTree(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(CFolderSet::CreateFolderTree(deep)); // already there
    writeFile(path("file"), "x");
    // A path that names a file, or lies beneath one, cannot become a folder, so the call fails.
    EXPECT_FALSE(CFolderSet::CreateFolderTree(path("file")));
    EXPECT_FALSE(CFolderSet::CreateFolderTree(path("file/below")));
}

TEST_F(CFolderSetTest, StaleTemporariesLeaveTheProgramsOwnFolders)
{
    CFolderSet set;
    const QString settings = QFileInfo(VopaSet::instance().filePath()).absolutePath();
    const QStringList folders = {settings, set.GetAppDataFolder(), set.GetBackupFolder()};
    // FILETIME counts 100-nanosecond ticks, so 3600 × 10,000,000 ticks is one hour.
    const FILETIME hourAgo = FILETIME::fromValue(FileTime::now().value() - 3600ULL * 10000000ULL);
    for (const QString &folder : folders) {
        // Both files get the same age, so only the name decides. In each of the three folders, the
        // first name is removed and the second kept.
        for (const char *name : {"/.registry.ini.vopatmp-Ab12Cd", "/.keep.ini.Ab12Cd"}) {
            writeFile(folder + name, "half");
            ASSERT_TRUE(FileAttributes::setLastWriteTime(folder + name, hourAgo));
        }
    }
    set.RemoveStaleTemporaries();
    for (const QString &folder : folders) {
        EXPECT_FALSE(QFileInfo::exists(folder + "/.registry.ini.vopatmp-Ab12Cd")) << folder.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + "/.keep.ini.Ab12Cd")) << folder.toStdString();
    }
}
