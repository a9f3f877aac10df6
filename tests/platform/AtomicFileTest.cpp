/*
 * Tests of AtomicFile and FileAttributes on a POSIX file system. They cover replacing a file's
 * content through a temporary made beside it, with its mode, label attribute and creation time
 * kept; creating, renaming and copying without replacing unasked; refusing write-protected
 * targets; and writing through, or replacing, symbolic links. Several tests start child processes
 * (VOPA_TEST_CHILD) that block reading a FIFO, so a copy is caught half-way with its temporary on
 * disk; killing or keeping each child then shows which temporaries removeStaleTemporaries and
 * removeTemporariesOfGoneWriters take. Each test works in its own QTemporaryDir and ends by
 * listing every entry, hidden ones included, to show what is left.
 */
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"

#include "common/FileTime.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <thread>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using TestFiles::linkText;
using TestFiles::readFile;

TEST(AtomicFile, ReplacesContentAndKeepsModeLabelAndCreationTime)
{
    QTemporaryDir dir;
    // The non-ASCII name makes every path in this test pass through QFile::encodeName on its way
    // to the system calls.
    const QString path = dir.filePath(QString::fromUtf8("紙.txt"));
    ASSERT_TRUE(AtomicFile::create(path, "old"));
    // Mode 0640 and the label set below are values a plain overwrite through a new file would not
    // carry, so they show what write keeps.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // The QByteArray is built with an explicit length of 4 so its three zero bytes are kept; built
    // from the bare char pointer it would end at the first zero.
    ASSERT_TRUE(FileAttributes::write(path, FileAttributes::kLabel, QByteArray("\x03\x00\x00\x00", 4)));
    // Read before the write, so equality afterwards shows the replacement reports the old creation
    // time and not the time of the write.
    const FILETIME created = FileAttributes::creationTime(path);

    ASSERT_TRUE(AtomicFile::write(path, "new content"));
    EXPECT_EQ(readFile(path), "new content");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits and drops the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileAttributes::read(path, FileAttributes::kLabel).value(), QByteArray("\x03\x00\x00\x00", 4));
    EXPECT_EQ(FileAttributes::creationTime(path), created);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A child process that may write only a few bytes per file, so the write of
// the new content fails half-way, whoever runs the test.
VOPA_TEST_CHILD(limitedWriter)
{
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits of 4 bytes on any file this child writes. With SIGXFSZ ignored just
    // above, going past the limit makes the write call fail instead of killing the child.
    struct rlimit limit = {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    // The error string is the out-parameter the parent relies on: it must be filled when the write
    // fails.
    const bool ok = AtomicFile::write(args.at(0), "much longer than four bytes", &error);
    // Exit code 0 only for a failed write that also gave a message; a success or a silent failure
    // gives 1, which the parent's expectation rejects.
    return ok || error.isEmpty() ? 1 : 0;
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paper.txt");
    // Written by this process, which has no size limit, so the old content exists before the
    // limited child tries to replace it.
    ASSERT_TRUE(AtomicFile::write(path, "precious"));
    // TestChild::run runs the named child with the path as args.at(0) and waits for it; exit code
    // 0 is the child's report that the write failed and said so.
    EXPECT_EQ(TestChild::run("limitedWriter", {path}).exitCode, 0);
    EXPECT_EQ(readFile(path), "precious");
    // One entry means the failed write removed its half-written temporary as well as leaving the
    // old file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicFile, CreateAndRenameNeverReplaceAnExistingFile)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    ASSERT_TRUE(AtomicFile::create(a, "a"));
    ASSERT_TRUE(AtomicFile::create(b, "b"));
    // create refuses a name that already exists, and the file's content stays.
    EXPECT_FALSE(AtomicFile::create(a, "again"));
    EXPECT_EQ(readFile(a), "a");
    // renameNoReplace fails when the destination exists; both a and b stay as they were.
    EXPECT_FALSE(AtomicFile::renameNoReplace(a, b));
    EXPECT_EQ(readFile(b), "b");
    // To a free name the rename succeeds, so a is gone afterwards and the folder holds b and c,
    // which gives the count of 2 below.
    EXPECT_TRUE(AtomicFile::renameNoReplace(a, dir.filePath("c.txt")));
    EXPECT_EQ(readFile(dir.filePath("c.txt")), "a");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FileAttributes, CreationTimeIsTheAttributeWhenSetAndFollowsCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.txt");
    ASSERT_TRUE(AtomicFile::create(path, "x"));
    // Without the attribute: birth time or last-write time, both close to now.
    const std::uint64_t now = FileTime::now().value();
    const std::uint64_t born = FileAttributes::creationTime(path).value();
    EXPECT_LE(born, now);
    EXPECT_GT(born, now - 600ULL * 10000000ULL);

    // An arbitrary fixed tick value, far enough from now that it cannot be mistaken for the file's
    // real birth or write time.
    const FILETIME fixed = FILETIME::fromValue(132000000000000000ULL);
    ASSERT_TRUE(FileAttributes::setCreationTime(path, fixed));
    EXPECT_EQ(FileAttributes::creationTime(path), fixed);

    const QString copy = dir.filePath("copy.txt");
    ASSERT_TRUE(AtomicFile::create(copy, "x"));
    // carry moves the source's attributes to the copy; the copy then reports the source's set
    // creation time, not its own.
    FileAttributes::carry(path, copy);
    EXPECT_EQ(FileAttributes::creationTime(copy), fixed);
    // A file that does not exist reports a creation time of 0 rather than failing.
    EXPECT_EQ(FileAttributes::creationTime(dir.filePath("missing")).value(), 0u);
}

TEST(FileAttributes, LastWriteTimeCanBeSetAndRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.txt");
    ASSERT_TRUE(AtomicFile::create(path, "x"));
    const FILETIME t = FILETIME::fromValue(133000000000000000ULL);
    // Same fixed-value check for the last-write time: set then read back exactly.
    ASSERT_TRUE(FileAttributes::setLastWriteTime(path, t));
    EXPECT_EQ(FileAttributes::lastWriteTime(path), t);
}

TEST(AtomicFile, CopyKeepsModeTimesLabelAndCreationTimeAndNeverReplacesUnasked)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("from.txt");
    const QString to = dir.filePath("to.txt");
    ASSERT_TRUE(AtomicFile::create(from, "paper"));
    ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0640), 0);
    // Here the label is the one-byte text "4", not the four raw bytes used above.
    ASSERT_TRUE(FileAttributes::write(from, FileAttributes::kLabel, "4"));
    // A fixed last-write time, so the copy's time can be compared exactly.
    const FILETIME written = FILETIME::fromValue(133000000000000000ULL);
    ASSERT_TRUE(FileAttributes::setLastWriteTime(from, written));
    // The creation time is read, not set, here: the copy must carry whatever value the source
    // reports.
    const FILETIME created = FileAttributes::creationTime(from);

    // The third argument false forbids replacing; to does not exist yet, so the copy succeeds.
    ASSERT_TRUE(AtomicFile::copy(from, to, false));
    EXPECT_EQ(readFile(to), "paper");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileAttributes::lastWriteTime(to), written);
    EXPECT_EQ(FileAttributes::read(to, FileAttributes::kLabel).value(), "4");
    EXPECT_EQ(FileAttributes::creationTime(to), created);

    // create fails because from already exists, which only confirms the setup.
    ASSERT_TRUE(AtomicFile::create(from, "x") == false);
    // New content in from makes a later replacing copy visible in to.
    ASSERT_TRUE(AtomicFile::write(from, "changed"));
    // Without replace, copying onto the existing to fails, errno is EEXIST and to keeps its old
    // content.
    EXPECT_FALSE(AtomicFile::copy(from, to, false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(to), "paper");
    // With the third argument true the same copy replaces to.
    EXPECT_TRUE(AtomicFile::copy(from, to, true));
    EXPECT_EQ(readFile(to), "changed");
    // Two entries, from and to: neither copy left a temporary behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(AtomicFile, ACopyAsNewIsCreatedNowAndKeepsTheRest)
{
    QTemporaryDir dir;
    const QString from = dir.filePath("from.txt");
    const QString to = dir.filePath("to.txt");
    ASSERT_TRUE(AtomicFile::create(from, "paper"));
    ASSERT_TRUE(FileAttributes::write(from, FileAttributes::kLabel, "4"));
    // Both times are set to different fixed values so each can be told apart on the copy.
    const FILETIME created = FILETIME::fromValue(132000000000000000ULL);
    const FILETIME written = FILETIME::fromValue(133000000000000000ULL);
    ASSERT_TRUE(FileAttributes::setCreationTime(from, created));
    ASSERT_TRUE(FileAttributes::setLastWriteTime(from, written));

    // Taken before the copy, so it and the second now() below bracket the new file's creation
    // time.
    const std::uint64_t before = FileTime::now().value();
    ASSERT_TRUE(AtomicFile::copyAsNew(from, to, false));
    EXPECT_EQ(readFile(to), "paper");
    EXPECT_EQ(FileAttributes::read(to, FileAttributes::kLabel).value(), "4");
    EXPECT_EQ(FileAttributes::lastWriteTime(to), written);
    // copyAsNew gives the copy a creation time of its own making, between before and now, while
    // label and last-write time come from the source.
    EXPECT_GE(FileAttributes::creationTime(to).value(), before);
    EXPECT_LE(FileAttributes::creationTime(to).value(), FileTime::now().value());
    // The source's creation time is untouched by the copy.
    EXPECT_EQ(FileAttributes::creationTime(from), created);
}

TEST(AtomicFile, AFileWithoutWritePermissionIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.txt");
    ASSERT_TRUE(AtomicFile::create(source, "new"));
    const QString target = dir.filePath("locked.txt");
    // Each Writer pairs a label for failure messages with one call that tries to replace target
    // and fills the error out-parameter.
    struct Writer
    {
        const char *what;
        std::function<bool(QString *)> run;
    };
    const Writer writers[] = {
        {"write", [&](QString *error) { return AtomicFile::write(target, "new", error); }},
        {"copy", [&](QString *error) { return AtomicFile::copy(source, target, true, error); }},
        {"copy as new", [&](QString *error) { return AtomicFile::copyAsNew(source, target, true, error); }},
    };
    // Each of the three modes leaves the owner's write bit clear: read for all, read for owner
    // only, and no permission at all.
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0)}) {
        for (const Writer &writer : writers) {
            // The target is made afresh for every mode and writer, so no round sees what an
            // earlier round left.
            QFile::remove(target);
            ASSERT_TRUE(AtomicFile::create(target, "precious"));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), mode), 0);
            QString error;
            // errno is cleared so the EACCES check below reflects only this writer's call.
            errno = 0;
            EXPECT_FALSE(writer.run(&error)) << writer.what << " " << mode;
            EXPECT_EQ(errno, EACCES) << writer.what;
            EXPECT_FALSE(error.isEmpty()) << writer.what;
            // Write permission is given back before reading, since at mode 0 the file could not be
            // opened to check its content.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
            EXPECT_EQ(readFile(target), "precious") << writer.what << " " << mode;
        }
    }
    // Writable again: replaced as ever, and nothing was left behind.
    EXPECT_TRUE(AtomicFile::write(target, "new"));
    EXPECT_EQ(readFile(target), "new");
    // Two entries, source and target: no refused attempt left a temporary.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

namespace {

// Gives a file a last-write time that many seconds ago.
void age(const QString &path, qint64 seconds)
{
    // Seconds become 100-nanosecond ticks; for example 3600 seconds is 36,000,000,000 ticks
    // subtracted from now.
    const std::uint64_t ticks = std::uint64_t(seconds) * 10000000ULL;
    // ASSERT_TRUE in a void helper returns only from this helper on failure, and the calling test
    // goes on with the failure recorded.
    ASSERT_TRUE(FileAttributes::setLastWriteTime(path, FILETIME::fromValue(FileTime::now().value() - ticks)));
}

QStringList hiddenNames(const QString &folder)
{
    // Lists every kind of entry, hidden and system ones, folders and links included, without . and
    // .., sorted by name, so tests can compare exact lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFile, OnlyStaleTemporariesOfOurOwnGo)
{
    QTemporaryDir dir;
    // Each made file holds "x" and is then aged by the given number of seconds.
    const auto make = [&](const char *name, qint64 ageSeconds) {
        TestFiles::writeFile(dir.filePath(name), "x");
        age(dir.filePath(name), ageSeconds);
    };
    make(".memo.txt.vopatmp-aB3xYz", 3600);  // stale: goes
    make(".a.vopatmp-000000", 3600);         // stale: goes
    make(".fresh.txt.vopatmp-Qw12er", 10);   // just written: stays
    make(".notes.txt.abc123", 3600);         // a user's hidden file of the old form: stays
    make("memo.txt.vopatmp-aB3xYz", 3600);   // not hidden: not ours
    make(".memo.txt.vopatmp-aB3x", 3600);    // too short
    make(".memo.txt.vopatmp-aB3x-z", 3600);  // not letters and digits
    make("paper.txt", 3600);
    // A folder and a symbolic link with a well-formed temporary name; the expected list below
    // shows the sweep leaves both.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".folder.vopatmp-abcdef"));
    ASSERT_TRUE(QFile::link(dir.filePath("paper.txt"), dir.filePath(".link.vopatmp-abcdef")));

    // Of all the entries only the two hour-old, hidden regular files with the full temporary form
    // go; with the default threshold the ten-second-old one stays.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path()), 2);
    // QDir::Name sorting puts the dot names first, which fixes the order of this list.
    EXPECT_EQ(hiddenNames(dir.path()),
              QStringList({".folder.vopatmp-abcdef", ".fresh.txt.vopatmp-Qw12er", ".link.vopatmp-abcdef",
                           ".memo.txt.vopatmp-aB3x", ".memo.txt.vopatmp-aB3x-z", ".notes.txt.abc123",
                           "memo.txt.vopatmp-aB3xYz", "paper.txt"}));
    // The link named like a temporary pointed at paper.txt, and its target's content is unchanged.
    EXPECT_EQ(readFile(dir.filePath("paper.txt")), "x");
}

namespace {

bool isLink(const QString &path)
{
    struct stat st;
    // lstat examines the link itself rather than what it points to, so a link to a regular file
    // still counts here.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

TEST(AtomicFile, AWriteThroughALinkReplacesItsFinalTargetAndTheLinkStays)
{
    // A box folder and the folder elsewhere that holds the real papers.
    QTemporaryDir dir;
    // box holds the links; elsewhere holds the one real file they all lead to.
    const QString box = dir.filePath("box"), elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(box) && QDir().mkpath(elsewhere));
    const QString real = elsewhere + "/real.txt";
    // Three links to the same file: by relative path, by absolute path, and through another link.
    // Each link's text is kept to check afterwards that the link was not rewritten.
    const struct
    {
        const char *what;
        QString link;
        QByteArray text; // what the link holds
    } links[] = {
        {"relative", box + "/relative.txt", "../elsewhere/real.txt"},
        {"absolute", box + "/absolute.txt", QFile::encodeName(real)},
        {"to a link", box + "/chained.txt", "relative.txt"},
    };
    // All links are made once before the loop; chained.txt leads to relative.txt in the same box.
    for (const auto &link : links)
        ASSERT_EQ(::symlink(link.text.constData(), QFile::encodeName(link.link).constData()), 0);
    // The round number makes each round's bytes different, so content left by an earlier round
    // cannot pass.
    int round = 0;
    for (const auto &link : links) {
        SCOPED_TRACE(link.what);
        // Each round starts the real file from "old" with mode 0640, so the checks below reflect
        // only this link's write.
        ASSERT_TRUE(AtomicFile::write(real, "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        const QByteArray bytes = "written through the link " + QByteArray::number(++round);
        // Written through the link: the bytes land in real and the link itself stays a link with
        // the same text.
        ASSERT_TRUE(AtomicFile::write(link.link, bytes));
        EXPECT_EQ(readFile(real), bytes);
        EXPECT_TRUE(isLink(link.link));
        EXPECT_EQ(linkText(link.link), link.text);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
        // The file the link leads to keeps its mode across the replacement.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        // A replacing copy lands there too.
        const QString source = dir.filePath("source.txt");
        ASSERT_TRUE(AtomicFile::write(source, "copied"));
        // A copy with replace given the link's name also lands in the real file, and the link
        // stays.
        ASSERT_TRUE(AtomicFile::copy(source, link.link, true));
        EXPECT_EQ(readFile(real), "copied");
        EXPECT_TRUE(isLink(link.link));
        // A new file never takes the link's name.
        EXPECT_FALSE(AtomicFile::create(link.link, "new"));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(readFile(real), "copied");
        // Both sides are made canonical, since landingPath may give the target in another form
        // than real, for example through the relative link.
        EXPECT_EQ(QFileInfo(AtomicFile::landingPath(link.link)).canonicalFilePath(),
                  QFileInfo(real).canonicalFilePath());
    }
    // The temporaries were made beside the target and are gone.
    EXPECT_EQ(hiddenNames(box), QStringList({"absolute.txt", "chained.txt", "relative.txt"}));
    // Only real.txt is in elsewhere, so every temporary made beside it was removed.
    EXPECT_EQ(hiddenNames(elsewhere), QStringList({"real.txt"}));
}

TEST(AtomicFile, ALinkToNothingOrToItselfIsRefusedAndNothingIsMade)
{
    QTemporaryDir dir;
    const QString dangling = dir.filePath("dangling.txt"), loop = dir.filePath("loop.txt");
    // The link leads to gone/real.txt; the folder gone is made just below, but real.txt never
    // exists.
    ASSERT_EQ(::symlink("gone/real.txt", QFile::encodeName(dangling).constData()), 0);
    // The folder exists, so a write could create a file there; the checks below show none is made.
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    // A link that names itself: resolving it ends in ELOOP.
    ASSERT_EQ(::symlink("loop.txt", QFile::encodeName(loop).constData()), 0);
    const QString source = dir.filePath("source.txt");
    ASSERT_TRUE(AtomicFile::write(source, "bytes"));
    // Each bad link is paired with the errno its write must leave: ENOENT for the dangling one,
    // ELOOP for the loop.
    for (const auto &[path, why] : {std::pair{dangling, ENOENT}, std::pair{loop, ELOOP}}) {
        SCOPED_TRACE(path.toStdString());
        QString error;
        EXPECT_FALSE(AtomicFile::write(path, "bytes", &error));
        EXPECT_EQ(errno, why);
        // The error message begins with the path the caller gave, not with where it led.
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
        EXPECT_FALSE(AtomicFile::copy(source, path, true));
        // After the failed write and copy the name is still the same link.
        EXPECT_TRUE(isLink(path));
    }
    // landingPath still resolves a dangling link to the missing target; cleanPath brings it to the
    // plain form of dir.filePath.
    EXPECT_EQ(QDir::cleanPath(AtomicFile::landingPath(dangling)), dir.filePath("gone/real.txt"));
    // Nothing was made in gone: no target and no temporary.
    EXPECT_TRUE(hiddenNames(dir.filePath("gone")).isEmpty());
    EXPECT_EQ(hiddenNames(dir.path()), QStringList({"dangling.txt", "gone", "loop.txt", "source.txt"}));
}

TEST(AtomicFile, TheProgramsOwnFilesReplaceALinkInTheirPlaceAndNeverWriteThroughIt)
{
    // Someone who may write the box left links where the program keeps its
    // files: to a file of the user's elsewhere, to nothing, to a paper of
    // the box. Each write or copy of the program's own makes a file of the
    // box under that name, and what the link pointed to stays as it was.
    QTemporaryDir dir;
    // home stands for a folder of the user's outside the box, with a file the links point to.
    const QString box = dir.filePath("box"), home = dir.filePath("home");
    ASSERT_TRUE(QDir().mkpath(box) && QDir().mkpath(home));
    const QString outside = home + "/.bashrc", paper = box + "/paper.txt";
    const QString source = dir.filePath("source.txt");
    ASSERT_TRUE(AtomicFile::write(source, "copied"));
    const struct
    {
        const char *what;
        QByteArray linkText;
        // Each case gives the link's text and the write to run at the link's name.
        std::function<bool(const QString &)> write;
    } cases[] = {
        {"to a file outside", QFile::encodeName(outside), [](const QString &p) { return AtomicFile::writeOwn(p, "own"); }},
        {"hidden, relative", "../home/.bashrc", [](const QString &p) { return AtomicFile::writeOwnHidden(p, "own"); }},
        {"to a paper of the box", "paper.txt", [](const QString &p) { return AtomicFile::writeOwn(p, "own"); }},
        {"to nothing", "gone/nothing", [](const QString &p) { return AtomicFile::writeOwn(p, "own"); }},
        {"copied over", "../home/.bashrc",
         [&](const QString &p) { return AtomicFile::copyOwn(source, p, true) && readFile(p) == "copied"; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AtomicFile::write(outside, "export PS1"));
        ASSERT_TRUE(AtomicFile::write(paper, "the paper"));
        // Attachment.ini stands for a file the program keeps in the box; each round it is a link
        // made afresh.
        const QString own = box + "/Attachment.ini";
        // Last round's file is removed first, since symlink fails with EEXIST on a taken name.
        QFile::remove(own);
        ASSERT_EQ(::symlink(c.linkText.constData(), QFile::encodeName(own).constData()), 0);
        // Each case's write must succeed and replace the link with a regular file of the box.
        ASSERT_TRUE(c.write(own));
        EXPECT_FALSE(isLink(own));
        EXPECT_TRUE(QFileInfo(own).isFile());
        // Neither file a link pointed to is changed by the program's own writes.
        EXPECT_EQ(readFile(outside), "export PS1");
        EXPECT_EQ(readFile(paper), "the paper");
        // The "to nothing" case leads into a folder gone that does not exist; the write did not
        // create it.
        EXPECT_FALSE(QFileInfo::exists(box + "/gone"));
    }
    // Only these two names are in the box: the link was replaced and no temporary is left.
    EXPECT_EQ(hiddenNames(box), QStringList({"Attachment.ini", "paper.txt"}));
    EXPECT_EQ(hiddenNames(home), QStringList({".bashrc"}));

    // A file of ours keeps what a replaced paper keeps, and a write-protected
    // one is refused as a paper is.
    const QString own = box + "/Arrange.ini";
    // writeOwn also makes a file that does not exist yet.
    ASSERT_TRUE(AtomicFile::writeOwn(own, "first"));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0640), 0);
    ASSERT_TRUE(FileAttributes::write(own, FileAttributes::kLabel, "x"));
    ASSERT_TRUE(AtomicFile::writeOwn(own, "second"));
    EXPECT_EQ(readFile(own), "second");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    // Masking with 07777 also covers the setuid, setgid and sticky bits, so exactly 0640 was kept
    // with none added.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // value_or gives an empty text when the label is missing, so that case fails the comparison
    // instead of throwing from value().
    EXPECT_EQ(FileAttributes::read(own, FileAttributes::kLabel).value_or(""), "x");
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0444), 0);
    // A read-only own file is refused like a paper: the call fails with EACCES and the content
    // stays.
    EXPECT_FALSE(AtomicFile::writeOwn(own, "third"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(readFile(own), "second");
}

// A copy that never ends: its source is a pipe nobody writes to.
VOPA_TEST_CHILD(stuckCopy)
{
    // The source is a FIFO nobody writes to, so the read blocks and the child never ends; it stays
    // until killed, with its temporary beside the target.
    return AtomicFile::copy(args.at(0), args.at(1), true) ? 0 : 1;
}

TEST(AtomicFile, TheTemporaryOfALiveWriterStaysAndThatOfAKilledOneGoes)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Held open for writing, so the child's open does not wait and its read does.
    const int pipeFd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    // The descriptor held open for writing lets the child's open of the FIFO return; its read then
    // blocks, since nothing is written.
    ASSERT_GE(pipeFd, 0);
    // The child's target is paper.txt in this folder, where its temporary appears.
    std::unique_ptr<QProcess> child(TestChild::start("stuckCopy", {pipe, dir.filePath("paper.txt")}));

    QString temporary;
    // Polls every 10 ms for up to 20 seconds for the child's temporary to appear.
    QDeadlineTimer deadline(20000);
    while (temporary.isEmpty() && !deadline.hasExpired()) {
        for (const QString &name : hiddenNames(dir.path())) {
            // isTemporaryName takes the file name as encoded bytes, not as a QString.
            if (AtomicFile::isTemporaryName(QFile::encodeName(name)))
                temporary = dir.filePath(name);
        }
        QThread::msleep(10);
    }
    ASSERT_FALSE(temporary.isEmpty()) << "the writer made no temporary file";
    // Aged an hour, so age alone would mark it stale.
    age(temporary, 3600);
    // With 0 as the second argument nothing is removed while the writer lives, even though its
    // temporary is old.
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path(), 0), 0);
    EXPECT_TRUE(QFile::exists(temporary));

    // After the kill and wait the same call removes the temporary and reports a count of 1.
    child->kill();
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(AtomicFile::removeStaleTemporaries(dir.path(), 0), 1);
    EXPECT_FALSE(QFile::exists(temporary));
    ::close(pipeFd);
}

namespace {

// A writer held in the middle of its copy (stuckCopy), with the temporary
// it made.
struct StuckWriter
{
    // Owns the child process for the writer's whole life.
    std::unique_ptr<QProcess> process;
    // Left empty when no temporary appeared within the deadline; callers assert it is set.
    QString temporary;
};

// Starts a writer of target whose source is pipe, and waits for its temporary.
StuckWriter startStuckWriter(const QString &pipe, const QString &target)
{
    // The temporary is expected in the target's own folder.
    const QString folder = QFileInfo(target).path();
    // Names present before the start are skipped, so an earlier writer's temporary in the same
    // folder is not taken for this one's.
    const QStringList before = hiddenNames(folder);
    StuckWriter writer{std::unique_ptr<QProcess>(TestChild::start("stuckCopy", {pipe, target})), {}};
    QDeadlineTimer deadline(20000);
    // Polls every 5 ms for up to 20 seconds and returns with an empty temporary on timeout.
    while (writer.temporary.isEmpty() && !deadline.hasExpired()) {
        for (const QString &name : hiddenNames(folder)) {
            if (!before.contains(name) && AtomicFile::isTemporaryName(QFile::encodeName(name)))
                writer.temporary = folder + '/' + name;
        }
        QThread::msleep(5);
    }
    return writer;
}

bool isPlainFile(const QString &path)
{
    struct stat st;
    // lstat with S_ISREG: a link, even to a regular file, and a folder both give false.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// A writer killed in the middle leaves its temporary, just written: it goes
// at once, at the next reading of its folder and at the next start wherever
// it lies, and nothing else of that form does.
TEST(AtomicFile, AKilledWritersTemporaryGoesAtOnceAndNothingElseOfItsForm)
{
    QTemporaryDir dir;
    const QString box = dir.filePath("box"), elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(box) && QDir().mkpath(elsewhere));
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int pipeFd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipeFd, 0);
    const QString mine = dir.filePath("mine.txt");
    TestFiles::writeFile(mine, "the user's own");

    // What becomes of a killed writer's temporary before the sweep.
    enum class Then { Nothing, LinkInItsPlace, SecondName, Colleagues };
    // Each case gives where the killed writer's paper lies, what is done to its temporary after
    // the kill, and whether the sweeps should take it.
    struct Case
    {
        const char *what;
        QString folder;
        Then then;
        bool goes;
    };
    const QList<Case> cases = {
        {"in a box", box, Then::Nothing, true},
        {"outside every box", elsewhere, Then::Nothing, true},
        {"a link put in its place", box, Then::LinkInItsPlace, false},
        {"a second name given to it", box, Then::SecondName, false},
        {"given to a colleague", box, Then::Colleagues, false},
    };
    // Every killed writer is started first and the living one after, so the living writer's
    // temporary is there during both sweeps.
    std::vector<StuckWriter> killed;
    for (const Case &c : cases) {
        // The case label is part of the paper's name, so each writer has its own target and its
        // own temporary.
        killed.push_back(startStuckWriter(pipe, c.folder + "/paper " + c.what + ".txt"));
        ASSERT_FALSE(killed.back().temporary.isEmpty()) << c.what << ": the writer made no temporary";
    }
    // The living writer, in the box, is never killed before the sweeps; its temporary must stay.
    const StuckWriter living = startStuckWriter(pipe, box + "/living.txt");
    ASSERT_FALSE(living.temporary.isEmpty());
    // All killed writers are dead before any temporary is changed or swept.
    for (StuckWriter &writer : killed) {
        writer.process->kill();
        ASSERT_TRUE(writer.process->waitForFinished(10000));
    }
    // Each case's change is made after its writer died.
    for (size_t i = 0; i < size_t(cases.size()); ++i) {
        const QByteArray temporary = QFile::encodeName(killed[i].temporary);
        switch (cases[i].then) {
        case Then::Nothing: break;
        case Then::LinkInItsPlace:
            // The temporary's name is given to a link to the user's file mine; the sweep must
            // leave the link and mine.
            ASSERT_EQ(::unlink(temporary.constData()), 0);
            ASSERT_EQ(::symlink(QFile::encodeName(mine).constData(), temporary.constData()), 0);
            break;
        case Then::SecondName:
            // A second hard name, kept.txt, for the temporary: the file then has two names, and
            // kept.txt must stay a plain file.
            ASSERT_EQ(::link(temporary.constData(), QFile::encodeName(box + "/kept.txt").constData()), 0);
            break;
        case Then::Colleagues:
            // chown to another owner works only for root; otherwise the temporary is left as it is
            // and the case is skipped below.
            if (::geteuid() == 0)
                ASSERT_EQ(::chown(temporary.constData(), 4087001, 4087001), 0);
            break;
        }
    }

    // The box's reading, then the start's sweep of every folder.
    AtomicFile::removeStaleTemporaries(box);
    // Only killed[0], in the box with nothing changed, is checked after the box's reading; the
    // others wait for the full sweep.
    EXPECT_FALSE(QFileInfo::exists(killed[0].temporary)) << "the box's reading left a killed writer's temporary";
    // The sweep that is meant to reach every folder, the one outside every box included.
    AtomicFile::removeTemporariesOfGoneWriters();
    for (size_t i = 0; i < size_t(cases.size()); ++i) {
        // Without root the colleague case was never set up, so it has nothing to check.
        if (cases[i].then == Then::Colleagues && ::geteuid() != 0)
            continue;
        // isSymLink counts a link at the name even where exists, which follows the link, would say
        // no, so "still there" covers a file or a link.
        EXPECT_EQ(QFileInfo(killed[i].temporary).isSymLink() || QFileInfo::exists(killed[i].temporary),
                  !cases[i].goes)
            << cases[i].what;
    }
    EXPECT_TRUE(QFileInfo(killed[2].temporary).isSymLink());
    // The link kept at the temporary's name led to mine, and mine is unchanged.
    EXPECT_EQ(readFile(mine), "the user's own");
    EXPECT_TRUE(isPlainFile(box + "/kept.txt"));
    // The living writer's temporary is still a plain file after both sweeps.
    EXPECT_TRUE(isPlainFile(living.temporary)) << "a living writer's temporary went";
    // The living writer is ended only after the checks.
    living.process->kill();
    living.process->waitForFinished(10000);
    ::close(pipeFd);
}

// The folder's reading and the start's sweep meet at a killed writer's
// temporary: the sweep that finds it in the other's hand waits for it to
// let go, and the temporary goes.
TEST(AtomicFile, AKilledWritersTemporaryAnotherSweepHoldsForAMomentStillGoes)
{
    QTemporaryDir dir;
    const QString box = dir.filePath("box");
    ASSERT_TRUE(QDir().mkpath(box));
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int pipeFd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipeFd, 0);
    // The writer is killed before its temporary is touched, so the temporary belongs to a gone
    // writer.
    StuckWriter killed = startStuckWriter(pipe, box + "/paper.txt");
    ASSERT_FALSE(killed.temporary.isEmpty());
    killed.process->kill();
    ASSERT_TRUE(killed.process->waitForFinished(10000));

    // The test opens the temporary itself and takes an exclusive flock on it, as another sweep
    // holding it would.
    const int other = ::open(QFile::encodeName(killed.temporary).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // The thread closes the descriptor after 300 ms, which drops the lock while the sweep is
    // running.
    std::thread lettingGo([other] {
        QThread::msleep(300);
        ::close(other);
    });
    // The sweep meets the held lock; for the temporary to be gone afterwards it must wait for the
    // lock rather than pass over the file.
    AtomicFile::removeTemporariesOfGoneWriters();
    // Joined before the check, so the descriptor is surely closed.
    lettingGo.join();
    EXPECT_FALSE(QFileInfo::exists(killed.temporary));
    ::close(pipeFd);
}

TEST(AtomicFile, AWriteThroughALinkTakesTheStaleTemporariesOfItsTargetThatNoWriterHolds)
{
    // The paper is a link in a box to a file elsewhere, outside every box.
    QTemporaryDir dir;
    const QString box = dir.filePath("box"), elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(box) && QDir().mkpath(elsewhere));
    ASSERT_TRUE(AtomicFile::write(elsewhere + "/real.txt", "old"));
    const QString link = box + "/paper.txt";
    // A relative link in the box leading to real.txt elsewhere.
    ASSERT_EQ(::symlink("../elsewhere/real.txt", QFile::encodeName(link).constData()), 0);
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int pipeFd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(pipeFd, 0);

    // Two writers through the link that never end; the first is killed.
    const auto startWriter = [&](QStringList &seen) {
        std::unique_ptr<QProcess> child(TestChild::start("stuckCopy", {pipe, link}));
        QDeadlineTimer deadline(20000);
        // Waits until the number of entries in elsewhere changes: the temporary appears beside the
        // real target, not in the box.
        for (QStringList now = hiddenNames(elsewhere); now.size() == seen.size() && !deadline.hasExpired();
             now = hiddenNames(elsewhere))
            QThread::msleep(10);
        QString temporary;
        // The name not seen before is this writer's temporary.
        for (const QString &name : hiddenNames(elsewhere)) {
            if (!seen.contains(name))
                temporary = elsewhere + '/' + name;
        }
        // seen takes the new list, so the second writer's call picks only its own temporary.
        seen = hiddenNames(elsewhere);
        return std::pair{std::move(child), temporary};
    };
    QStringList seen = hiddenNames(elsewhere);
    // The first writer is the one killed below; the second stays alive until the end.
    auto [killed, killedTemporary] = startWriter(seen);
    auto [live, liveTemporary] = startWriter(seen);
    ASSERT_TRUE(AtomicFile::isTemporaryName(QFile::encodeName(QFileInfo(killedTemporary).fileName())));
    ASSERT_TRUE(AtomicFile::isTemporaryName(QFile::encodeName(QFileInfo(liveTemporary).fileName())));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));
    // Another file's temporary there is not this paper's to take.
    const QString another = elsewhere + "/.other.txt.vopatmp-aB3xYz";
    // A temporary-form name of another file in the same folder.
    TestFiles::writeFile(another, "x");
    // All three are aged an hour, so age alone would mark each stale.
    for (const QString &temporary : {killedTemporary, liveTemporary, another})
        age(temporary, 3600);

    // Writing through the link saves to real.txt and, as the checks show, removes the stale
    // temporary of the dead writer of that same file.
    ASSERT_TRUE(AtomicFile::write(link, "saved"));
    EXPECT_EQ(readFile(elsewhere + "/real.txt"), "saved");
    EXPECT_FALSE(QFile::exists(killedTemporary));
    // The living writer's temporary stays even though it is old, and so does the other file's
    // temporary.
    EXPECT_TRUE(QFile::exists(liveTemporary));
    EXPECT_TRUE(QFile::exists(another));
    EXPECT_TRUE(isLink(link));
    live->kill();
    ASSERT_TRUE(live->waitForFinished(10000));
    ::close(pipeFd);
}

// A file read to be written back changed is written only while its name is
// still that file: whatever took its name since the read (a link to another
// file, another file, nothing) stays as it is, and so does what a link
// points to.
TEST(AtomicFile, ARewriteWritesTheFileReadOrNothing)
{
    QTemporaryDir dir;
    // The paper's name is non-ASCII and has a space and parentheses.
    const QString paper = dir.filePath(QString::fromUtf8("頁 (2).html")), secret = dir.filePath("secret.txt");
    const QString aside = dir.filePath("aside.html");
    // Each case gives what happens at the paper's name between the read and the rewrite, and what
    // that name holds afterwards.
    const struct
    {
        const char *what;
        std::function<void()> meanwhile;
        QByteArray there; // what the paper's name holds after the rewrite
    } cases[] = {
        {"nothing", [] {}, "led"},
        {"a link to another file", [&] {
             QFile::rename(paper, aside);
             QFile::link(secret, paper);
         }, "the user's secret"},
        {"another file", [&] {
             QFile::rename(paper, aside);
             TestFiles::writeFile(paper, "another");
         }, "another"},
        {"gone", [&] { QFile::rename(paper, aside); }, "<missing>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts without the paper and aside, and with the secret restored.
        QFile::remove(paper);
        QFile::remove(aside);
        TestFiles::writeFile(secret, "the user's secret");
        ASSERT_TRUE(AtomicFile::create(paper, "to lead"));
        ASSERT_EQ(::chmod(QFile::encodeName(paper).constData(), 0640), 0);
        ASSERT_TRUE(FileAttributes::write(paper, FileAttributes::kLabel, QByteArray("\x02\x00\x00\x00", 4)));
        // A fixed last-write time, so the successful rewrite can be shown to keep it exactly.
        const FILETIME written = FileTime::fromDateTime(QDateTime::fromString("2024-04-02T09:00:00", Qt::ISODate));
        ASSERT_TRUE(FileAttributes::setLastWriteTime(paper, written));

        // readToRewrite with AtLink::Refuse reads the bytes and returns a Held that rewrite later
        // uses to decide whether the name is still that file.
        const AtomicFile::Held held = AtomicFile::readToRewrite(paper, AtomicFile::AtLink::Refuse);
        ASSERT_TRUE(held.isRead());
        EXPECT_EQ(held.bytes, "to lead");
        // The change of the case runs between the read and the rewrite.
        c.meanwhile();
        // Only the case with no change in between expects the rewrite to succeed.
        const bool same = QByteArray(c.what) == "nothing";
        EXPECT_EQ(AtomicFile::rewrite(held, "led", true), same);
        // errno is saved at once, since the reads and checks below may change it.
        const int why = errno;
        EXPECT_EQ(readFile(secret), "the user's secret");
        EXPECT_EQ(readFile(paper), c.there);
        if (same) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(paper).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u);
            EXPECT_EQ(FileAttributes::read(paper, FileAttributes::kLabel).value(), QByteArray("\x02\x00\x00\x00", 4));
            EXPECT_EQ(FileAttributes::lastWriteTime(paper), written);
        } else {
            // When the name no longer holds the file that was read, the rewrite fails with ESTALE.
            EXPECT_EQ(why, ESTALE);
            // The file that was read, moved to aside, keeps its old content.
            EXPECT_EQ(readFile(aside), "to lead");
        }
        // No name containing ".vopatmp-" is left in the folder in any case.
        EXPECT_EQ(hiddenNames(dir.path()).filter(".vopatmp-"), QStringList());
    }
}

// A paper that is a link is read and written where the link leads, the
// link staying; a file the program put there itself is never taken through
// a link in its place.
TEST(AtomicFile, ARewriteFollowsAPapersLinkOnlyWhereAsked)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.txt"), link = dir.filePath("link.txt");
    TestFiles::writeFile(real, "old");
    ASSERT_TRUE(QFile::link("real.txt", link));

    // With AtLink::Refuse a link is not read: the Held is not read and carries ELOOP, and a
    // rewrite with it fails and changes nothing.
    const AtomicFile::Held refused = AtomicFile::readToRewrite(link, AtomicFile::AtLink::Refuse);
    EXPECT_FALSE(refused.isRead());
    EXPECT_EQ(refused.error, ELOOP);
    EXPECT_FALSE(AtomicFile::rewrite(refused, "new"));
    EXPECT_EQ(readFile(real), "old");

    // With the default AtLink the link is followed; the rewrite lands in real.txt and the link
    // stays.
    const AtomicFile::Held held = AtomicFile::readToRewrite(link);
    ASSERT_TRUE(held.isRead());
    EXPECT_EQ(held.bytes, "old");
    ASSERT_TRUE(AtomicFile::rewrite(held, "new"));
    EXPECT_EQ(readFile(real), "new");
    EXPECT_TRUE(isLink(link));

    // Nor is a folder read, nor a pipe put in the place of a file the
    // program made (it would hold the reader).
    EXPECT_EQ(AtomicFile::readToRewrite(dir.path()).error, EISDIR);
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    // A FIFO in a file's place is refused with EINVAL instead of being opened, where a read would
    // wait.
    EXPECT_EQ(AtomicFile::readToRewrite(dir.filePath("pipe"), AtomicFile::AtLink::Refuse).error, EINVAL);
    // A missing file gives ENOENT.
    EXPECT_EQ(AtomicFile::readToRewrite(dir.filePath("missing")).error, ENOENT);
}

// A copy kept in step with a box's file goes through no link at either end:
// a link in the source's place is not read, one in the target's place is
// replaced, and what either points to stays as it was.
TEST(AtomicFile, ACopyWithoutLinksNeitherReadsNorWritesThroughOne)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.txt"), box = dir.filePath("phrases.txt");
    const QString own = dir.filePath("own.txt");
    TestFiles::writeFile(secret, "the user's own secret");
    TestFiles::writeFile(own, "the program's copy");
    // The box's file phrases.txt is a link to the user's secret.
    ASSERT_TRUE(QFile::link(secret, box));

    // A link as the source is not read: the copy fails with ELOOP and the target keeps its
    // content.
    EXPECT_FALSE(AtomicFile::copyWithoutLinks(box, own, true));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(readFile(own), "the program's copy");

    // A link as the target is replaced by a regular file with the copied bytes, and the file it
    // led to is unchanged.
    ASSERT_TRUE(AtomicFile::copyWithoutLinks(own, box, true));
    EXPECT_FALSE(isLink(box));
    EXPECT_EQ(readFile(box), "the program's copy");
    EXPECT_EQ(readFile(secret), "the user's own secret");
}
