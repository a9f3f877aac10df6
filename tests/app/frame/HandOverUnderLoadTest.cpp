// A paper handed over to the running main program on a machine kept busy
// by the test, as real programs on an X server of the test's own with a
// window manager: an EUC-JP paper, so the code question comes, from a
// second start that is ended by SIGTERM 3 s after it began; the question
// and the notice of the cancelled read are answered with Escape. The main
// window stays, again and again, and writes nothing of a close.

#include "common/Messages.h"
#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/CpuLoad.h"
#include "tests/support/ManagedDisplay.h"
#include "tests/support/XWindows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");
// A start, a question or a notice on a busy machine.
constexpr int kWait = 60000;
constexpr int kTries = 5;
// "日本語の紙です。" and a line more, in EUC-JP: the default code differs,
// so opening it asks in which code to read it.
const QByteArray kEucJpText = QByteArray::fromHex("c6fccbdcb8eca4cebbe6a4c7a4b9a1a30a"
                                                   "cbdccab8a4cf4555432d4a50a4c7bdf1a4aba4eca4c6a4a4a4dea4b9a1a30a");

QString setting(const QString &key)
{
    QString value;
    __GetProfileString(QStringLiteral("Setting"), key, value);
    return value;
}

class HandOverUnderLoadTest : public ManagedDisplay
{
protected:
    void TearDown() override
    {
        for (const auto &process : {second.get(), first.get()}) {
            if (process && process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kWait);
            }
        }
        // The capture station, its hook program and the tag program the
        // main program started end before their X server.
        for (const WindowId station : FindWindows(QString(), VopaNames::kDadidedTitle))
            PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
        (void)QTest::qWaitFor(
            [] {
                return FindWindows(QString(), VopaNames::kDadidedTitle).isEmpty()
                    && FindWindows(VopaNames::kHookerClass, VopaNames::kHookerTitle).isEmpty()
                    && FindWindows(VopaNames::kTagClass, VopaNames::kTagClass).isEmpty();
            },
            kWait);
    }

    std::unique_ptr<QProcess> startVopa(const QStringList &args) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(server.environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(kVopa, args);
        return process;
    }

    // The first start's windows other than the main window and skip.
    quint32 otherWindow(XWindows &windows, quint32 skip)
    {
        for (const quint32 window : windows.windowsOf(first->processId())) {
            if (window != frame && window != skip)
                return window;
        }
        return 0;
    }

    // Escape on the first start's next window other than the main window
    // and skip, once it shows; that window, 0 when none came.
    quint32 escapeOnNextWindow(XWindows &windows, quint32 skip)
    {
        quint32 window = 0;
        if (!QTest::qWaitFor([&] { return (window = otherWindow(windows, skip)) != 0; }, kWait))
            return 0;
        // It takes the keyboard as it shows; where the window manager has
        // not given it yet, it is asked for. No waiting xdotool: one ended
        // by its time limit in the middle of a key would leave the key
        // held, and its repeats would answer every later question.
        const auto hasKeyboard = [&] { return windows.activeWindow() == window && windows.inputFocus() == window; };
        if (!QTest::qWaitFor(hasKeyboard, 2000))
            server.xdotool({QStringLiteral("windowactivate"), QString::number(window)});
        if (!QTest::qWaitFor(hasKeyboard, kWait))
            return 0;
        return server.xdotool({QStringLiteral("key"), QStringLiteral("Escape")}) ? window : 0;
    }

    std::unique_ptr<QProcess> first;
    std::unique_ptr<QProcess> second;
    quint32 frame = 0;
};

} // namespace

TEST_F(HandOverUnderLoadTest, TheMainWindowStaysAfterACancelledCodeQuestionOfAKilledSecondStart)
{
    // The capture station and the tag program run beside the main window,
    // as at a user's desktop; no update check goes out.
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 1);
    __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
    VopaSet::instance().removeValue(QStringLiteral("Setting"), QStringLiteral("LatestPath"));
    const CpuLoad load(2);
    XWindows windows(server);

    first = startVopa({});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<quint32> shown = windows.windowsOf(first->processId());
            frame = shown.value(0);
            return shown.size() == 1 && windows.activeWindow() == frame;
        },
        kWait));
    QString box;
    __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), box);
    ASSERT_FALSE(box.isEmpty());
    const QString paper = box + QStringLiteral("/euc.txt");
    {
        QFile file(paper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kEucJpText), kEucJpText.size());
    }

    for (int attempt = 1; attempt <= kTries; ++attempt) {
        SCOPED_TRACE(attempt);
        QElapsedTimer started;
        started.start();
        second = startVopa({paper});
        // Ended 3 s after it began, once it has handed the paper over (on
        // a busy machine the question may come later).
        bool killed = false;
        const auto killWhenDue = [&] {
            if (killed || started.elapsed() < 3000 || otherWindow(windows, 0) == 0)
                return;
            killed = second->state() == QProcess::NotRunning || ::kill(pid_t(second->processId()), SIGTERM) == 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                killWhenDue();
                return killed;
            },
            kWait))
            << "no code question came";
        const quint32 question = escapeOnNextWindow(windows, 0);
        ASSERT_NE(question, 0u);
        ASSERT_NE(escapeOnNextWindow(windows, question), 0u) << "no notice of the cancelled read";
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(first->processId()) == QList<quint32>{frame}; },
                                    kWait))
            << "a question or notice stayed";
        ASSERT_TRUE(second->waitForFinished(kWait));

        QTest::qWait(2000);
        ASSERT_EQ(first->state(), QProcess::Running) << "exit code " << first->exitCode();
        EXPECT_EQ(windows.windowsOf(first->processId()), QList<quint32>{frame});
        EXPECT_EQ(FindWindows(VopaNames::kFrameClass).size(), 1);
        // Nothing was written as at a close.
        EXPECT_TRUE(setting(QStringLiteral("LatestPath")).isEmpty()) << setting(QStringLiteral("LatestPath")).toStdString();
    }

    for (const WindowId running : FindWindows(VopaNames::kFrameClass))
        EXPECT_TRUE(PostMessage(running, WM_CLOSE));
    EXPECT_TRUE(first->waitForFinished(kWait));
    QFile::remove(paper);
}
