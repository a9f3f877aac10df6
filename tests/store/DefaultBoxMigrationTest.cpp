/*
 * Tests DefaultBoxMigration::Run, which offers to move the two default boxes from the public
 * documents folder into the user's own data folder and then moves or repoints them. Before every
 * test the fixture builds both public folders, each holding one paper, and saves them as box
 * records 1 and 2. Each test writes a stored status and day check into the profile, runs the
 * migration with a fixed date and a canned answer, and then reads back the status, the check, the
 * box paths and the files. The answer callback counts how often it is called, so a test can tell
 * whether the user was asked at all.
 */
#include "store/DefaultBoxMigration.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/VopaSet.h"
#include "store/CFolderSet.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>

using namespace StoreTest;

namespace {

// The date is fixed so the day stamp is predictable: the tests expect 1225 in PubDocCheck after
// this date, and a stored 1224 counts as another day.
const QDate kToday(2024, 12, 25);

// The default boxes under the public documents folder, with papers.
class DefaultBoxMigrationTest : public StoreFixture
{
protected:
    DefaultBoxMigrationTest()
    {
        CFolderSet boxes;
        for (const char *folder : {"public/Vopa Data/標準", "public/Vopa Data/ゴミ箱", "mine"})
            QDir().mkpath(path(QString::fromUtf8(folder)));
        writeFile(path("public/Vopa Data/標準/a.txt"), "a");
        writeFile(path("public/Vopa Data/ゴミ箱/b.txt"), "b");
        addBox(boxes, "標準", path("public/Vopa Data/標準"), 1000);
        addBox(boxes, "ゴミ箱", path("public/Vopa Data/ゴミ箱"), 2000, CTopic::Trash);
        boxes.SaveTopics();
    }

    // Writes both profile values together; check defaults to 0, which never equals today's stamp.
    void status(int value, int check = 0)
    {
        __WriteProfileInt("Setting", "PubDocStatus", value);
        __WriteProfileInt("Setting", "PubDocCheck", check);
    }
    // The default of -1 shows up when the value was never written, so it cannot be mistaken for a
    // status of 0.
    int status() const { return __GetProfileInt("Setting", "PubDocStatus", -1); }
    int check() const { return __GetProfileInt("Setting", "PubDocCheck", -1); }
    // Reads the folder recorded for box record n; records 1 and 2 are the standard box and the
    // trash box saved by the fixture.
    QString boxPath(int n) const
    {
        QString out;
        __GetProfileString(QStringLiteral("Tray\\%1").arg(n), "Path", out);
        return out;
    }

    // Passes the public and own-data roots and the fixed date; the callback stands in for the
    // question and returns the same answer however often it is asked.
    DefaultBoxMigration::Outcome run(int answer)
    {
        return DefaultBoxMigration::Run(path("public"), path("mine"), kToday, [this, answer] {
            ++questions;
            return answer;
        });
    }

    // Reset by hand between table cases, because the fixture is built only once per test.
    int questions = 0;
};

} // namespace

TEST_F(DefaultBoxMigrationTest, MovingTakesBothFoldersIntoTheUsersOwnData)
{
    status(1);
    const auto outcome = run(DefaultBoxMigration::Move);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(status(), 5);
    EXPECT_EQ(check(), 1225);
    EXPECT_EQ(outcome.notice, LoadString(IDS_DEFAULT_BOXES_MOVED));
    EXPECT_TRUE(outcome.reload);
    EXPECT_EQ(readFile(path("mine/Vopa Data/標準/a.txt")), "a");
    EXPECT_EQ(readFile(path("mine/Vopa Data/ゴミ箱/b.txt")), "b");
    EXPECT_EQ(boxPath(1), path("mine/Vopa Data/標準"));
    EXPECT_EQ(boxPath(2), path("mine/Vopa Data/ゴミ箱"));
    EXPECT_FALSE(QFileInfo::exists(path("public/Vopa Data"))); // emptied and removed
    // Final: never asked again.
    run(DefaultBoxMigration::Move);
    // The first run left status 5, so this second run returns before the callback is ever reached.
    EXPECT_EQ(questions, 1);
}

TEST_F(DefaultBoxMigrationTest, TheAnswersMoveTheStateAsTheTableSays)
{
    struct Case
    {
        int status, check, answer;
        bool asked;
        int statusAfter, checkAfter;
    };
    // Statuses 0, 7 and 3 never ask. Status 1 asks: DoNotMove gives 7, Cancelled gives 2, and both
    // stamp today. Status 2 asks again only when the stored check is not today's 1225.
    const Case cases[] = {
        {0, 0, DefaultBoxMigration::Move, false, 0, 0},
        {7, 0, DefaultBoxMigration::Move, false, 7, 0},
        {1, 0, DefaultBoxMigration::DoNotMove, true, 7, 1225},
        {1, 0, DefaultBoxMigration::Cancelled, true, 2, 1225},
        {9, 1225, DefaultBoxMigration::Cancelled, true, 2, 1225},
        {2, 1224, DefaultBoxMigration::Cancelled, true, 2, 1225}, // the next day: asked again
        {2, 1225, DefaultBoxMigration::Move, false, 2, 1225},     // the same day: not
        {3, 0, DefaultBoxMigration::Move, false, 3, 0},           // a value of no one's: checks only
    };
    for (const Case &c : cases) {
        status(c.status, c.check);
        questions = 0;
        run(c.answer);
        EXPECT_EQ(questions, c.asked ? 1 : 0) << c.status << " " << c.check;
        EXPECT_EQ(status(), c.statusAfter) << c.status << " " << c.check;
        EXPECT_EQ(check(), c.checkAfter) << c.status << " " << c.check;
        EXPECT_EQ(boxPath(1), path("public/Vopa Data/標準")); // nothing moved
    }
}

TEST_F(DefaultBoxMigrationTest, VanishedFoldersAreRepointedWithoutAQuestion)
{
    status(1);
    // With the public folder gone there is nothing to move, so the records are repointed at once
    // (status 6) and no folder is made.
    ASSERT_TRUE(QDir(path("public/Vopa Data")).removeRecursively());
    const auto outcome = run(DefaultBoxMigration::Move);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(status(), 6);
    EXPECT_TRUE(outcome.reload);
    EXPECT_EQ(boxPath(1), path("mine/Vopa Data/標準"));
    EXPECT_EQ(boxPath(2), path("mine/Vopa Data/ゴミ箱"));
    EXPECT_FALSE(QFileInfo::exists(path("mine/Vopa Data/標準"))); // not made here
}

TEST_F(DefaultBoxMigrationTest, FullTargetsBlockTheMoveAndEmptyOnesAreCleared)
{
    // An empty folder waits for the standard box, a full one for the trash.
    QDir().mkpath(path("mine/Vopa Data/標準"));
    // The trash target holds keep.txt and so blocks only the trash box; the standard box still
    // moves into its empty target.
    QDir().mkpath(path("mine/Vopa Data/ゴミ箱"));
    writeFile(path("mine/Vopa Data/ゴミ箱/keep.txt"), "keep");
    status(1);
    run(DefaultBoxMigration::Move);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(status(), 5);
    EXPECT_EQ(readFile(path("mine/Vopa Data/標準/a.txt")), "a");
    EXPECT_EQ(readFile(path("public/Vopa Data/ゴミ箱/b.txt")), "b"); // blocked: stays
    EXPECT_EQ(boxPath(2), path("public/Vopa Data/ゴミ箱"));

    // Both blocked: nothing can move.
    writeFile(path("mine/Vopa Data/標準/a2.txt"), "a2");
    // Recreates the public standard folder and points record 1 back at it, while its target now
    // holds a2.txt, so both boxes are blocked; from status 9 that gives 8.
    QDir().mkpath(path("public/Vopa Data/標準"));
    __WriteProfileString("Tray\\1", "Path", path("public/Vopa Data/標準"));
    status(9);
    run(DefaultBoxMigration::Move);
    EXPECT_EQ(status(), 8);
}

TEST_F(DefaultBoxMigrationTest, AFailedMoveIsToldKeepsTheRestAndAsksAgain)
{
    // A file stands where the user's data folder would be made: nothing
    // moves, nothing is shown, and the question comes back.
    writeFile(path("mine/Vopa Data"), "in the way");
    // Whatever the answer, the failed move leaves status 9 so the question comes back on the next
    // run.
    status(1);
    auto outcome = run(DefaultBoxMigration::Move);
    EXPECT_EQ(status(), 9);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    EXPECT_EQ(boxPath(1), path("public/Vopa Data/標準"));
    EXPECT_EQ(readFile(path("public/Vopa Data/標準/a.txt")), "a");
    QFile::remove(path("mine/Vopa Data"));

    // The trash box's name cannot name a folder: the standard box moves,
    // the trash box stays, the failure is told and the records are read
    // again.
    __WriteProfileString("Tray\\2", "Name", QString(300, QLatin1Char('x')));
    // The count is reset so this second run can be checked as asking exactly once.
    questions = 0;
    outcome = run(DefaultBoxMigration::Move);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(status(), 9);
    EXPECT_TRUE(outcome.reload);
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_TRUE(outcome.warnings[0].startsWith(QStringLiteral("「ゴミ箱」の移動時にエラーを検出しました。")))
        << outcome.warnings[0].toStdString();
    EXPECT_EQ(boxPath(1), path("mine/Vopa Data/標準"));
    EXPECT_EQ(boxPath(2), path("public/Vopa Data/ゴミ箱"));
    EXPECT_EQ(readFile(path("public/Vopa Data/ゴミ箱/b.txt")), "b");
}
