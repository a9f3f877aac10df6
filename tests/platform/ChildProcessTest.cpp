/*
 * Tests a child process started from a script run directly as an executable. It checks that a wait
 * returns true once the child ends. It checks that a short wait on a child that would run 30
 * seconds returns false long before then. Resetting the handle must leave this process with no
 * child at all, whether running or ended. Start must yield nothing for a missing path or for a
 * file without execute permission.
 */
#include "platform/ChildProcess.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/wait.h>

namespace {

// A shell script as an executable of its own (the child takes no arguments).
QString script(const QTemporaryDir &dir, const char *name, const QByteArray &body)
{
    return TestFiles::writeScript(dir.filePath(QString::fromLatin1(name)), body);
}

// Whether this process has any child left, ended or not.
bool anyChildLeft()
{
    // waitpid with pid -1 and WNOHANG fails with ECHILD only when no child exists; a 0 for one
    // still running, or a pid for one it reaps here, both count as a child left.
    return !(::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

} // namespace

TEST(ChildProcessTest, WaitsForAProgramThatEnds)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    auto child = ChildProcess::Start(script(dir, "ends", "echo x > '" + QFile::encodeName(marker) + "'"));
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->WaitForExit(10000));
    EXPECT_TRUE(QFile::exists(marker));
    child.reset();
    EXPECT_FALSE(anyChildLeft());
}

TEST(ChildProcessTest, AHungProgramIsGivenUpOnThenKilledAndReaped)
{
    QTemporaryDir dir;
    auto child = ChildProcess::Start(script(dir, "hangs", "exec sleep 30"));
    ASSERT_TRUE(child);
    QElapsedTimer clock;
    clock.start();
    // The 100 ms wait must fail, and the elapsed time under 5000 ms shows the wait gave up rather
    // than lasting as long as the sleep.
    EXPECT_FALSE(child->WaitForExit(100));
    EXPECT_LT(clock.elapsed(), 5000);
    child.reset();
    EXPECT_FALSE(anyChildLeft());
}

TEST(ChildProcessTest, NothingStartsWithoutAnExecutable)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ChildProcess::Start(dir.filePath(QStringLiteral("missing"))));
    const QString plain = script(dir, "plain", "true");
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(ChildProcess::Start(plain));
}
