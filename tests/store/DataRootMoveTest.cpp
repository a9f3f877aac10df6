// The data root's change: the update folder of the old root moves into the
// new one first, and only a move that was done re-points the boxes and the
// fixed-phrase file that lay in it; a failed one changes no record.

#include "store/DataRootMove.h"

#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace StoreTest;

namespace {

// Builds an old root whose Rennowdate folder holds update.txt and a box folder "inside", next to a
// box outside it; the saved boxes and the TeikeiFile option both point inside that folder.
class DataRootMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings file lives in the temporary directory, so each test reads and writes its
        // own box records and option.
        VopaSet::useFile(path("registry.ini"));
        QDir().mkpath(path("old/Rennowdate/inside"));
        writeFile(path("old/Rennowdate/update.txt"), "20240501");
        QDir().mkpath(path("old/Box"));
        addBox(boxes, "Box", path("old/Box"), 1000);
        addBox(boxes, "Inside", path("old/Rennowdate/inside"), 1001);
        // Saving first lets storedPaths compare what Move wrote against what was there before.
        boxes.SaveTopics();
        __WriteProfileString("Option", "TeikeiFile", path("old/Rennowdate/inside"));
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QString teikei() const
    {
        QString value;
        __GetProfileString("Option", "TeikeiFile", value);
        return value;
    }
    // Reloads into a new CFolderSet, so it reports the saved paths, not the in-memory ones.
    QStringList storedPaths() const
    {
        CFolderSet stored;
        stored.LoadTopics();
        QStringList paths;
        for (int i = 0; i < stored.GetCount(); ++i)
            paths << stored.GetTopic(i)->GetPath();
        return paths;
    }

    QTemporaryDir dir;
    CFolderSet boxes;
};

} // namespace

TEST_F(DataRootMoveTest, TheFolderMovesFirstAndWhatLayInItFollows)
{
    const DataRootMove::Outcome outcome = DataRootMove::Move(boxes, path("old"), path("new/root"), {});
    EXPECT_TRUE(outcome.moved);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.movedTo, path("new/root/Rennowdate"));
    EXPECT_EQ(readFile(path("new/root/Rennowdate/update.txt")), "20240501");
    EXPECT_FALSE(QDir(path("old/Rennowdate")).exists());
    // Only the box that lay under Rennowdate is re-pointed; "old/Box" keeps its path.
    EXPECT_EQ(storedPaths(), (QStringList{path("old/Box"), path("new/root/Rennowdate/inside")}));
    EXPECT_EQ(teikei(), path("new/root/Rennowdate/inside"));
}

TEST_F(DataRootMoveTest, ATakenNameInTheNewRootGetsANumber)
{
    QDir().mkpath(path("new/Rennowdate"));
    writeFile(path("new/Rennowdate/someone.txt"), "kept");
    // "new/Rennowdate" is taken, so the folder lands as "Rennowdate (2)" and the existing content
    // is left as it was.
    const DataRootMove::Outcome outcome = DataRootMove::Move(boxes, path("old"), path("new"), {});
    EXPECT_TRUE(outcome.moved);
    EXPECT_EQ(outcome.movedTo, path("new/Rennowdate (2)"));
    EXPECT_EQ(readFile(path("new/Rennowdate/someone.txt")), "kept");
    EXPECT_EQ(storedPaths().value(1), path("new/Rennowdate (2)/inside"));
}

TEST_F(DataRootMoveTest, AFailedMoveChangesNoRecordAndSaysWhy)
{
    // A file stands where the new root would be.
    writeFile(path("blocked"), "a file");
    // A plain file where a folder is needed makes the move fail.
    const DataRootMove::Outcome outcome = DataRootMove::Move(boxes, path("old"), path("blocked/root"), {});
    EXPECT_FALSE(outcome.moved);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.error.isEmpty());
    // movedFrom is filled in even on failure, and the error text is not empty.
    EXPECT_EQ(outcome.movedFrom, path("old/Rennowdate"));
    EXPECT_TRUE(QDir(path("old/Rennowdate/inside")).exists());
    EXPECT_EQ(storedPaths(), (QStringList{path("old/Box"), path("old/Rennowdate/inside")}));
    // Neither the in-memory box nor the saved record is re-pointed.
    EXPECT_EQ(boxes.GetTopic(1)->GetPath(), path("old/Rennowdate/inside"));
    EXPECT_EQ(teikei(), path("old/Rennowdate/inside"));
}

TEST_F(DataRootMoveTest, NothingToMoveIsNoFailure)
{
    // "elsewhere" holds no Rennowdate: the move is neither done nor failed, and the new root is
    // never created.
    const DataRootMove::Outcome outcome = DataRootMove::Move(boxes, path("elsewhere"), path("new"), {});
    EXPECT_FALSE(outcome.moved);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(QDir(path("new")).exists());
    // Paths compare by whole components.
    EXPECT_EQ(DataRootMove::Repointed("/a/Rennowdate2/x", "/a/Rennowdate", "/b/Rennowdate"), QString());
    // A trailing slash still matches, and a path equal to the old folder maps to the new folder
    // itself.
    EXPECT_EQ(DataRootMove::Repointed("/a/Rennowdate/", "/a/Rennowdate", "/b/R"), QStringLiteral("/b/R"));
}
