// The first start after a box of many papers changed since the last one (as
// after a day of another machine's work): the window comes while the box is
// read, showing the last start's rows that still hold, a paper handed over
// opens meanwhile, and the list is whole once the reading ends.

#include "tests/app/PaperRoadFixture.h"

#include "app/frame/CIVApp.h"
#include "store/BoxScanPrefetch.h"
#include "tests/support/TestMount.h"

#include <QElapsedTimer>
#include <QStandardPaths>


#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPapers = 5100;

// The settings the start reads go with the test.
class StaleStartScanTest : public ::testing::Test
{
protected:
    void TearDown() override { forgetFrameSettings(); }
};

QString paperName(int i)
{
    return QStringLiteral("紙%1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

TEST_F(StaleStartScanTest, TheWindowComesBeforeTheBoxIsReadAndTheListFillsAsItIsRead)
{
    QString why;
    std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick to hold the reading up: " << why.toStdString();
    QTemporaryDir data;
    const QString box = data.filePath(QStringLiteral("box"));
    QDir().mkpath(box);
    QDir().mkpath(data.filePath(QStringLiteral("trash")));
    for (int i = 0; i < kPapers; ++i) {
        const QByteArray path = QFile::encodeName(box + QLatin1Char('/') + paperName(i));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "text", 4), 4);
        ::close(fd);
    }
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    {
        CMainFrame boxes;
        boxes.AddTopic(boxRecord(QStringLiteral("Box"), box, CTopic::Ordinary, 1000));
        boxes.AddTopic(boxRecord(QStringLiteral("ゴミ箱"), data.filePath(QStringLiteral("trash")), CTopic::Trash, 1001));
        boxes.SaveTopics();
    }
    // The last start kept its scan of the box (a folder that has been
    // still for a moment).
    const QString kept =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Qel/Vopa/startbox.scan");
    QFile::remove(kept);
    QThread::msleep(150);
    {
        std::unique_ptr<BoxScanPrefetch> last = CIVApp::PrefetchStartBox({});
        ASSERT_TRUE(last);
        ASSERT_TRUE(last->Take(*BoxScanPrefetch::FirstBoxTerms()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(kept); }, 10000));

    // Since then: a paper went, one came, and one is a link to a stick that
    // does not answer now, where the reading waits.
    ASSERT_TRUE(QFile::remove(box + QLatin1Char('/') + paperName(1)));
    const QString handed = box + QStringLiteral("/届いた紙.txt");
    TestFiles::writeFile(handed, "届いた");
    TestFiles::writeFile(stick->path() + QStringLiteral("/stuck.txt"), "on the stick");
    ASSERT_TRUE(QFile::link(stick->path() + QStringLiteral("/stuck.txt"), box + QStringLiteral("/000-stuck.txt")));
    ASSERT_TRUE(stick->stopAnswering());
    // Should the start wait for the reading after all, the stick answers
    // again in a while, so that the test ends.
    TestMount::SilenceEnd silence(*stick);

    QElapsedTimer clock;
    clock.start();
    Prompt::Script script;
    CIVApp app;
    app.SetStartScan(CIVApp::PrefetchStartBox({}));
    const bool made = app.InitInstance({});
    const qint64 took = clock.elapsed();
    silence.end();
    ASSERT_TRUE(made);
    CMainFrame *frame = app.MainFrame();
    EXPECT_LT(took, 5000);
    EXPECT_TRUE(frame->isVisible());
    // The last start's rows that still hold, while the reading waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperCount() == kPapers - 1; }, 5000))
        << frame->GetPaperCount();
    EXPECT_EQ(frame->FindPaper(paperName(1)), -1);
    EXPECT_NE(frame->FindPaper(paperName(kPapers - 1)), -1);

    // A paper handed over opens meanwhile.
    EXPECT_TRUE(frame->OpenPath(handed, FALSE));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
    EXPECT_TRUE(frame->Editor()->GetWindowText().endsWith(QStringLiteral("\n届いた")));

    // Once the stick answers, the reading ends: every paper as it is now,
    // the handed one still open.
    stick->answerAgain();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetPaperCount() == kPapers + 1; }, 60000))
        << frame->GetPaperCount();
    EXPECT_NE(frame->FindPaper(QStringLiteral("000-stuck.txt")), -1);
    EXPECT_EQ(frame->FindPaper(paperName(1)), -1);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), handed);
    app.ExitInstance();
}
