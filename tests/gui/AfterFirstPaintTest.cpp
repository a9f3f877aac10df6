/*
 * Checks that AfterFirstPaint::Run holds work until a window's first paint and runs it only once,
 * that a window which never paints still gets its work after kFallbackMs, and that work for a
 * window deleted first never runs.
 */
#include "platform/gui/AfterFirstPaint.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct CountingWindow : QWidget
{
    int paints = 0;
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

TEST(AfterFirstPaint, WorkWaitsForTheFirstPaintAndRunsOnce)
{
    CountingWindow window;
    window.resize(200, 100);
    int runs = 0;
    bool paintedBefore = false;
    AfterFirstPaint::Run(&window, [&] {
        ++runs;
        paintedBefore = window.paints > 0;
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0); // not shown, not painted
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 500)); // well before the fall-back
    EXPECT_TRUE(paintedBefore);
    // A later repaint must leave the run count at one.
    window.update();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, AWindowThatNeverPaintsGetsItsWorkLaterAndAGoneOneNever)
{
    QWidget hidden;
    bool ran = false;
    AfterFirstPaint::Run(&hidden, [&] { ran = true; });
    auto gone = std::make_unique<QWidget>();
    bool goneRan = false;
    AfterFirstPaint::Run(gone.get(), [&] { goneRan = true; });
    gone.reset();
    // Half the fall-back delay: the hidden window never paints, so its work must still be waiting.
    QTest::qWait(AfterFirstPaint::kFallbackMs / 2);
    EXPECT_FALSE(ran);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, AfterFirstPaint::kFallbackMs * 2));
    EXPECT_FALSE(goneRan);
}
