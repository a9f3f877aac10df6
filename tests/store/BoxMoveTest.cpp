#include "store/BoxMove.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "platform/WorkUnderWay.h"
#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TestWait.h"

#include <QDir>

using namespace StoreTest;

TEST(BoxMoveRows, TheListLeavesOutTheCurrentBox)
{
    // Boxes A, B, C with B current: rows A, C.
    EXPECT_EQ(BoxMove::BoxOfRow(0, 1), 0);
    EXPECT_EQ(BoxMove::BoxOfRow(1, 1), 2);
    // The first box current: every row one further on.
    EXPECT_EQ(BoxMove::BoxOfRow(0, 0), 1);
    // The last box current: rows are boxes.
    EXPECT_EQ(BoxMove::BoxOfRow(1, 2), 1);
}

namespace {

// Boxes A, B, C (C's folder inside B's), D, and the trash box, saved in a
// temporary folder of their own.
class BoxWorld
{
public:
    BoxWorld()
    {
        VopaSet::useFile(path("registry.ini"));
        const char *names[] = {"A", "B", "B/C", "D"};
        int id = 1000;
        for (const char *name : names) {
            QDir().mkpath(path(name));
            writeFile(path(QString::fromLatin1(name) + "/paper.txt"), name);
            CTopic topic;
            topic.SetName(QString::fromLatin1(name).section('/', -1));
            topic.SetPath(path(name));
            topic.SetID(id++);
            boxes.AddTopic(topic);
            if (boxes.GetCount() > 1)
                boxes.MoveTopic(1, boxes.GetCount() - 1); // keep the order above
        }
        QDir().mkpath(path("trash"));
        writeFile(path("trash/paper.txt"), "trash");
        addBox(boxes, "ゴミ箱", path("trash"), 2000, CTopic::Trash);
        boxes.SaveTopics();
        boxes.SetCurSel(0);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < boxes.GetCount(); ++i)
            out.append(boxes.GetTopic(i)->GetName());
        return out;
    }
    QStringList savedNames() const
    {
        CFolderSet saved;
        saved.LoadTopics();
        QStringList out;
        for (int i = 0; i < saved.GetCount(); ++i)
            out.append(saved.GetTopic(i)->GetName());
        return out;
    }

    QTemporaryDir dir;
    CFolderSet boxes;
};

class BoxMoveTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return world.path(name); }
    QStringList names() const { return world.names(); }
    QStringList savedNames() const { return world.savedNames(); }

    BoxWorld world;
    CFolderSet &boxes = world.boxes;
};

} // namespace

TEST_F(BoxMoveTest, EdgeCasesOfTheMove)
{
    ASSERT_EQ(names(), (QStringList{"A", "B", "C", "D", "ゴミ箱"}));
    ASSERT_EQ(savedNames(), names());
    struct Case
    {
        const char *what;
        int source, target;
        bool moved;
        int refusal; // 0: none, or why
        const char *boxesAfter;
        const char *folderAfter; // where the source folder is afterwards
    };
    const Case cases[] = {
        {"first box into the last ordinary box", 0, 3, true, 0, "B C D ゴミ箱", "D/A"},
        {"the trash box cannot become a sub-box", 4, 0, false, IDS_TRASH_NOT_SUB_BOX, "A B C D ゴミ箱", "trash"},
        {"a box into a box inside its own folder", 1, 2, false, IDS_TARGET_INSIDE_BOX, "A B C D ゴミ箱", "B"},
        {"a box into itself", 1, 1, false, 0, "A B C D ゴミ箱", "B"},
        {"a box inside another into the trash box", 2, 4, true, 0, "A B D ゴミ箱", "trash/C"},
        {"the last ordinary box into the first", 3, 0, true, 0, "A B C ゴミ箱", "A/D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BoxWorld fresh; // each case from the same start
        QString movedTo, error;
        const BOOL moved = BoxMove::MoveIntoBox(fresh.boxes, c.source, c.target, {}, &movedTo, &error);
        EXPECT_EQ(bool(moved), c.moved);
        EXPECT_EQ(error, c.refusal ? LoadString(c.refusal) : QString());
        const QString after = fresh.names().join(' ');
        EXPECT_EQ(after, QString::fromUtf8(c.boxesAfter));
        EXPECT_EQ(fresh.savedNames().join(' '), QString::fromUtf8(c.boxesAfter));
        EXPECT_TRUE(QFileInfo::exists(fresh.path(QString::fromUtf8(c.folderAfter) + "/paper.txt")));
        if (c.moved) {
            EXPECT_EQ(movedTo, fresh.path(QString::fromUtf8(c.folderAfter)));
            EXPECT_EQ(fresh.boxes.GetCurSel(), 0);
        }
    }
}

TEST_F(BoxMoveTest, AMoveThatFailsOrIsDeclinedChangesNoRecord)
{
    // D already holds a folder named A: the question is cancelled.
    QDir().mkpath(path("D/A"));
    writeFile(path("D/A/other.txt"), "other");
    FileOps::Options cancel;
    cancel.confirm = [](const FileOps::Confirmation &) { return FileOps::Answer::Cancel; };
    QString error;
    EXPECT_FALSE(BoxMove::MoveIntoBox(boxes, 0, 3, cancel, nullptr, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D", "ゴミ箱"}));
    EXPECT_EQ(savedNames(), names());
    EXPECT_EQ(readFile(path("A/paper.txt")), "A");

    // The target folder has gone: refused with the file operation's reason.
    ASSERT_TRUE(QDir(path("D")).removeRecursively());
    EXPECT_FALSE(BoxMove::MoveIntoBox(boxes, 0, 3, {}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(names(), (QStringList{"A", "B", "C", "D", "ゴミ箱"}));
    EXPECT_TRUE(QFileInfo::exists(path("A/paper.txt")));
}

TEST_F(BoxMoveTest, TheFixedPhraseFileFollowsToABoxThatIsStillThere)
{
    // The first box, whose folder holds the fixed-phrase file, moves away.
    __WriteProfileString("Option", "TeikeiFile", path("A") + "/");
    ASSERT_TRUE(BoxMove::MoveIntoBox(boxes, 0, 1, {}, nullptr, nullptr));
    QString teikei;
    __GetProfileString("Option", "TeikeiFile", teikei);
    EXPECT_EQ(teikei, path("B"));
    // Another box's move leaves it alone.
    ASSERT_TRUE(BoxMove::MoveIntoBox(boxes, 2, 0, {}, nullptr, nullptr));
    __GetProfileString("Option", "TeikeiFile", teikei);
    EXPECT_EQ(teikei, path("B"));
}

TEST_F(BoxMoveTest, TheLastBoxStays)
{
    CFolderSet one;
    addBox(one, "A", path("A"), 1000);
    QString error;
    EXPECT_FALSE(BoxMove::MoveIntoBox(one, 0, 0, {}, nullptr, &error));
    EXPECT_EQ(error, LoadString(IDS_KEEP_LAST_BOX));
}

TEST_F(BoxMoveTest, WhatComesWhileItsQuestionStandsWaitsForTheMoveAndTheSavedList)
{
    // D already holds a folder named A: the merge is asked, and while the
    // question stands a close comes, which empties the box list.
    QDir().mkpath(path("D/A"));
    writeFile(path("D/A/other.txt"), "other");
    QObject window;
    QStringList savedAtClose;
    FileOps::Options merge;
    merge.confirm = [&](const FileOps::Confirmation &) {
        WorkUnderWay::AfterWork(&window, [&] {
            savedAtClose = savedNames();
            boxes.RemoveAllTopics();
        });
        return FileOps::Answer::Yes;
    };
    EXPECT_TRUE(BoxMove::MoveIntoBox(boxes, 0, 3, merge, nullptr, nullptr));
    EXPECT_TRUE(savedAtClose.isEmpty()) << "closed in the middle of the move";
    EXPECT_TRUE(WaitUntil([&] { return !savedAtClose.isEmpty(); }));
    EXPECT_EQ(savedAtClose, (QStringList{"B", "C", "D", "ゴミ箱"}));
    EXPECT_EQ(readFile(path("D/A/paper.txt")), "A");
}
