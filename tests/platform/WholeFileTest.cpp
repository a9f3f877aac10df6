// Whole files read with a bound: decided from the size before a byte is
// read, and held to while reading.

#include "platform/WholeFile.h"

#include "tests/support/MemoryUse.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = WholeFile::Outcome;

} // namespace

TEST(WholeFileTest, ReadsUpToTheBoundAndRefusesMoreWhateverTheFileIs)
{
    QTemporaryDir dir;
    const QString small = dir.filePath("small.txt");
    const QString sparse = dir.filePath("巨大.txt");
    {
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0123456789");
    }
    {
        // 4 GiB that a colleague left with truncate: nothing of it is read.
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(4) << 30));
    }
    struct Case
    {
        const char *what;
        QString path;
        qint64 bound;
        Outcome outcome;
        QByteArray bytes;
    } cases[] = {
        {"within the bound", small, 10, Outcome::Read, "0123456789"},
        {"past it", small, 9, Outcome::TooLarge, {}},
        {"a device that never ends", "/dev/zero", 1 << 20, Outcome::TooLarge, {}},
        // As a file that grew after its size was asked: its size said 0.
        {"a file holding more than its size says", "/proc/self/maps", 100, Outcome::TooLarge, {}},
        {"a file that is not there", dir.filePath("gone.txt"), 10, Outcome::Unreadable, {}},
        {"a folder", dir.path(), 10, Outcome::Unreadable, {}},
        {"4 GiB, sparse", sparse, kLargestPaperBytes, Outcome::TooLarge, {}},
    };
    // A read of the whole sparse file would fail at once.
    const MemoryUse::AddressSpaceLimit limit(qint64(1) << 30);
    MemoryUse::resetPeak();
    const qint64 before = MemoryUse::statusKiB("VmHWM");
    for (const Case &c : cases) {
        const WholeFile::Bytes read = WholeFile::read(c.path, c.bound);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        EXPECT_EQ(read.bytes, c.bytes) << c.what;
    }
    EXPECT_TRUE(WholeFile::isTooLarge(sparse));
    EXPECT_FALSE(WholeFile::isTooLarge(small));
    EXPECT_FALSE(WholeFile::isTooLarge("/dev/zero")); // no size to tell from
    EXPECT_LT(MemoryUse::statusKiB("VmHWM") - before, 64 * 1024);
}
