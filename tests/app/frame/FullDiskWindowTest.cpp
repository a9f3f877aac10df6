// The main program, as the real program on an X server of the test's own,
// with its home on a small disk the test fills: typing the pause could not
// write, then keys that reach the question about it before the user has
// read it, and a session that ends while the typing is kept nowhere.

#include "platform/ProgramFolder.h"
#include "platform/VopaSet.h"
#include "platform/gui/DeliberateAnswer.h"
#include "tests/support/ManagedDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");
constexpr int kWait = 30000;

class FullDiskWindowTest : public ManagedDisplay
{
protected:
    void SetUp() override
    {
        ManagedDisplay::SetUp();
        if (IsSkipped())
            return;
        QString why;
        disk = TestMount::smallDisk(&why, 4 << 20);
        if (!disk)
            GTEST_SKIP() << why.toStdString();
        home = disk->path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home));
        VopaSet::useFile(home + QStringLiteral("/.config/Qel/Vopa/registry.ini"));
        // Nothing else of the system is to be started from here.
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    }

    void TearDown() override
    {
        if (vopa && vopa->state() != QProcess::NotRunning) {
            vopa->kill();
            vopa->waitForFinished(kWait);
        }
        if (!disk)
            return;
        disk->makeRoom();
        VopaSet::useFile(VopaSet::defaultPath(ProgramFolder()));
        disk.reset();
    }

    // The main program with its home, settings and data on the disk (its
    // runtime folder and caches stay where they were), its window having
    // the keyboard.
    void start()
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        vopa = std::make_unique<QProcess>();
        vopa->setProcessEnvironment(environment);
        vopa->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vopa->start(kVopa);
        XWindows windows(server);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<quint32> shown = windows.windowsOf(vopa->processId());
                window = shown.value(0);
                return shown.size() == 1 && windows.activeWindow() == window;
            },
            kWait));
    }

    bool type(const QString &text) const
    {
        return server.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    bool keys(const QStringList &names) const
    {
        return server.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")}
                              + names);
    }

    // A new paper named from its heading by the pause, and the disk full
    // under the words typed after it.
    void typeIntoAFullDisk()
    {
        start();
        ASSERT_FALSE(HasFatalFailure());
        QString box;
        __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), box);
        ASSERT_TRUE(box.startsWith(home)) << box.toStdString();
        boxFolder = box;
        paper = box + QStringLiteral("/heading.txt");
        ASSERT_TRUE(type(QStringLiteral("heading")));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_TRUE(type(QStringLiteral("body")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(paper); }, kWait));
        // The pause has written all there is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TestFiles::readFile(paper) == "body"; }, kWait));
        ASSERT_TRUE(disk->fill());
        ASSERT_TRUE(type(QStringLiteral(" typed last")));
    }

    // The pause found the disk full, and says so in a notice beside the window.
    void waitForThePause()
    {
        XWindows windows(server);
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(vopa->processId()).size() == 2; }, kWait));
    }

    // The program ends as the signal asks it, in time.
    void expectEnded(int within)
    {
        ASSERT_TRUE(vopa->waitForFinished(within));
        EXPECT_EQ(vopa->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vopa->exitCode(), 0);
    }

    // The paper holds every word, and no other paper was made.
    void expectTypingWritten() const
    {
        EXPECT_EQ(TestFiles::readFile(paper), "body typed last");
        EXPECT_EQ(QDir(boxFolder).entryList({QStringLiteral("*.txt")}, QDir::Files),
                  QStringList{QStringLiteral("heading.txt")});
    }

    std::unique_ptr<TestMount> disk;
    std::unique_ptr<QProcess> vopa;
    QString home;
    QString boxFolder;
    QString paper;
    quint32 window = 0;
};

} // namespace

TEST_F(FullDiskWindowTest, KeysTypedAheadAnswerNothingAndLeaveTheTypingWhereItIs)
{
    typeIntoAFullDisk();
    ASSERT_FALSE(HasFatalFailure());
    waitForThePause();
    ASSERT_FALSE(HasFatalFailure());
    XWindows windows(server);
    // Ctrl+N, and the new paper's heading typed on at once: what is typed
    // reaches the question about the typing the disk refused the moment it
    // has the keyboard.
    const QList<QStringList> typedAhead = {
        {QStringLiteral("y")},
        {QStringLiteral("n")},
        {QStringLiteral("Return")},
        {QStringLiteral("space")},
        {QStringLiteral("y"), QStringLiteral("o"), QStringLiteral("t"), QStringLiteral("e"), QStringLiteral("i")},
    };
    for (const QStringList &typed : typedAhead) {
        SCOPED_TRACE(typed.join(u' ').toStdString());
        const QList<quint32> before = windows.windowsOf(vopa->processId());
        ASSERT_TRUE(keys({QStringLiteral("ctrl+n")}));
        quint32 question = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                question = windows.activeWindow();
                return question != 0 && !before.contains(question);
            },
            kWait));
        QElapsedTimer typing;
        typing.start();
        ASSERT_TRUE(keys(typed));
        const bool ahead = typing.elapsed() < DeliberateAnswer::kTypedAheadMs;
        QTest::qWait(DeliberateAnswer::kTypedAheadMs * 2);
        // Keys the machine was too slow to bring within the question's first
        // moment are deliberate: only the typing is sure to stay then.
        if (ahead) {
            EXPECT_EQ(windows.activeWindow(), question);
            EXPECT_TRUE(windows.windowsOf(vopa->processId()).contains(question));
        }
        // The user, having read it, stays.
        if (windows.windowsOf(vopa->processId()).contains(question)) {
            ASSERT_TRUE(keys({QStringLiteral("Escape")}));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !windows.windowsOf(vopa->processId()).contains(question); }, kWait));
    }
    // Room again: the close writes the typing into the paper it belongs to.
    disk->makeRoom();
    ASSERT_EQ(::kill(pid_t(vopa->processId()), SIGTERM), 0);
    expectEnded(kWait);
    expectTypingWritten();
}

TEST_F(FullDiskWindowTest, ASignalLeftForTypingKeptNowhereEndsOnceRoomComesWithoutAKey)
{
    typeIntoAFullDisk();
    ASSERT_FALSE(HasFatalFailure());
    QTest::qWait(150);
    ASSERT_EQ(::kill(pid_t(vopa->processId()), SIGTERM), 0);
    // The window stays, saying why.
    EXPECT_FALSE(vopa->waitForFinished(4000));
    ASSERT_EQ(vopa->state(), QProcess::Running);
    // Room again, and no key: the typing is written, and the program ends
    // as it was asked to, with its close's settings.
    disk->makeRoom();
    expectEnded(10000);
    expectTypingWritten();
    QString latest;
    __GetProfileString(QStringLiteral("Setting"), QStringLiteral("LatestPath"), latest);
    EXPECT_EQ(latest, paper);
}
