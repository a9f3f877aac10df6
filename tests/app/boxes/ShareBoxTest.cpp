// A box on a share that another machine writes too (a home server through
// sshfs): the list follows that machine's changes, which no notification
// tells, within a few seconds and at once when the window is active again.

#include "tests/app/PaperRoadFixture.h"
#include "app/boxes/BoxSwitch.h"
#include "app/frame/CMainFrame.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CAddressBox.h"
#include "panes/StatusBar.h"
#include "panes/StatusBarDummyParent.h"
#include "store/CTopic.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The options the README gives for a share: a folder's names always asked
// of the server.
const QStringList kShareOptions = {QStringLiteral("reconnect"), QStringLiteral("ServerAliveInterval=15"),
                                   QStringLiteral("dir_cache=no")};

// A frame whose first box is a folder on a share, holding two papers.
class ShareBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        share = TestMount::share(&why, kShareOptions);
        if (!share)
            GTEST_SKIP() << "no share: " << why.toStdString();
        forgetFrameSettings();
        served = share->served() + "/Box";
        box = share->path() + "/Box";
        ASSERT_TRUE(QDir().mkpath(served));
        TestFiles::writeFile(served + "/a.txt", "a");
        TestFiles::writeFile(served + "/b.txt", "b");
        frame = std::make_unique<CMainFrame>();
        frame->AddTopic(boxRecord("Box", box, CTopic::Ordinary, 1));
        frame->AddTopic(boxRecord("Home", home.path(), CTopic::Ordinary, 2));
        frame->AddTopic(boxRecord(QString::fromUtf8("ゴミ箱"), home.filePath("Trash"), CTopic::Trash, 3));
        frame->SaveTopics();
        ASSERT_TRUE(frame->Create());
        frame->SelectBox(0, 0, 1, 1, 1);
        ASSERT_EQ(frame->GetPaperCount(), 2);
    }

    void TearDown() override
    {
        frame.reset();
        forgetFrameSettings();
    }

    bool listed(const char *name) { return frame->FindPaper(box + "/" + name) != -1; }

    std::unique_ptr<TestMount> share;
    QTemporaryDir home;
    QString served, box;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(ShareBoxTest, TheListFollowsAnotherMachinesPapersWithinAFewSeconds)
{
    frame->OpenPaper(frame->FindPaper(box + "/b.txt"), TRUE, FALSE);
    const struct
    {
        const char *what;
        std::function<void()> change;
        std::function<bool()> shown;
    } changes[] = {
        {"a paper added", [&] { TestFiles::writeFile(served + "/c.txt", "c"); }, [&] { return listed("c.txt"); }},
        {"a paper renamed", [&] { ASSERT_TRUE(QFile::rename(served + "/c.txt", served + "/d.txt")); },
         [&] { return listed("d.txt") && !listed("c.txt"); }},
        {"a paper deleted", [&] { ASSERT_TRUE(QFile::remove(served + "/a.txt")); }, [&] { return !listed("a.txt"); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // Two seconds of the watch's pause, and more for a busy machine.
        EXPECT_TRUE(QTest::qWaitFor(c.shown, 4000));
        // The open paper stays open.
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
    }
}

// Another machine changes the box a moment before the user's own typing is
// saved into the open paper: the save is left out of what the list tells,
// the other machine's change is not, whichever look of the watch's it
// came between.
TEST_F(ShareBoxTest, AnotherMachinesChangeJustBeforeTheUsersOwnSaveReachesTheList)
{
    frame->OpenPaper(frame->FindPaper(box + "/b.txt"), TRUE, FALSE);
    // Typed below the heading, so the paper keeps its name.
    frame->Editor()->SetSel(-1, -1, FALSE);
    frame->Editor()->TypeText(QStringLiteral("\r\n"));
    const struct
    {
        const char *what;
        int beforeSaveMs;
        std::function<void()> change;
        std::function<bool()> shown;
    } changes[] = {
        {"a paper added 0.2 s before", 200, [&] { TestFiles::writeFile(served + "/c.txt", "c"); },
         [&] { return listed("c.txt"); }},
        {"a paper added 0.7 s before", 700, [&] { TestFiles::writeFile(served + "/d.txt", "d"); },
         [&] { return listed("d.txt"); }},
        {"a paper deleted 0.4 s before", 400, [&] { ASSERT_TRUE(QFile::remove(served + "/a.txt")); },
         [&] { return !listed("a.txt"); }},
        {"a paper added 1.5 s before", 1500, [&] { TestFiles::writeFile(served + "/e.txt", "e"); },
         [&] { return listed("e.txt"); }},
        {"a paper deleted 1.1 s before", 1100, [&] { ASSERT_TRUE(QFile::remove(served + "/c.txt")); },
         [&] { return !listed("c.txt"); }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        QTest::qWait(c.beforeSaveMs);
        frame->Editor()->SetSel(-1, -1, FALSE);
        frame->Editor()->TypeText(QStringLiteral("x"));
        ASSERT_TRUE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        frame->OnTimer(FrameHost::kAutoSaveTimer);
        ASSERT_TRUE(TestFiles::readFile(served + "/b.txt").endsWith("x"));
        // Two seconds of the watch's pause, and more for a busy machine.
        EXPECT_TRUE(QTest::qWaitFor(c.shown, 8000));
        EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/b.txt");
    }
}

// Each reading of a big box on a share holds the window for seconds: a
// new paper's first save reads it once, whatever the watch's looks at the
// stamp the save moved find. Another
// machine's paper that came just before such a save still reaches the list.
TEST_F(ShareBoxTest, ANewPapersFirstSaveReadsTheBoxOnce)
{
    const auto saveNewPaper = [&](const QString &heading) {
        frame->NewPaper(TRUE, TRUE);
        frame->Editor()->SetSel(-1, -1, FALSE);
        frame->Editor()->TypeText(heading + "\r\ntext");
        ASSERT_TRUE(frame->IsTimerRunning(FrameHost::kAutoSaveTimer));
        frame->OnTimer(FrameHost::kAutoSaveTimer);
        // Shown at once, and selected.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame->GetPaperPath(CFileSet::kCurrent) == box + "/" + heading + ".txt"; }, 2000));
    };
    // Past the listings that make sure of the stamp the box was read with.
    QTest::qWait(3000);
    const int before = frame->Boxes().RescanCount();
    saveNewPaper("Idea");
    // Past the watch's looks at the stamp the save moved, with room for a
    // busy machine.
    QTest::qWait(5500);
    EXPECT_EQ(frame->Boxes().RescanCount(), before + 1);
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/Idea.txt");

    TestFiles::writeFile(served + "/c.txt", "c");
    QTest::qWait(300);
    saveNewPaper("Plan");
    // Two seconds of the watch's pause, and more for a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("c.txt"); }, 8000));
    EXPECT_EQ(frame->GetPaperPath(CFileSet::kCurrent), box + "/Plan.txt");
}

TEST_F(ShareBoxTest, TheListIsReadAtOnceWhenTheWindowIsActiveAgainAndOnlyAShareIsListedOverAndOver)
{
    ASSERT_TRUE(frame->Boxes().WatchThread());
    EXPECT_TRUE(frame->Boxes().WatchThread()->polls());
    frame->OnActivateApp(false);
    TestFiles::writeFile(served + "/c.txt", "c");
    frame->OnActivateApp(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("c.txt"); }, 500));

    // The home disk tells its changes, so its folder is not listed again
    // and again.
    frame->SelectBox(1, 0, 1, 1, 1);
    ASSERT_TRUE(frame->Boxes().WatchThread());
    EXPECT_FALSE(frame->Boxes().WatchThread()->polls());
}

// An idle box on a share costs the network next to nothing: the server is
// asked for the folder's stamp, and the names are listed only where it
// moved. Another machine's papers still show, also one added within the
// second of the listing that showed the last, which leaves the stamp as it
// was (SFTP counts whole seconds).
TEST_F(ShareBoxTest, AnIdleShareBoxIsNotListedOverAndOverYetFollowsAnotherMachine)
{
    const int atStart = share->listings(served);
    if (atStart < 0)
        GTEST_SKIP() << "the share's server keeps no log of its listings";
    // Past the listings that make sure of the stamp the box was read with
    // (4 s), with room for a busy machine.
    QTest::qWait(7000);
    const int idle = share->listings(served);
    QTest::qWait(6500);
    EXPECT_EQ(share->listings(served), idle);

    TestFiles::writeFile(served + "/c.txt", "c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("c.txt"); }, 4000));
    const QByteArray folder = QFile::encodeName(served);
    struct stat st;
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    TestFiles::writeFile(served + "/d.txt", "d");
    const struct timespec sameSecond[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), sameSecond, 0), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("d.txt"); }, 6000));
}

// A share whose connection dropped unmounts itself (sshfs without
// "reconnect"); mounted again, its box is read again by itself, as a stick
// put back is at the next pause.
TEST_F(ShareBoxTest, AShareMountedAgainIsReadAgainByItself)
{
    frame->OpenPaper(frame->FindPaper(box + "/b.txt"), TRUE, FALSE);
    share->takeOut();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->IsFolderMissing(); }, 5000));
    QString why;
    ASSERT_TRUE(share->plugInAgain(&why)) << why.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsFolderMissing() && frame->GetPaperCount() == 2; }, 5000));
    EXPECT_TRUE(listed("a.txt"));
    // And watched again: another machine's paper shows.
    TestFiles::writeFile(served + "/c.txt", "c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("c.txt"); }, 5000));
}

// A share box shown while its server is away says so in the network's
// words, and comes back by itself once the server answers again, as a box
// already shown when the server went does: read, watched, and the status
// bar's word of the unreachable folder gone.
TEST_F(ShareBoxTest, AShareBoxShownWhileItsServerIsAwayComesBackByItself)
{
    frame->Commands().Run(ID_STATUS_BAR);
    frame->LoadWindow(0, SW_SHOWNORMAL);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->SelectBox(1, 0, 1, 1, 1);
    share->stopServing();
    frame->SelectBox(0, 0, 1, 1, 1);
    ASSERT_TRUE(frame->IsFolderMissing());

    const auto *heading = frame->findChild<CAddressBox *>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->TitleText(), LoadString(IDS_FOLDER_SHARE_UNREACHABLE_TITLE).replace("%s", "Box"));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->Editor()->setFocus();
    QTest::keyClick(frame->Editor(), Qt::Key_A);
    StatusBar *bar = frame->StatusParent()->Bar();
    EXPECT_EQ(bar->PartText(0), LoadString(IDS_NO_BOX_SHARE));

    QString why;
    ASSERT_TRUE(share->serveAgain(&why)) << why.toStdString();
    // Two seconds of the watch's pause, then the share's connection made
    // anew, which on a busy machine may take as long again several times.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsFolderMissing() && frame->GetPaperCount() == 2; }, 20000));
    EXPECT_TRUE(listed("a.txt"));
    EXPECT_NE(bar->PartText(0), LoadString(IDS_NO_BOX_SHARE));
    ASSERT_TRUE(frame->Boxes().WatchThread());
    EXPECT_EQ(frame->Boxes().WatchThread()->folder(), box);
    TestFiles::writeFile(served + "/c.txt", "c");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed("c.txt"); }, 5000));
}

// A share keeps no extended attributes, so a paper's label is the
// settings' only: the list shows it without opening each paper it draws on
// the server, after each reading of the box.
TEST_F(ShareBoxTest, ALabelOnAShareIsShownWithoutOpeningThePaperOnTheServer)
{
    ASSERT_TRUE(frame->SetPaperLabel(frame->FindPaper(box + "/a.txt"), 2));
    const auto openings = [&] { return share->openings(served + "/a.txt") + share->openings(served + "/b.txt"); };
    const int before = openings();
    if (before < 0)
        GTEST_SKIP() << "the share's server keeps no log of its requests";
    frame->Boxes().ReloadPapers(QString());
    EXPECT_EQ(frame->GetPaperLabel(frame->FindPaper(box + "/a.txt")), 2);
    EXPECT_EQ(frame->GetPaperLabel(frame->FindPaper(box + "/b.txt")), 0);
    EXPECT_EQ(openings(), before);
}
