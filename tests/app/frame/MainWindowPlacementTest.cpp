// The main window started on a placement stored on another day: with a
// monitor that is gone now (right of, below, above or left of the screen
// left), larger than the screen, maximised there, or at another scale. The
// real program on an X server of the test's own, under openbox (which
// leaves a window where it is asked to be, a sliver of it on the screen)
// and under mutter (which maximises a window as large as the screen).

#include "common/Messages.h"
#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/ScreenShare.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kWindowMain = QStringLiteral("Window\\Main");
constexpr int kWait = 20000;

struct Placement
{
    QRect rect;
    int zoom = 0;
};

void store(const Placement &placement)
{
    VopaSet::Batch batch;
    __WriteProfileInt(kWindowMain, QStringLiteral("X"), placement.rect.x());
    __WriteProfileInt(kWindowMain, QStringLiteral("Y"), placement.rect.y());
    __WriteProfileInt(kWindowMain, QStringLiteral("CX"), placement.rect.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("CY"), placement.rect.height());
    __WriteProfileInt(kWindowMain, QStringLiteral("Zoom"), placement.zoom);
}

Placement stored()
{
    const auto value = [](const char *key) { return __GetProfileInt(kWindowMain, QString::fromLatin1(key), -1); };
    return {QRect(value("X"), value("Y"), value("CX"), value("CY")), value("Zoom")};
}

std::string text(const Placement &placement)
{
    return ScreenShare::Text(placement.rect) + " zoom " + std::to_string(placement.zoom);
}

// The main program running on a display, its window shown and framed.
class RunningVopa
{
public:
    RunningVopa(const XServer &server, const QStringList &extraEnvironment = {})
        : m_windows(server)
    {
        // Nothing else of the system is to be started from here.
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("StayTask"), 0);
        __WriteProfileInt(QStringLiteral("Option"), QStringLiteral("Rennowdate"), 0);
        QProcessEnvironment environment = server.environment();
        for (const QString &variable : extraEnvironment)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VOPA_BIN_DIR "/vopa"));
        (void)QTest::qWaitFor(
            [&] {
                m_window = m_windows.windowsOf(m_process.processId()).value(0);
                return m_window && m_windows.frameOf(m_window) != m_windows.clientOf(m_window);
            },
            kWait);
        if (m_window)
            m_frame = m_windows.frameWindowOf(m_window);
    }
    ~RunningVopa() { close(); }

    bool shown() const { return m_window != 0; }
    quint32 window() const { return m_window; }
    QRect frame() { return m_windows.frameOf(m_window); }
    QRect client() { return m_windows.clientOf(m_window); }
    XWindows &windows() { return m_windows; }

    // As the user closes it, which stores its placement.
    bool close()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitCode() == 0;
        for (const WindowId frame : FindWindows(VopaNames::kFrameClass))
            PostMessage(frame, WM_CLOSE);
        if (!m_process.waitForFinished(kWait)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        letGo();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    // The X server gives a program started next the window ids of the one
    // that ended, so its main window can have the same id. A window manager
    // still letting go of the old window (mutter, moments behind) would
    // move the new one to where it puts the old back on the root. Its frame
    // goes last, after that move.
    void letGo()
    {
        if (m_frame && m_frame != m_window)
            (void)QTest::qWaitFor([&] { return !m_windows.exists(m_frame); }, kWait);
    }

    XWindows m_windows;
    QProcess m_process;
    quint32 m_window = 0;
    quint32 m_frame = 0;
};

} // namespace

// Stored on a day with another monitor, or larger than the screen: the
// window opens whole on the screen left (800 x 800), its title bar on it,
// and what was stored stays for the day the monitor is back. A placement on
// the screen is kept exactly.
TEST(MainWindowPlacementTest, APlacementOffTheScreenOpensWholeOnItAndStaysStored)
{
    XServer server(QSize(800, 800));
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    const QList<QRect> screen{QRect(0, 0, 800, 800)};
    const struct
    {
        const char *name;
        QRect stored;
        bool kept;
        // What stays stored: negative coordinates are read as 0.
        QRect storedAfter;
    } cases[] = {
        {"right of the screen", QRect(1000, 100, 600, 400), false, QRect(1000, 100, 600, 400)},
        {"below it", QRect(100, 1000, 600, 400), false, QRect(100, 1000, 600, 400)},
        {"above it", QRect(100, -600, 600, 400), false, QRect(100, 0, 600, 400)},
        {"left of it", QRect(-900, 100, 600, 400), false, QRect(0, 100, 640, 400)},
        {"larger than it", QRect(20, 30, 1000, 900), false, QRect(20, 30, 1000, 900)},
        {"on it", QRect(120, 140, 500, 300), true, QRect(120, 140, 500, 300)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store({c.stored, 0});
        RunningVopa vopa(server);
        ASSERT_TRUE(vopa.shown());
        const QRect frame = vopa.frame();
        const QRect client = vopa.client();
        if (c.kept) {
            EXPECT_EQ(ScreenShare::Text(client), ScreenShare::Text(c.stored));
        } else {
            EXPECT_EQ(ScreenShare::Of(frame, screen), 1.0) << ScreenShare::Text(frame);
            EXPECT_TRUE(ScreenShare::TitleBarOn(frame, client, screen)) << ScreenShare::Text(frame);
        }
        ASSERT_TRUE(vopa.close());
        EXPECT_EQ(text(stored()), text({c.storedAfter, 0}));
    }
}

// Left maximised on the day with the other monitor: it opens maximised on
// the screen left, and restored it comes whole onto that screen, not to the
// normal placement on the gone monitor, which stays stored.
TEST(MainWindowPlacementTest, AMaximisedWindowRestoredComesWholeOntoTheScreen)
{
    XServer server(QSize(800, 800));
    WindowManager manager(server);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    const QList<QRect> screen{QRect(0, 0, 800, 800)};
    const QRect normal(1000, 100, 600, 400);
    store({normal, 1});
    RunningVopa vopa(server);
    ASSERT_TRUE(vopa.shown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.windows().isMaximized(vopa.window()); }, kWait));
    vopa.windows().requestRestore(vopa.window());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vopa.windows().isMaximized(vopa.window()); }, kWait));
    // Whole on the screen once the window manager has put it back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenShare::Of(vopa.frame(), screen) == 1.0; }, 5000))
        << ScreenShare::Text(vopa.frame());
    EXPECT_TRUE(ScreenShare::TitleBarOn(vopa.frame(), vopa.client(), screen)) << ScreenShare::Text(vopa.frame());
    ASSERT_TRUE(vopa.close());
    // Restored by the user, not maximised; the normal placement is day 1's.
    EXPECT_EQ(text(stored()), text({normal, 0}));
}

// A day at scale 2: the stored 1000 x 700 is larger than the screen of 640
// x 512 that the program sees. Under openbox the window fits that screen;
// under mutter, which maximises a window that large, the maximise is not
// taken for the user's. Neither is stored: back at scale 1 the window comes
// at day 1's size and place.
TEST(MainWindowPlacementTest, ADayAtScaleTwoKeepsTheSizeAndPlaceOfTheDayBefore)
{
    const QRect day1(100, 100, 1000, 700);
    for (const WindowManager::Kind kind : {WindowManager::Openbox, WindowManager::Mutter}) {
        SCOPED_TRACE(kind == WindowManager::Mutter ? "mutter" : "openbox");
        XServer server;
        WindowManager manager(server, kind);
        if (!manager.isRunning())
            GTEST_SKIP() << manager.skipReason().toStdString();
        const QList<QRect> screen{QRect(0, 0, 1280, 1024)};
        store({day1, 0});
        {
            RunningVopa vopa(server, {QStringLiteral("QT_SCALE_FACTOR=2")});
            ASSERT_TRUE(vopa.shown());
            // What mutter does with a window that large, as it maps it.
            if (kind == WindowManager::Mutter)
                (void)QTest::qWaitFor([&] { return vopa.windows().isMaximized(vopa.window()); }, 5000);
            EXPECT_EQ(ScreenShare::Of(vopa.frame(), screen), 1.0) << ScreenShare::Text(vopa.frame());
            EXPECT_TRUE(ScreenShare::TitleBarOn(vopa.frame(), vopa.client(), screen));
            ASSERT_TRUE(vopa.close());
        }
        EXPECT_EQ(text(stored()), text({day1, 0}));

        RunningVopa vopa(server);
        ASSERT_TRUE(vopa.shown());
        EXPECT_FALSE(vopa.windows().isMaximized(vopa.window()));
        EXPECT_EQ(ScreenShare::Text(vopa.client()), ScreenShare::Text(day1));
    }
}
