#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"

#include "common/FileTime.h"
#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using TestFiles::readFile;

namespace {

} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsModeLabelAndCreationTime)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("紙.txt"));
    ASSERT_TRUE(AtomicFile::create(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(FileAttributes::write(path, FileAttributes::kLabel, QByteArray("\x03\x00\x00\x00", 4)));
    const FILETIME created = FileAttributes::creationTime(path);

    ASSERT_TRUE(AtomicFile::write(path, "new content"));
    EXPECT_EQ(readFile(path), "new content");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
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
    struct rlimit limit = {4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    QString error;
    const bool ok = AtomicFile::write(args.at(0), "much longer than four bytes", &error);
    return ok || error.isEmpty() ? 1 : 0;
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paper.txt");
    ASSERT_TRUE(AtomicFile::write(path, "precious"));
    EXPECT_EQ(TestChild::run("limitedWriter", {path}).exitCode, 0);
    EXPECT_EQ(readFile(path), "precious");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AtomicFile, CreateAndRenameNeverReplaceAnExistingFile)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    ASSERT_TRUE(AtomicFile::create(a, "a"));
    ASSERT_TRUE(AtomicFile::create(b, "b"));
    EXPECT_FALSE(AtomicFile::create(a, "again"));
    EXPECT_EQ(readFile(a), "a");
    EXPECT_FALSE(AtomicFile::renameNoReplace(a, b));
    EXPECT_EQ(readFile(b), "b");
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

    const FILETIME fixed = FILETIME::fromValue(132000000000000000ULL);
    ASSERT_TRUE(FileAttributes::setCreationTime(path, fixed));
    EXPECT_EQ(FileAttributes::creationTime(path), fixed);

    const QString copy = dir.filePath("copy.txt");
    ASSERT_TRUE(AtomicFile::create(copy, "x"));
    FileAttributes::carry(path, copy);
    EXPECT_EQ(FileAttributes::creationTime(copy), fixed);
    EXPECT_EQ(FileAttributes::creationTime(dir.filePath("missing")).value(), 0u);
}

TEST(FileAttributes, LastWriteTimeCanBeSetAndRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.txt");
    ASSERT_TRUE(AtomicFile::create(path, "x"));
    const FILETIME t = FILETIME::fromValue(133000000000000000ULL);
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
    ASSERT_TRUE(FileAttributes::write(from, FileAttributes::kLabel, "4"));
    const FILETIME written = FILETIME::fromValue(133000000000000000ULL);
    ASSERT_TRUE(FileAttributes::setLastWriteTime(from, written));
    const FILETIME created = FileAttributes::creationTime(from);

    ASSERT_TRUE(AtomicFile::copy(from, to, false));
    EXPECT_EQ(readFile(to), "paper");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileAttributes::lastWriteTime(to), written);
    EXPECT_EQ(FileAttributes::read(to, FileAttributes::kLabel).value(), "4");
    EXPECT_EQ(FileAttributes::creationTime(to), created);

    ASSERT_TRUE(AtomicFile::create(from, "x") == false);
    ASSERT_TRUE(AtomicFile::write(from, "changed"));
    EXPECT_FALSE(AtomicFile::copy(from, to, false));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(to), "paper");
    EXPECT_TRUE(AtomicFile::copy(from, to, true));
    EXPECT_EQ(readFile(to), "changed");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
