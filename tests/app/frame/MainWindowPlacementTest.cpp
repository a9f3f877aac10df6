// The main window started on a placement stored on another day: with a
// monitor that is gone now (right of, below, above or left of the screen
// left), larger than the screen, maximised there, or at another scale; and
// what of its moves is stored. The real program on an X server of the
// test's own, under openbox (which leaves a window where it is asked to be,
// a sliver of it on the screen), under mutter (which maximises a window as
// large as the screen) and under kwin (which places a window again after
// its first paint); and on the XWayland of mutter on Wayland.

#include "common/Messages.h"
#include "common/Names.h"
#include "platform/VopaSet.h"
#include "platform/ipc/IpcClient.h"
#include "tests/support/ScreenShare.h"
#include "tests/support/TestChild.h"
#include "tests/support/WaylandDesktop.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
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
    RunningVopa(const XDisplay &server, const QStringList &extraEnvironment = {}, const QStringList &arguments = {})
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
        m_process.start(QStringLiteral(VOPA_BIN_DIR "/vopa"), arguments);
        (void)QTest::qWaitFor(
            [&] {
                m_window = m_windows.windowsOf(m_process.processId()).value(0);
                return m_window && m_windows.frameOf(m_window) != m_windows.clientOf(m_window);
            },
            kWait);
        if (m_window) {
            m_frame = m_windows.frameWindowOf(m_window);
            // What the window manager tells the program from now on.
            (void)m_windows.toldPlace(m_window);
        }
    }
    ~RunningVopa() { close(); }

    bool shown() const { return m_window != 0; }
    // Once the window manager has told the program where the window stands
    // after a move: a close asked through the window (closeByItsButton)
    // comes after it.
    bool placeTold()
    {
        return QTest::qWaitFor([&] { return m_windows.toldPlace(m_window) == client(); }, kWait);
    }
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
        return ended();
    }
    // As the user closes it by the close button of its title bar.
    bool closeByItsButton()
    {
        m_windows.requestClose(m_window);
        return ended();
    }

private:
    bool ended()
    {
        if (!m_process.waitForFinished(kWait)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        letGo();
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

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
    // Closed after the program has heard the window is no longer maximised.
    ASSERT_TRUE(vopa.closeByItsButton());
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

namespace {

// Runs body on a laptop's screen (1366 x 768) under openbox, mutter and
// kwin in turn; answers why any could not run, for the test to skip with.
std::string underEveryManager(const std::function<void(WindowManager::Kind, const XServer &)> &body)
{
    QStringList skipped;
    for (const WindowManager::Kind kind : {WindowManager::Openbox, WindowManager::Mutter, WindowManager::Kwin}) {
        SCOPED_TRACE(WindowManager::name(kind));
        XServer server(QSize(1366, 768));
        WindowManager manager(server, kind);
        if (!manager.isRunning()) {
            skipped.append(manager.skipReason());
            continue;
        }
        body(kind, server);
    }
    return skipped.join(QStringLiteral("; ")).toStdString();
}

// Where the pointer takes a window's bottom right corner: openbox's grip
// lies inside the frame it names, kwin's and mutter's just outside.
QPoint cornerGrip(WindowManager::Kind kind, const QRect &frame)
{
    return frame.bottomRight() + (kind == WindowManager::Openbox ? QPoint(-2, -2) : QPoint(3, 3));
}

QString number(int value)
{
    return QString::number(value);
}

// Where the pointer takes hold of a window to drag it, from its frame and
// client rectangles.
using Hold = QPoint (*)(WindowManager::Kind kind, const QRect &frame, const QRect &client);

// Drags the window with the mouse from where hold takes it, 100 right and
// 60 down in steps, as a hand moves (a window manager takes a jump past its
// threshold for no drag), and lets go once the window followed. A window
// manager that has just mapped a window can let a first press pass (mutter
// does): the user tries again.
bool dragged(const XServer &server, RunningVopa &vopa, WindowManager::Kind kind, Hold hold, const QMargins &change)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QRect before = vopa.client();
        const QPoint at = hold(kind, vopa.frame(), before);
        const QRect wanted = before.adjusted(change.left(), change.top(), change.right(), change.bottom());
        QStringList steps{"mousemove", number(at.x()), number(at.y()), "sleep", "0.1", "mousedown", "1"};
        for (int step = 0; step < 10; ++step)
            steps += {"sleep", "0.05", "mousemove_relative", "10", "6"};
        if (!server.xdotool(steps))
            return false;
        const bool followed = QTest::qWaitFor([&] { return vopa.client() == wanted; }, 3000);
        if (!server.xdotool({"mouseup", "1"}))
            return false;
        if (followed)
            return true;
    }
    return false;
}

} // namespace

// Moved after its first paint without the user: another program asks the
// window manager, which carries it out, as kwin places a window again once
// it has painted, or as another window of the programs maps. Day 1's
// placement on the monitor right of the laptop, and one on the laptop,
// stay stored, so the window comes back there the next day.
TEST(MainWindowPlacementTest, AMoveTheWindowManagerMakesIsNotStored)
{
    // Not nearly as large as the laptop, which mutter would maximise.
    const Placement cases[] = {{QRect(1566, 100, 1000, 600), 0}, {QRect(200, 150, 700, 400), 0}};
    const std::string skipped = underEveryManager([&](WindowManager::Kind, const XServer &server) {
        for (const Placement &day1 : cases) {
            SCOPED_TRACE(text(day1));
            store(day1);
            RunningVopa vopa(server);
            ASSERT_TRUE(vopa.shown());
            const QRect before = vopa.client();
            ASSERT_TRUE(server.xdotool({"windowmove", number(vopa.window()), number(before.x() - 60),
                                        number(before.y() + 20)}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.client().topLeft() != before.topLeft(); }, kWait))
                << ScreenShare::Text(vopa.client());
            ASSERT_TRUE(vopa.placeTold());
            ASSERT_TRUE(vopa.closeByItsButton());
            EXPECT_EQ(text(stored()), text(day1));
        }
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// The user drags the window by its title bar, or its bottom right corner
// with the mouse: where it is let go is stored, under each window manager.
TEST(MainWindowPlacementTest, TheUsersDragIsStored)
{
    const QRect day1(200, 150, 700, 400);
    const std::string skipped = underEveryManager([&](WindowManager::Kind kind, const XServer &server) {
        const struct
        {
            const char *what;
            Hold hold;
            // How the client's edges go as the pointer goes 100 right, 60 down.
            QMargins change;
        } drags[] = {
            {"the title bar", [](WindowManager::Kind, const QRect &frame, const QRect &client) {
                 return QPoint(client.center().x(), (frame.top() + client.top()) / 2);
             },
             QMargins(100, 60, 100, 60)},
            {"the bottom right corner", [](WindowManager::Kind kind, const QRect &frame, const QRect &) {
                 return cornerGrip(kind, frame);
             },
             QMargins(0, 0, 100, 60)},
        };
        for (const auto &drag : drags) {
            SCOPED_TRACE(drag.what);
            store({day1, 0});
            RunningVopa vopa(server);
            ASSERT_TRUE(vopa.shown());
            // Up and in front, as the user finds it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.windows().activeWindow() == vopa.window(); }, kWait));
            ASSERT_TRUE(dragged(server, vopa, kind, drag.hold, drag.change)) << ScreenShare::Text(vopa.client());
            ASSERT_TRUE(vopa.placeTold());
            const QRect dropped = vopa.client();
            ASSERT_TRUE(vopa.closeByItsButton());
            EXPECT_EQ(text(stored()), text({dropped, 0}));
        }
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// Inside mutter's Wayland session: the pointer, through mutter's
// remote-desktop input, as the user's own hand moves it, to the point
// "x y", pressed there, moved by "dx dy" in steps and let go.
VOPA_TEST_CHILD(dragThroughTheCompositor)
{
    const QString service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    QDBusInterface desktop(service, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), service);
    const QDBusReply<QDBusObjectPath> path = desktop.call(QStringLiteral("CreateSession"));
    if (!path.isValid())
        return TestChild::fail(QStringLiteral("no remote-desktop session: ") + path.error().message());
    QDBusInterface session(service, path.value().path(), service + QStringLiteral(".Session"));
    QString failed;
    const auto call = [&](const char *method, const QVariantList &arguments = {}) {
        const QDBusMessage reply = session.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
        if (reply.type() == QDBusMessage::ErrorMessage && failed.isEmpty())
            failed = QString::fromLatin1(method) + QStringLiteral(": ") + reply.errorMessage();
    };
    // Moves are relative: to the top left corner first.
    const auto move = [&](double dx, double dy) {
        call("NotifyPointerMotionRelative", {dx, dy});
        QThread::msleep(50);
    };
    constexpr int kLeftButton = 272; // BTN_LEFT
    call("Start");
    move(-10000, -10000);
    move(args.value(0).toDouble(), args.value(1).toDouble());
    call("NotifyPointerButton", {kLeftButton, true});
    for (int step = 0; step < 10; ++step)
        move(args.value(2).toDouble() / 10, args.value(3).toDouble() / 10);
    call("NotifyPointerButton", {kLeftButton, false});
    call("Stop");
    return failed.isEmpty() ? 0 : TestChild::fail(failed);
}

// In GNOME's session on Wayland the compositor moves the window with a
// hand the X server never sees: the user's drag of the title bar is stored
// all the same.
TEST(MainWindowPlacementTest, TheUsersDragIsStoredOnWayland)
{
    WaylandDesktop desktop;
    if (!desktop.isRunning())
        GTEST_SKIP() << desktop.skipReason().toStdString();
    store({QRect(200, 150, 700, 400), 0});
    RunningVopa vopa(desktop);
    ASSERT_TRUE(vopa.shown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.windows().activeWindow() == vopa.window(); }, kWait));
    const QRect before = vopa.client();
    const QPoint hold(before.center().x(), (vopa.frame().top() + before.top()) / 2);
    std::unique_ptr<QProcess> drag(desktop.startChildInside(
        QStringLiteral("dragThroughTheCompositor"), {number(hold.x()), number(hold.y()), "100", "60"}));
    ASSERT_TRUE(drag->waitForFinished(kWait));
    ASSERT_EQ(drag->exitCode(), 0) << drag->readAll().toStdString();
    const QRect wanted = before.translated(100, 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.client() == wanted; }, kWait)) << ScreenShare::Text(vopa.client());
    ASSERT_TRUE(vopa.placeTold());
    ASSERT_TRUE(vopa.closeByItsButton());
    EXPECT_EQ(text(stored()), text({wanted, 0}));
}

namespace {

// Presses a key as the user does, at the user's pace, and waits for the
// window to move with it (kwin moves it a few pixels a key).
bool movedByKey(const XServer &server, RunningVopa &vopa, const char *key)
{
    const QRect before = vopa.client();
    if (!server.xdotool({"key", key}))
        return false;
    const bool moved = QTest::qWaitFor([&] { return vopa.client() != before; }, 5000);
    QTest::qWait(250);
    return moved;
}

// The first box's folder, made as on the first run.
QString firstBox(const XServer &server)
{
    QProcess boxes;
    boxes.setProcessEnvironment(server.environment());
    boxes.start(QStringLiteral(VOPA_BIN_DIR "/vopa"), {QStringLiteral("/inithako")});
    if (!boxes.waitForFinished(kWait))
        return {};
    QString box;
    __GetProfileString(QStringLiteral("Tray\\1"), QStringLiteral("Path"), box);
    return box;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Starts a move of the window through kwin's window menu, as the user does:
// the title bar's right button, More Actions, Move.
bool moveChosenInKwinsMenu(const XServer &server, RunningVopa &vopa)
{
    const QRect client = vopa.client();
    const int popups = vopa.windows().popupsShown();
    const QPoint title(client.center().x(), (vopa.frame().top() + client.top()) / 2);
    return server.xdotool({"mousemove", number(title.x()), number(title.y()), "click", "3"})
        && QTest::qWaitFor([&] { return vopa.windows().popupsShown() == popups + 1; }, kWait)
        // More Actions opens with its first item, Move, chosen.
        && server.xdotool({"key", "m"})
        && QTest::qWaitFor([&] { return vopa.windows().popupsShown() == popups + 2; }, kWait)
        && server.xdotool({"key", "Return"})
        && QTest::qWaitFor([&] { return vopa.windows().popupsShown() == popups; }, kWait);
}

} // namespace

// Under kwin the user moves the window through its window menu (the title
// bar's right button, More Actions, Move) with the arrow keys, a quarter of
// a second apart, and ends the move with Return: where it stands then is
// stored, and the window opens there again; a move given up with Escape
// leaves it stored there. kwin leaves the keyboard to the window
// meanwhile: the keys of the move neither move the caret of the paper open
// nor write into it, nor make a paper; the first key after it is the
// paper's.
TEST(MainWindowPlacementTest, AMoveByKeysThroughKwinsWindowMenuIsStored)
{
    XServer server(QSize(1366, 768));
    WindowManager manager(server, WindowManager::Kwin);
    if (!manager.isRunning())
        GTEST_SKIP() << manager.skipReason().toStdString();
    const QString box = firstBox(server);
    ASSERT_FALSE(box.isEmpty());
    const QString paper = QDir(box).filePath(QStringLiteral("memo.txt"));
    const QByteArray written = "first line\r\nsecond line\r\n";
    {
        QFile file(paper);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(written) == written.size());
    }
    const QStringList papers = QDir(box).entryList(QDir::Files);
    store({QRect(200, 150, 700, 400), 0});
    QRect moved;
    {
        RunningVopa vopa(server, {}, {paper});
        ASSERT_TRUE(vopa.shown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.windows().activeWindow() == vopa.window(); }, kWait));
        // The caret at the start of the paper's text, below its heading.
        ASSERT_TRUE(server.xdotool({"key", "ctrl+Home", "Down"}));
        const QRect before = vopa.client();
        ASSERT_TRUE(moveChosenInKwinsMenu(server, vopa));
        for (const char *key : {"Right", "Right", "Right", "Right", "Right", "Right", "Down", "Down", "Down", "Down"})
            ASSERT_TRUE(movedByKey(server, vopa, key)) << key << " at " << ScreenShare::Text(vopa.client());
        ASSERT_TRUE(server.xdotool({"key", "Return"}));
        ASSERT_TRUE(vopa.placeTold());
        moved = vopa.client();
        ASSERT_GT(moved.x(), before.x());
        ASSERT_GT(moved.y(), before.y());
        // Once kwin lets go of the screen, the next key is the paper's.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vopa.windows().screenCovered(); }, kWait));
        ASSERT_TRUE(server.xdotool({"key", "x"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return contents(paper) == "x" + written; }, kWait)) << contents(paper).data();
        ASSERT_TRUE(vopa.closeByItsButton());
        EXPECT_EQ(text(stored()), text({moved, 0}));
    }
    EXPECT_EQ(contents(paper), "x" + written);
    EXPECT_EQ(QDir(box).entryList(QDir::Files), papers);
    RunningVopa vopa(server);
    ASSERT_TRUE(vopa.shown());
    EXPECT_EQ(ScreenShare::Text(vopa.client()), ScreenShare::Text(moved));

    // A move given up with Escape well after its last key: kwin puts the
    // window back as it lets go, and that place stays stored.
    const QRect reopened = vopa.client();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.windows().activeWindow() == vopa.window(); }, kWait));
    ASSERT_TRUE(moveChosenInKwinsMenu(server, vopa));
    for (const char *key : {"Left", "Left", "Up"})
        ASSERT_TRUE(movedByKey(server, vopa, key)) << key << " at " << ScreenShare::Text(vopa.client());
    QTest::qWait(1500);
    ASSERT_TRUE(server.xdotool({"key", "Escape"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vopa.client() == reopened; }, kWait)) << ScreenShare::Text(vopa.client());
    ASSERT_TRUE(vopa.placeTold());
    ASSERT_TRUE(vopa.closeByItsButton());
    EXPECT_EQ(text(stored()), text({reopened, 0}));
}

// Left with its frame on the screen's foot, or tiled to the left half of
// the screen, under window managers that draw no border below a window
// (mutter, kwin) and under openbox: it opens exactly where it was left.
TEST(MainWindowPlacementTest, AWindowLeftOnTheScreensFootOpensThereExactly)
{
    const std::string skipped = underEveryManager([&](WindowManager::Kind, const XServer &server) {
        // The frame this window manager draws around the window.
        QMargins frame;
        {
            store({QRect(200, 150, 700, 400), 0});
            RunningVopa vopa(server);
            ASSERT_TRUE(vopa.shown());
            const QRect outer = vopa.frame();
            const QRect client = vopa.client();
            frame = QMargins(client.left() - outer.left(), client.top() - outer.top(),
                             outer.right() - client.right(), outer.bottom() - client.bottom());
            ASSERT_TRUE(vopa.close());
        }
        const QRect screen(0, 0, 1366, 768);
        const struct
        {
            const char *where;
            QRect client;
        } cases[] = {
            {"on the foot", QRect(200, screen.bottom() - frame.bottom() - 399, 700, 400)},
            {"tiled left", QRect(screen.topLeft(), QSize(screen.width() / 2, screen.height()))
                               .marginsRemoved(frame)},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.where);
            store({c.client, 0});
            RunningVopa vopa(server);
            ASSERT_TRUE(vopa.shown());
            EXPECT_EQ(ScreenShare::Text(vopa.client()), ScreenShare::Text(c.client));
            ASSERT_TRUE(vopa.close());
            EXPECT_EQ(text(stored()), text({c.client, 0}));
        }
    });
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}
