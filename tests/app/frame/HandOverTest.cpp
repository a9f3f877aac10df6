#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");

// env: the environment of a start on another display than the test's.
std::unique_ptr<QProcess> startVopa(const QStringList &args, const QProcessEnvironment &env = {})
{
    auto vopa = std::make_unique<QProcess>();
    vopa->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!env.isEmpty())
        vopa->setProcessEnvironment(env);
    vopa->start(kVopa, args);
    return vopa;
}

QList<WindowId> waitForFrames(int count)
{
    QList<WindowId> frames;
    (void)QTest::qWaitFor(
        [&] {
            frames = FindWindows(VopaNames::kFrameClass);
            return frames.size() >= count;
        },
        20000);
    return frames;
}

QString setting(const QString &key)
{
    QString value;
    __GetProfileString(QStringLiteral("Setting"), key, value);
    return value;
}

} // namespace

// Two real main programs: a second start hands its request to the running
// window and ends; "/ow" opens another window.
TEST(HandOverTest, ASecondStartHandsOverToTheRunningWindow)
{
    // Nothing else of the system is to be started from here.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);

    auto first = startVopa({});
    const QList<WindowId> frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return IsWindowVisible(frames.first()); }, 20000));
    // The caption names the first box, "標準".
    EXPECT_EQ(GetWindowTitle(frames.first()), QStringLiteral("標準 - Vopadesk"));

    QTemporaryDir files;
    const QString paper = files.filePath("paper.txt");
    QFile(paper).open(QIODevice::WriteOnly);
    auto second = startVopa({paper});
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);
    // The running window took the path and cleared the setting before the
    // second start ended.
    EXPECT_TRUE(setting("TempOpenPath").isEmpty());
    EXPECT_EQ(FindWindows(VopaNames::kFrameClass).size(), 1);

    auto other = startVopa({"/ow"});
    const QList<WindowId> both = waitForFrames(2);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(other->state(), QProcess::Running);

    for (WindowId frame : both)
        EXPECT_TRUE(PostMessage(frame, WM_CLOSE));
    EXPECT_TRUE(first->waitForFinished(20000));
    EXPECT_TRUE(other->waitForFinished(20000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Version"), QStringLiteral("Number"), 0), 2970);
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Setting"), QStringLiteral("LoadWindow"), 0), 1);
}

// "vopa PATH" typed in a terminal while the program runs, under GNOME's
// window manager: the running window opens the paper and comes to the
// front with the keyboard, although the terminal has just taken typing
// (mutter's focus-stealing prevention only marks a window that asks for
// itself as one that demands attention).
TEST(HandOverTest, AHandedOverPaperBringsTheWindowToTheFrontWithTheKeyboard)
{
    XServer server;
    WindowManager mutter(server, WindowManager::Mutter);
    if (!mutter.isRunning())
        GTEST_SKIP() << mutter.skipReason().toStdString();
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    XWindows windows(server);

    auto first = startVopa({}, server.environment());
    quint32 frame = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<quint32> shown = windows.windowsOf(first->processId());
            frame = shown.value(0);
            return shown.size() == 1 && windows.activeWindow() == frame;
        },
        20000));

    XServer::Window terminal(server, "端末", "XTerm", 4242);
    ASSERT_TRUE(server.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(terminal.id()),
                                QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1"),
                                QStringLiteral("type"), QStringLiteral("vopa other.txt")}));
    terminal.tookTyping();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.activeWindow() == terminal.id() && windows.inputFocus() == terminal.id(); }, 10000));

    // A paper of the first box: one of a folder that is no box yet would
    // bring the message that makes it one to the front instead.
    QString box;
    __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), box);
    ASSERT_FALSE(box.isEmpty());
    const QString paper = box + QStringLiteral("/other.txt");
    ASSERT_TRUE(QFile(paper).open(QIODevice::WriteOnly));
    auto second = startVopa({paper}, server.environment());
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.activeWindow() == frame && windows.inputFocus() == frame; },
                                10000))
        << "active " << windows.activeWindow() << ", focus " << windows.inputFocus() << ", frame " << frame;

    for (WindowId running : FindWindows(VopaNames::kFrameClass))
        EXPECT_TRUE(PostMessage(running, WM_CLOSE));
    EXPECT_TRUE(first->waitForFinished(20000));
    QFile::remove(paper);
}

TEST(HandOverTest, OneShotSwitchesEndWithoutAWindow)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    for (const QStringList &args : {QStringList{"/t"}, QStringList{"/inithako"}, QStringList{"/his"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        auto vopa = startVopa(args);
        ASSERT_TRUE(vopa->waitForFinished(20000));
        EXPECT_EQ(vopa->exitCode(), 0);
    }
    // "/inithako" made the first-run boxes.
    EXPECT_EQ(__GetProfileInt(QStringLiteral("Tray"), QStringLiteral("Count"), 0), 2);
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
}

// Holds the settings file's write lock, which every start takes early on
// (it records the program folder), so that starts wait there and go on
// together when it is released.
class StartBarrier
{
public:
    StartBarrier()
    {
        const QByteArray path = QFile::encodeName(VopaSet::instance().filePath() + ".lock");
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && ::flock(m_fd, LOCK_EX) == 0)
            m_inode = QByteArray::number(qulonglong(st.st_ino));
    }
    ~StartBarrier() { release(); }
    bool isHeld() const { return !m_inode.isEmpty(); }
    // The processes waiting for the lock, as the kernel lists them.
    int waiting() const
    {
        QFile locks("/proc/locks");
        if (!locks.open(QIODevice::ReadOnly))
            return 0;
        int count = 0;
        for (const QByteArray &line : locks.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 6 && fields[1] == "->" && fields[2] == "FLOCK" && fields[6].endsWith(":" + m_inode))
                ++count;
        }
        return count;
    }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    QByteArray m_inode;
};

// Several starts at the same moment: one makes the window, every other one
// hands over to it and ends.
TEST(HandOverTest, StartsAtTheSameMomentMakeOneWindow)
{
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    constexpr int kStarts = 4;
    StartBarrier barrier;
    ASSERT_TRUE(barrier.isHeld());
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(startVopa({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return barrier.waiting() == kStarts; }, 20000)) << barrier.waiting();
    barrier.release();

    const auto ended = [&] {
        return int(std::count_if(starts.begin(), starts.end(),
                                 [](const auto &p) { return p->state() == QProcess::NotRunning; }));
    };
    // Each start either ends or shows a window of its own.
    (void)QTest::qWaitFor([&] { return ended() + FindWindows(VopaNames::kFrameClass).size() >= kStarts; }, 60000);

    const QList<WindowId> frames = FindWindows(VopaNames::kFrameClass);
    EXPECT_EQ(frames.size(), 1);
    EXPECT_EQ(ended(), kStarts - 1);
    for (const auto &start : starts) {
        if (start->state() == QProcess::NotRunning) {
            EXPECT_EQ(start->exitCode(), 0);
        }
    }
    for (WindowId frame : frames)
        EXPECT_TRUE(PostMessage(frame, WM_CLOSE));
    for (const auto &start : starts)
        EXPECT_TRUE(start->state() == QProcess::NotRunning || start->waitForFinished(20000));
    EXPECT_TRUE(FindWindows(VopaNames::kFrameClass).isEmpty());
}
