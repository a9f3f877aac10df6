/*
 * Tests that recent entries, tag sections and labels follow a paper only when the move really put
 * it in the target. The fixture makes boxes From (ID 5) and To (ID 7), papers a.txt and b.txt in
 * From with labels 2 and 3, a file already named b.txt in To, recent entries, and tag sections
 * keyed by date 100 for a and 200 for b. After MoveOrCopyPapers reports a result per paper, each
 * record set reads those results through FollowMovedPapers with the target box ID.
 */
#include "platform/VopaSet.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "store/CRecentSet.h"
#include "store/CTagSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

using namespace StoreTest;

// The records of papers (recent entries, tags, labels) after
// a real file operation in which one paper moved and one could not.
class MovedRecordsTest : public StoreFixture
{
protected:
    MovedRecordsTest()
    {
        QDir().mkpath(from());
        QDir().mkpath(to());
        addBox(boxes, "From", from(), 5);
        addBox(boxes, "To", to(), 7);
        boxes.SetCurSel(0);
        recent.SetRecentBoxes(&boxes);
        tags.SetTagBoxes(&boxes);
        makeFile(from() + "/a.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00", "a");
        makeFile(from() + "/b.txt", "2024-01-01T09:00:00", "2024-01-02T09:00:00", "b");
        // Takes b's name in To, so only a can move.
        writeFile(to() + "/b.txt", "taken");
        files.Reload(from());
        files.WriteLabel(from() + "/a.txt", 2);
        files.WriteLabel(from() + "/b.txt", 3);
        // b is added first and a last, so a is recent entry 0 and b entry 1.
        recent.AddRecent(from() + "/b.txt", 5);
        recent.AddRecent(from() + "/a.txt", 5);
        for (const char *name : {"a.txt", "b.txt"}) {
            const int date = name[0] == 'a' ? 100 : 200;
            __WriteProfileInt(CTagSet::TagSection(date), "Date", date);
            __WriteProfileInt(CTagSet::TagSection(date), "FolderID", 5);
            __WriteProfileString(CTagSet::TagSection(date), "Name", name);
            __WriteProfileString(CTagSet::TagSection(date), "Dir", from());
        }
    }

    QString from() const { return path("From"); }
    QString to() const { return path("To"); }

    CFolderSet boxes;
    CFileSet files;
    CRecentSet recent;
    CTagSet tags;
};

TEST_F(MovedRecordsTest, OnlyThePaperThatMovedTakesItsRecordsAlong)
{
    QList<FileOps::Result> results;
    // b's name is taken in the target and no one agrees to replace it.
    EXPECT_FALSE(files.MoveOrCopyPapers({from() + "/a.txt", from() + "/b.txt"}, {to()}, FALSE, FALSE, &results));
    ASSERT_EQ(results.size(), 2);
    // Both sets read the same results; a paper whose result shows no move keeps its folder and box
    // ID 5.
    recent.FollowMovedPapers(results, 7);
    tags.FollowMovedPapers(results, 7);

    EXPECT_EQ(recent.RecentName(0), "a.txt");
    EXPECT_EQ(recent.RecentFolder(0), to());
    EXPECT_EQ(recent.RecentBoxID(0), 7);
    EXPECT_EQ(recent.RecentName(1), "b.txt");
    EXPECT_EQ(recent.RecentFolder(1), from());
    EXPECT_EQ(recent.RecentBoxID(1), 5);

    EXPECT_EQ(VopaSet::instance().getString(CTagSet::TagSection(100), "Dir"), to());
    EXPECT_EQ(VopaSet::instance().getString(CTagSet::TagSection(200), "Dir"), from());

    // The label went with a, b keeps its own in From, and the file already in To has none.
    EXPECT_EQ(files.ReadLabel(to() + "/a.txt", nullptr), 2);
    EXPECT_EQ(files.ReadLabel(from() + "/b.txt", nullptr), 3);
    EXPECT_EQ(files.ReadLabel(to() + "/b.txt", nullptr), 0);
}

TEST_F(MovedRecordsTest, AMoveThatFailsMovesNoRecord)
{
    QList<FileOps::Result> results;
    // The target folder does not exist, so the move fails and every record stays in From.
    EXPECT_FALSE(files.MoveOrCopyPapers({from() + "/a.txt"}, {path("missing")}, FALSE, FALSE, &results));
    recent.FollowMovedPapers(results, 7);
    tags.FollowMovedPapers(results, 7);
    EXPECT_EQ(recent.RecentFolder(0), from());
    EXPECT_EQ(VopaSet::instance().getString(CTagSet::TagSection(100), "Dir"), from());
}
