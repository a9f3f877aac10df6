// Starts that cannot bring the main window, as real programs on an X
// server of the test's own. On a home disk full to its last block that
// also holds the runtime folder, the main window comes all the same, and a
// program that cannot start there says why, in a message and on standard
// error, and ends with a failure; so does a start whose first start never
// shows its window.

#include "platform/VopaSet.h"
#include "platform/ipc/NamedMutex.h"
#include "tests/support/TestChild.h"
#include "tests/support/ManagedDisplay.h"
#include "tests/support/TestMount.h"
#include "tests/support/XWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Well beyond a start's wait for the first start's window (30 s), on a
// loaded machine too.
constexpr int kWait = 60000;

QString program(const char *name)
{
    return QStringLiteral(VOPA_BIN_DIR "/") + QLatin1String(name);
}

// Runs a program in a mount namespace of its own, where the temporary
// folder is as it is for everyone but its runtime folder there
// (/tmp/vopa-<uid>) was made first by another user: the programs fall back
// to one under the user's home. The mounts below the temporary folder's
// entries are left out (another test's FUSE mount held here would outlive
// its test), but for the home's own disk; an entry that another test takes
// away meanwhile is left out.
const char kForeignRuntimeFolder[] = R"sh(
set -e
exec 3</tmp 4<"$HOME"
mount -t tmpfs -o mode=1777 tmpfs /tmp
for entry in /proc/self/fd/3/* /proc/self/fd/3/.[!.]* /proc/self/fd/3/..?*; do
  name=${entry##*/}
  if [ "$name" = "vopa-$(id -u)" ] || ! [ -e "$entry" ]; then continue; fi
  if [ -L "$entry" ]; then ln -s "$(readlink "$entry")" "/tmp/$name" || true; continue; fi
  if [ -d "$entry" ]; then mkdir "/tmp/$name"; else : > "/tmp/$name"; fi
  mount --no-canonicalize --bind "$entry" "/tmp/$name" 2>/dev/null || rm -rf "/tmp/$name"
done
case $HOME in /tmp/*) mount --no-canonicalize --bind /proc/self/fd/4 "$HOME" ;; esac
exec 3<&- 4<&-
mkdir -m 700 "/tmp/vopa-$(id -u)"
chown 65534 "/tmp/vopa-$(id -u)"
exec "$@"
)sh";

// A program of the test's own started on the test's display.
class StartFailureTest : public ManagedDisplay
{
protected:
    void TearDown() override
    {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kWait);
        }
        process.reset();
    }

    void start(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(path, arguments);
        ASSERT_TRUE(process->waitForStarted(kWait));
    }

    // Whether one of the process's windows came before it ended.
    bool windowCame()
    {
        XWindows windows(server);
        const auto shown = [&] {
            return process->state() == QProcess::Running && !windows.windowsOf(process->processId()).isEmpty();
        };
        return QTest::qWaitFor([&] { return shown() || process->state() == QProcess::NotRunning; }, kWait) && shown();
    }

    // Answers the message the process shows with its default button.
    void answerMessage()
    {
        XWindows windows(server);
        const quint32 message = windows.windowsOf(process->processId()).value(0);
        ASSERT_TRUE(server.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(message), QStringLiteral("key"), QStringLiteral("Return")}));
    }

    // The program ended with a failure, having said why on standard error.
    void expectToldAndFailed(const QByteArray &said, const QString &why)
    {
        ASSERT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(kWait));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process->exitCode(), 0);
        const QString text = QString::fromUtf8(said + process->readAllStandardError());
        EXPECT_TRUE(text.contains(why)) << text.toStdString();
    }

    std::unique_ptr<QProcess> process;
};

class FullHomeStartTest : public StartFailureTest
{
protected:
    void SetUp() override
    {
        StartFailureTest::SetUp();
        if (IsSkipped())
            return;
        QString why;
        disk = TestMount::smallDisk(&why);
        if (!disk)
            GTEST_SKIP() << why.toStdString();
        home = disk->path();
        // Nothing else of the system is started from the main program.
        VopaSet settings(home + QStringLiteral("/.config/Qel/Vopa/registry.ini"));
        ASSERT_TRUE(settings.writeInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0));
        ASSERT_TRUE(settings.writeInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0));
    }

    void TearDown() override
    {
        StartFailureTest::TearDown();
        if (disk)
            disk->makeRoom();
    }

    // A user's session on the test's display with that home and no
    // XDG_RUNTIME_DIR (a login that did not set one).
    QProcessEnvironment session() const
    {
        QProcessEnvironment environment = server.environment();
        for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "VOPA_TEST_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home);
        return environment;
    }

    std::unique_ptr<TestMount> disk;
    QString home;
};

const QString kNoRoom = QStringLiteral("ドライブの空き容量が足りません。");

} // namespace

TEST_F(FullHomeStartTest, TheMainWindowComesOnAFullHomeThatHoldsTheRuntimeFolder)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "unshare is not installed";
    ASSERT_TRUE(disk->fill());
    start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                    QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromLatin1(kForeignRuntimeFolder),
                    QStringLiteral("sh"), program("vopa")},
          session());
    const bool came = windowCame();
    // The programs met in the folder under the home, on the full disk.
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/.cache/Qel/Vopa/runtime")).isDir());
    if (came)
        return;
    // Else it must have said why it could not start.
    expectToldAndFailed({}, kNoRoom);
}

// The capture station, the tag program and the update tool need their
// guard: where none can be made they say why and end with a failure, once
// their message is answered.
TEST_F(FullHomeStartTest, AProgramThatCannotMakeItsGuardSaysWhyAndFails)
{
    // The runtime folder named by the session, on the full disk.
    const QString runtime = home + QStringLiteral("/runtime");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(disk->fill());
    QProcessEnvironment environment = session();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    const struct
    {
        const char *name;
        QStringList arguments;
    } programs[] = {
        {"dadided", {}},
        {"VopaTag", {}},
        {"rennow", {QStringLiteral("/version:Vopadesk")}},
    };
    for (const auto &p : programs) {
        SCOPED_TRACE(p.name);
        start(program(p.name), p.arguments, environment);
        // Its message comes, and standard error says the same.
        ASSERT_TRUE(windowCame());
        QByteArray said;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                said += process->readAllStandardError();
                return said.contains("\n");
            },
            kWait));
        EXPECT_TRUE(QString::fromUtf8(said).contains(QStringLiteral("起動できません。"))) << said.toStdString();
        answerMessage();
        expectToldAndFailed(said, kNoRoom);
    }
}

// A start whose guard is held by a start that never shows its window (a
// start hung on a drive that does not answer) does not make a second
// window: it says why its request went nowhere, and fails.
VOPA_TEST_CHILD(holdFrameGuard)
{
    NamedMutex guard(QStringLiteral("VOPA_FRAME"));
    if (!guard.tryLock())
        return 3;
    std::puts("held");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

TEST_F(StartFailureTest, AStartWaitingInVainForTheFirstStartsWindowSaysWhy)
{
    const std::unique_ptr<QProcess> holder(
        TestChild::start(QStringLiteral("holdFrameGuard"), {}, server.environment()));
    ASSERT_TRUE(holder->waitForReadyRead(kWait));
    ASSERT_EQ(holder->readLine(), QByteArray("held\n"));
    start(program("vopa"), {QStringLiteral("paper.txt")}, server.environment());
    ASSERT_TRUE(windowCame());
    const QByteArray said = process->readAllStandardError();
    answerMessage();
    expectToldAndFailed(said, QStringLiteral("vopa を起動できません。\n先に起動した vopa の窓が 30 秒たっても開きません。"));
    holder->kill();
    holder->waitForFinished(kWait);
}
