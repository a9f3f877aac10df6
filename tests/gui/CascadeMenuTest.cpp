// The cascading folder menu both programs build on: a level fitted onto a
// work area that does not start at the top of the screen, or beside
// another monitor, and the pointer over a level's margins.

#include "platform/gui/CascadeLevel.h"
#include "platform/gui/CascadeMenu.h"
#include "tests/support/PlacedWindow.h"
#include "tests/support/TestChild.h"
#include "tests/support/XServer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A level of count numbered items, none going deeper.
class NumberedLevel : public CascadeLevel
{
public:
    NumberedLevel(CascadeMenu &menu, int count, const QString &name = QString())
        : CascadeLevel(menu, 0)
        , m_count(count)
        , m_name(name)
    {
        Measure();
    }

    int Count() const override { return m_count; }
    QString NameAt(int index) const override { return m_name + QString::number(index); }
    int ImageAt(int, bool) const override { return -1; }
    bool GoesDeeperAt(int) const override { return false; }

protected:
    BOOL OpenLevelOf(int, const QPoint &) override { return FALSE; }
    void PaintArrow(QPainter &, const QRect &) override {}
    bool TakesDrag(const QMimeData &) const override { return false; }
    void Welcome(QDropEvent *) override {}

private:
    int m_count;
    QString m_name;
};

} // namespace

TEST(CascadeMenuTest, ALevelEndsAtTheBottomOfAWorkAreaBelowAPanel)
{
    // A panel takes the top 30 pixels: the work area ends at 600, not at
    // its height of 570.
    CascadeLevel::FitInput in;
    in.topLeft = QPoint(10, 550);
    in.workArea = QRect(0, 30, 800, 570);
    in.cell = QSize(100, 20);
    in.count = 5;
    const CascadeLevel::Fit fit = CascadeLevel::FitOnScreen(in);
    EXPECT_EQ(fit.rect, QRect(10, 500, 104, 104));

    // Taller than the work area: several columns, from its top.
    in.topLeft = QPoint(10, 0);
    in.count = 60;
    EXPECT_EQ(CascadeLevel::FitOnScreen(in).rect, QRect(10, 30, 3 * 100 + 2 * 2 + 4, 28 * 20 + 4));
}

TEST(CascadeMenuTest, ThePointerOverAMarginBelowTheLastRowIsOverNoItem)
{
    CascadeMenu menu;
    NumberedLevel level(menu, 500);
    level.ShowAt(QPoint(0, 0));
    const QSize cell = level.GetCellSize();
    const int rows = (level.height() - 2 * CascadeMenu::kMarginY) / cell.height();
    ASSERT_LT(rows, 500) << "one column: the screen is too tall for the test";
    EXPECT_EQ(level.ItemFromPoint(QPoint(1, 1)), 0);
    EXPECT_EQ(level.ItemFromPoint(QPoint(1, rows * cell.height() - 1)), rows - 1);
    EXPECT_EQ(level.ItemFromPoint(QPoint(cell.width() + 1, 1)), rows);
    // Not the top item of the next column.
    EXPECT_EQ(level.ItemFromPoint(QPoint(1, rows * cell.height() + 1)), -1);
}

// How much room a level has to the right: a monitor right of the one it
// opens on, along the rows it takes, lends its width, so the level runs on
// onto it; a monitor elsewhere (below, above, right of other rows) lends
// none, and the level ends at its own monitor's edge, opening leftward.
TEST(CascadeMenuTest, ALevelRunsOnOntoAMonitorOnlyWhereOneLiesToItsRight)
{
    using Screen = CascadeLevel::Screen;
    const Screen laptopLeft{{0, 0, 1366, 768}, {0, 0, 1366, 768}};
    const Screen monitorRight{{1366, 0, 1920, 1080}, {1366, 0, 1920, 1080}};
    const Screen monitorAbove{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    const Screen laptopBelow{{0, 1080, 1366, 768}, {0, 1080, 1366, 768}};
    // Right of the laptop, its top 300 pixels lower.
    const Screen monitorRightLower{{1366, 300, 1920, 1080}, {1366, 300, 1920, 1080}};
    const Screen monitorLeft{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1080}};
    const QSize cell(460, 20);
    const struct
    {
        const char *layout;
        QList<Screen> screens; // the primary first
        QPoint at;
        QRect rect;
        bool rightward;
    } cases[] = {
        {"monitor right of the laptop, on the laptop", {laptopLeft, monitorRight}, {1200, 300},
         {1200, 300, 464, 10 * 20 + 4}, true},
        {"monitor above the laptop, on it", {laptopBelow, monitorAbove}, {1605, 483},
         {1920 - 460, 483, 464, 10 * 20 + 4}, false},
        {"monitor above the laptop, on the laptop", {laptopBelow, monitorAbove}, {1200, 1300},
         {1366 - 460, 1300, 464, 10 * 20 + 4}, false},
        {"monitor right of the laptop but lower, rows above it", {laptopLeft, monitorRightLower}, {1200, 100},
         {1366 - 460, 100, 464, 10 * 20 + 4}, false},
        {"monitor right of the laptop but lower, rows beside it", {laptopLeft, monitorRightLower}, {1200, 400},
         {1200, 400, 464, 10 * 20 + 4}, true},
        {"the laptop right of the monitor, on the monitor", {laptopLeft, monitorLeft}, {-200, 300},
         {-200, 300, 464, 10 * 20 + 4}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        CascadeLevel::FitInput in = CascadeLevel::FitAmong(c.at, c.screens);
        in.cell = cell;
        in.count = 10;
        const CascadeLevel::Fit fit = CascadeLevel::FitOnScreen(in);
        EXPECT_EQ(fit.rect, c.rect);
        EXPECT_EQ(fit.rightward, c.rightward);
    }
}

// The box menu's level with long names shown near the right edge of a
// monitor on the test's X server, as the box tabs open it; args: where,
// "x y", and the rectangle its cells must stand whole in, "x y width
// height" (its margins of a few pixels may lie past its edge).
VOPA_TEST_CHILD(levelNearTheRightEdge)
{
    const QPoint at(args.value(0).toInt(), args.value(1).toInt());
    const QRect room(args.value(2).toInt(), args.value(3).toInt(), args.value(4).toInt(), args.value(5).toInt());
    CascadeMenu menu;
    const QString name = QStringLiteral("とても長い名前の付いた下の箱、その名前はまだまだ先まで続きますその");
    NumberedLevel *level = new NumberedLevel(menu, 12, name);
    level->ShowAt(at);
    if (!PlacedWindow::Shown(level))
        return TestChild::fail(QStringLiteral("the level never showed"));
    const QRect placed = PlacedWindow::ClientOf(level);
    if (!room.adjusted(0, 0, 2 * CascadeMenu::kMarginX, 2 * CascadeMenu::kMarginY).contains(placed))
        return TestChild::fail(QStringLiteral("the level stands at %1,%2 %3x%4")
                                   .arg(placed.x())
                                   .arg(placed.y())
                                   .arg(placed.width())
                                   .arg(placed.height()));
    delete level;
    return 0;
}

// The level opened near the right edge of the monitor above the laptop
// stands whole on that monitor, where it ran 152 pixels past its edge onto
// no monitor at all; beside a monitor right of the laptop it still runs on
// onto that monitor.
TEST(CascadeMenuTest, ALevelNearTheRightEdgeStandsOnTheMonitorsThere)
{
    const struct
    {
        const char *layout;
        QSize screen;
        QList<QRect> monitors; // the laptop, the primary, first
        QPoint at;
        QRect room;
    } cases[] = {
        {"monitor above the laptop", {1920, 1848}, {{0, 1080, 1366, 768}, {0, 0, 1920, 1080}}, {1605, 483},
         {0, 0, 1920, 1080}},
        {"monitor right of the laptop", {3286, 1080}, {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}}, {1200, 300},
         {1200, 0, 2086, 1080}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        XServer server(c.screen);
        if (!server.isRunning() || !server.setMonitors(c.monitors))
            GTEST_SKIP() << server.skipReason().toStdString();
        const QStringList args{QString::number(c.at.x()),      QString::number(c.at.y()),
                               QString::number(c.room.x()),    QString::number(c.room.y()),
                               QString::number(c.room.width()), QString::number(c.room.height())};
        std::unique_ptr<QProcess> child(
            TestChild::start(QStringLiteral("levelNearTheRightEdge"), args, server.environment()));
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
}
