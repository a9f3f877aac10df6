// The update tool's message beside the real main window on an X server of
// the test's own: the main program asks for the message above it at each of
// its activations, and keeps the focus all the same.
#include "common/Names.h"
#include "common/Switches.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/TestWait.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWait = 20000;

// The manual update check, with no update server named, says so and waits
// for the user; the main program starts beside it.
class RennowFocusTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (const WindowId frame = FindWindow(VopaNames::kFrameClass))
            PostMessage(frame, WM_CLOSE);
        if (const WindowId tool = FindWindow(VopaNames::kRennowClass))
            PostMessage(tool, WM_SYSCOMMAND, SC_CLOSE, 0);
        for (QProcess *program : {&vopa, &rennow}) {
            if (program->state() != QProcess::NotRunning && !program->waitForFinished(kWait)) {
                program->kill();
                program->waitForFinished(kWait);
            }
        }
    }

    // Both programs' windows, once they show; false when one does not.
    bool startBoth()
    {
        // The main program starts nothing of its own.
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        windows = std::make_unique<XWindows>(x);
        start(rennow, "rennow",
              {VopaSwitches::kRennowVersion + QStringLiteral("Vopadesk"), VopaSwitches::kRennowDirect,
               VopaSwitches::kRennowManual});
        message = windowOf(rennow);
        start(vopa, "vopa", {});
        frame = windowOf(vopa);
        return message && frame && WaitUntil([] { return IsWindowVisible(FindWindow(VopaNames::kFrameClass)); });
    }

    void start(QProcess &program, const char *name, const QStringList &arguments)
    {
        program.setProcessEnvironment(x.environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VOPA_BIN_DIR "/") + QLatin1String(name), arguments);
    }

    quint32 windowOf(const QProcess &program)
    {
        QList<quint32> shown;
        WaitUntil([&] { return !(shown = windows->windowsOf(program.processId())).isEmpty(); }, kWait);
        return shown.value(0);
    }

    // True while the events of an activation go round both programs.
    bool keeps(const std::function<quint32()> &read, quint32 window)
    {
        return !WaitUntil([&] { return read() != window; }, 1500);
    }

    XServer x;
    std::unique_ptr<XWindows> windows;
    QProcess vopa;
    QProcess rennow;
    quint32 message = 0;
    quint32 frame = 0;
};

} // namespace

// Without a window manager nothing moves the focus but the programs: the
// message never takes it from the main window, nor makes a new window.
TEST_F(RennowFocusTest, OnABareServerTheMainWindowKeepsTheFocus)
{
    if (!x.isRunning())
        GTEST_SKIP() << x.skipReason().toStdString();
    ASSERT_TRUE(startBoth());
    const auto focus = [this] { return windows->inputFocus(); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QString::number(frame)}));
        EXPECT_TRUE(keeps(focus, frame));
        ASSERT_TRUE(x.xdotool({QStringLiteral("windowfocus"), QString::number(message)}));
        EXPECT_TRUE(keeps(focus, message));
    }
    EXPECT_EQ(windows->windowsOf(rennow.processId()), QList<quint32>{message});
}

// With a window manager: each activation of the main window puts the
// message, the same window, in the layer above; turning to the message
// takes it out again.
TEST_F(RennowFocusTest, TheMessageStandsAboveTheActiveMainWindow)
{
    WindowManager wm(x);
    if (!wm.isRunning())
        GTEST_SKIP() << wm.skipReason().toStdString();
    ASSERT_TRUE(startBoth());
    const auto active = [this] { return windows->activeWindow(); };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(x.xdotool({QStringLiteral("windowactivate"), QString::number(frame)}));
        EXPECT_TRUE(WaitUntil([&] { return windows->isAbove(message); }));
        EXPECT_TRUE(keeps(active, frame));

        ASSERT_TRUE(x.xdotool({QStringLiteral("windowactivate"), QString::number(message)}));
        EXPECT_TRUE(WaitUntil([&] { return !windows->isAbove(message); }));
        EXPECT_TRUE(keeps(active, message));
    }
    EXPECT_EQ(windows->windowsOf(rennow.processId()), QList<quint32>{message});
}
