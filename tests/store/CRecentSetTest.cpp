/*
 * Drives CRecentSet, the nine-entry list of recently used papers in the "Recent" settings section.
 * The fixture holds boxes Work (ID 11) and Home (ID 22). Entry i is stored as key i for the file
 * name, iD for the box ID and iP for the folder, and seed writes these keys directly to stand for
 * changes made elsewhere. Each test checks what the calls wrote back, how entries are matched by
 * name and box, where an entry opens from, and how menu command numbers are mapped and
 * bounds-checked.
 */
#include "store/CRecentSet.h"

#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

#include <climits>

using namespace StoreTest;

namespace {

const QString kSection = QStringLiteral("Recent");

struct Seed
{
    const char *name;
    const char *folder;
    int id;
};

} // namespace

class CRecentSetTest : public StoreFixture
{
protected:
    // Work is current. The recent set is linked to the boxes so that box IDs can be turned into
    // folders and names.
    CRecentSetTest()
    {
        addBox(boxes, "Work", "/data/Work", 11);
        addBox(boxes, "Home", "/data/Home", 22);
        boxes.SetCurSel(0);
        recent.SetRecentBoxes(&boxes);
    }

    // Writes the section as another program would.
    static void seed(std::initializer_list<Seed> entries)
    {
        int i = 0;
        for (const Seed &e : entries) {
            __WriteProfileString(kSection, QString::number(i), QString::fromUtf8(e.name));
            __WriteProfileInt(kSection, QString::number(i) + "D", e.id);
            __WriteProfileString(kSection, QString::number(i) + "P", QString::fromUtf8(e.folder));
            ++i;
        }
    }
    // The names of the nine entries as stored.
    static QStringList storedNames()
    {
        QStringList names;
        for (int i = 0; i < CRecentSet::kEntries; ++i)
            names.append(VopaSet::instance().getString(kSection, QString::number(i), "<none>"));
        return names;
    }
    static int storedID(int i) { return VopaSet::instance().getInt(kSection, QString::number(i) + "D", -99); }
    static QString storedFolder(int i) { return VopaSet::instance().getString(kSection, QString::number(i) + "P"); }
    // Entry 0 has command kFirstCommand, the same command start mode 1 yields.
    static int id(int entry) { return CRecentSet::kFirstCommand + entry; }

    CFolderSet boxes;
    CRecentSet recent;
};

TEST_F(CRecentSetTest, AddingPutsOnTopRereadsTheSectionAndWritesAllNine)
{
    recent.AddRecent("/data/Work/a.txt", 11);
    // Another program changes the section in between: the next add sees it.
    __WriteProfileString(kSection, "0", "fromDadided.txt");
    __WriteProfileInt(kSection, "0D", -1);
    __WriteProfileString(kSection, "0P", "/data/Capture");
    recent.AddRecent("/data/Home/b.txt", 22);
    // The reread list held only the outside entry, because a.txt had been overwritten. So b.txt
    // goes on top of it and the rest stay blank.
    EXPECT_EQ(storedNames(), QStringList({"b.txt", "fromDadided.txt", "", "", "", "", "", "", ""}));
    EXPECT_EQ(storedID(0), 22);
    EXPECT_EQ(storedFolder(0), "/data/Home");
    EXPECT_EQ(storedID(1), -1);
    EXPECT_EQ(storedFolder(1), "/data/Capture");
    // Unused entries are written with box ID -1.
    EXPECT_EQ(storedID(8), -1);

    // A tenth distinct paper drops the oldest.
    for (int i = 0; i < 9; ++i)
        recent.AddRecent(QStringLiteral("/data/Work/p%1.txt").arg(i), 11);
    EXPECT_EQ(storedNames(),
              QStringList({"p8.txt", "p7.txt", "p6.txt", "p5.txt", "p4.txt", "p3.txt", "p2.txt", "p1.txt", "p0.txt"}));
}

TEST_F(CRecentSetTest, SavingTheTopPaperAgainWritesNothing)
{
    seed({{"memo.txt", "/data/Work", 11}, {"old.txt", "/data/Work", 11}});
    const QByteArray before = readFile(VopaSet::instance().filePath());
    // The name matches the top entry, so the file stays byte for byte the same, even though the
    // box and folder differ.
    recent.AddRecent("/data/Home/memo.txt", 22);
    EXPECT_EQ(readFile(VopaSet::instance().filePath()), before);

    // An older entry saved again moves to the top with its new place.
    recent.AddRecent("/data/Home/old.txt", 22);
    EXPECT_EQ(storedNames().mid(0, 3), QStringList({"old.txt", "memo.txt", ""}));
    EXPECT_EQ(storedFolder(0), "/data/Home");
}

TEST_F(CRecentSetTest, RenamingReplacesTheEntryEvenOnTop)
{
    seed({{"old.txt", "/data/Work", 11}, {"other.txt", "/data/Work", 11}});
    // The third argument is the old path. Its entry is replaced by the new name and put on top,
    // even when it was already there.
    recent.AddRecent("/data/Work/new.txt", 11, "/data/Work/old.txt");
    EXPECT_EQ(storedNames().mid(0, 3), QStringList({"new.txt", "other.txt", ""}));

    recent.AddRecent("/data/Work/newer.txt", 11, "/data/Work/other.txt");
    EXPECT_EQ(storedNames().mid(0, 3), QStringList({"newer.txt", "new.txt", ""}));
}

TEST_F(CRecentSetTest, ClearedEntriesOfADeletedBoxCloseUpOnTheNextAdd)
{
    seed({{"a", "/data/Work", 11},
          {"b", "/data/Home", 22},
          {"c", "/data/Work", 11},
          {"d", "/data/Home", 22},
          {"e", "/data/Work", 11},
          {"f", "/data/Work", 11},
          {"g", "/data/Work", 11},
          {"h", "/data/Work", 11},
          {"i", "/data/Work", 11}});
    // Entries of box 22 are blanked in place; their slots are left empty rather than closed up.
    recent.RemoveRecentOfBox(22);
    EXPECT_EQ(storedNames(), QStringList({"a", "", "c", "", "e", "f", "g", "h", "i"}));
    EXPECT_EQ(storedID(1), -1);
    EXPECT_EQ(storedFolder(1), "");

    recent.AddRecent("/data/Work/new", 11);
    // The add closes up both gaps, so the list ends with one blank entry.
    EXPECT_EQ(storedNames(), QStringList({"new", "a", "c", "e", "f", "g", "h", "i", ""}));
    EXPECT_EQ(storedID(8), -1);
}

TEST_F(CRecentSetTest, RemovingMovesTheLaterEntriesUp)
{
    seed({{"a", "/x", 11}, {"b", "/x", 11}, {"c", "/x", 11}, {"d", "/x", 11}, {"e", "/x", 11},
          {"f", "/x", 11}, {"g", "/x", 11}, {"h", "/x", 11}, {"i", "/x", 22}});
    // Entry i moves up with its own ID 22, and the freed last slot gets ID -1.
    recent.RemoveRecent("/x/h", 11);
    EXPECT_EQ(storedNames(), QStringList({"a", "b", "c", "d", "e", "f", "g", "i", ""}));
    EXPECT_EQ(storedID(7), 22);
    EXPECT_EQ(storedID(8), -1);
    // Name and box must both match.
    recent.RemoveRecent("/x/a", 22);
    EXPECT_EQ(storedNames()[0], "a");
}

TEST_F(CRecentSetTest, OpeningFollowsTheBoxAndRemovesWhatCannotOpen)
{
    boxes.GetTopic(0)->SetPath("/moved/Work");
    seed({{"memo.txt", "/data/Work", 11}, {"lost.txt", "/data/Gone", 99}, {"sub.txt", "/data/Work/sub", 0}});
    QStringList opened;
    const auto opener = [&](const QString &path) {
        opened.append(path);
        // Returning FALSE stands for a paper the opener could not open.
        return path.endsWith("lost.txt") ? FALSE : TRUE;
    };
    // The box's folder changed: the entry follows it.
    EXPECT_TRUE(recent.OpenRecent(id(0), opener));
    // An entry of a sub-box (ID 0) opens from its stored folder.
    EXPECT_TRUE(recent.OpenRecent(id(2), opener));
    // A paper that cannot be opened loses its entry.
    QString error;
    EXPECT_FALSE(recent.OpenRecent(id(1), opener, &error));
    // For ID 11, the box's new path replaces the stored /data/Work. ID 0 and the unknown ID 99 use
    // the stored folder.
    EXPECT_EQ(opened, QStringList({"/moved/Work/memo.txt", "/data/Work/sub/sub.txt", "/data/Gone/lost.txt"}));
    // The entry for lost.txt is removed, and sub.txt moves up into its slot.
    EXPECT_EQ(storedNames().mid(0, 3), QStringList({"memo.txt", "sub.txt", ""}));
    // A failure reported by the opener leaves the error text empty.
    EXPECT_TRUE(error.isEmpty());

    // Outside the menu's range and empty entries open nothing.
    EXPECT_FALSE(recent.OpenRecent(id(-1), opener));
    EXPECT_FALSE(recent.OpenRecent(id(9), opener));
    // Entry 5 is empty, so the opener is never called for it.
    EXPECT_FALSE(recent.OpenRecent(id(5), opener));
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(CRecentSetTest, ASubBoxEntryOpensFromItsFolderWhenOlderSettingsGaveABoxIdZero)
{
    VopaSet &s = VopaSet::instance();
    s.writeInt("Tray", "Count", 1);
    s.writeString("Tray\\1", "Name", "Old");
    s.writeString("Tray\\1", "Path", "/data/Old");
    s.writeInt("Tray\\1", "ID", 0);
    CFolderSet older;
    // This box was stored with ID 0. The open below must not treat an entry's ID 0 as this box and
    // use /data/Old.
    ASSERT_TRUE(older.LoadTopics());
    recent.SetRecentBoxes(&older);
    seed({{"sub.txt", "/data/Work/sub", 0}});

    QStringList opened;
    EXPECT_TRUE(recent.OpenRecent(id(0), [&](const QString &path) {
        opened.append(path);
        return TRUE;
    }));
    EXPECT_EQ(opened, QStringList{"/data/Work/sub/sub.txt"});
    QString name, place;
    ASSERT_TRUE(recent.GetRecentMenuText(id(0), name, place));
    // The place shown for such an entry is the last component of its folder.
    EXPECT_EQ(place, "sub");
}

TEST_F(CRecentSetTest, NumbersFromOutsideAreRangeCheckedBeforeAnyArithmetic)
{
    struct Case
    {
        int mode;
        int command; // 0: no recent paper
    };
    // Start modes 1 to 9 map to consecutive commands, mode plus 33084. For INT_MAX − 33083, adding
    // 33084 would pass INT_MAX, so the range check must come before the addition.
    const Case cases[] = {
        {0, 0}, {1, 33085}, {9, 33093}, {10, 0}, {-1, 0}, {INT_MAX, 0}, {INT_MIN, 0}, {INT_MAX - 33083, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CRecentSet::CommandOfStartMode(c.mode), c.command) << c.mode;

    seed({{"memo.txt", "/data/Work", 11}});
    int opened = 0;
    // None of these is one of the nine commands, including the neighbours 33084 and 33094. Each is
    // refused before the opener runs, and the entry is kept.
    for (const int command : {INT_MIN, INT_MIN + 1, -33085, -1, 33084, 33094, INT_MAX - 1, INT_MAX}) {
        EXPECT_EQ(CRecentSet::EntryOf(command), -1) << command;
        EXPECT_FALSE(recent.OpenRecent(command, [&](const QString &) { return ++opened, TRUE; })) << command;
        QString name, place;
        EXPECT_FALSE(recent.GetRecentMenuText(command, name, place)) << command;
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(storedNames()[0], "memo.txt");
    EXPECT_TRUE(recent.OpenRecent(CRecentSet::CommandOfStartMode(1), [&](const QString &) { return ++opened, TRUE; }));
    EXPECT_EQ(opened, 1);
}

TEST_F(CRecentSetTest, LongPathsOpenAndOnlyWhatTheSystemCannotNameIsRefused)
{
    // Far beyond the 130 characters the Windows program allowed.
    const QString deep = "/data/" + QString(80, u'ｄ') + "/" + QString(60, u'e');
    const QString longName = QString(250, u'n') + ".txt";
    // Writes box ID -1 for entry 0; its name and folder are replaced next.
    seed({{"", "", -1}});
    __WriteProfileString(kSection, "0", longName);
    __WriteProfileString(kSection, "0P", deep);
    __WriteProfileString(kSection, "1", QString(300, u'x') + ".txt"); // a name of more than 255 bytes
    __WriteProfileString(kSection, "1P", "/data");
    __WriteProfileInt(kSection, "1D", -1);
    QStringList opened;
    const auto opener = [&](const QString &path) {
        opened.append(path);
        return TRUE;
    };
    EXPECT_TRUE(recent.OpenRecent(id(0), opener));
    EXPECT_EQ(opened, QStringList({deep + "/" + longName}));

    QString error;
    EXPECT_FALSE(recent.OpenRecent(id(1), opener, &error));
    EXPECT_EQ(opened.size(), 1);
    // The refusal sets the error to the string-table text and clears the entry.
    EXPECT_EQ(error, LoadString(61314));
    EXPECT_EQ(storedNames()[1], "");
}

TEST_F(CRecentSetTest, InsideASubBoxTheTopEntryGetsBoxIDZero)
{
    CTopic *work = boxes.GetTopic(0);
    work->SetCurrentPath("/data/Work/sub");
    work->SetSubBoxOpen(1);
    recent.AddRecent("/data/Work/sub/in.txt", 11);
    // With a sub-box open, the entry records ID 0 and the sub-box folder instead of box 11 and the
    // box path.
    EXPECT_EQ(storedID(0), 0);
    EXPECT_EQ(storedFolder(0), "/data/Work/sub");
}

TEST_F(CRecentSetTest, MenuTexts)
{
    addBox(boxes, "Tmp", "/data/Scratch", 33, CTopic::Temporary);
    seed({{"memo.txt", "/data/Work", 11},
          {"page.html", "/a/b", 77},
          {"short.TXT", "/a", -1},
          {"tmp.txt", "/data/Scratch", 33}});
    QString name, place;
    // The place is the box name for a known box, the last folder component for an unknown ID, and
    // the whole folder for ID -1. A .txt extension is dropped whatever its case, while .html is
    // kept.
    ASSERT_TRUE(recent.GetRecentMenuText(id(0), name, place));
    EXPECT_EQ(name, "memo");
    EXPECT_EQ(place, "Work");
    ASSERT_TRUE(recent.GetRecentMenuText(id(1), name, place));
    EXPECT_EQ(name, "page.html");
    EXPECT_EQ(place, "b");
    ASSERT_TRUE(recent.GetRecentMenuText(id(2), name, place));
    EXPECT_EQ(name, "short");
    EXPECT_EQ(place, "/a");
    // A temporary box shows its folder instead of its name.
    ASSERT_TRUE(recent.GetRecentMenuText(id(3), name, place));
    EXPECT_EQ(place, "Scratch");
    EXPECT_FALSE(recent.GetRecentMenuText(id(4), name, place));

    bool enabled = false;
    // Item text is the 1-based number as an accelerator, then the name, a tab and the place in
    // brackets. An empty entry gives only its number and is disabled.
    EXPECT_EQ(recent.RecentMenuItemText(id(0), &enabled), "&1 memo\t[Work]");
    EXPECT_TRUE(enabled);
    EXPECT_EQ(recent.RecentMenuItemText(id(8), &enabled), "&9 ");
    EXPECT_FALSE(enabled);
}

TEST_F(CRecentSetTest, EntriesFollowOnlyFilesThatReallyMoved)
{
    seed({{"a.txt", "/data/Work", 11}, {"b.txt", "/data/Work", 11}, {"c.txt", "/data/Work", 11},
          {"d.txt", "/data/Work", 11}});
    using S = FileOps::Status;
    const QList<FileOps::Result> results = {
        {"/data/Work/b.txt", "/data/Home/b.txt", S::Done, {}},
        {"/data/Work/c.txt", {}, S::Failed, "refused"},
        {"/data/Work/d.txt", {}, S::Skipped, {}},
        // A name that was taken gave the file a numbered name.
        {"/data/Work/a.txt", "/data/Home/a (2).txt", S::Done, {}},
    };
    // Only Done results are followed, each to its target name and folder with box 22, and moved to
    // the top. Because b is followed first and then a, a (2).txt ends up first. The Failed and
    // Skipped papers keep box 11 and /data/Work.
    recent.FollowMovedPapers(results, 22);
    EXPECT_EQ(storedNames().mid(0, 5), QStringList({"a (2).txt", "b.txt", "c.txt", "d.txt", ""}));
    EXPECT_EQ(storedID(0), 22);
    EXPECT_EQ(storedFolder(1), "/data/Home");
    EXPECT_EQ(storedFolder(2), "/data/Work");
    EXPECT_EQ(storedID(2), 11);

    // Into a plain folder: ID -1 and that folder.
    recent.FollowMovedPapers({{"/data/Work/c.txt", "/elsewhere/c.txt", S::Done, {}}}, -1);
    EXPECT_EQ(storedNames()[0], "c.txt");
    EXPECT_EQ(storedID(0), -1);
    EXPECT_EQ(storedFolder(0), "/elsewhere");
}
