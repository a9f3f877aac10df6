/*
 * Tests CTagSet against a fake TagHost and two boxes with IDs 5 and 7, with the clock pinned so
 * that each added tag's date, and so its section name, is known in advance. The fixture registers
 * the boxes, selects the first, and gives the box set and the clock to the tag set before any test
 * runs. Tests then attach the fake host and check two things: the records persisted through
 * VopaSet, and the messages posted to the fake window. storeTag writes sections directly, so a
 * test can start from records that already exist before CTagSet loads them.
 */
#include "store/CTagSet.h"

#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "store/TagHost.h"
#include "tests/store/StoreTestSupport.h"


using namespace StoreTest;

namespace {

// One recorded PostToTagWindow call; the defaulted == lets whole lists of posts be compared with
// EXPECT_EQ.
struct Post
{
    quint64 window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Post &, const Post &) = default;
};

// A tag program that runs (window 7) or not, and can be started or not.
class FakeTagHost : public TagHost
{
public:
    // Window handle 7 while running and 0 otherwise; the tests compare TagWindow() and the window
    // of each post against these two values.
    quint64 FindTagWindow() override { return running ? 7 : 0; }
    // Counts every start attempt, whether or not it succeeds; running takes the value of
    // startable, so a program that cannot be started stays down.
    bool StartTagProgram() override
    {
        ++starts;
        running = startable;
        return startable;
    }
    // The post is recorded whatever the state, so an empty posts list means CTagSet never called
    // this; the return reports delivery only while running.
    bool PostToTagWindow(quint64 window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        posts.append({window, message, wParam, lParam});
        return running;
    }
    // Fixed cursor at (300, 200); the add test expects the stored x and y to be 292 and 192, which
    // is 8 less on each axis.
    QPoint CursorPos() override { return {300, 200}; }
    void FocusPaperView() override { ++paperFocus; }
    void FocusMainWindow() override { ++frameFocus; }

    // By default the program is already running and cannot be started.
    bool running = true;
    bool startable = false;
    int starts = 0;
    QList<Post> posts;
    int paperFocus = 0;
    int frameFocus = 0;
};

} // namespace

class CTagSetTest : public StoreFixture
{
protected:
    CTagSetTest()
    {
        addBox(boxes, "Five", "/data/Five", 5);
        addBox(boxes, "Seven", "/data/Seven", 7);
        boxes.SetCurSel(0);
        tags.SetTagBoxes(&boxes);
        // The clock captures this, so a test that advances now gives the next AddTag a new date;
        // the first tag is dated 1700000000.
        tags.SetTagClock([this] { return now; });
    }

    // A tag written by an earlier run (or by the tag program).
    static void storeTag(int date, const char *name, const char *dir, int folderId)
    {
        // The date is the section key: date 1700000000 gives section "Tag\1700000000", so two tags
        // with the same date would share one section.
        const QString section = CTagSet::TagSection(date);
        __WriteProfileInt(section, "Date", date);
        __WriteProfileInt(section, "FolderID", folderId);
        __WriteProfileString(section, "Name", QString::fromUtf8(name));
        __WriteProfileString(section, "Dir", QString::fromUtf8(dir));
    }
    static QString stored(int date, const char *key)
    {
        return VopaSet::instance().getString(CTagSet::TagSection(date), QString::fromLatin1(key), "<none>");
    }

    QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    FakeTagHost program;
    CFolderSet boxes;
    CTagSet tags;
};

TEST_F(CTagSetTest, AddingWritesTheRecordInTheKeysOrderAndTellsTheProgram)
{
    tags.AttachTagHost(&program);
    EXPECT_EQ(tags.TagWindow(), 7u);
    // The host was already running at attach, so no show message was needed.
    EXPECT_TRUE(program.posts.isEmpty()); // it was running: nothing to show

    EXPECT_TRUE(tags.AddTag("/data/Five/memo.txt", 5, 0));
    const QString section = CTagSet::TagSection(1700000000);
    EXPECT_EQ(section, "Tag\\1700000000");
    // Checks the order in which the keys were written, not only their values.
    EXPECT_EQ(VopaSet::instance().keys(section), QStringList({"Date", "FolderID", "Type", "x", "y", "Name", "Dir"}));
    EXPECT_EQ(stored(1700000000, "Name"), "memo.txt");
    EXPECT_EQ(stored(1700000000, "Dir"), "/data/Five");
    EXPECT_EQ(stored(1700000000, "FolderID"), "5");
    EXPECT_EQ(stored(1700000000, "x"), "292");
    EXPECT_EQ(stored(1700000000, "y"), "192");
    // After adding, focus returns to the paper view; frameFocus is left untouched.
    EXPECT_EQ(program.paperFocus, 1);
    // One change notice, with wParam and lParam both 0.
    EXPECT_EQ(program.posts, QList<Post>({{7, WM_VOPA_TAGCHANGED, 0, 0}}));

    // Inside a sub-box: ID 0 and the sub-box's folder.
    CTopic *five = boxes.GetTopic(0);
    // With a sub-box open, the tag records folder ID 0 and the sub-box's folder rather than the
    // box's own.
    five->SetCurrentPath("/data/Five/sub");
    five->SetSubBoxOpen(1);
    // Advancing one second gives the second tag its own section, 1700000001, so the first record
    // is not overwritten.
    now = now.addSecs(1);
    tags.AddTag("/data/Five/sub/deep.txt", 5, 0);
    EXPECT_EQ(stored(1700000001, "FolderID"), "0");
    EXPECT_EQ(stored(1700000001, "Dir"), "/data/Five/sub");
}

TEST_F(CTagSetTest, RecordsRoundTripAndLoadingTwiceDoesNotDouble)
{
    tags.AttachTagHost(&program);
    tags.AddTag("/data/Five/memo.txt", 5, 3);
    now = now.addSecs(60);
    tags.AddTag("/data/Seven/note.txt", 7, 0);

    // A fresh set reads the same stored sections; loading twice must still give 2 tags, not 4.
    CTagSet again;
    again.LoadTags();
    again.LoadTags();
    ASSERT_EQ(again.GetTags().size(), 2);
    // The tag dated 1700000000 comes before the one dated 1700000060; its Type 3 and its cursor
    // position round-trip too.
    const CTagSet::TAGDATA &first = again.GetTags()[0];
    EXPECT_EQ(first.Name, "memo.txt");
    EXPECT_EQ(first.Dir, "/data/Five");
    EXPECT_EQ(first.FolderID, 5);
    EXPECT_EQ(first.Type, 3);
    EXPECT_EQ(first.Date, 1700000000);
    EXPECT_EQ(first.x, 292);
    EXPECT_EQ(first.y, 192);
    EXPECT_EQ(again.GetTags()[1].Date, 1700000060);
}

TEST_F(CTagSetTest, AtMostTwoHundredTagsLoad)
{
    {
        // All 250 writes are made inside one VopaSet::Batch scope, which closes before LoadTags
        // runs.
        VopaSet::Batch batch;
        for (int i = 0; i < 250; ++i)
            storeTag(1000 + i, "p.txt", "/data/Five", 5);
    }
    tags.LoadTags();
    ASSERT_EQ(tags.GetTags().size(), CTagSet::kMaxTags);
    // The 200 earliest dates (1000 to 1199) are kept, and the last 50 are not loaded.
    EXPECT_EQ(tags.GetTags().first().Date, 1000);
    EXPECT_EQ(tags.GetTags().last().Date, 1199);
}

TEST_F(CTagSetTest, MovingLoadsFirstAndRewritesEveryTagOfTheName)
{
    // The tag dated 100 was made inside a sub-box (ID 0); the move still gives it the target box's
    // ID.
    storeTag(100, "memo.txt", "/data/Five/sub", 0);
    storeTag(200, "memo.txt", "/data/Five", 5);
    storeTag(300, "other.txt", "/data/Five", 5);
    // No LoadTags call is made here: MoveTags must read the stored records itself.
    tags.AttachTagHost(&program);

    // To a box by ID: that ID, even from a sub-box, and the box's folder.
    tags.MoveTags("/data/Seven/memo.txt", 7);
    EXPECT_EQ(stored(100, "FolderID"), "7");
    EXPECT_EQ(stored(100, "Dir"), "/data/Seven");
    EXPECT_EQ(stored(200, "Dir"), "/data/Seven");
    EXPECT_EQ(stored(300, "Dir"), "/data/Five");
    EXPECT_EQ(program.frameFocus, 1);
    // The expected wParam, 100, equals the date of the earliest tag of that name; the main window,
    // not the paper view, gets focus.
    EXPECT_EQ(program.posts, QList<Post>({{7, WM_VOPA_TAGCHANGED, 100, 0}}));

    // A new name with ID -1 and a folder.
    tags.MoveTags("/elsewhere/renamed.txt", -1, "/data/Seven/memo.txt", "/elsewhere");
    EXPECT_EQ(stored(200, "Name"), "renamed.txt");
    EXPECT_EQ(stored(200, "FolderID"), "-1");
    EXPECT_EQ(stored(200, "Dir"), "/elsewhere");

    // Nothing of the name: no message.
    program.posts.clear();
    // No tag has this name, so no notice is posted.
    tags.MoveTags("/data/Five/none.txt", 5);
    EXPECT_TRUE(program.posts.isEmpty());
}

TEST_F(CTagSetTest, TagsFollowOnlyFilesThatReallyMoved)
{
    storeTag(100, "moved.txt", "/data/Five", 5);
    storeTag(200, "copied.txt", "/data/Five", 5);
    storeTag(300, "failed.txt", "/data/Five", 5);
    using S = FileOps::Status;
    // Only the Done result updates a tag, taking the target's new name "moved (2).txt", its folder
    // and box ID 7; copied.txt is absent from the list and the Failed result changes nothing.
    tags.FollowMovedPapers({{"/data/Five/moved.txt", "/data/Seven/moved (2).txt", S::Done, {}},
                            {"/data/Five/failed.txt", {}, S::Failed, "busy"}},
                           7);
    EXPECT_EQ(stored(100, "Name"), "moved (2).txt");
    EXPECT_EQ(stored(100, "Dir"), "/data/Seven");
    EXPECT_EQ(stored(100, "FolderID"), "7");
    EXPECT_EQ(stored(200, "Dir"), "/data/Five");
    EXPECT_EQ(stored(300, "Name"), "failed.txt");
    EXPECT_EQ(stored(300, "Dir"), "/data/Five");
}

TEST_F(CTagSetTest, DeletingTakesOnlyTheTagsOfThatBox)
{
    storeTag(100, "memo.txt", "/data/Five", 5);
    storeTag(200, "memo.txt", "/data/Seven", 7);
    tags.AttachTagHost(&program);
    tags.LoadTags();
    // Only the tag of box 5 goes, from storage and from the loaded list; the same name in box 7
    // stays.
    tags.DeleteTagsOf("/data/Five/memo.txt", 5);
    EXPECT_FALSE(VopaSet::instance().hasSection(CTagSet::TagSection(100)));
    EXPECT_TRUE(VopaSet::instance().hasSection(CTagSet::TagSection(200)));
    ASSERT_EQ(tags.GetTags().size(), 1);
    EXPECT_EQ(tags.GetTags()[0].FolderID, 7);
    EXPECT_EQ(program.posts, QList<Post>({{7, WM_VOPA_TAGCHANGED, 0, 0}}));
}

TEST_F(CTagSetTest, LabelNoticesGoOnlyForTaggedPapers)
{
    storeTag(100, "memo.txt", "/data/Five", 5);
    tags.AttachTagHost(&program);
    // An untagged path posts nothing; a tagged one posts one change notice with wParam 0 and a
    // non-zero lParam.
    tags.NotifyTagChanged("/data/Five/plain.txt");
    EXPECT_TRUE(program.posts.isEmpty());
    tags.NotifyTagChanged("/data/Five/memo.txt");
    ASSERT_EQ(program.posts.size(), 1);
    EXPECT_EQ(program.posts[0].message, WM_VOPA_TAGCHANGED);
    EXPECT_EQ(program.posts[0].wParam, 0u);
    EXPECT_NE(program.posts[0].lParam, 0);
}

TEST_F(CTagSetTest, WithoutTheTagProgramTheRecordsAreKeptQuietly)
{
    // The program is neither running nor startable, so attaching tries exactly one start and
    // leaves TagWindow at 0.
    program.running = false;
    tags.AttachTagHost(&program);
    EXPECT_EQ(program.starts, 1);
    EXPECT_EQ(tags.TagWindow(), 0u);

    // AddTag still succeeds and stores the record even though nothing can be told of it.
    EXPECT_TRUE(tags.AddTag("/data/Five/memo.txt", 5, 0));
    tags.ShowTags();
    tags.NotifyTagsChanged();
    EXPECT_TRUE(program.posts.isEmpty());
    EXPECT_EQ(stored(1700000000, "Name"), "memo.txt");
    // Every post looked for the program again.
    EXPECT_EQ(program.starts, 4);

    // Started at attach time, the program is asked to show its tags.
    FakeTagHost startable;
    startable.running = false;
    startable.startable = true;
    CTagSet other;
    other.AttachTagHost(&startable);
    // A program that was started during attach, rather than found running, receives
    // WM_VOPA_TAGSHOW.
    EXPECT_EQ(startable.posts, QList<Post>({{7, WM_VOPA_TAGSHOW, 0, 0}}));
}
