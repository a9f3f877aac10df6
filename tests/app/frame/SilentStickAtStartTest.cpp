// The program started while a stick that holds a claim of an earlier rename
// does not answer (its driver stopped, as a failing stick or a dead network
// mount behaves): the window and the boxes on the home disk come at once,
// and the claim goes once the stick answers again.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CIVApp.h"
#include "platform/NoReplaceRename.h"
#include "tests/support/TestMount.h"

#include <QElapsedTimer>


namespace {

TestMount *s_pulled = nullptr;

void pullAtClaim()
{
    if (TestMount *stick = std::exchange(s_pulled, nullptr))
        stick->pull();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The settings the start reads go with the test (after its program).
class SilentStickAtStartTest : public ::testing::Test
{
protected:
    void TearDown() override { forgetFrameSettings(); }
};

} // namespace

TEST_F(SilentStickAtStartTest, TheWindowComesAtOnceAndTheClaimGoesOnceTheStickAnswers)
{
    QString why;
    std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    QTemporaryDir data;
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    {
        CMainFrame boxes;
        boxes.AddTopic(boxRecord(QStringLiteral("Box"), data.filePath(QStringLiteral("box")), CTopic::Ordinary, 1000));
        boxes.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), data.filePath(QStringLiteral("trash")), CTopic::Trash, 1001));
        boxes.SaveTopics();
    }
    QDir().mkpath(data.filePath(QStringLiteral("box")));
    QDir().mkpath(data.filePath(QStringLiteral("trash")));

    // A heading rename on the stick, pulled out once the name was claimed;
    // put back, and then it stops answering.
    const QString diary = stick->path() + QStringLiteral("/日記.txt");
    TestFiles::writeFile(diary, "今日のこと");
    s_pulled = stick.get();
    NoReplaceRename::actWithoutLinks(false, pullAtClaim);
    EXPECT_FALSE(AtomicFile::renameNoReplace(diary, stick->path() + QStringLiteral("/改名後.txt")));
    NoReplaceRename::actWithoutLinks(false);
    ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
    ASSERT_TRUE(stick->stopAnswering());
    // Should the start wait on it after all, it answers again in a while,
    // so that the test ends.
    TestMount::SilenceEnd silence(*stick);

    QElapsedTimer clock;
    clock.start();
    Prompt::Script script;
    CIVApp app;
    const bool made = app.InitInstance({});
    const qint64 took = clock.elapsed();
    silence.end();
    ASSERT_TRUE(made);
    EXPECT_LT(took, 5000);
    EXPECT_TRUE(app.MainFrame()->isVisible());
    // The box on the home disk takes typing meanwhile.
    QTest::keyClicks(app.MainFrame()->Editor(), "Kept");
    QTest::keyClick(app.MainFrame()->Editor(), Qt::Key_Return);
    QTest::keyClicks(app.MainFrame()->Editor(), "typing");
    const QString kept = data.filePath(QStringLiteral("box/Kept.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestFiles::readFile(kept) == "typing"; }, 3000));

    // Answering again, the stick loses the claim.
    stick->answerAgain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries(stick->path()) == QStringList{QStringLiteral("日記.txt")}; },
                                10000))
        << entries(stick->path()).join('|').toStdString();
    EXPECT_EQ(TestFiles::readFile(diary), "今日のこと");
    app.ExitInstance();
}
