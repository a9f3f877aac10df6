// The main program ended by its session without a logout, as the real
// program on an X server of the test's own: SIGTERM or SIGHUP right after
// typing (systemd stopping the session, the terminal that started it
// going away), with a question open, and the display going away. Each ends
// as the program's close does: the typing and the page written, the
// close's settings written.

#include "common/Messages.h"
#include "common/Names.h"
#include "platform/AtomicFile.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/ManagedDisplay.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>

namespace {

const QString kVopa = QStringLiteral(VOPA_BIN_DIR "/vopa");
constexpr int kWait = 30000;

class EndWithSessionTest : public ManagedDisplay
{
protected:
    void SetUp() override
    {
        ManagedDisplay::SetUp();
        if (IsSkipped())
            return;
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
    }

    // Starts the main program (args: a paper of its first box to open) and
    // waits until its window has the keyboard. The close's settings of the
    // run before are forgotten.
    bool start(const QStringList &args = {})
    {
        VopaSet::instance().removeValue(QStringLiteral("Setting"), QStringLiteral("LatestPath"));
        vopa = std::make_unique<QProcess>();
        vopa->setProcessEnvironment(server.environment());
        vopa->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Ctrl+C's signal as a terminal leaves it to the program, or ignored
        // as a background job of a script starts it (whatever the test's own).
        vopa->setChildProcessModifier([ignore = ctrlCIgnored] { ::signal(SIGINT, ignore ? SIG_IGN : SIG_DFL); });
        vopa->start(kVopa, args);
        XWindows windows(server);
        return QTest::qWaitFor(
            [&] {
                const QList<quint32> shown = windows.windowsOf(vopa->processId());
                window = shown.value(0);
                return shown.size() == 1 && windows.activeWindow() == window;
            },
            kWait);
    }

    // The first box's folder, which the first start made.
    static QString firstBox()
    {
        QString path;
        __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), path);
        return path;
    }

    bool type(const QString &text) const
    {
        return server.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
    bool key(const QString &name) const { return server.xdotool({QStringLiteral("key"), name}); }

    // The program started, and a new paper typed into it: named from its
    // heading (name) by the pause, then more typed that no pause has
    // written yet.
    void startTyping(const QString &name)
    {
        ASSERT_TRUE(start());
        paper = firstBox() + u'/' + name + QStringLiteral(".txt");
        QFile::remove(paper);
        ASSERT_TRUE(type(name));
        ASSERT_TRUE(key(QStringLiteral("Return")));
        ASSERT_TRUE(type(QStringLiteral("body")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(paper); }, kWait));
        ASSERT_TRUE(type(QStringLiteral(" typed last")));
    }

    // The signal, a moment after the last key: inside the pause after which
    // the typing would have been written.
    void endWith(int signal)
    {
        QTest::qWait(150);
        // Never a signal to the test's own group.
        ASSERT_EQ(vopa->state(), QProcess::Running);
        ASSERT_EQ(::kill(pid_t(vopa->processId()), signal), 0);
        ASSERT_TRUE(vopa->waitForFinished(kWait));
        EXPECT_EQ(vopa->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vopa->exitCode(), 0);
    }

    static QString latestPath()
    {
        QString path;
        __GetProfileString(QStringLiteral("Setting"), QStringLiteral("LatestPath"), path);
        return path;
    }

    // The paper holds every word, and the close's settings name it.
    void expectTypingWritten() const
    {
        EXPECT_EQ(TestFiles::readFile(paper), "body typed last");
        EXPECT_EQ(latestPath(), paper);
    }

    std::unique_ptr<QProcess> vopa;
    bool ctrlCIgnored = false;
    QString paper;
    quint32 window = 0;
};

} // namespace

TEST_F(EndWithSessionTest, ASignalRightAfterTypingWritesTheTypingAndTheClosesSettings)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        startTyping(QStringLiteral("heading"));
        endWith(signal);
        expectTypingWritten();
    }
}

TEST_F(EndWithSessionTest, CtrlCInTheStartingTerminalEndsAsTheSessionsSignalsDoUnlessStartedToIgnoreIt)
{
    startTyping(QStringLiteral("interrupted"));
    endWith(SIGINT);
    expectTypingWritten();

    ctrlCIgnored = true;
    startTyping(QStringLiteral("ignoring"));
    QTest::qWait(150);
    ASSERT_EQ(::kill(pid_t(vopa->processId()), SIGINT), 0);
    EXPECT_FALSE(vopa->waitForFinished(2000));
    endWith(SIGTERM);
    expectTypingWritten();
}

TEST_F(EndWithSessionTest, ASignalRightAfterTypingIntoAPageInProcessModeWritesThePage)
{
    // The first start makes the boxes.
    ASSERT_TRUE(start());
    const QString page = firstBox() + QStringLiteral("/page.html");
    endWith(SIGTERM);
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        ASSERT_TRUE(AtomicFile::write(page, "<html><head><title>page</title></head><body><p>start</p></body></html>"));
        ASSERT_TRUE(start({page}));
        // 加工する, the caret at the page's end.
        ASSERT_TRUE(key(QStringLiteral("F5")));
        // Once the page takes typing (it is written as the window loses the
        // keyboard), more is typed, which nothing has written yet.
        XServer::Window other(server, "端末", "XTerm", 4242);
        bool typed = false;
        for (int attempt = 0; attempt < 5 && !typed; ++attempt) {
            ASSERT_TRUE(server.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        QString::number(window), QStringLiteral("mousemove"), QStringLiteral("--window"),
                                        QString::number(window), QStringLiteral("400"), QStringLiteral("250"),
                                        QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("key"),
                                        QStringLiteral("ctrl+End"), QStringLiteral("type"), QStringLiteral("first")}));
            ASSERT_TRUE(server.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        QString::number(other.id())}));
            typed = QTest::qWaitFor([&] { return TestFiles::readFile(page).contains("first"); }, 5000);
        }
        ASSERT_TRUE(typed);
        ASSERT_TRUE(server.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
        ASSERT_TRUE(type(QStringLiteral(" typed last")));
        endWith(signal);
        EXPECT_TRUE(TestFiles::readFile(page).contains("first typed last")) << TestFiles::readFile(page).toStdString();
        EXPECT_EQ(latestPath(), page);
    }
}

TEST_F(EndWithSessionTest, ADialogWaitingForTheUserIsAnsweredAndTheProgramEnds)
{
    startTyping(QStringLiteral("dialog"));
    // The options dialog, as the capture station opens it.
    ASSERT_TRUE(PostMessage(FindWindow(VopaNames::kFrameClass), WM_VOPA_OPENOPTIONS));
    XWindows windows(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(vopa->processId()).size() == 2; }, kWait));
    endWith(SIGHUP);
    expectTypingWritten();
}

TEST_F(EndWithSessionTest, TheDisplayGoingAwayKeepsTheTypingAndTheClosesSettings)
{
    startTyping(QStringLiteral("display"));
    QTest::qWait(150);
    server.stop();
    ASSERT_TRUE(vopa->waitForFinished(kWait));
    expectTypingWritten();
}
