#include "common/Names.h"
#include "platform/ipc/IpcClient.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/XServer.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

// The real station, its hook program and the main program, on an X server
// of the test's own.
namespace {

const QString kDadided = QStringLiteral(VOPA_BIN_DIR "/dadided");
constexpr int kStartMs = 30000;

class ResidentStationTest : public BoxListFixture
{
protected:
    void SetUp() override
    {
        BoxListFixture::SetUp();
        if (!m_x.isRunning())
            GTEST_SKIP() << m_x.skipReason().toStdString();
        // Nothing else of the system is to start from here.
        VopaSet &settings = VopaSet::instance();
        settings.writeInt("Option", "Rennowdate", 0);
        settings.writeInt("Option", "KeepTag", 0);
        writeBoxes({{"標準", 1000}, {"仕事", 7}, {"ゴミ箱", 9, 1}});
    }

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess> &process : m_processes) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->kill();
            process->waitForFinished(5000);
        }
        BoxListFixture::TearDown();
    }

    QProcess *startDadided(const QStringList &args = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_x.environment());
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(kDadided, args);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static WindowId waitForWindow(const QString &windowClass, const QString &title)
    {
        WindowId window = 0;
        (void)QTest::qWaitFor([&] { return (window = FindWindow(windowClass, title)) != 0; }, kStartMs);
        return window;
    }

    // The station, once its hook program holds the keys.
    WindowId waitForStation()
    {
        const WindowId station = waitForWindow(QString(), VopaNames::kDadidedTitle);
        if (station && !waitForWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle))
            return 0;
        return station;
    }

    // Waits with the test's own windows answering.
    static bool ends(QProcess *process)
    {
        return QTest::qWaitFor([process] { return process->state() == QProcess::NotRunning; }, kStartMs)
            && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

    // A program started by another has no parent here to collect it: gone
    // or a zombie both mean it ended.
    static bool processEnded(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const qsizetype close = fields.lastIndexOf(')');
        return close < 0 || fields.mid(close + 2, 1) == "Z";
    }

    // Ends the station; its hook program goes with it.
    static void stop(WindowId station, QProcess *process)
    {
        PostMessage(station, WM_VOPA_DADIDEDEXIT, 1, 0);
        EXPECT_TRUE(ends(process));
        EXPECT_TRUE(QTest::qWaitFor([] { return !FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle); },
                                    kStartMs));
    }

    // A main window of the same version, so that the station starts none.
    static std::unique_ptr<FakeWindow> fakeFrame()
    {
        auto frame = std::make_unique<FakeWindow>(VopaNames::kFrameClass, QStringLiteral("標準 - Vopadesk"));
        frame->recorder.answer = [](UINT message) { return message == WM_VOPA_QUERYVERSION ? kVopaVersion : 0; };
        frame->endpoint.setVisible(true);
        return frame;
    }

    XServer m_x;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(ResidentStationTest, AHotKeyPressedInAnotherWindowReachesTheStation)
{
    const auto frame = fakeFrame();
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    XServer::Window editor(m_x, "メモ - Editor", QByteArray("editor\0Editor\0", 14), 1);
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+k"}));
    // New paper: the station asks the main window for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->recorder.of(WM_VOPA_SHOWMODE).isEmpty(); }, kStartMs));
    EXPECT_EQ(frame->recorder.of(WM_VOPA_SHOWMODE).first().wParam, 0u);

    // With the main program in front the same key closes it.
    XServer::Window mainWindow(m_x, "標準 - Vopadesk", QByteArray("vopa\0vopa\0", 10),
                               quint32(QCoreApplication::applicationPid()));
    ASSERT_TRUE(m_x.xdotool({"key", "ctrl+shift+k"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->recorder.of(WM_SYSCOMMAND).isEmpty(); }, kStartMs));
    EXPECT_EQ(frame->recorder.of(WM_SYSCOMMAND).first().wParam, SC_CLOSE);
    EXPECT_EQ(frame->recorder.of(WM_VOPA_SHOWMODE).size(), 1);
    stop(station, dadided);
}

TEST_F(ResidentStationTest, ASecondStartLeavesTheStationToTheFirstAndEnds)
{
    const auto frame = fakeFrame();
    QProcess *first = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);

    QProcess *second = startDadided();
    EXPECT_TRUE(ends(second));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(FindWindows(QString(), VopaNames::kDadidedTitle), QList<WindowId>{station});
    EXPECT_EQ(FindWindows(VopaNames::kHookerClass, VopaNames::kHookerTitle).size(), 1);
    stop(station, first);
}

TEST_F(ResidentStationTest, AMainProgramOfAnotherVersionIsRefused)
{
    auto frame = fakeFrame();
    frame->recorder.answer = [](UINT message) { return message == WM_VOPA_QUERYVERSION ? kVopaVersion - 1 : 0; };
    // The refusal is a message box, closed by its own key (again, until it
    // takes it: the box may be shown before it takes keys).
    QProcess *dadided = startDadided();
    const QStringList box{"search", "--onlyvisible", "--name", "^Vopa$", "windowfocus", "--sync", "%1",
                          "key", "Return"};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            m_x.xdotool(box); // fails while there is no box, and on the box gone after the key
            return dadided->state() == QProcess::NotRunning;
        },
        kStartMs));
    EXPECT_TRUE(ends(dadided));
    EXPECT_FALSE(FindWindow(QString(), VopaNames::kDadidedTitle));
}

TEST_F(ResidentStationTest, TheMainProgramIsStartedWhenItIsAbsent)
{
    QProcess *dadided = startDadided();
    const WindowId station = waitForStation();
    ASSERT_NE(station, 0u);
    const WindowId frame = waitForWindow(VopaNames::kFrameClass, QString());
    ASSERT_NE(frame, 0u);
    const qint64 vopa = GetWindowProcessId(frame);
    PostMessage(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !IsWindow(frame); }, kStartMs));
    stop(station, dadided);
    // The main program ended by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(vopa); }, kStartMs));
}
