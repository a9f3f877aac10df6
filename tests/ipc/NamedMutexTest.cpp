#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/NamedBlock.h"
#include "platform/ipc/NamedMutex.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestMount.h"

#include <QDir>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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

// What a program finds of a guard: taken, usable, held by another, and
// why it is not usable, on one line.
VOPA_TEST_CHILD(lookAtGuard)
{
    NamedMutex mutex(args.value(0));
    const bool locked = mutex.tryLock();
    const QString why = mutex.isUsable() ? QString() : mutex.whyUnusable();
    std::printf("%d %d %d|%s\n", locked, mutex.isUsable(), NamedMutex::isHeld(args.value(0)),
                qPrintable(QString(why).replace(u'\n', u' ')));
    return 0;
}

// A runtime folder on a drive full to its last block: the guard's file
// cannot be made, so no guard can be taken there, and none is held by
// another either: a program may go on without it, or say why it cannot.
TEST(NamedMutexTest, AGuardWhoseFileCannotBeMadeIsUnusableNotHeld)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    const QString runtime = disk->path() + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(disk->fill());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const std::unique_ptr<QProcess> child(
        TestChild::start(QStringLiteral("lookAtGuard"), {QStringLiteral("VOPA_TEST_FULL")}, environment));
    ASSERT_TRUE(child->waitForFinished(30000));
    const QString seen = QString::fromUtf8(child->readAllStandardOutput()).trimmed().split(u'\n').last();
    EXPECT_TRUE(seen.startsWith(QStringLiteral("0 0 0|プログラムどうしが連絡に使うフォルダ ") + runtime
                                + QStringLiteral("/vopa")))
        << seen.toStdString();
    EXPECT_TRUE(seen.endsWith(QStringLiteral("にファイルを作れません。 ドライブの空き容量が足りません。")))
        << seen.toStdString();
    disk->makeRoom();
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
