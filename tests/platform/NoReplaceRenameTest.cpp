// Names taken without replacing anything where the file system has neither
// RENAME_NOREPLACE nor hard links: on a real exFAT stick through its FUSE
// driver, and on any folder through the stand-in that answers as such
// drivers do (EINVAL, EPERM).

#include "platform/NoReplaceRename.h"

#include "platform/AtomicFile.h"
#include "platform/ClaimJournal.h"
#include "platform/FileOps.h"
#include "tests/support/ReadOnlyStateFolder.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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

// A paper last written an hour ago, as most are when they are renamed.
void writeOld(const QString &path, const QByteArray &bytes)
{
    write(path, bytes);
    const struct timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), hourAgo, 0), 0);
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

namespace {

// An exFAT stick of the test's own.
class NoReplaceRenameOnExfat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        stick = TestMount::exfat(&why);
        if (!stick)
            GTEST_SKIP() << "no exFAT stick: " << why.toStdString();
    }

    QString path(const QString &relative) const { return stick->path() + '/' + relative; }

    std::unique_ptr<TestMount> stick;
};

} // namespace

TEST_F(NoReplaceRenameOnExfat, ANameThatDiffersOnlyInCaseNeverReplacesItsFile)
{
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
// name is claimed, or with args[3] "renamed" once the rename over the claim
// took place: "create", "empty" (a new paper without text), "rename" or
// "folder", in folder args[1].
VOPA_TEST_CHILD(claimingWriter)
{
    const QString folder = args.at(1);
    const bool renamed = args.value(3) == "renamed";
    NoReplaceRename::actWithoutLinks(args.at(2) == "seam", renamed ? nullptr : stop, renamed ? stop : nullptr);
    if (args.at(0) == "create" || args.at(0) == "empty")
        return AtomicFile::create(folder + "/new.txt", args.at(0) == "create" ? "typed" : "") ? 0 : 1;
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

namespace {

// Whether the process pid has stopped itself.
bool stopped(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "T";
}

// A test child, killed once it has stopped itself.
void killWhenStopped(const QString &name, const QStringList &args)
{
    std::unique_ptr<QProcess> child(TestChild::start(name, args));
    ASSERT_TRUE(child->waitForStarted());
    QDeadlineTimer deadline(20000);
    while (!stopped(child->processId()) && child->state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(stopped(child->processId())) << child->readAll().toStdString();
    child->kill();
    ASSERT_TRUE(child->waitForFinished(10000));
}

// A claimingWriter in folder, killed where it stopped.
void killWriterAt(const QString &what, const QString &folder, bool seam, const QString &point)
{
    killWhenStopped("claimingWriter", {what, folder, seam ? "seam" : "stick", point});
}

} // namespace

TEST_P(NoReplaceRenameTest, AWriterKilledOnceItsRenameTookPlaceKeepsWhatItNamed)
{
    const struct
    {
        const char *what;
        QStringList entries; // after the sweep
        QString named;
        QByteArray holds;
    } writers[] = {
        {"create", {"box", "new.txt", "paper.txt"}, "new.txt", "typed"},
        // A new paper of a heading alone: an empty file the user made.
        {"empty", {"box", "new.txt", "paper.txt"}, "new.txt", ""},
        {"rename", {"box", "heading.txt"}, "heading.txt", "the paper"},
        {"folder", {"paper.txt", "renamed box"}, "renamed box/in the box.txt", "kept"},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.what);
        const QString folder = path(writer.what);
        write(folder + "/paper.txt", "the paper");
        write(folder + "/box/in the box.txt", "kept");
        killWriterAt(writer.what, folder, GetParam() == Place::WithoutLinks, "renamed");
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(folder, 0), 0);
        EXPECT_EQ(entries(folder), writer.entries);
        EXPECT_EQ(readFile(folder + '/' + writer.named), writer.holds);
    }
}

TEST_P(NoReplaceRenameTest, AClaimOfAKilledWriterGoesThoughTheUserRenamedItsSourceMeanwhile)
{
    // Killed between the claim and the rename; after a restart the user
    // renames the paper (the folder) again before any sweep, then takes
    // the name the writer had claimed.
    const struct
    {
        const char *what;
        QString source, claim, meanwhile;
    } writers[] = {{"rename", "paper.txt", "heading.txt", "later.txt"}, {"folder", "box", "renamed box", "moved box"}};
    write(path("paper.txt"), "the paper");
    write(path("box/in the box.txt"), "kept");
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.what);
        killWriterAt(writer.what, m_folder, GetParam() == Place::WithoutLinks, "claimed");
        ASSERT_TRUE(QFileInfo::exists(path(writer.claim)));
        ASSERT_TRUE(FileOps::rename(path(writer.source), path(writer.meanwhile)).done());

        EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_folder, 0), 1);
        EXPECT_FALSE(QFileInfo::exists(path(writer.claim)));
        const FileOps::Result renamed = FileOps::rename(path(writer.meanwhile), path(writer.claim));
        EXPECT_TRUE(renamed.done()) << renamed.error.toStdString();
    }
    EXPECT_EQ(entries(m_folder), QStringList({"heading.txt", "renamed box"}));
    EXPECT_EQ(readFile(path("heading.txt")), "the paper");
    EXPECT_EQ(readFile(path("renamed box/in the box.txt")), "kept");
}

namespace {

// Renames a paper between two names until it is killed: "a.txt" and
// "b.txt" in folder args[0], on the seam with args[1] "seam".
VOPA_TEST_CHILD(renamingForever)
{
    const QString folder = args.at(0);
    NoReplaceRename::actWithoutLinks(args.at(1) == "seam");
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (;;) {
        const bool atA = QFileInfo::exists(folder + "/a.txt");
        if (!AtomicFile::renameNoReplace(folder + (atA ? "/a.txt" : "/b.txt"), folder + (atA ? "/b.txt" : "/a.txt")))
            return 1;
    }
}

} // namespace

TEST_P(NoReplaceRenameTest, RenamesKilledAtRandomLoseNoPaperAndLeaveNoClaimAfterTheSweep)
{
    writeOld(path("a.txt"), "the paper");
    QRandomGenerator random(63);
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        std::unique_ptr<QProcess> child(
            TestChild::start("renamingForever", {m_folder, GetParam() == Place::WithoutLinks ? "seam" : "stick"}));
        ASSERT_TRUE(child->waitForReadyRead(20000));
        QThread::usleep(random.bounded(20000));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(10000));
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit) << child->readAll().toStdString();

        // After a restart (its first reading of the box) the user renames
        // the paper at once, and takes the other name; once the sweep's age
        // has passed, the paper is under one name, whole, and nothing else
        // stands.
        AtomicFile::removeStaleTemporaries(m_folder);
        const QString paper = path(QFileInfo::exists(path("a.txt")) ? "a.txt" : "b.txt");
        const QString other = path(paper.endsWith("a.txt") ? "b.txt" : "a.txt");
        ASSERT_TRUE(AtomicFile::renameNoReplace(paper, other)) << strerror(errno);
        AtomicFile::removeStaleTemporaries(m_folder, 0);
        EXPECT_EQ(entries(m_folder), QStringList{QFileInfo(other).fileName()});
        EXPECT_EQ(readFile(other), "the paper");
    }
}

TEST_P(NoReplaceRenameTest, AClaimWhoseOwnTimeWasNeverWrittenGoesWhileItsSourceStaysAsItWas)
{
    // The stick went away before the claim's time reached it: the claim
    // has the time it was made, and its source is where it was.
    writeOld(path("paper.txt"), "the paper");
    killWriterAt("rename", m_folder, GetParam() == Place::WithoutLinks, "claimed");
    const QByteArray claim = QFile::encodeName(path("heading.txt"));
    ASSERT_EQ(::utimensat(AT_FDCWD, claim.constData(), nullptr, 0), 0);
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_folder, 0), 1);
    EXPECT_EQ(entries(m_folder), QStringList{"paper.txt"});
    EXPECT_EQ(readFile(path("paper.txt")), "the paper");
}

TEST_P(NoReplaceRenameTest, ANewPapersClaimWithoutItsOwnTimeGoesThoughItsTextWasWrittenInTheSameSecond)
{
    // A new paper's text and its claim are made within moments: on a
    // stick, whose times tell seconds, the claim whose own time never
    // came (the writer killed right after making it) has its text's time.
    write(path("paper.txt"), "the paper");
    killWriterAt("create", m_folder, GetParam() == Place::WithoutLinks, "claimed");
    const QStringList left = entries(m_folder);
    ASSERT_EQ(left.size(), 3) << left.join(' ').toStdString();
    const QString text = path(left.first());
    ASSERT_TRUE(text.contains(".vopatmp-")) << text.toStdString();
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(text).constData(), &written), 0);
    const struct timespec times[2] = {written.st_mtim, written.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path("new.txt")).constData(), times, 0), 0);

    EXPECT_GE(AtomicFile::removeStaleTemporaries(m_folder, 0), 1);
    EXPECT_EQ(entries(m_folder), QStringList{"paper.txt"});
    EXPECT_EQ(readFile(path("paper.txt")), "the paper");
}

TEST_P(NoReplaceRenameTest, AnEmptyPaperTheUserMadeWhereAClaimWasIsNeverTakenForIt)
{
    // Killed between claim and rename; the claim was thrown away elsewhere
    // (another home, Windows), and the user made a paper of that name with
    // its heading alone (an empty file), later, while the source stays as
    // it was.
    writeOld(path("paper.txt"), "the paper");
    killWriterAt("rename", m_folder, GetParam() == Place::WithoutLinks, "claimed");
    const QString heading = path("heading.txt");
    ASSERT_TRUE(QFile::remove(heading));
    write(heading, "");
    const struct timespec later[2] = {{::time(nullptr) + 600, 0}, {::time(nullptr) + 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(heading).constData(), later, 0), 0);

    EXPECT_EQ(AtomicFile::removeStaleTemporaries(m_folder, 0), 0);
    EXPECT_EQ(entries(m_folder), QStringList({"heading.txt", "paper.txt"}));
    EXPECT_EQ(readFile(path("paper.txt")), "the paper");
    // The journal has forgotten the claim: the paper stays for good.
    EXPECT_EQ(NoReplaceRename::settleClaims(), 0);
    EXPECT_TRUE(QFileInfo::exists(heading));
}

TEST_P(NoReplaceRenameTest, NoNameIsClaimedWithoutItsJournalEntry)
{
    write(path("paper.txt"), "the paper");
    write(path("box/in the box.txt"), "kept");
    ReadOnlyStateFolder state;
    if (!state.made())
        GTEST_SKIP() << "no read-only state folder: " << state.why().toStdString();
    // A heading change, a new paper, a move within the folder, a folder's
    // rename: each refused before anything is claimed, and why is known.
    EXPECT_FALSE(AtomicFile::renameNoReplace(path("paper.txt"), path("heading.txt")));
    EXPECT_EQ(errno, ENOLCK);
    EXPECT_EQ(ClaimJournal::lastRefusal(), EROFS);
    EXPECT_FALSE(AtomicFile::create(path("new.txt"), "typed"));
    EXPECT_EQ(errno, ENOLCK);
    const QList<FileOps::Result> moved = FileOps::move({path("paper.txt")}, path("box"), {});
    ASSERT_EQ(moved.size(), 1);
    EXPECT_FALSE(moved[0].done());
    EXPECT_EQ(moved[0].errorNumber, ENOLCK);
    EXPECT_FALSE(FileOps::rename(path("box"), path("renamed box")).done());

    EXPECT_EQ(entries(m_folder), QStringList({"box", "paper.txt"}));
    EXPECT_EQ(entries(path("box")), QStringList{"in the box.txt"});
    EXPECT_EQ(readFile(path("paper.txt")), "the paper");
}

INSTANTIATE_TEST_SUITE_P(Places, NoReplaceRenameTest, ::testing::Values(Place::WithoutLinks, Place::ExfatStick),
                         [](const ::testing::TestParamInfo<Place> &info) { return nameOf(info.param); });

namespace {

// The stick the hook pulls out as the claim numbered s_pullAt is made
// (counted from 0).
TestMount *s_pulled = nullptr;
int s_claims = 0;
int s_pullAt = 0;

void pullAtClaim()
{
    if (s_claims++ == s_pullAt)
        s_pulled->pull();
}

// Answers of a drive whose driver is gone.
bool unreachable(int err) { return err == ENOTCONN || err == EIO; }

QString paperName(int n) { return QStringLiteral("p%1.txt").arg(n); }

} // namespace

TEST_F(NoReplaceRenameOnExfat, AHeadingRenamedAsTheStickIsPulledOutLeavesNoEmptyPaperOnceItIsBack)
{
    const QString paper = path("日記.txt");
    write(paper, "今日のこと");
    s_pulled = stick.get();
    s_claims = s_pullAt = 0;
    NoReplaceRename::actWithoutLinks(false, pullAtClaim);
    EXPECT_FALSE(AtomicFile::renameNoReplace(paper, path("改名後.txt")));
    EXPECT_TRUE(unreachable(errno)) << strerror(errno);
    NoReplaceRename::actWithoutLinks(false);

    // Starts while the stick is gone, and while its place is an empty
    // folder, leave its claims for later.
    EXPECT_EQ(NoReplaceRename::settleClaims(), 0);
    stick->takeOut();
    EXPECT_EQ(NoReplaceRename::settleClaims(), 0);
    QString why;
    ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
    // The next start's sweep.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(stick->path(), 0), 1);
    EXPECT_EQ(entries(stick->path()), QStringList{"日記.txt"});
    EXPECT_EQ(readFile(paper), "今日のこと");
}

TEST_F(NoReplaceRenameOnExfat, AClaimIsKnownOnItsStickMountedAgainAtAnotherPlace)
{
    const QStringList journalled = entries(QFile::decodeName(ClaimJournal::folder())); // by earlier tests
    write(path("日記.txt"), "今日のこと");
    s_pulled = stick.get();
    s_claims = s_pullAt = 0;
    NoReplaceRename::actWithoutLinks(false, pullAtClaim);
    EXPECT_FALSE(AtomicFile::renameNoReplace(path("日記.txt"), path("改名後.txt")));
    NoReplaceRename::actWithoutLinks(false);
    // Back at another place, while the dead mount holds the old one.
    QString why;
    ASSERT_TRUE(stick->plugInElsewhere(&why)) << why.toStdString();
    EXPECT_EQ(NoReplaceRename::settleClaims(), 0);

    // The folder's scan there takes the claim away, and its entry goes.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(stick->path()), 1);
    EXPECT_EQ(entries(stick->path()), QStringList{"日記.txt"});
    EXPECT_EQ(entries(QFile::decodeName(ClaimJournal::folder())), journalled);
    // The rename asked again takes the name itself, unnumbered.
    EXPECT_TRUE(AtomicFile::renameNoReplace(path("日記.txt"), path("改名後.txt"))) << strerror(errno);
    EXPECT_EQ(readFile(path("改名後.txt")), "今日のこと");
}

TEST_F(NoReplaceRenameOnExfat, AMoveWhoseStickIsPulledOutLeavesNoEmptyPaperAndTellsTheTrueCauseOfTheRest)
{
    QTemporaryDir home;
    const struct
    {
        const char *what;
        QString from, to;
    } moves[] = {{"within the stick", path("A"), path("B")}, {"from the home disk", home.filePath("A"), path("C")}};
    for (const auto &move : moves) {
        SCOPED_TRACE(move.what);
        const QString &from = move.from, &to = move.to;
        ASSERT_TRUE(QDir().mkpath(to));
        QStringList sources;
        for (int n = 0; n < 10; ++n) {
            sources.append(from + '/' + paperName(n));
            write(sources.last(), "paper " + QByteArray::number(n));
        }
        // Pulled out as the fifth paper's name is claimed.
        s_pulled = stick.get();
        s_claims = 0;
        s_pullAt = 4;
        NoReplaceRename::actWithoutLinks(false, pullAtClaim);
        const QList<FileOps::Result> results = FileOps::move(sources, to, {});
        NoReplaceRename::actWithoutLinks(false);
        ASSERT_EQ(results.size(), 10);
        for (int n = 0; n < 10; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(results[n].done(), n < 4);
            if (n >= 4) {
                EXPECT_EQ(results[n].status, FileOps::Status::Failed);
                EXPECT_TRUE(unreachable(results[n].errorNumber)) << strerror(results[n].errorNumber);
            }
        }

        QString why;
        ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
        // The next start's sweep, and the scans of both boxes.
        AtomicFile::removeStaleTemporaries(to, 0);
        AtomicFile::removeStaleTemporaries(from, 0);
        QStringList moved, stayed;
        for (int n = 0; n < 10; ++n) {
            (n < 4 ? moved : stayed).append(paperName(n));
            EXPECT_EQ(readFile((n < 4 ? to : from) + '/' + paperName(n)), "paper " + QByteArray::number(n));
        }
        EXPECT_EQ(entries(to), moved);
        EXPECT_EQ(entries(from), stayed);
    }
}

TEST_F(NoReplaceRenameOnExfat, ACopyHalfMadeOnAPulledStickGoesAtTheNextSweepThere)
{
    const QStringList journalled = entries(QFile::decodeName(ClaimJournal::folder())); // by earlier tests
    QTemporaryDir home;
    QStringList sources;
    for (int n = 0; n < 6; ++n) {
        sources.append(home.filePath(paperName(n)));
        write(sources.last(), "paper " + QByteArray::number(n));
    }
    // Pulled out as the fifth paper's copy takes its name.
    s_pulled = stick.get();
    s_claims = 0;
    s_pullAt = 4;
    NoReplaceRename::actWithoutLinks(false, pullAtClaim);
    FileOps::move(sources, stick->path(), {});
    NoReplaceRename::actWithoutLinks(false);
    QString why;
    ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();

    // The box's scan (or the next start's settle) at once, not once the
    // temporary is old: no copy of ours stays, hidden or shown.
    AtomicFile::removeStaleTemporaries(stick->path());
    EXPECT_EQ(entries(stick->path()), QStringList({paperName(0), paperName(1), paperName(2), paperName(3)}));
    EXPECT_EQ(entries(home.path()), QStringList({paperName(4), paperName(5)}));
    EXPECT_EQ(entries(QFile::decodeName(ClaimJournal::folder())), journalled);
}

namespace {

// Renames "memo.txt" to "Memo.txt" in folder args[0] on a driver that
// ignores such a rename, and stops once the memo has left its name.
VOPA_TEST_CHILD(respellingWriter)
{
    NoReplaceRename::ignoreRespelling(true);
    NoReplaceRename::actWithoutLinks(false, nullptr, stop);
    return AtomicFile::renameNoReplace(args.at(0) + "/memo.txt", args.at(0) + "/Memo.txt") ? 0 : 1;
}

} // namespace

TEST_F(NoReplaceRenameOnExfat, ANameThatDiffersOnlyInCaseIsTheEntrysOwnAndTakesItsNewSpelling)
{
    const auto own = [&](const QString &a, const QString &b) {
        return NoReplaceRename::isOwnName(QFile::encodeName(path(a)), QFile::encodeName(path(b)));
    };
    write(path("memo.txt"), "the memo");
    write(path("box/in the box.txt"), "kept");
    write(path("other.txt"), "other");
    EXPECT_TRUE(own("memo.txt", "Memo.txt"));
    EXPECT_TRUE(own("box", "BOX"));
    EXPECT_FALSE(own("memo.txt", "memo.txt"));
    EXPECT_FALSE(own("memo.txt", "box/Memo.txt"));
    EXPECT_FALSE(own("memo.txt", "Other.txt"));
    EXPECT_FALSE(own("memo.txt", "new.txt"));

    QString error;
    EXPECT_TRUE(AtomicFile::renameNoReplace(path("memo.txt"), path("Memo.txt"), &error)) << error.toStdString();
    EXPECT_TRUE(FileOps::rename(path("box"), path("Box")).done());
    // The box format's road for a box's folder.
    EXPECT_TRUE(FileOps::moveTo(path("Box"), path("BOX"), {}).value(0).done());
    EXPECT_FALSE(AtomicFile::renameNoReplace(path("Memo.txt"), path("OTHER.txt")));
    EXPECT_EQ(errno, EEXIST);
    // Where the driver ignores such a rename, by way of a hidden name.
    NoReplaceRename::ignoreRespelling(true);
    EXPECT_TRUE(AtomicFile::renameNoReplace(path("Memo.txt"), path("MEMO.txt")));
    NoReplaceRename::ignoreRespelling(false);
    EXPECT_EQ(entries(stick->path()), QStringList({"BOX", "MEMO.txt", "other.txt"}));
    EXPECT_EQ(readFile(path("MEMO.txt")), "the memo");
    EXPECT_EQ(readFile(path("BOX/in the box.txt")), "kept");

    // Killed with the memo under the hidden name: the sweep gives it the
    // name it was to have.
    ASSERT_TRUE(AtomicFile::renameNoReplace(path("MEMO.txt"), path("memo.txt")));
    killWhenStopped("respellingWriter", {stick->path()});
    ASSERT_FALSE(entries(stick->path()).contains("memo.txt"));
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(stick->path(), 0), 1);
    EXPECT_EQ(entries(stick->path()), QStringList({"BOX", "Memo.txt", "other.txt"}));
    EXPECT_EQ(readFile(path("Memo.txt")), "the memo");
}

namespace {

// The journal entry the last claim made, as an older build wrote it:
// without the volume of its claim.
void writtenByAnOlderBuild(const QStringList &before)
{
    const QString journal = QFile::decodeName(ClaimJournal::folder());
    QStringList made = entries(journal);
    for (const QString &entry : before)
        made.removeAll(entry);
    ASSERT_EQ(made.size(), 1);
    QFile file(journal + '/' + made.first());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QList<QByteArray> fields = file.readAll().split('\0');
    ASSERT_EQ(fields.size(), 13);
    fields[0] = "2";
    fields.removeAt(11);
    ASSERT_TRUE(file.resize(0));
    ASSERT_EQ(file.write(fields.join('\0')), fields.join('\0').size());
}

} // namespace

// A writer killed at its claim on a stick that is then taken out; a copy of
// its box made with its times kept (a mirror) lies on another stick, or on
// the home disk, and there the user makes an empty paper of the claimed
// name, seconds after the claim: that paper is the user's, and the claim
// goes only once its own stick is back. Also for an entry of an older
// build, which cannot tell its stick.
TEST_F(NoReplaceRenameOnExfat, AClaimIsNeverTakenForAPaperOnAnotherStickOrDiskThatHoldsACopyOfItsBox)
{
    const QStringList journalled = entries(QFile::decodeName(ClaimJournal::folder())); // by earlier tests
    QString why;
    const std::unique_ptr<TestMount> otherStick = TestMount::exfat(&why);
    if (!otherStick)
        GTEST_SKIP() << "no second exFAT stick: " << why.toStdString();
    QTemporaryDir home;
    const struct
    {
        const char *what;
        QString folder;
    } mirrors[] = {{"another stick", otherStick->path()}, {"the home disk", home.path()}};
    const QString box = path("Box");
    for (const bool olderBuild : {false, true}) {
        for (const auto &mirror : mirrors) {
            SCOPED_TRACE(std::string(mirror.what) + (olderBuild ? ", an older build's entry" : ""));
            writeOld(box + "/paper.txt", "the paper");
            killWriterAt("rename", box, false, "claimed");
            ASSERT_TRUE(QFileInfo::exists(box + "/heading.txt"));
            if (olderBuild)
                ASSERT_NO_FATAL_FAILURE(writtenByAnOlderBuild(journalled));
            struct stat paper;
            ASSERT_EQ(::stat(QFile::encodeName(box + "/paper.txt").constData(), &paper), 0);
            ::sync();
            stick->takeOut();

            const QString copy = mirror.folder + "/Box";
            write(copy + "/paper.txt", "the paper");
            const struct timespec kept[2] = {paper.st_atim, paper.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy + "/paper.txt").constData(), kept, 0), 0);
            write(copy + "/heading.txt", "");
            EXPECT_EQ(AtomicFile::removeStaleTemporaries(copy, 0), 0);
            EXPECT_EQ(entries(copy), QStringList({"heading.txt", "paper.txt"}));

            // The stick back at its place: its claim goes, and so does the
            // entry.
            ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
            EXPECT_EQ(AtomicFile::removeStaleTemporaries(box, 0), 1);
            EXPECT_EQ(entries(box), QStringList{"paper.txt"});
            EXPECT_EQ(readFile(box + "/paper.txt"), "the paper");
            EXPECT_EQ(entries(QFile::decodeName(ClaimJournal::folder())), journalled);
            EXPECT_TRUE(QDir(copy).removeRecursively());
        }
    }
}

// A second stick made as an image of the first (dd, a disk tool's restore
// of an image) has the first's serial number and files. Made before the
// claim, the user makes an empty paper of the claimed name on it seconds
// after the claim; made after the claim, it holds a copy of the claim. On
// that stick nothing is taken away, wherever it is mounted, and the entry
// waits for the claim's own stick, whose claim then goes.
TEST_F(NoReplaceRenameOnExfat, AClaimIsNeverTakenForAPaperOnAStickMadeAsAnImageOfItsOwn)
{
    const QStringList journalled = entries(QFile::decodeName(ClaimJournal::folder())); // by earlier tests
    const QString box = path("Box");
    QString why;
    for (const bool imageAfterClaim : {false, true}) {
        SCOPED_TRACE(imageAfterClaim ? "the image made after the claim" : "the image made before the claim");
        writeOld(box + "/paper.txt", "the paper");
        std::unique_ptr<TestMount> mirror;
        const auto makeMirror = [&] {
            stick->takeOut();
            mirror = TestMount::imageCopy(*stick, &why);
            ASSERT_TRUE(mirror) << why.toStdString();
            ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
        };
        if (!imageAfterClaim) {
            ASSERT_NO_FATAL_FAILURE(makeMirror());
        }
        killWriterAt("rename", box, false, "claimed");
        ASSERT_TRUE(QFileInfo::exists(box + "/heading.txt"));
        if (imageAfterClaim) {
            ASSERT_NO_FATAL_FAILURE(makeMirror());
        }
        stick->takeOut();

        const QString copy = mirror->path() + "/Box";
        if (!imageAfterClaim)
            write(copy + "/heading.txt", "");
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(copy, 0), 0);
        EXPECT_EQ(entries(copy), QStringList({"heading.txt", "paper.txt"}));
        // The start-up's settle of every folder, the mirror mounted where
        // its stick was.
        mirror->takeOut();
        ASSERT_TRUE(QDir().rmdir(stick->path()));
        ASSERT_TRUE(QFile::link(mirror->path(), stick->path()));
        ASSERT_TRUE(mirror->plugInAgain(&why)) << why.toStdString();
        EXPECT_EQ(NoReplaceRename::settleClaims(), 0);
        EXPECT_EQ(entries(copy), QStringList({"heading.txt", "paper.txt"}));
        ASSERT_TRUE(QFile::remove(stick->path()));
        ASSERT_TRUE(QDir().mkdir(stick->path()));

        // The stick back at its place: its claim goes, and so does the
        // entry.
        ASSERT_TRUE(stick->plugInAgain(&why)) << why.toStdString();
        EXPECT_EQ(AtomicFile::removeStaleTemporaries(box, 0), 1);
        EXPECT_EQ(entries(box), QStringList{"paper.txt"});
        EXPECT_EQ(readFile(box + "/paper.txt"), "the paper");
        EXPECT_EQ(entries(QFile::decodeName(ClaimJournal::folder())), journalled);
        EXPECT_TRUE(QDir(box).removeRecursively());
    }
}
