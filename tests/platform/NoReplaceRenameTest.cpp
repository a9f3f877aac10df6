// Names taken without replacing anything where the file system has neither
// RENAME_NOREPLACE nor hard links: on a real exFAT stick through its FUSE
// driver, and on any folder through the stand-in that answers as such
// drivers do (EINVAL, EPERM).

#include "platform/NoReplaceRename.h"

#include "platform/AtomicFile.h"
#include "platform/FileOps.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;

namespace {

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    TestFiles::writeFile(path, bytes);
}

// Where the tests take names: a folder met as a file system without
// RENAME_NOREPLACE and hard links, or an exFAT stick.
enum class Place { WithoutLinks, ExfatStick };

const char *nameOf(Place place) { return place == Place::WithoutLinks ? "WithoutLinks" : "ExfatStick"; }

void PrintTo(Place place, std::ostream *out) { *out << nameOf(place); }

class NoReplaceRenameTest : public ::testing::TestWithParam<Place>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Place::WithoutLinks) {
            NoReplaceRename::actWithoutLinks(true);
            m_folder = m_dir.path();
            return;
        }
        QString why;
        m_stick = TestMount::exfat(&why);
        if (!m_stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
        m_folder = m_stick->path();
    }
    void TearDown() override { NoReplaceRename::actWithoutLinks(false); }

    QString path(const QString &relative) const { return m_folder + '/' + relative; }

    QTemporaryDir m_dir;
    std::unique_ptr<TestMount> m_stick;
    QString m_folder;
};

} // namespace

TEST_P(NoReplaceRenameTest, PapersAreMadeRenamedAndMovedAndNothingIsReplaced)
{
    // A new paper, and one whose name is taken.
    ASSERT_TRUE(AtomicFile::create(path("memo.txt"), "new paper")) << strerror(errno);
    EXPECT_FALSE(AtomicFile::create(path("memo.txt"), "again"));
    EXPECT_EQ(errno, EEXIST);
    // A heading change.
    QString error;
    ASSERT_TRUE(AtomicFile::renameNoReplace(path("memo.txt"), path("renamed.txt"), &error)) << error.toStdString();
    write(path("other.txt"), "other");
    EXPECT_FALSE(AtomicFile::renameNoReplace(path("renamed.txt"), path("other.txt")));
    EXPECT_EQ(errno, EEXIST);
    // A move into a sub-folder of the stick, with a name taken there.
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    write(path("sub/other.txt"), "taken");
    FileOps::Options numbered;
    numbered.renameOnCollision = true;
    const QList<FileOps::Result> moved =
        FileOps::move({path("renamed.txt"), path("other.txt")}, path("sub"), numbered);
    ASSERT_EQ(moved.size(), 2);
    EXPECT_TRUE(moved[0].done()) << moved[0].error.toStdString();
    EXPECT_TRUE(moved[1].done()) << moved[1].error.toStdString();
    EXPECT_EQ(moved[1].target, path("sub/other (2).txt"));
    // A copy beside it, and a folder renamed.
    EXPECT_TRUE(AtomicFile::copy(path("sub/renamed.txt"), path("sub/copy.txt"), false));
    EXPECT_TRUE(FileOps::rename(path("sub"), path("box")).done());
    ASSERT_TRUE(QDir().mkpath(path("taken")));
    EXPECT_FALSE(FileOps::rename(path("box"), path("taken")).done());

    EXPECT_EQ(readFile(path("box/renamed.txt")), "new paper");
    EXPECT_EQ(readFile(path("box/copy.txt")), "new paper");
    EXPECT_EQ(readFile(path("box/other.txt")), "taken");
    EXPECT_EQ(readFile(path("box/other (2).txt")), "other");
    // No temporary, record or claim is left anywhere.
    EXPECT_EQ(entries(m_folder), QStringList({"box", "taken"}));
    EXPECT_EQ(entries(path("box")), QStringList({"copy.txt", "other (2).txt", "other.txt", "renamed.txt"}));
    EXPECT_TRUE(entries(path("taken")).isEmpty());
}

TEST(NoReplaceRenameOnExfat, ANameThatDiffersOnlyInCaseNeverReplacesItsFile)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    const auto path = [&](const QString &relative) { return stick->path() + '/' + relative; };
    write(path("MEMO.TXT"), "the user's");
    write(path("other.txt"), "other");
    write(path("sub/Memo.txt"), "moving");
    EXPECT_FALSE(AtomicFile::create(path("memo.txt"), "new"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(AtomicFile::renameNoReplace(path("other.txt"), path("Memo.txt")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(AtomicFile::copy(path("other.txt"), path("memo.TXT"), false));
    FileOps::Options numbered;
    numbered.renameOnCollision = true;
    const QList<FileOps::Result> moved = FileOps::move({path("sub/Memo.txt")}, stick->path(), numbered);
    ASSERT_TRUE(moved.first().done()) << moved.first().error.toStdString();
    EXPECT_EQ(moved.first().target, path("Memo (2).txt"));
    EXPECT_EQ(readFile(path("MEMO.TXT")), "the user's");
    EXPECT_EQ(entries(stick->path()), QStringList({"MEMO.TXT", "Memo (2).txt", "other.txt", "sub"}));
}

namespace {

// A writer whose name is taken right after its claim: another program
// writes into the claim, or puts a file of its own in its place.
QString s_claimed;

void anotherProgramWrites()
{
    QFile file(s_claimed);
    if (file.open(QIODevice::WriteOnly))
        file.write("another program's");
}

void anotherProgramReplaces()
{
    const QString theirs = QFileInfo(s_claimed).path() + "/theirs.tmp";
    TestFiles::writeFile(theirs, "another program's");
    ::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(s_claimed).constData());
}

} // namespace

TEST_P(NoReplaceRenameTest, AnotherWriterOfTheClaimedNameIsNeverWrittenOver)
{
    for (void (*other)() : {anotherProgramWrites, anotherProgramReplaces}) {
        s_claimed = path("memo.txt");
        QFile::remove(s_claimed);
        write(path("paper.txt"), "mine");
        NoReplaceRename::actWithoutLinks(true, other);
        EXPECT_FALSE(AtomicFile::renameNoReplace(path("paper.txt"), s_claimed));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_FALSE(AtomicFile::create(s_claimed, "new"));
        NoReplaceRename::actWithoutLinks(true);
        EXPECT_EQ(readFile(s_claimed), "another program's");
        EXPECT_EQ(readFile(path("paper.txt")), "mine");
        EXPECT_EQ(entries(m_folder), QStringList({"memo.txt", "paper.txt"}));
    }
}

namespace {

void stop() { ::raise(SIGSTOP); }

// Takes a name as the program does, and is stopped (or killed) once the
// name is claimed: "create", "rename" or "folder", in folder args[1].
VOPA_TEST_CHILD(claimingWriter)
{
    const QString folder = args.at(1);
    NoReplaceRename::actWithoutLinks(args.at(2) == "seam", stop);
    if (args.at(0) == "create")
        return AtomicFile::create(folder + "/new.txt", "typed") ? 0 : 1;
    if (args.at(0) == "rename")
        return AtomicFile::renameNoReplace(folder + "/paper.txt", folder + "/heading.txt") ? 0 : 1;
    return FileOps::rename(folder + "/box", folder + "/renamed box").done() ? 0 : 1;
}

} // namespace

TEST_P(NoReplaceRenameTest, AWriterKilledBetweenItsClaimAndItsRenameLeavesNoPaperThatIsNone)
{
    write(path("paper.txt"), "the paper");
    write(path("box/in the box.txt"), "kept");
    write(path("empty.txt"), ""); // the user's own empty paper
    const struct
    {
        const char *what;
        QString claim;
    } writers[] = {{"create", "new.txt"}, {"rename", "heading.txt"}, {"folder", "renamed box"}};
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.what);
        std::unique_ptr<QProcess> child(TestChild::start(
            "claimingWriter", {writer.what, m_folder, GetParam() == Place::WithoutLinks ? "seam" : "stick"}));
        ASSERT_TRUE(child->waitForStarted());
        // Stopped with its name claimed: while it lives, nothing of it goes.
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(path(writer.claim)) && !deadline.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(QFileInfo::exists(path(writer.claim))) << child->readAll().toStdString();
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_folder, 0), 0);
        EXPECT_TRUE(QFileInfo::exists(path(writer.claim)));

        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        EXPECT_GE(AtomicFile::removeStaleTemporaries(m_folder, 0), 1);
        // The claim went with the record: the rename never happened, and
        // everything else is as it was.
        EXPECT_EQ(entries(m_folder), QStringList({"box", "empty.txt", "paper.txt"}));
        EXPECT_EQ(readFile(path("paper.txt")), "the paper");
        EXPECT_EQ(readFile(path("box/in the box.txt")), "kept");
        EXPECT_EQ(readFile(path("empty.txt")), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Places, NoReplaceRenameTest, ::testing::Values(Place::WithoutLinks, Place::ExfatStick),
                         [](const ::testing::TestParamInfo<Place> &info) { return nameOf(info.param); });
