/*
 * Drives the low-level hooker on a test X server with fake station windows. Start grabs the hot
 * keys through a DesktopBridge and posts the station its window. Key presses sent by xdotool must
 * reach the station as hot-key messages. WM_COMMAND messages to the hooker's window reload the
 * keys, stop it or register a station. The HookKeys2 setting is cleared before and after each
 * test, so the default keys apply unless a test writes its own.
 */
#include "dadided/LowLevelHooker.h"

#include "common/Names.h"
#include "platform/desktop/DesktopBridge.h"
#include "platform/ipc/IpcClient.h"
#include "tests/dadided/StationFixture.h"
#include "tests/support/XServer.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kWaitMs = 10000;

class LowLevelHookerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_x.isRunning())
            GTEST_SKIP() << m_x.skipReason().toStdString();
        VopaSet::instance().removeValue("Setting", "HookKeys2");
    }
    void TearDown() override { VopaSet::instance().removeValue("Setting", "HookKeys2"); }

    // Clears the station's record first, so only a message caused by this press counts; returns
    // false when xdotool fails or the message does not arrive within kWaitMs.
    bool hotKey(FakeWindow &station, const QString &keys, UINT expected)
    {
        station.recorder.messages.clear();
        if (!m_x.xdotool({"key", keys}))
            return false;
        return QTest::qWaitFor([&] { return !station.recorder.of(expected).isEmpty(); }, kWaitMs);
    }

    XServer m_x;
};

} // namespace

TEST_F(LowLevelHookerTest, GrabsTheKeysAndPostsTheStation)
{
    FakeWindow station(QString(), VopaNames::kDadidedTitle);
    DesktopBridge bridge(m_x.display());
    LowLevelHooker hooker(station.id(), bridge);
    ASSERT_TRUE(hooker.Start());
    EXPECT_EQ(hooker.GrabbedKeys(), 6);
    // It told the station its window.
    const auto told = station.recorder.of(WM_VOPA_HOOKERWINDOW);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].wParam, hooker.windowId());

    XServer::Window other(m_x, "editor", QByteArray("e\0E\0", 4), 1);
    EXPECT_TRUE(hotKey(station, "ctrl+shift+k", WM_VOPA_HOTKEY1 + 2)); // new paper
    EXPECT_TRUE(hotKey(station, "alt+1", WM_VOPA_HOTKEY1 + 4));        // fixed phrases
    EXPECT_TRUE(hotKey(station, "ctrl+shift+t", WM_VOPA_HOTKEY1));     // capture as text

    // New keys in the settings, taken on request.
    HookKeyTable::Table keys = HookKeyTable::Defaults();
    keys[0].vk = 'N';
    keys[0].modifier = 1;
    VopaSet::instance().writeBinary("Setting", "HookKeys2", HookKeyTable::Encode(keys));
    // SendMessageTimeout waits until the reload is handled, so the next press already meets the
    // new grab: the first entry, now N with modifier 1, gives WM_VOPA_HOTKEY1 + 2 on ctrl+alt+n.
    SendMessageTimeout(hooker.windowId(), WM_COMMAND, ID_HOOKER_RELOADKEYS, 0, kWaitMs);
    EXPECT_TRUE(hotKey(station, "ctrl+alt+n", WM_VOPA_HOTKEY1 + 2));
    DesktopBridge someoneElse(m_x.display());
    // This grab can only succeed if the reload let ctrl+shift+K go.
    EXPECT_TRUE(someoneElse.grabHotKey(1, {DesktopBridge::keysymOfVirtualKey('K'),
                                           DesktopBridge::Control | DesktopBridge::Shift}));

    // Stopped, it lets every key go.
    QSignalSpy stopped(&hooker, &LowLevelHooker::stopped);
    PostMessage(hooker.windowId(), WM_COMMAND, ID_HOOKER_STOP, 0);
    // PostMessage returns at once, so the checks below wait for the stopped signal first.
    ASSERT_TRUE(stopped.wait(kWaitMs));
    EXPECT_TRUE(someoneElse.grabHotKey(2, {DesktopBridge::keysymOfVirtualKey('N'),
                                           DesktopBridge::Control | DesktopBridge::Alt}));
    EXPECT_FALSE(IsWindow(hooker.windowId()));
}

TEST_F(LowLevelHookerTest, ASecondHookProgramHandsItsStationOver)
{
    FakeWindow oldStation(QString(), VopaNames::kDadidedTitle);
    DesktopBridge bridge(m_x.display());
    LowLevelHooker running(oldStation.id(), bridge);
    ASSERT_TRUE(running.Start());

    FakeWindow newStation(QString(), VopaNames::kDadidedTitle);
    DesktopBridge secondBridge(m_x.display());
    LowLevelHooker second(newStation.id(), secondBridge);
    EXPECT_FALSE(second.Start());
    // The refused second hooker hands its station over to the running one, which the test sees by
    // polling Station().
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.Station() == newStation.id(); }, kWaitMs));
    EXPECT_EQ(newStation.recorder.of(WM_VOPA_HOOKERWINDOW).size(), 1);

    // A station id that names no station is not taken.
    FakeWindow stranger(QStringLiteral("OTHER"), QStringLiteral("other"));
    // The station's id travels as the LPARAM; this window's other class and title keep it from
    // being taken.
    SendMessageTimeout(running.windowId(), WM_COMMAND, ID_HOOKER_REGISTER, LPARAM(stranger.id()), kWaitMs);
    EXPECT_EQ(running.Station(), newStation.id());
}

TEST(LowLevelHookerWithoutX11, DoesNotStart)
{
    FakeWindow station(QString(), VopaNames::kDadidedTitle);
    DesktopBridge bridge(QStringLiteral(":9731"));
    LowLevelHooker hooker(station.id(), bridge);
    // With a bridge on this display name rather than the test server's, Start fails and leaves no
    // window of the hooker's class and title behind.
    EXPECT_FALSE(hooker.Start());
    EXPECT_FALSE(FindWindow(VopaNames::kHookerClass, VopaNames::kHookerTitle));
}
