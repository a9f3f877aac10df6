#include "platform/gui/BackingStoreWarmUp.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct RecordingWindow : QWidget
{
    QRegion painted;
    void paintEvent(QPaintEvent *event) override { painted += event->region(); }
};

int warmUps(const QWidget &window)
{
    return int(window.findChildren<BackingStoreWarmUp *>(Qt::FindDirectChildrenOnly).size());
}

} // namespace

// The store is made at the window's size before the first paint; that
// paint must still cover the whole window, and the warm-up must be gone
// once the window is exposed.
TEST(BackingStoreWarmUp, TheFirstPaintStillCoversTheWholeWindowAndTheWarmUpEndsWithIt)
{
    RecordingWindow window;
    window.resize(320, 200);
    window.show();
    BackingStoreWarmUp::Start(&window);
    EXPECT_EQ(window.backingStore()->size(), window.size());
    EXPECT_EQ(warmUps(window), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.painted.isEmpty() && warmUps(window) == 0; }, 2000));
    EXPECT_EQ(window.painted, QRegion(window.rect()));
}

// A window that goes, or is made again, before its first expose: the
// thread reading its store ends first.
TEST(BackingStoreWarmUp, AWindowGoneOrMadeAgainBeforeItIsExposedEndsTheWarmUpFirst)
{
    for (int round = 0; round < 20; ++round) {
        auto gone = std::make_unique<RecordingWindow>();
        gone->resize(640, 480);
        gone->show();
        BackingStoreWarmUp::Start(gone.get());
        gone.reset();

        RecordingWindow remade;
        remade.resize(640, 480);
        remade.show();
        BackingStoreWarmUp::Start(&remade);
        remade.setWindowFlags(remade.windowFlags() | Qt::WindowStaysOnTopHint);
        remade.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&remade));
        ASSERT_TRUE(QTest::qWaitFor([&] { return warmUps(remade) == 0; }, 2000));
    }
}
