// A move of a page with its picture folder to another disk, its program
// killed in the middle (a child process the test kills where the move
// stands): the next start finishes or undoes it, or says which paper
// stands on both sides, and removes nothing that is not the move's copy.

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "platform/InterruptedMoves.h"
#include "platform/MoveJournal.h"
#include "platform/StateFolder.h"
#include "platform/TempFile.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

using TestFiles::readFile;

namespace {

const QByteArray kPage = "<img src=\"頁.files/a.png\">";
const QByteArray kPicture(300 << 10, 'a');
const QByteArray kInner = "inner picture";

QString pictureFolderOf(const QString &page)
{
    return page.endsWith(".html") ? page.chopped(5) + ".files" : QString();
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Where the child dies: the stage of the move, or the moment the
// temporary of a name is made.
QByteArray s_dieAtTemporaryOf;

void dieAtCopied(MoveJournal::Stage stage)
{
    if (stage == MoveJournal::Stage::Copied)
        ::raise(SIGKILL);
}

void dieAtBegun(MoveJournal::Stage stage)
{
    if (stage == MoveJournal::Stage::Begun)
        ::raise(SIGKILL);
}

void dieAtTemporary(const QByteArray &, const QByteArray &target)
{
    if (target == s_dieAtTemporaryOf)
        ::raise(SIGKILL);
}

} // namespace

// args: the page, the folder it goes to, and where to die: "begun",
// "copied" or the name whose temporary ends it.
VOPA_TEST_CHILD(moveAndDie)
{
    const QString where = args.at(2);
    if (where == "begun")
        MoveJournal::watch(dieAtBegun);
    else if (where == "copied")
        MoveJournal::watch(dieAtCopied);
    else {
        s_dieAtTemporaryOf = where.toUtf8();
        TempFile::watchMade(dieAtTemporary);
    }
    FileOps::Options options;
    options.companion = pictureFolderOf;
    FileOps::move({args.at(0)}, args.at(1), options);
    return TestChild::fail(QStringLiteral("the move ran to its end"));
}

namespace {

class InterruptedMovesTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        QString why;
        disk = TestMount::smallDisk(&why, 8 << 20);
        if (!disk)
            GTEST_SKIP() << "no second disk: " << why.toStdString();
        box = dir.filePath("box");
        page = box + "/頁.html";
        pictures = box + "/頁.files";
        movedPage = disk->path() + "/頁.html";
        movedPictures = disk->path() + "/頁.files";
        // What earlier tests' killed movers left is settled first.
        nextStart();
        makePage();
    }

    // The page with its pictures in the box, and nothing on the other disk.
    void makePage()
    {
        QDir(disk->path()).removeRecursively();
        QDir().mkpath(disk->path());
        QDir(pictures).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pictures + "/inner"));
        TestFiles::writeFile(page, kPage);
        TestFiles::writeFile(pictures + "/a.png", kPicture);
        TestFiles::writeFile(pictures + "/inner/b.png", kInner);
    }

    // The page's move, its program killed where asked.
    void moveAndDie(const QString &where)
    {
        std::unique_ptr<QProcess> child(TestChild::start("moveAndDie", {page, disk->path(), where}));
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();
    }

    // What the next start does before the window's first box is read.
    static InterruptedMoves::Settled nextStart()
    {
        AtomicFile::removeTemporariesOfGoneWriters();
        return InterruptedMoves::settle();
    }

    void expectWholeIn(const QString &folder) const
    {
        EXPECT_EQ(readFile(folder + "/頁.html"), kPage) << folder.toStdString();
        EXPECT_EQ(readFile(folder + "/頁.files/a.png"), kPicture) << folder.toStdString();
        EXPECT_EQ(readFile(folder + "/頁.files/inner/b.png"), kInner) << folder.toStdString();
        EXPECT_EQ(entriesOf(folder + "/頁.files"), QStringList({"a.png", "inner"})) << folder.toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestMount> disk;
    QString box, page, pictures, movedPage, movedPictures;
};

} // namespace

TEST_F(InterruptedMovesTest, AMoveKilledWhileItCopiedIsUndoneAtTheNextStart)
{
    // The folder of pictures half copied; the folder whole and the page's
    // own copy begun.
    for (const QString &where : {QStringLiteral("b.png"), QStringLiteral("頁.html")}) {
        SCOPED_TRACE(where.toStdString());
        makePage();
        moveAndDie(where);
        ASSERT_FALSE(entriesOf(disk->path()).isEmpty());
        const InterruptedMoves::Settled settled = nextStart();
        EXPECT_EQ(settled.undone, 1);
        EXPECT_TRUE(settled.bothSides.isEmpty());
        EXPECT_EQ(entriesOf(disk->path()), QStringList()) << "what the cut move copied stayed";
        expectWholeIn(box);
        EXPECT_EQ(entriesOf(box), QStringList({"頁.files", "頁.html"}));
    }
}

TEST_F(InterruptedMovesTest, AMoveKilledBetweenItsCopyAndTheRemovalIsFinishedAtTheNextStart)
{
    moveAndDie("copied");
    const InterruptedMoves::Settled settled = nextStart();
    EXPECT_EQ(settled.finished, 1);
    EXPECT_TRUE(settled.bothSides.isEmpty());
    expectWholeIn(disk->path());
    EXPECT_EQ(entriesOf(box), QStringList());

    // Killed once the page had gone: what is left of its pictures goes.
    makePage();
    moveAndDie("copied");
    ASSERT_TRUE(QFile::remove(page));
    ASSERT_TRUE(QFile::remove(pictures + "/a.png"));
    EXPECT_EQ(nextStart().finished, 1);
    expectWholeIn(disk->path());
    EXPECT_EQ(entriesOf(box), QStringList());
}

// Where one side changed after the move was cut, or something on the target
// is not the move's copy, both sides stay as they are and the paper is
// named.
TEST_F(InterruptedMovesTest, WhatIsNotTheMovesOwnCopyIsNeverRemovedAndThePaperIsNamed)
{
    struct Case
    {
        const char *what;
        const char *dieAt;
        std::function<void(InterruptedMovesTest &)> change;
    };
    const QList<Case> cases = {
        {"the page changed where it was", "copied",
         [](InterruptedMovesTest &t) { TestFiles::writeFile(t.page, "edited since"); }},
        {"a picture changed where it went", "copied",
         [](InterruptedMovesTest &t) { TestFiles::writeFile(t.movedPictures + "/a.png", "another picture"); }},
        {"another page of that name put where it went", "begun",
         [](InterruptedMovesTest &t) {
             ASSERT_TRUE(QDir().mkpath(t.movedPictures));
             TestFiles::writeFile(t.movedPage, "another page");
             TestFiles::writeFile(t.movedPictures + "/a.png", kPicture);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makePage();
        moveAndDie(c.dieAt);
        c.change(*this);
        const QByteArray pageThere = readFile(movedPage), pageHere = readFile(page);
        const InterruptedMoves::Settled settled = nextStart();
        EXPECT_EQ(settled.finished + settled.undone, 0);
        ASSERT_EQ(settled.bothSides.size(), 1);
        EXPECT_EQ(settled.bothSides[0].source, page);
        EXPECT_EQ(settled.bothSides[0].target, movedPage);
        EXPECT_EQ(readFile(page), pageHere);
        EXPECT_EQ(readFile(movedPage), pageThere);
        EXPECT_EQ(readFile(pictures + "/a.png"), kPicture);
        EXPECT_TRUE(QFileInfo::exists(movedPictures + "/a.png"));
        // Said once: the move is settled.
        EXPECT_TRUE(nextStart().bothSides.isEmpty());
    }
}

TEST_F(InterruptedMovesTest, TheJournalIsTheUsersAloneAndEmptyOnceAMoveEnds)
{
    FileOps::Options options;
    options.companion = pictureFolderOf;
    ASSERT_TRUE(FileOps::allDone(FileOps::move({page}, disk->path(), options)));
    expectWholeIn(disk->path());
    const QString journal = QFile::decodeName(StateFolder::pathOf("moves"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(journal).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const QString &name : entriesOf(journal)) {
        ASSERT_EQ(::stat(QFile::encodeName(journal + '/' + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name.toStdString();
        EXPECT_EQ(st.st_size, 0) << name.toStdString();
    }
    const InterruptedMoves::Settled settled = nextStart();
    EXPECT_EQ(settled.finished + settled.undone + settled.bothSides.size(), 0);
    expectWholeIn(disk->path());
}
