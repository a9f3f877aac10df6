#include "platform/NetworkMount.h"

#include "platform/FileStamp.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A share is told apart from the home disk and from the sticks whose
// drivers run through FUSE too.
TEST(NetworkMountTest, AShareIsAnotherMachinesAndAStickOrTheHomeDiskIsNot)
{
    QTemporaryDir home;
    EXPECT_FALSE(NetworkMount::Holds(home.path()));
    EXPECT_FALSE(NetworkMount::Holds(home.filePath("none")));
    QString why;
    for (auto stick : {&TestMount::exfat, &TestMount::ntfs}) {
        if (const std::unique_ptr<TestMount> mount = stick(&why))
            EXPECT_FALSE(NetworkMount::Holds(mount->path()));
        else
            std::printf("no stick: %s\n", qPrintable(why));
    }
    const std::unique_ptr<TestMount> share = TestMount::share(&why);
    if (!share)
        GTEST_SKIP() << "no share: " << why.toStdString();
    EXPECT_TRUE(NetworkMount::Holds(share->path()));
    const QString file = share->path() + "/paper.txt";
    TestFiles::writeFile(file, "one");
    EXPECT_TRUE(NetworkMount::Holds(file));

    // What the server's side wrote a moment ago is told at once, where
    // the client's cache still answers with what it saw.
    ASSERT_TRUE(FileStamp::of(file));
    TestFiles::writeFile(share->served() + "/paper.txt", "one and two");
    EXPECT_EQ(FileStamp::of(file)->size, 3);
    EXPECT_EQ(FileStamp::fresh(file)->size, 11);
    ASSERT_TRUE(QFile::remove(share->served() + "/paper.txt"));
    EXPECT_FALSE(FileStamp::fresh(file));
}
