#include "platform/ipc/HandOffFile.h"
#include "platform/ipc/RuntimeFolder.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

TEST(HandOffFileTest, FilesLiveInTheRuntimeFolderAndArePrivate)
{
    const QString path = HandOffFile::path(QStringLiteral("Marlisk.ini"));
    EXPECT_EQ(path, RuntimeFolder::path() + QStringLiteral("/Marlisk.ini"));
    EXPECT_TRUE(HandOffFile::path(QStringLiteral("a/b")).isEmpty());
    EXPECT_TRUE(HandOffFile::isHandOffPath(path));
    EXPECT_FALSE(HandOffFile::isHandOffPath(QStringLiteral("/tmp/Marlisk.ini")));

    ASSERT_TRUE(HandOffFile::create(path, "first"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A leftover is replaced by a new file; a file outside the folder is
    // never made.
    ASSERT_TRUE(HandOffFile::create(path, "second"));
    EXPECT_EQ(HandOffFile::read(path).value_or("<none>"), "second");
    QTemporaryDir other;
    EXPECT_FALSE(HandOffFile::create(other.filePath("Marlisk.ini"), "x"));
    HandOffFile::remove(path);
    EXPECT_FALSE(QFile::exists(path));
}

// A link put where a hand-off file goes is never followed: writing replaces
// the link itself, reading refuses it.
TEST(HandOffFileTest, LinksAreNeverFollowed)
{
    QTemporaryDir other;
    const QString target = other.filePath("victim.txt");
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();
    const QString path = HandOffFile::path(QStringLiteral("QORBINpaper.txt"));
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_FALSE(HandOffFile::read(path).has_value());
    ASSERT_TRUE(HandOffFile::create(path, "print"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "keep");
    HandOffFile::remove(path);
}

TEST(HandOffFileTest, OnlyRegularFilesOfThisUserAreRead)
{
    const QString path = HandOffFile::path(QStringLiteral("QORBINfifo.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(HandOffFile::read(path).has_value());
    HandOffFile::remove(path);

    ASSERT_TRUE(HandOffFile::create(path, "x"));
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 12345), 0);
    EXPECT_FALSE(HandOffFile::read(path).has_value());
    HandOffFile::remove(path);
}

// A file given on a command line is read when it is a regular file (through
// a link too) of at most the size asked for; a device, a pipe with no
// writer or a folder is never read from, and reading never waits on one.
TEST(HandOffFileTest, OnlyRegularFilesUpToTheLimitAreReadFromACommandLine)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("paper.txt");
    TestFiles::writeFile(file, "0123456789");
    const QString link = folder.filePath("link.txt");
    ASSERT_TRUE(QFile::link(file, link));
    const QString fifo = folder.filePath("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(HandOffFile::readRegularFile(file, 10).value_or("<none>"), "0123456789");
    EXPECT_EQ(HandOffFile::readRegularFile(link, 10).value_or("<none>"), "0123456789");
    EXPECT_FALSE(HandOffFile::readRegularFile(file, 9).has_value());
    for (const QString &other : {QStringLiteral("/dev/zero"), fifo, folder.path(), folder.filePath("none")})
        EXPECT_FALSE(HandOffFile::readRegularFile(other, 1 << 20).has_value()) << other.toStdString();
    // A hand-off file is bounded the same way.
    const QString handOff = HandOffFile::path(QStringLiteral("QORBINbig.txt"));
    ASSERT_TRUE(HandOffFile::create(handOff, "0123456789"));
    EXPECT_FALSE(HandOffFile::read(handOff, 9).has_value());
    EXPECT_EQ(HandOffFile::read(handOff, 10).value_or("<none>"), "0123456789");
    HandOffFile::remove(handOff);
}
