// Where a window placed from a stored or computed position comes: whole on
// a screen, a placement on the screens kept as it is.

#include "platform/gui/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(ScreenFitTest, AFrameOffTheScreensComesWholeOntoTheOneItOverlapsMostOrTheNearest)
{
    // A laptop (1366 x 768) with a monitor above it, and its work area
    // under a top panel.
    const QRect laptop(0, 1440, 1366, 768);
    const QRect monitor(0, 0, 2560, 1440);
    const QList<QRect> one{QRect(0, 0, 1366, 768)};
    const QList<QRect> two{laptop, monitor};
    const QList<QRect> panel{QRect(0, 27, 1366, 741)};
    const struct
    {
        const char *name;
        QList<QRect> areas;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"on the screen, kept", one, QRect(100, 80, 800, 500), QRect(100, 80, 800, 500)},
        {"touching every edge, kept", one, QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768)},
        {"right, a sliver on", one, QRect(1246, 80, 1202, 825), QRect(164, 0, 1202, 768)},
        {"right, off", one, QRect(1566, 100, 600, 400), QRect(766, 100, 600, 400)},
        {"left", one, QRect(-1300, 100, 600, 400), QRect(0, 100, 600, 400)},
        {"above", one, QRect(100, -900, 600, 400), QRect(100, 0, 600, 400)},
        {"below", one, QRect(100, 1000, 600, 400), QRect(100, 368, 600, 400)},
        {"beyond a corner", one, QRect(3000, 2000, 300, 200), QRect(1066, 568, 300, 200)},
        {"larger than the screen", one, QRect(50, 50, 1402, 900), QRect(0, 0, 1366, 768)},
        {"half off the top edge", one, QRect(200, -20, 600, 400), QRect(200, 0, 600, 400)},
        {"under the panel", panel, QRect(200, 10, 600, 400), QRect(200, 27, 600, 400)},
        {"on the lower screen, kept", two, QRect(100, 1500, 600, 400), QRect(100, 1500, 600, 400)},
        {"across both screens, kept", two, QRect(100, 1200, 600, 400), QRect(100, 1200, 600, 400)},
        // Mostly on the laptop, a strip on the monitor: whole onto the
        // laptop.
        {"off the laptop's right, mostly on it", two, QRect(1200, 1420, 300, 200), QRect(1066, 1440, 300, 200)},
        // Beside the laptop, below the monitor's right part: the monitor
        // is nearer.
        {"in the gap, nearer the monitor", two, QRect(1500, 1460, 400, 300), QRect(1500, 1140, 400, 300)},
        {"in the gap, nearer the laptop", two, QRect(1400, 2000, 300, 200), QRect(1066, 2000, 300, 200)},
        {"no screen at all", {}, QRect(5000, 5000, 300, 200), QRect(5000, 5000, 300, 200)},
        {"no screen but an empty one", {QRect()}, QRect(5000, 5000, 300, 200), QRect(5000, 5000, 300, 200)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(ScreenFit::FitFrame(c.frame, c.areas)), text(c.expected)) << c.name;
}
