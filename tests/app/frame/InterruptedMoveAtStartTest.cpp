// Papers moved from a box to a box on another disk, the program killed
// between the copy and the removal of the sources: the next start finishes
// the move of the paper that stayed as it was, and names the one the user
// changed since, which stands on both sides.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CIVApp.h"
#include "platform/FileOps.h"
#include "platform/MoveJournal.h"
#include "store/InterruptedMoveNotice.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestMount.h"

#include <QProcess>

#include <csignal>

namespace {

void dieAtCopied(MoveJournal::Stage stage)
{
    if (stage == MoveJournal::Stage::Copied)
        ::raise(SIGKILL);
}

// The settings the start reads go with the test (after its program).
class InterruptedMoveAtStartTest : public ::testing::Test
{
protected:
    void TearDown() override { forgetFrameSettings(); }
};

} // namespace

// args: the paper, the folder it goes to.
VOPA_TEST_CHILD(moveAndDieAtCopied)
{
    MoveJournal::watch(dieAtCopied);
    FileOps::move({args.at(0)}, args.at(1), FileOps::Options());
    return TestChild::fail(QStringLiteral("the move ran to its end"));
}

TEST_F(InterruptedMoveAtStartTest, TheMoveIsFinishedOrThePaperOnBothSidesNamed)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 4 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    QTemporaryDir data;
    const QString box = data.filePath(QStringLiteral("box")), away = disk->path();
    QDir().mkpath(box);
    QDir().mkpath(data.filePath(QStringLiteral("trash")));
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    {
        CMainFrame boxes;
        boxes.AddTopic(boxRecord(QStringLiteral("Box"), box, CTopic::Ordinary, 1000));
        boxes.AddTopic(boxRecord(QStringLiteral("Stick"), away, CTopic::Ordinary, 1001));
        boxes.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), data.filePath(QStringLiteral("trash")), CTopic::Trash, 1002));
        boxes.SaveTopics();
    }
    const QString kept = box + QStringLiteral("/そのまま.txt"), edited = box + QStringLiteral("/書き足した.txt");
    TestFiles::writeFile(kept, "moved as it was");
    TestFiles::writeFile(edited, "moved, then written here again");
    for (const QString &paper : {kept, edited}) {
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("moveAndDieAtCopied"), {paper, away}));
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    }
    TestFiles::writeFile(edited, "moved, then written here again, and more");

    Prompt::Script script;
    CIVApp app;
    ASSERT_TRUE(app.InitInstance({}));
    const QString told = InterruptedMoveNotice::Text({{edited, away + QStringLiteral("/書き足した.txt")}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.texts.contains(told) || script.notices.contains(told); }, 10000))
        << script.texts.join('|').toStdString();
    // The paper that stayed as it was went, and the box's list says so.
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(TestFiles::readFile(away + QStringLiteral("/そのまま.txt")), "moved as it was");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.MainFrame()->FindPaper(QStringLiteral("そのまま.txt")) < 0; }, 5000));
    // The other stands on both sides as each is.
    EXPECT_EQ(TestFiles::readFile(edited), "moved, then written here again, and more");
    EXPECT_EQ(TestFiles::readFile(away + QStringLiteral("/書き足した.txt")), "moved, then written here again");
    EXPECT_GE(app.MainFrame()->FindPaper(QStringLiteral("書き足した.txt")), 0);
    app.ExitInstance();
}
