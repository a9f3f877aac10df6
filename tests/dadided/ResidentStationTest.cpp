#include "tests/dadided/StationProcessFixture.h"

// The real station, its hook program and the main program, on an X server
// of the test's own.
namespace {

using ResidentStationTest = StationProcessFixture;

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
