/*
 * Runs FileOps' move, copy, moveTo, rename, remove and makeFolder on real folders and checks the
 * Result each source gets. paper() gives a file its content, a label and fixed creation and
 * last-write times. expectSamePaper checks that all four survive a move, while expectNewCopy
 * allows a copy a creation time of its own. Questions go through Options::confirm, which
 * answering() fills with answers handed out in order, and Options::companion, set by
 * carryingPictures(), ties each page to its folder of pictures. Tests that need a second file
 * system, a stick or watched file openings get them from TestMount and HeldAccess, and skip when
 * these can't be had.
 */
#include "platform/FileOps.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/FileTree.h"
#include "tests/support/HeldAccess.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;

namespace {

using Status = FileOps::Status;
using Answer = FileOps::Answer;

// One raw byte, with its length given so the byte is kept as it is; expectSamePaper compares the
// label byte for byte.
const QByteArray kLabel("\x02", 1);
// Two distinct fixed times, so any step that resets a paper's creation or last-write time moves it
// off these and fails expectSamePaper.
const FILETIME kCreated = FILETIME::fromValue(132000000000000000ULL);
const FILETIME kWritten = FILETIME::fromValue(133000000000000000ULL);

// A paper with a label, a creation time and an old last-write time.
QString paper(const QString &path, const QByteArray &content)
{
    // The parent folders are made first, so callers can name nested paths such as
    // "src/box/sub/b.txt" directly.
    QDir().mkpath(QFileInfo(path).path());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void
    // and this one returns the path.
    EXPECT_TRUE(AtomicFile::create(path, content));
    EXPECT_TRUE(FileAttributes::write(path, FileAttributes::kLabel, kLabel));
    EXPECT_TRUE(FileAttributes::setCreationTime(path, kCreated));
    EXPECT_TRUE(FileAttributes::setLastWriteTime(path, kWritten));
    return path;
}

void expectSamePaper(const QString &path, const QByteArray &content)
{
    EXPECT_EQ(readFile(path), content) << path.toStdString();
    EXPECT_EQ(FileAttributes::read(path, FileAttributes::kLabel).value_or("<none>"), kLabel) << path.toStdString();
    EXPECT_EQ(FileAttributes::creationTime(path), kCreated) << path.toStdString();
    EXPECT_EQ(FileAttributes::lastWriteTime(path), kWritten) << path.toStdString();
}

// Returns options whose confirm hands out the given answers in order and answers No once the list
// is used up, appending each question to asked when asked is given. With {No, Cancel}, the first
// question gets No, the second Cancel and any third No.
FileOps::Options answering(QList<Answer> answers, QList<FileOps::Confirmation> *asked = nullptr)
{
    FileOps::Options options;
    // mutable because takeFirst shrinks the lambda's own copy of answers; each copy of the Options
    // carries a copy of that list as it stands.
    options.confirm = [answers, asked](const FileOps::Confirmation &c) mutable {
        if (asked)
            asked->append(c);
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    };
    return options;
}

class FileOpsTest : public ::testing::Test
{
protected:
    // A fresh temporary folder for each test, removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

} // namespace

TEST(FileOpsNames, NumberedNames)
{
    // The number goes before the last suffix only, so "a.tar.gz" becomes "a.tar (2).gz". A leading
    // dot is no suffix (".profile (2)"), and true as the third argument puts the number after the
    // whole name.
    EXPECT_EQ(FileOps::numberedName("Notes.txt", 2), "Notes (2).txt");
    EXPECT_EQ(FileOps::numberedName("Notes", 3), "Notes (3)");
    EXPECT_EQ(FileOps::numberedName(".profile", 2), ".profile (2)");
    EXPECT_EQ(FileOps::numberedName("a.tar.gz", 2), "a.tar (2).gz");
    EXPECT_EQ(FileOps::numberedName("box.v2", 2, true), "box.v2 (2)");
}

TEST_F(FileOpsTest, MovesCarryContentLabelAndTimesAndReportEachPath)
{
    paper(path("a/one.txt"), "one");
    paper(path("a/two.txt"), "two");
    QDir().mkpath(path("b"));
    // There is one result per source, in the order given. The missing middle one is Refused while
    // the files on either side still move, which is why allDone is false.
    const auto results = FileOps::move({path("a/one.txt"), path("a/missing.txt"), path("a/two.txt")}, path("b"), {});
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].status, Status::Done);
    EXPECT_EQ(results[0].target, path("b/one.txt"));
    EXPECT_EQ(results[1].status, Status::Refused);
    EXPECT_EQ(results[2].status, Status::Done);
    expectSamePaper(path("b/one.txt"), "one");
    expectSamePaper(path("b/two.txt"), "two");
    EXPECT_FALSE(QFile::exists(path("a/one.txt")));
    EXPECT_FALSE(FileOps::allDone(results));
}

TEST_F(FileOpsTest, CollisionsAreNumberedWhenAskedAndNeverReplacedUnasked)
{
    paper(path("a/note.txt"), "new");
    paper(path("b/note.txt"), "old");
    paper(path("b/note (2).txt"), "older");

    // No rename and no one to ask: nothing moves, nothing is replaced.
    auto results = FileOps::move({path("a/note.txt")}, path("b"), {});
    EXPECT_EQ(results[0].status, Status::Skipped);
    EXPECT_EQ(readFile(path("b/note.txt")), "old");
    EXPECT_EQ(readFile(path("a/note.txt")), "new");

    FileOps::Options rename;
    rename.renameOnCollision = true;
    results = FileOps::move({path("a/note.txt")}, path("b"), rename);
    EXPECT_EQ(results[0].status, Status::Done);
    // "note (2).txt" is taken too, so the numbering goes on to 3.
    EXPECT_EQ(results[0].target, path("b/note (3).txt"));
    expectSamePaper(path("b/note (3).txt"), "new");
    EXPECT_EQ(readFile(path("b/note.txt")), "old");
}

TEST_F(FileOpsTest, ReplacingAsksAndHonoursYesToAllAndCancel)
{
    for (const char *name : {"1.txt", "2.txt", "3.txt"}) {
        paper(path(QStringLiteral("src/%1").arg(name)), "new");
        paper(path(QStringLiteral("dst/%1").arg(name)), "old");
    }
    const QStringList sources = {path("src/1.txt"), path("src/2.txt"), path("src/3.txt")};
    QList<FileOps::Confirmation> asked;
    // The copy answers No and then Cancel. The first file is Skipped, the second Cancelled, and
    // the third is Cancelled without a question, since only two are asked.
    auto results = FileOps::copy(sources, path("dst"), answering({Answer::No, Answer::Cancel}, &asked));
    EXPECT_EQ(results[0].status, Status::Skipped);
    EXPECT_EQ(results[1].status, Status::Cancelled);
    EXPECT_EQ(results[2].status, Status::Cancelled);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].question, FileOps::Question::Replace);
    EXPECT_EQ(asked[0].target, path("dst/1.txt"));
    EXPECT_EQ(readFile(path("dst/1.txt")), "old");

    asked.clear();
    // A single YesToAll covers all three collisions, so only the first one is asked.
    results = FileOps::move(sources, path("dst"), answering({Answer::YesToAll}, &asked));
    EXPECT_TRUE(FileOps::allDone(results));
    EXPECT_EQ(asked.size(), 1);
    for (const char *name : {"1.txt", "2.txt", "3.txt"})
        expectSamePaper(path(QStringLiteral("dst/%1").arg(name)), "new");
}

// A copy is a new paper: content, label and last-write time as the
// original's, a creation time of its own.
void expectNewCopy(const QString &path, const QByteArray &content, std::uint64_t madeAfter)
{
    EXPECT_EQ(readFile(path), content) << path.toStdString();
    EXPECT_EQ(FileAttributes::read(path, FileAttributes::kLabel).value_or("<none>"), kLabel) << path.toStdString();
    EXPECT_EQ(FileAttributes::lastWriteTime(path), kWritten) << path.toStdString();
    // The creation time only has to be no earlier than madeAfter, which the caller takes before
    // the copy runs.
    EXPECT_GE(FileAttributes::creationTime(path).value(), madeAfter) << path.toStdString();
}

TEST_F(FileOpsTest, CopyingIntoItsOwnFolderMakesANumberedCopyWithTheLabel)
{
    paper(path("box/memo.txt"), "memo");
    const std::uint64_t before = FileTime::now().value();
    // With no options, a copy into its own folder is not a collision to ask about. It becomes
    // "memo (2).txt", and the original keeps its times.
    const auto results = FileOps::copy({path("box/memo.txt")}, path("box"), {});
    EXPECT_EQ(results[0].status, Status::Done);
    EXPECT_EQ(results[0].target, path("box/memo (2).txt"));
    expectNewCopy(path("box/memo (2).txt"), "memo", before);
    expectSamePaper(path("box/memo.txt"), "memo");
    // A move into its own folder has nothing to do.
    EXPECT_EQ(FileOps::move({path("box/memo.txt")}, path("box"), {})[0].status, Status::Skipped);
}

TEST_F(FileOpsTest, CopiedFoldersHoldNewPapersAndMovedOnesTheSamePapers)
{
    paper(path("src/box/a.txt"), "a");
    paper(path("src/box/sub/b.txt"), "b");
    QDir().mkpath(path("copies"));
    QDir().mkpath(path("moved"));
    const std::uint64_t before = FileTime::now().value();
    ASSERT_TRUE(FileOps::allDone(FileOps::copy({path("src/box")}, path("copies"), {})));
    expectNewCopy(path("copies/box/a.txt"), "a", before);
    expectNewCopy(path("copies/box/sub/b.txt"), "b", before);
    // The copied folder gets a new creation time as well, not only the files in it.
    EXPECT_GE(FileAttributes::creationTime(path("copies/box")).value(), before);

    // The same folder, moved, keeps each paper's creation time, unlike the copy.
    ASSERT_TRUE(FileOps::allDone(FileOps::move({path("src/box")}, path("moved"), {})));
    expectSamePaper(path("moved/box/a.txt"), "a");
    expectSamePaper(path("moved/box/sub/b.txt"), "b");
}

TEST_F(FileOpsTest, NoFolderGoesIntoItselfAndMissingTargetsTouchNothing)
{
    paper(path("a/inner/deep/x.txt"), "x");
    // A move into its own descendant, a copy into itself and a move into a folder that does not
    // exist are all Refused, and x.txt is left untouched.
    EXPECT_EQ(FileOps::move({path("a")}, path("a/inner/deep"), {})[0].status, Status::Refused);
    EXPECT_EQ(FileOps::copy({path("a")}, path("a"), {})[0].status, Status::Refused);
    EXPECT_EQ(FileOps::move({path("a/inner")}, path("nowhere"), {})[0].status, Status::Refused);
    EXPECT_EQ(readFile(path("a/inner/deep/x.txt")), "x");
    // A sibling whose name merely starts alike is no descendant.
    QDir().mkpath(path("ab"));
    // "a" is a string prefix of "ab", so the descendant check has to compare whole path
    // components; the move goes through.
    EXPECT_EQ(FileOps::move({path("a")}, path("ab"), {})[0].status, Status::Done);
    EXPECT_EQ(readFile(path("ab/a/inner/deep/x.txt")), "x");
}

TEST_F(FileOpsTest, FoldersMergeWhenTheUserSaysSo)
{
    paper(path("src/box/a.txt"), "a");
    paper(path("src/box/b.txt"), "new b");
    paper(path("dst/box/b.txt"), "old b");
    paper(path("dst/box/c.txt"), "c");
    // Two Yes answers are supplied for the questions the merge may raise. Afterwards a has
    // arrived, the new b has replaced the old one, c stays, and the emptied source folder is gone.
    const auto results = FileOps::move({path("src/box")}, path("dst"), answering({Answer::Yes, Answer::Yes}));
    EXPECT_EQ(results[0].status, Status::Done);
    EXPECT_EQ(readFile(path("dst/box/a.txt")), "a");
    EXPECT_EQ(readFile(path("dst/box/b.txt")), "new b");
    EXPECT_EQ(readFile(path("dst/box/c.txt")), "c");
    EXPECT_FALSE(QFile::exists(path("src/box")));
}

TEST_F(FileOpsTest, MovesAcrossFileSystemsCopyVerifyAndRemove)
{
    struct stat here, shm;
    // /dev/shm serves as a second file system only when it exists, is writable and lies on a
    // different device from the test folder.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0
        || here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system at /dev/shm";
    QTemporaryDir other(QStringLiteral("/dev/shm/vopa-test-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    // Without user attributes there the label could not travel, so the test skips.
    if (!FileAttributes::supported(other.path()))
        GTEST_SKIP() << "/dev/shm keeps no user attributes";

    paper(path("box/one.txt"), "one");
    // 3 << 20 is 3,145,728 bytes, several megabytes rather than a few bytes.
    paper(path("box/sub/two.txt"), QByteArray(3 << 20, 'x'));
    // A relative link inside the folder, which after the move across devices must still resolve to
    // the moved one.txt.
    ASSERT_TRUE(QFile::link("one.txt", path("box/link")));
    const auto results = FileOps::move({path("box")}, other.path(), {});
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    EXPECT_FALSE(QFile::exists(path("box")));
    expectSamePaper(other.filePath("box/one.txt"), "one");
    expectSamePaper(other.filePath("box/sub/two.txt"), QByteArray(3 << 20, 'x'));
    EXPECT_EQ(QFile::symLinkTarget(other.filePath("box/link")), other.filePath("box/one.txt"));

    // A single file back, onto a name that is taken.
    paper(path("one.txt"), "here");
    FileOps::Options rename;
    rename.renameOnCollision = true;
    // one.txt is taken in dir, so renameOnCollision brings the file back as "one (2).txt" and
    // removes it from /dev/shm.
    const auto back = FileOps::move({other.filePath("box/one.txt")}, dir.path(), rename);
    EXPECT_EQ(back[0].target, path("one (2).txt"));
    expectSamePaper(path("one (2).txt"), "one");
    EXPECT_FALSE(QFile::exists(other.filePath("box/one.txt")));
}

TEST_F(FileOpsTest, AnEntryThatCannotLeaveAReadOnlyFolderStaysWholeAndIsNotCopied)
{
    paper(path("box/one.txt"), "one");
    paper(path("box/sub/two.txt"), "two");
    QString why;
    const std::unique_ptr<TestMount> view = TestMount::readOnlyView(path("box"), &why);
    if (!view)
        GTEST_SKIP() << "no read-only view: " << why.toStdString();
    QDir().mkpath(path("target"));
    // Another mount: the entries are copied, and cannot be removed.
    const auto results = FileOps::move({view->path() + "/one.txt", view->path() + "/sub"}, path("target"), {});
    ASSERT_EQ(results.size(), 2);
    for (const FileOps::Result &result : results) {
        EXPECT_EQ(result.status, Status::Failed) << result.source.toStdString();
        EXPECT_EQ(result.errorNumber, EROFS) << result.error.toStdString();
    }
    expectSamePaper(path("box/one.txt"), "one");
    expectSamePaper(path("box/sub/two.txt"), "two");
    EXPECT_TRUE(QDir(path("target")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(FileOpsTest, ALinkMovedOrCopiedOnItsOwnStillPointsAtItsFile)
{
    paper(path("elsewhere/real.txt"), "real");
    QDir().mkpath(path("box"));
    QDir().mkpath(path("deep/er/box"));
    QDir().mkpath(path("side"));
    const auto linkAt = [&](const QString &name, const QString &text) {
        EXPECT_TRUE(QFile::link(text, path(name)));
    };
    // Reads the link's own text, not the file it leads to.
    const auto rawText = [&](const QString &name) { return TestFiles::linkText(path(name)); };
    linkAt("box/relative.txt", "../elsewhere/real.txt");
    linkAt("box/absolute.txt", path("elsewhere/real.txt"));
    linkAt("box/copied.txt", "../elsewhere/real.txt");
    // Into a folder at another depth: made anew, relative still.
    ASSERT_TRUE(
        FileOps::allDone(FileOps::move({path("box/relative.txt"), path("box/absolute.txt")}, path("deep/er/box"), {})));
    // Moved from box, one level down, to deep/er/box, three levels down, the relative text gains
    // two more "../" so it still reaches elsewhere/real.txt. The absolute one keeps the path it
    // was given.
    EXPECT_EQ(rawText("deep/er/box/relative.txt"), "../../../elsewhere/real.txt");
    EXPECT_EQ(rawText("deep/er/box/absolute.txt"), QFile::encodeName(path("elsewhere/real.txt")));
    // A copy of a relative link is rewritten the same way, while the original link keeps its text.
    ASSERT_TRUE(FileOps::allDone(FileOps::copy({path("box/copied.txt")}, path("deep/er/box"), {})));
    EXPECT_EQ(rawText("deep/er/box/copied.txt"), "../../../elsewhere/real.txt");
    EXPECT_EQ(rawText("box/copied.txt"), "../elsewhere/real.txt");
    // Beside it, or under a new name in its own folder: as it was.
    ASSERT_TRUE(FileOps::allDone(FileOps::move({path("deep/er/box/relative.txt")}, path("deep/er"), {})));
    // One level up, so one "../" fewer.
    EXPECT_EQ(rawText("deep/er/relative.txt"), "../../elsewhere/real.txt");
    // A rename in the same folder leaves the text as it was.
    ASSERT_TRUE(FileOps::allDone(FileOps::moveTo(path("deep/er/relative.txt"), path("deep/er/renamed.txt"), {})));
    EXPECT_EQ(rawText("deep/er/renamed.txt"), "../../elsewhere/real.txt");
    for (const char *name :
         {"deep/er/box/absolute.txt", "deep/er/box/copied.txt", "deep/er/renamed.txt", "box/copied.txt"})
        EXPECT_EQ(readFile(path(name)), "real") << name;
    // Both resolve to the same file, so the renamed link still points where it did.
    EXPECT_EQ(QFileInfo(path("deep/er/renamed.txt")).canonicalFilePath(),
              QFileInfo(path("elsewhere/real.txt")).canonicalFilePath());
    // The links inside a folder that moves keep their text: what they
    // point to goes along.
    paper(path("folder/one.txt"), "one");
    linkAt("folder/link", "one.txt");
    // Inside a moved folder, a link to a sibling keeps its text, since the sibling moves along
    // with it.
    ASSERT_TRUE(FileOps::allDone(FileOps::move({path("folder")}, path("deep/er"), {})));
    EXPECT_EQ(rawText("deep/er/folder/link"), "one.txt");
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // Only absolute.txt and copied.txt remain, because relative.txt moved up to deep/er.
    EXPECT_EQ(QDir(path("deep/er/box")).entryList(everything), (QStringList{"absolute.txt", "copied.txt"}));
}

TEST_F(FileOpsTest, PermanentDeletionAsksOnceAndTakesFoldersButNotLinkTargets)
{
    paper(path("keep/target.txt"), "kept");
    paper(path("gone/a.txt"), "a");
    ASSERT_TRUE(QFile::link(path("keep"), path("gone/link")));
    paper(path("b.txt"), "b");
    // gone holds a link to the keep folder; removing gone must take the link and leave keep's
    // contents.
    const QStringList paths = {path("gone"), path("b.txt")};

    QList<FileOps::Confirmation> asked;
    // One question covers both paths, with count 2. Its No skips every path, as b.txt still
    // existing shows.
    auto results = FileOps::remove(paths, false, answering({Answer::No}, &asked));
    EXPECT_EQ(results[0].status, Status::Skipped);
    EXPECT_TRUE(QFile::exists(path("b.txt")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].question, FileOps::Question::DeletePermanently);
    EXPECT_EQ(asked[0].count, 2);

    EXPECT_EQ(FileOps::remove(paths, false, {})[1].status, Status::Skipped); // no one to ask: no
    // With Yes, gone, its link and b.txt are removed, but target.txt, reached through the link, is
    // not.
    results = FileOps::remove(paths, false, answering({Answer::Yes}));
    EXPECT_TRUE(FileOps::allDone(results));
    EXPECT_FALSE(QFile::exists(path("gone")));
    EXPECT_FALSE(QFile::exists(path("b.txt")));
    EXPECT_EQ(readFile(path("keep/target.txt")), "kept");
}

TEST_F(FileOpsTest, TrashGoesToTheDesktopTrashWithoutAsking)
{
    paper(path("trash me.txt"), "bye");
    QList<FileOps::Confirmation> asked;
    // With an empty answer list, any question would still be recorded in asked, and trashing must
    // raise none.
    const auto results = FileOps::remove({path("trash me.txt")}, true, answering({}, &asked));
    ASSERT_EQ(results[0].status, Status::Done);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(QFile::exists(path("trash me.txt")));
    // The trash under the generic data location follows the desktop trash layout, where the file
    // is kept under its own name in files.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    EXPECT_EQ(readFile(trash + "/trash me.txt"), "bye");
}

TEST_F(FileOpsTest, RenameNeverReplaces)
{
    paper(path("a.txt"), "a");
    paper(path("b.txt"), "b");
    // Renaming onto an existing name is Failed and leaves b.txt as it was.
    EXPECT_EQ(FileOps::rename(path("a.txt"), path("b.txt")).status, Status::Failed);
    EXPECT_EQ(readFile(path("b.txt")), "b");
    const auto result = FileOps::rename(path("a.txt"), path("c.txt"));
    EXPECT_EQ(result.status, Status::Done);
    expectSamePaper(path("c.txt"), "a");
    // a.txt no longer exists after its rename, so renaming it again is Refused.
    EXPECT_EQ(FileOps::rename(path("a.txt"), path("d.txt")).status, Status::Refused);
}

TEST_F(FileOpsTest, AFolderIsNeverRenamedOrMovedBelowItself)
{
    paper(path("box/note.txt"), "n");
    // Renaming a folder to a path inside itself is Refused, and so is moveTo to a path below it.
    const FileOps::Result renamed = FileOps::rename(path("box"), path("box/inner"));
    EXPECT_EQ(renamed.status, Status::Refused);
    const auto moved = FileOps::moveTo(path("box"), path("box/inner/box"), {});
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].status, Status::Refused);
    expectSamePaper(path("box/note.txt"), "n");
    // A sibling whose name begins like the folder's is no descendant.
    EXPECT_EQ(FileOps::rename(path("box"), path("boxes")).status, Status::Done);
}

TEST_F(FileOpsTest, MoveToGivesTheEntryItsNewNameAndAsksBeforeAMerge)
{
    paper(path("pub/Data/standard/a.txt"), "a");
    QDir().mkpath(path("home/Data"));
    // moveTo takes the full new path, so the folder arrives renamed, here to a non-ASCII name.
    auto results = FileOps::moveTo(path("pub/Data/standard"), path("home/Data/標準"), {});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].status, Status::Done);
    EXPECT_EQ(results[0].target, path("home/Data/標準"));
    expectSamePaper(path("home/Data/標準/a.txt"), "a");

    // A taken target is asked about; no answer leaves both as they were.
    paper(path("pub/other/b.txt"), "b");
    // There is no confirm, so the taken target is not merged and both folders stay as they were.
    results = FileOps::moveTo(path("pub/other"), path("home/Data/標準"), {});
    EXPECT_EQ(results[0].status, Status::Skipped);
    expectSamePaper(path("pub/other/b.txt"), "b");
    EXPECT_FALSE(QFile::exists(path("home/Data/標準/b.txt")));
    // A missing target folder refuses.
    EXPECT_EQ(FileOps::moveTo(path("pub/other"), path("nowhere/x"), {})[0].status, Status::Refused);
}

TEST_F(FileOpsTest, MakeFolderMakesEveryLevelAndNamesWhatStoodInTheWay)
{
    EXPECT_EQ(FileOps::makeFolder(path("a/b/c")).status, Status::Done);
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    // The folder already exists, trailing slash and all, so nothing is made and the result is
    // Skipped.
    EXPECT_EQ(FileOps::makeFolder(path("a/b/c/")).status, Status::Skipped);
    paper(path("file"), "x");
    const FileOps::Result blocked = FileOps::makeFolder(path("file/below"));
    EXPECT_EQ(blocked.status, Status::Failed);
    // The error begins with the path that blocked it and a colon, naming the plain file that
    // stands where a folder was needed.
    EXPECT_TRUE(blocked.error.startsWith(path("file") + ":")) << blocked.error.toStdString();
}

// ---- an entry's companion: a saved page's folder of pictures ----------------------

namespace {

// The store's naming: "<title>.files" beside "<title>.html".
QString pictureFolderOf(const QString &page)
{
    // chopped(5) drops the five characters of ".html", so "box/page.html" gives "box/page.files".
    // For any other name an empty QString is returned.
    return page.endsWith(".html") ? page.chopped(5) + ".files" : QString();
}

FileOps::Options carryingPictures(FileOps::Options options = {})
{
    options.companion = pictureFolderOf;
    return options;
}

// A page whose folder holds a picture and a folder of its own.
void pageWithPictures(const QString &page)
{
    // The pictures are made with paper() too, so expectPictures can check their labels and times.
    paper(page, "<img src=\"page.files/a.png\">");
    paper(pictureFolderOf(page) + "/a.png", "png");
    paper(pictureFolderOf(page) + "/inner/b.png", "inner png");
}

void expectPictures(const QString &folder)
{
    expectSamePaper(folder + "/a.png", "png");
    expectSamePaper(folder + "/inner/b.png", "inner png");
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are included and sorted by name, so a leftover of any kind shows
    // up in comparisons.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST_F(FileOpsTest, APageTakesItsFolderOfPicturesUnderTheNameItGets)
{
    const struct
    {
        const char *what;
        bool copy, rename;
        QStringList taken; // in b before: pages as papers, ".files" as folders
        const char *page;  // where the page lands, its folder beside it
    } cases[] = {
        {"moved into a free box", false, false, {}, "page"},
        {"moved onto a taken page, renamed", false, true, {"page.html"}, "page (2)"},
        {"moved where a folder of its folder's name stands alone", false, false, {"page.files"}, "page (2)"},
        {"numbered past a number whose folder is taken", false, true, {"page.html", "page (2).files"}, "page (3)"},
        {"copied", true, false, {}, "page"},
        {"copied onto a taken page, renamed", true, true, {"page.html"}, "page (2)"},
    };
    // In the third row only the folder's name is taken; without renameOnCollision and without a
    // question, the pair still lands as "page (2)". In the fourth row "page (2).files" is taken,
    // so the pair goes on to 3.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        const QString a = root.filePath("a"), b = root.filePath("b");
        pageWithPictures(a + "/page.html");
        QDir().mkpath(b);
        for (const QString &name : c.taken)
            name.endsWith(".files") ? paper(b + "/" + name + "/other.png", "another's") : paper(b + "/" + name, "old");
        FileOps::Options options = carryingPictures();
        options.renameOnCollision = c.rename;
        QList<FileOps::Confirmation> asked;
        // Records any question and answers No. Every row expects no question at all, so the pair's
        // name is found without asking.
        options.confirm = [&asked](const FileOps::Confirmation &question) {
            asked.append(question);
            return Answer::No;
        };
        const auto results = c.copy ? FileOps::copy({a + "/page.html"}, b, options)
                                    : FileOps::move({a + "/page.html"}, b, options);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
        const QString page = b + "/" + c.page;
        EXPECT_EQ(results[0].target, page + ".html");
        // The result names where the companion went, as well as the page.
        EXPECT_EQ(results[0].companion, page + ".files");
        EXPECT_EQ(readFile(page + ".html"), "<img src=\"page.files/a.png\">");
        EXPECT_EQ(readFile(page + ".files/a.png"), "png");
        EXPECT_EQ(readFile(page + ".files/inner/b.png"), "inner png");
        EXPECT_TRUE(asked.isEmpty());
        // What was there stays as it was; a move leaves nothing behind.
        for (const QString &name : c.taken)
            EXPECT_TRUE(QFileInfo::exists(b + "/" + name)) << name.toStdString();
        // A copy leaves the page and its folder in a, and a move leaves a empty.
        EXPECT_EQ(entriesOf(a), c.copy ? QStringList({"page.files", "page.html"}) : QStringList());
    }
}

TEST_F(FileOpsTest, APageCopiedIntoItsOwnFolderNumbersItsFolderWithIt)
{
    pageWithPictures(path("box/page.html"));
    // Copied into its own folder, the page becomes "page (2).html" and its folder "page (2).files"
    // with it, leaving the originals untouched.
    const auto results = FileOps::copy({path("box/page.html")}, path("box"), carryingPictures());
    ASSERT_EQ(results[0].status, Status::Done);
    EXPECT_EQ(results[0].companion, path("box/page (2).files"));
    EXPECT_EQ(readFile(path("box/page (2).files/inner/b.png")), "inner png");
    expectPictures(path("box/page.files"));
    EXPECT_EQ(entriesOf(path("box")), QStringList({"page (2).files", "page (2).html", "page.files", "page.html"}));
}

TEST_F(FileOpsTest, ReplacingAPageMergesItsFolderIntoTheReplacedPagesOne)
{
    pageWithPictures(path("a/page.html"));
    paper(path("b/page.html"), "old page");
    paper(path("b/page.files/a.png"), "old a");
    paper(path("b/page.files/only old.png"), "old only");
    QList<FileOps::Confirmation> asked;
    // One Yes is supplied and one question is expected, for the page; its answer also covers the
    // pictures that replace old ones.
    const auto results = FileOps::move({path("a/page.html")}, path("b"), carryingPictures(answering({Answer::Yes}, &asked)));
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    // One question, for the page; its yes answers for its pictures.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].target, path("b/page.html"));
    EXPECT_EQ(readFile(path("b/page.html")), "<img src=\"page.files/a.png\">");
    expectPictures(path("b/page.files"));
    // A picture that only the replaced folder had is kept, since the folders are merged, not
    // swapped.
    EXPECT_EQ(readFile(path("b/page.files/only old.png")), "old only");
    EXPECT_TRUE(entriesOf(path("a")).isEmpty());
}

// In a shared box a colleague may leave a link where the replaced page's
// folder stands: the user's yes to replacing the page never sends its
// pictures through it. The moved page takes a number instead.
TEST_F(FileOpsTest, ALinkInThePlaceOfTheReplacedPagesFolderIsNeverMergedThrough)
{
    pageWithPictures(path("a/page.html"));
    paper(path("b/page.html"), "old page");
    paper(path("elsewhere/a.png"), "the user's own");
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("b/page.files")));
    // The Yes is supplied, yet the page does not take the old one's place. It and its pictures go
    // under "page (2)", and the link and the folder behind it are left as they were.
    const auto results = FileOps::move({path("a/page.html")}, path("b"), carryingPictures(answering({Answer::Yes})));
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    EXPECT_EQ(results[0].target, path("b/page (2).html"));
    expectPictures(path("b/page (2).files"));
    EXPECT_EQ(readFile(path("b/page.html")), "old page");
    EXPECT_EQ(entriesOf(path("elsewhere")), QStringList{"a.png"});
    EXPECT_EQ(readFile(path("elsewhere/a.png")), "the user's own");
}

TEST_F(FileOpsTest, AFolderListedWithItsPageGoesOnceWithIt)
{
    pageWithPictures(path("a/page.html"));
    paper(path("a/note.files/x.png"), "not a page's");
    QDir().mkpath(path("b"));
    // The folder is listed before its page and moves with it, yet each entry gets its own result,
    // and the folder's result names where it went. note.files has no page beside it and moves as a
    // plain folder.
    const auto results = FileOps::move({path("a/page.files"), path("a/page.html"), path("a/note.files")}, path("b"),
                                       carryingPictures());
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(FileOps::allDone(results));
    EXPECT_EQ(results[0].source, path("a/page.files"));
    EXPECT_EQ(results[0].target, path("b/page.files"));
    EXPECT_EQ(results[1].target, path("b/page.html"));
    expectPictures(path("b/page.files"));
    EXPECT_EQ(readFile(path("b/note.files/x.png")), "not a page's");
    EXPECT_TRUE(entriesOf(path("a")).isEmpty());

    // Deleting both for good asks once, for the one page.
    QList<FileOps::Confirmation> asked;
    const auto removed =
        FileOps::remove({path("b/page.html"), path("b/page.files")}, false, carryingPictures(answering({Answer::Yes}, &asked)));
    EXPECT_TRUE(FileOps::allDone(removed));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].count, 1);
    EXPECT_EQ(entriesOf(path("b")), QStringList{"note.files"});
}

TEST_F(FileOpsTest, APageGoesToTheDesktopTrashWithItsFolderAndBothComeBackFromIt)
{
    pageWithPictures(path("box/page.html"));
    const auto results = FileOps::remove({path("box/page.html")}, true, carryingPictures());
    ASSERT_EQ(results[0].status, Status::Done);
    EXPECT_TRUE(entriesOf(path("box")).isEmpty());
    // Each has its note, from which a file manager puts it back where it was.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    int restored = 0;
    // Each entry in info is a note whose Path line holds the original path, percent-encoded. Notes
    // for anything outside box are passed over.
    for (const QString &note : entriesOf(trash + "/info")) {
        const QByteArray text = readFile(trash + "/info/" + note);
        // + 5 skips "Path=" to the start of the path, which runs to the end of that line.
        const qsizetype at = text.indexOf("Path=") + 5;
        const QString original = QFile::decodeName(QByteArray::fromPercentEncoding(text.mid(at, text.indexOf('\n', at) - at)));
        if (!original.startsWith(path("box/")))
            continue;
        // chopped(10) drops ".trashinfo", leaving the name the entry has under files.
        ASSERT_TRUE(QFile::rename(trash + "/files/" + note.chopped(10), original));
        ++restored;
    }
    // Two entries come back: the page and its folder, each trashed on its own.
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(readFile(path("box/page.html")), "<img src=\"page.files/a.png\">");
    expectPictures(path("box/page.files"));
}

TEST_F(FileOpsTest, APageMovedToAnotherFileSystemGoesWholeOrNotAtAll)
{
    QString why;
    // A disk of 1 << 20 bytes, 1 MiB.
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 1 << 20);
    if (!disk)
        GTEST_SKIP() << "no small disk: " << why.toStdString();
    // A folder of pictures larger than the disk: the page's copy goes
    // again, and the page and its pictures stay whole where they were.
    pageWithPictures(path("box/page.html"));
    // 2 << 20 bytes, twice the whole disk, so the folder cannot fit.
    paper(path("box/page.files/large.png"), QByteArray(2 << 20, 'p'));
    // The move fails with ENOSPC. The partial copy is gone from the disk, and the page and all its
    // pictures remain where they were.
    auto results = FileOps::move({path("box/page.html")}, disk->path(), carryingPictures());
    EXPECT_EQ(results[0].status, Status::Failed);
    EXPECT_EQ(results[0].errorNumber, ENOSPC) << results[0].error.toStdString();
    EXPECT_TRUE(entriesOf(disk->path()).isEmpty());
    expectSamePaper(path("box/page.html"), "<img src=\"page.files/a.png\">");
    expectPictures(path("box/page.files"));
    EXPECT_EQ(readFile(path("box/page.files/large.png")), QByteArray(2 << 20, 'p'));

    // Where they fit, both are there and nothing of them here.
    ASSERT_TRUE(QFile::remove(path("box/page.files/large.png")));
    // Without the large picture both fit, and the move leaves box empty.
    results = FileOps::move({path("box/page.html")}, disk->path(), carryingPictures());
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    EXPECT_EQ(readFile(disk->path() + "/page.html"), "<img src=\"page.files/a.png\">");
    EXPECT_EQ(readFile(disk->path() + "/page.files/inner/b.png"), "inner png");
    EXPECT_TRUE(entriesOf(path("box")).isEmpty());
}

TEST_F(FileOpsTest, OnAStickANameTakenInAnotherCaseIsAnotherPapersAndTheMovedOneIsNumbered)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    paper(path("home/Memo.txt"), "Memo's text");
    paper(path("home/memo.txt"), "memo's text");
    paper(path("home/again/Memo.txt"), "Memo again");
    QList<FileOps::Confirmation> asked;
    // exFAT does not tell names apart by case. Memo.txt arrives first, and memo.txt meets it in
    // another case and is numbered without a question. again/Memo.txt, the same name exactly, is
    // asked about once and replaces it.
    const auto results = FileOps::move({path("home/Memo.txt"), path("home/memo.txt"), path("home/again/Memo.txt")},
                                       stick->path(), answering({Answer::Yes}, &asked));
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(FileOps::allDone(results));
    EXPECT_EQ(results[1].target, stick->path() + "/memo (2).txt");
    EXPECT_EQ(entriesOf(stick->path()), QStringList({"Memo.txt", "memo (2).txt"}));
    EXPECT_EQ(readFile(stick->path() + "/memo (2).txt"), "memo's text");
    // The same name exactly is asked about, and replaced with the yes.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].target, stick->path() + "/Memo.txt");
    EXPECT_EQ(readFile(stick->path() + "/Memo.txt"), "Memo again");
}

namespace {

// The user's own papers, readable by the user alone, in a folder whose
// names others can list (a home of 0755).
QStringList usersPapers(const QString &folder, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // Three-digit zero-padded numbers, "paper 000.txt" to "paper 059.txt" for 60, make sorting
        // by name give the order of creation. The later comparison with entriesOf relies on this.
        names.append(QStringLiteral("paper %1.txt").arg(i, 3, 10, QLatin1Char('0')));
        paper(folder + "/" + names.last(), "mine " + QByteArray::number(i));
        ::chmod(QFile::encodeName(folder + "/" + names.last()).constData(), 0600);
    }
    return names;
}

// How many of the user's papers are still there as they were.
int keptPapers(const QString &folder, const QStringList &names)
{
    int kept = 0;
    // Counts the papers whose content is still "mine " followed by their index.
    for (int i = 0; i < names.size(); ++i)
        kept += readFile(folder + "/" + names[i]) == "mine " + QByteArray::number(i) ? 1 : 0;
    return kept;
}

} // namespace

// A colleague of a shared box fills a folder inside a page's pictures with
// empty files named as the user's papers, and the moment the user's
// program begins to remove that folder (the page moved to another disk and
// gone from here, or the page deleted for good) puts a link to the user's
// folder in its place. The removal never follows it: the user's papers all
// stay, the colleague's link stays, and the move or deletion fails saying
// the folder changed, the copy whole on the other disk.
TEST_F(FileOpsTest, AFolderSwappedForALinkAsItIsRemovedNeverTakesTheUsersFilesWithIt)
{
    QString why;
    // 8 << 20 bytes, 8 MiB.
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 8 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    // The move case runs first and the permanent deletion second, each in a fresh root.
    for (const bool forGood : {false, true}) {
        SCOPED_TRACE(forGood ? "deleted for good" : "moved to another disk");
        QTemporaryDir root;
        const QString mine = root.filePath("home/private");
        const QStringList names = usersPapers(mine, 60);
        const QString page = root.filePath("box/頁.html");
        paper(page, "<img src=\"頁.files/p1.png\">");
        paper(root.filePath("box/頁.files/p1.png"), "png");
        // sub is filled with empty files named as the user's papers, so by its names it looks like
        // mine.
        const QString planted = root.filePath("box/頁.files/sub");
        for (const QString &name : names)
            paper(planted + "/" + name, "");
        // The callback runs at openings of planted. In the move case it returns false while the
        // page still exists; otherwise it renames planted aside and leaves a link to mine in its
        // place.
        HeldAccess colleague(planted, HeldAccess::On::Opening, [&] {
            if (!forGood && QFileInfo::exists(page))
                return false; // still copying: the removal has not begun
            return QFile::rename(planted, root.filePath("box/aside")) && QFile::link(mine, planted);
        });
        if (!colleague.watching())
            GTEST_SKIP() << "no permission events of openings here (root only)";

        const auto results = forGood ? FileOps::remove({page}, false, carryingPictures(answering({Answer::Yes})))
                                     : FileOps::move({page}, disk->path(), carryingPictures());
        // The swap must have taken place, or the checks after it would prove nothing.
        ASSERT_TRUE(colleague.acted());
        // All 60 papers are still in mine with their content, nothing else has appeared there, and
        // the link is left in place.
        EXPECT_EQ(keptPapers(mine, names), names.size());
        EXPECT_EQ(entriesOf(mine).size(), names.size());
        EXPECT_TRUE(QFileInfo(planted).isSymLink());
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results[0].status, Status::Failed);
        EXPECT_EQ(results[0].errorNumber, FileTree::kChanged) << results[0].error.toStdString();
        if (forGood) {
            EXPECT_EQ(readFile(page), "<img src=\"頁.files/p1.png\">");
        } else {
            EXPECT_EQ(results[0].target, disk->path() + "/頁.html");
            EXPECT_EQ(readFile(disk->path() + "/頁.html"), "<img src=\"頁.files/p1.png\">");
            EXPECT_EQ(readFile(disk->path() + "/頁.files/p1.png"), "png");
            // The copy on the disk is whole, with each empty file of sub under its name. It is
            // removed afterwards so the disk is empty for the next round.
            EXPECT_EQ(entriesOf(disk->path() + "/頁.files/sub"), names);
            ASSERT_TRUE(FileTree::remove(disk->path() + "/頁.files") && FileTree::remove(disk->path() + "/頁.html"));
        }
    }
}

// The colleague's page of the same name in the shared box has a link to
// the user's secret file among its pictures, and puts a link to the user's
// folder in the place of a folder of its pictures the moment the user's
// pictures are merged into it. The user's yes to replacing the page, on a
// copy, a move on one disk and a move from another disk, replaces the link
// with the picture and never writes through either link.
TEST_F(FileOpsTest, AYesToReplacingAPageNeverWritesItsPicturesThroughAColleaguesLinks)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 8 << 20);
    // disk may be missing; only the rows that move from another disk need it.
    const struct
    {
        const char *what;
        bool copy, fromOtherDisk, swapFolder;
    } cases[] = {
        {"copied over a link", true, false, false},
        {"moved on one disk over a link", false, false, false},
        {"moved from another disk over a link", false, true, false},
        {"copied into a folder swapped for a link", true, false, true},
        {"moved from another disk into a folder swapped for a link", false, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A row that needs the disk fails on its own, and the other rows still run.
        if (c.fromOtherDisk && !disk) {
            ADD_FAILURE() << "no second disk: " << why.toStdString();
            continue;
        }
        QTemporaryDir root;
        // The secret is made readable by its owner alone, and its mode is checked again
        // afterwards.
        const QString secret = paper(root.filePath("home/秘密.txt"), "the user's secret");
        ::chmod(QFile::encodeName(secret).constData(), 0600);
        const QString mine = root.filePath("home/private");
        paper(mine + "/inner.png", "the user's own");
        const QString box = root.filePath("box");
        paper(box + "/頁.html", "the colleague's page");
        paper(box + "/頁.files/inner/inner.png", "the colleague's inner");
        // The colleague's p1.png is a link to the secret, standing where the user's p1.png will
        // go.
        ASSERT_TRUE(QFile::link(secret, box + "/頁.files/p1.png"));
        const QString from = c.fromOtherDisk ? disk->path() + "/mine" : root.filePath("mine");
        paper(from + "/頁.html", "<img src=\"頁.files/p1.png\">");
        paper(from + "/頁.files/p1.png", "png bytes");
        paper(from + "/頁.files/inner/inner.png", "new inner");
        std::unique_ptr<HeldAccess> colleague;
        if (c.swapFolder) {
            // When the user's inner folder is opened, the colleague's inner folder is renamed
            // aside and a link to mine is put in its place.
            colleague = std::make_unique<HeldAccess>(from + "/頁.files/inner", HeldAccess::On::Opening, [&] {
                return QFile::rename(box + "/頁.files/inner", box + "/aside") && QFile::link(mine, box + "/頁.files/inner");
            });
            if (!colleague->watching())
                GTEST_SKIP() << "no permission events of openings here (root only)";
        }

        const FileOps::Options options = carryingPictures(answering({Answer::Yes}));
        const auto results = c.copy ? FileOps::copy({from + "/頁.html"}, box, options)
                                    : FileOps::move({from + "/頁.html"}, box, options);
        ASSERT_EQ(results.size(), 1);
        // In every row the secret keeps its content and its mode 0600, and mine holds only its one
        // picture.
        EXPECT_EQ(readFile(secret), "the user's secret");
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(entriesOf(mine), QStringList{"inner.png"});
        EXPECT_EQ(readFile(mine + "/inner.png"), "the user's own");
        // The picture stands in the link's place, a file of its own.
        EXPECT_FALSE(QFileInfo(box + "/頁.files/p1.png").isSymLink());
        EXPECT_EQ(readFile(box + "/頁.files/p1.png"), "png bytes");
        if (c.swapFolder) {
            ASSERT_TRUE(colleague->acted());
            // Where the folder was swapped, the operation fails with kChanged and the link is left
            // in place.
            EXPECT_EQ(results[0].status, Status::Failed);
            EXPECT_EQ(results[0].errorNumber, FileTree::kChanged) << results[0].error.toStdString();
            EXPECT_TRUE(QFileInfo(box + "/頁.files/inner").isSymLink());
        } else {
            EXPECT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
            EXPECT_EQ(readFile(box + "/頁.html"), "<img src=\"頁.files/p1.png\">");
            EXPECT_EQ(readFile(box + "/頁.files/inner/inner.png"), "new inner");
        }
        // A from on another disk lies outside root, so it is removed here; the result of the
        // removal is not checked.
        if (c.fromOtherDisk)
            FileTree::remove(from);
    }
}

// A picture of a terabyte's size that holds a few bytes (a disk image,
// mostly holes) goes to another disk as it is: in no room and no time,
// telling how far its copy is as it goes; a stop asked there stops the
// move in the middle of the file, and leaves the page whole where it was
// and nothing of it on the other disk.
TEST_F(FileOpsTest, ASparsePictureMovedToAnotherDiskTakesNoRoomAndItsCopyCanBeStopped)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 8 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    // 1 << 30 is 1,073,741,824 bytes, far more than the 8 MiB disk could hold if the holes were
    // written out.
    static constexpr qint64 kSize = qint64(1) << 30;
    const auto sparsePage = [](const QString &page) {
        paper(page, "<img src=\"頁.files/huge.png\">");
        const QString huge = pictureFolderOf(page) + "/huge.png";
        paper(huge, "head");
        const int fd = ::open(QFile::encodeName(huge).constData(), O_WRONLY | O_CLOEXEC);
        // "head" comes first through paper() and "middle" is written at kSize / 2 = 536,870,912.
        // ftruncate then extends the file to kSize, leaving the rest as holes.
        EXPECT_EQ(::pwrite(fd, "middle", 6, kSize / 2), 6);
        EXPECT_EQ(::ftruncate(fd, kSize), 0);
        ::close(fd);
        return huge;
    };
    const auto expectSparse = [](const QString &huge) {
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(huge).constData(), &st), 0);
        EXPECT_EQ(st.st_size, kSize);
        // st_blocks counts 512-byte units, so less than 1 MiB allocated means the holes stayed
        // holes.
        EXPECT_LT(qint64(st.st_blocks) * 512, 1 << 20);
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(4), "head");
        ASSERT_TRUE(file.seek(kSize / 2));
        EXPECT_EQ(file.read(6), "middle");
    };

    sparsePage(path("box/頁.html"));
    QList<std::pair<qint64, qint64>> told;
    FileOps::Options options = carryingPictures();
    // Records each progress report and returns true to go on.
    options.goOnCopying = [&told](qint64 done, qint64 total) {
        told.append({done, total});
        return true;
    };
    auto results = FileOps::move({path("box/頁.html")}, disk->path(), options);
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    expectSparse(disk->path() + "/頁.files/huge.png");
    EXPECT_TRUE(entriesOf(path("box")).isEmpty());
    // At least one report about the huge file came before its end, with done below kSize and total
    // equal to kSize.
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const auto &t) { return t.second == kSize && t.first < kSize; }));
    ASSERT_TRUE(FileTree::remove(disk->path() + "/頁.html") && FileTree::remove(disk->path() + "/頁.files"));

    const QString huge = sparsePage(path("again/頁.html"));
    // Returns false for any report about the huge file, stopping the copy inside it. The result is
    // Cancelled and nothing is left on the disk.
    options.goOnCopying = [](qint64, qint64 total) { return total != kSize; };
    results = FileOps::move({path("again/頁.html")}, disk->path(), options);
    EXPECT_EQ(results[0].status, Status::Cancelled) << results[0].error.toStdString();
    EXPECT_EQ(readFile(path("again/頁.html")), "<img src=\"頁.files/huge.png\">");
    expectSparse(huge);
    EXPECT_TRUE(entriesOf(disk->path()).isEmpty());
}

// A picture named in another code (a zip made on Windows) beside a link
// named with that name's reading: both go to the other disk, each under
// its own bytes, and neither is lost.
TEST_F(FileOpsTest, ANameThatIsNotUtf8BesideALinkNamedWithItsReadingBothArriveOnAnotherDisk)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why, 8 << 20);
    if (!disk)
        GTEST_SKIP() << "no second disk: " << why.toStdString();
    const QByteArray shiftJis("\x8a\xbf\x8e\x9a.png"); // 漢字.png in Shift_JIS
    // Decoded and encoded again, the bytes differ from the original, so the folder holds two
    // entries with distinct names; ASSERT_NE makes sure of it.
    const QByteArray reading = QFile::encodeName(QFile::decodeName(shiftJis));
    ASSERT_NE(reading, shiftJis);
    paper(path("box/頁.html"), "<img src=\"頁.files/a.png\">");
    paper(path("box/頁.files/a.png"), "png");
    TestFiles::NamedFiles named;
    // NamedFiles makes entries under raw byte names: a file under the original bytes, and a link
    // to a.png under the re-encoded ones.
    named.file(path("box/頁.files"), shiftJis, "the picture in another code");
    named.link(path("box/頁.files"), reading, "a.png");

    const auto results = FileOps::move({path("box/頁.html")}, disk->path(), carryingPictures());
    ASSERT_EQ(results[0].status, Status::Done) << results[0].error.toStdString();
    const QByteArray arrived = QFile::encodeName(disk->path() + "/頁.files/");
    EXPECT_EQ(TestFiles::readNamedFile(arrived + shiftJis), "the picture in another code");
    QByteArray text(256, '\0');
    // readlink adds no terminating zero and returns -1 on failure, so n is held at 0 or above
    // before the text is cut.
    const ssize_t n = ::readlink((arrived + reading).constData(), text.data(), size_t(text.size()));
    EXPECT_EQ(text.left(n < 0 ? 0 : n), "a.png");
    EXPECT_EQ(readFile(disk->path() + "/頁.files/a.png"), "png");
    EXPECT_TRUE(entriesOf(path("box")).isEmpty());
}

// A stick pulled out while a page's pictures are copied to it: the page is
// not on the stick when it is put in again (a page whose pictures are not
// all there never arrives), and it stays whole where it was, as the user
// is told.
TEST_F(FileOpsTest, APageWhoseMoveToAStickIsCutShortIsNotOnTheStickAndWholeWhereItWas)
{
    QString why;
    const std::unique_ptr<TestMount> stick = TestMount::exfat(&why);
    if (!stick)
        GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    pageWithPictures(path("box/page.html"));
    const QString last = path("box/page.files/z.png");
    // A 1 MiB picture, whose reading is what triggers the pull.
    paper(last, QByteArray(1 << 20, 'z'));
    // Pulls the stick when z.png is read, while the pictures are being copied.
    HeldAccess pulled(last, HeldAccess::On::Reading, [&] { return stick->pull(); });
    if (!pulled.watching())
        GTEST_SKIP() << "no permission events of reads here (root only)";

    const auto results = FileOps::move({path("box/page.html")}, stick->path(), carryingPictures());
    ASSERT_TRUE(pulled.acted());
    EXPECT_EQ(results[0].status, Status::Failed);
    // Any of three error numbers for a vanished device is accepted.
    EXPECT_TRUE(results[0].errorNumber == ENOTCONN || results[0].errorNumber == ECONNABORTED
                || results[0].errorNumber == EIO)
        << results[0].error.toStdString();
    expectSamePaper(path("box/page.html"), "<img src=\"page.files/a.png\">");
    expectPictures(path("box/page.files"));
    EXPECT_EQ(readFile(last), QByteArray(1 << 20, 'z'));

    // takeOut and then plugInAgain mount the stick afresh, and the page must not be found on it.
    stick->takeOut();
    ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stick->path() + "/page.html"));
}
