#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"

#include "tests/support/TestChild.h"

#include <QObject>

#include <gtest/gtest.h>

#include <cstdlib>

VOPA_TEST_CHILD(tryLock)
{
    NamedMutex mutex(args.value(0));
    return mutex.tryLock() ? 0 : 1;
}

VOPA_TEST_CHILD(lockAndDie)
{
    NamedMutex mutex(args.value(0));
    if (!mutex.tryLock())
        return 1;
    std::_Exit(0); // no unlock, no destructors
}

TEST(NamedMutexTest, OneHolderAcrossProcesses)
{
    NamedMutex mutex("VOPA_TEST_GUARD");
    ASSERT_TRUE(mutex.tryLock());
    EXPECT_TRUE(NamedMutex::isHeld("VOPA_TEST_GUARD"));
    EXPECT_EQ(TestChild::run("tryLock", {"VOPA_TEST_GUARD"}).exitCode, 1);
    mutex.unlock();
    EXPECT_FALSE(NamedMutex::isHeld("VOPA_TEST_GUARD"));
    EXPECT_EQ(TestChild::run("tryLock", {"VOPA_TEST_GUARD"}).exitCode, 0);
}

TEST(NamedMutexTest, AHolderThatDiedReleasesTheGuard)
{
    ASSERT_EQ(TestChild::run("lockAndDie", {"VOPA_TEST_DEAD"}).exitCode, 0);
    NamedMutex mutex("VOPA_TEST_DEAD");
    EXPECT_TRUE(mutex.tryLock());
}

TEST(NamedBlockTest, HoldsBytesAndWindowIds)
{
    EXPECT_FALSE(NamedBlock::exists("VOPA_TEST_BLOCK"));
    ASSERT_TRUE(NamedBlock::write("VOPA_TEST_BLOCK", "data"));
    EXPECT_EQ(NamedBlock::read("VOPA_TEST_BLOCK").value_or(""), "data");
    NamedBlock::remove("VOPA_TEST_BLOCK");
    EXPECT_FALSE(NamedBlock::read("VOPA_TEST_BLOCK").has_value());

    QObject receiver;
    {
        IpcEndpoint endpoint("VOPA_TEST_WINDOW", "mapped", &receiver);
        ASSERT_TRUE(NamedBlock::writeWindowId("VOPA_TEST_MAP", endpoint.id()));
        EXPECT_EQ(NamedBlock::readWindowId("VOPA_TEST_MAP"), endpoint.id());
    }
    // The block outlived its window: it no longer names a window.
    EXPECT_EQ(NamedBlock::readWindowId("VOPA_TEST_MAP"), 0u);
}
