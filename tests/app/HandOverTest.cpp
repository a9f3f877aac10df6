#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");

std::unique_ptr<QProcess> startVopa(const QStringList &args)
{
    auto vopa = std::make_unique<QProcess>();
    vopa->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
