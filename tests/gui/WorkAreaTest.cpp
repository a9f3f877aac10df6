// The part of each monitor the desktop's panels leave to windows: from the
// panels' struts, the desktop's work area and the areas a desktop names for
// each monitor; and read from the X server under openbox, mutter and kwin,
// with a laptop left of a larger monitor and a panel on each.

#include "platform/gui/WorkArea.h"
#include "tests/support/TestChild.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XServer.h"
#include "tests/support/XWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

std::string text(const QList<WorkArea::Strip> &strips)
{
    std::string all;
    for (const WorkArea::Strip &strip : strips)
        all += std::to_string(int(strip.edge)) + ":" + text(strip.rect) + " ";
    return all;
}

// A laptop (1366 x 768) left of a monitor (1920 x 1080), the screen's
// part below the laptop on no monitor.
const QSize kScreen(3286, 1080);
const QRect kLaptop(0, 0, 1366, 768);
const QRect kMonitor(1366, 0, 1920, 1080);

} // namespace

TEST(WorkAreaTest, APanelsStrutKeepsAStripAlongItsEdgeOfTheScreen)
{
    const struct
    {
        const char *name;
        QList<quint32> strut;
        QList<WorkArea::Strip> expected;
    } cases[] = {
        {"at the monitor's right edge", {0, 40, 0, 0, 0, 0, 0, 1079, 0, 0, 0, 0},
         {{Qt::RightEdge, QRect(3246, 0, 40, 1080)}}},
        {"at the laptop's foot", {0, 0, 0, 342, 0, 0, 0, 0, 0, 0, 0, 1365},
         {{Qt::BottomEdge, QRect(0, 738, 1366, 342)}}},
        {"at the top, a stretch of it", {0, 0, 27, 0, 0, 0, 0, 0, 1366, 3285, 0, 0},
         {{Qt::TopEdge, QRect(1366, 0, 1920, 27)}}},
        {"on the left, no stretch named: the whole edge", {48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{Qt::LeftEdge, QRect(0, 0, 48, 1080)}}},
        {"the older strut, four values: whole edges", {0, 0, 27, 30},
         {{Qt::TopEdge, QRect(0, 0, 3286, 27)}, {Qt::BottomEdge, QRect(0, 1050, 3286, 30)}}},
        {"none kept", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"too short a property", {0, 40}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(WorkArea::StripsOf(c.strut, kScreen)), text(c.expected)) << c.name;
}

TEST(WorkAreaTest, AMonitorsWorkAreaLeavesOutThePanelsOnIt)
{
    const WorkArea::Strip rightPanel{Qt::RightEdge, QRect(3246, 0, 40, 1080)};
    // A panel at the laptop's right edge, where it meets the monitor: its
    // strut, measured from the screen's right edge, crosses the monitor.
    const WorkArea::Strip innerPanel{Qt::RightEdge, QRect(1326, 0, 1960, 768)};
    const WorkArea::Strip laptopFoot{Qt::BottomEdge, QRect(0, 738, 1366, 342)};
    const struct
    {
        const char *name;
        WorkArea::Desktop desktop;
        QRect laptop;
        QRect monitor;
    } cases[] = {
        {"nothing said", {}, kLaptop, kMonitor},
        {"a panel at the monitor's right edge", {std::nullopt, {rightPanel}, {}}, kLaptop,
         QRect(1366, 0, 1880, 1080)},
        {"the same with the desktop's work area", {QRect(0, 0, 3246, 1080), {rightPanel}, {}}, kLaptop,
         QRect(1366, 0, 1880, 1080)},
        {"a panel where the laptop meets the monitor", {std::nullopt, {innerPanel}, {}}, QRect(0, 0, 1326, 768),
         kMonitor},
        {"a panel at the laptop's foot", {std::nullopt, {laptopFoot}, {}}, QRect(0, 0, 1366, 738), kMonitor},
        {"a top panel in the desktop's work area", {QRect(0, 27, 3286, 1053), {}, {}}, QRect(0, 27, 1366, 741),
         QRect(1366, 27, 1920, 1053)},
        {"areas named for each monitor",
         {QRect(0, 0, 3286, 1080), {}, {QRect(0, 0, 1366, 738), QRect(1366, 27, 1880, 1053)}},
         QRect(0, 0, 1366, 738), QRect(1366, 27, 1880, 1053)},
        {"an area named before the panel came", {std::nullopt, {rightPanel}, {kLaptop, kMonitor}}, kLaptop,
         QRect(1366, 0, 1880, 1080)},
        {"a work area that leaves the monitor nothing", {QRect(0, 0, 1326, 768), {innerPanel}, {}},
         QRect(0, 0, 1326, 768), kMonitor},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(text(WorkArea::OnMonitor(kLaptop, c.desktop)), text(c.laptop)) << c.name;
        EXPECT_EQ(text(WorkArea::OnMonitor(kMonitor, c.desktop)), text(c.monitor)) << c.name;
    }
}

// The work area of each screen, left to right, as a program on the test's
// X server reads it; args: what each is to be, "x,y wxh".
VOPA_TEST_CHILD(workAreasOfTheScreens)
{
    QList<QScreen *> screens = QGuiApplication::screens();
    std::sort(screens.begin(), screens.end(),
              [](const QScreen *a, const QScreen *b) { return a->geometry().x() < b->geometry().x(); });
    QStringList read;
    for (const QScreen *screen : screens)
        read.append(QString::fromStdString(text(WorkArea::Of(screen))));
    if (read != args)
        return TestChild::fail(QStringLiteral("the work areas are ") + read.join(QStringLiteral("; ")));
    return 0;
}

// A panel along the right edge of the monitor and one along the laptop's
// foot, under each window manager: each monitor's work area leaves out the
// panel on it, which Qt's own does with more than one monitor.
TEST(WorkAreaTest, EachMonitorsWorkAreaLeavesOutItsPanelUnderEveryWindowManager)
{
    constexpr quint32 kPanelProcess = 4343;
    QStringList skipped;
    for (const WindowManager::Kind kind : {WindowManager::Openbox, WindowManager::Mutter, WindowManager::Kwin}) {
        SCOPED_TRACE(WindowManager::name(kind));
        XServer server(kScreen);
        if (!server.isRunning() || !server.setMonitors({kLaptop, kMonitor}))
            GTEST_SKIP() << server.skipReason().toStdString();
        // Made before the window manager, which takes them in as it starts
        // (one made as openbox starts can be left unmanaged).
        XServer::Panel right(server, QRect(3246, 0, 40, 1080), Qt::RightEdge, kPanelProcess);
        XServer::Panel foot(server, QRect(0, 738, 1366, 30), Qt::BottomEdge, kPanelProcess);
        WindowManager manager(server, kind);
        if (!manager.isRunning()) {
            skipped.append(manager.skipReason());
            continue;
        }
        XWindows windows(server);
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.windowsOf(kPanelProcess).size() == 2; }, 10000));
        std::unique_ptr<QProcess> child(TestChild::start(QStringLiteral("workAreasOfTheScreens"),
                                                         {QStringLiteral("0,0 1366x738"),
                                                          QStringLiteral("1366,0 1880x1080")},
                                                         server.environment()));
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(QStringLiteral("; ")).toStdString();
}
