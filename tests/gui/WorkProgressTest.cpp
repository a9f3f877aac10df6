/*
 * Tests WorkProgress on a shown parent window: 1000 fast steps end without a progress window,
 * while steps kept up for over half a second bring a modal ProgressWindow labelled with the text
 * and the count. A click on its stop button makes Step return false. Each wait loops on Step,
 * because the window and the queued click only appear while Step runs.
 */
#include "platform/gui/WorkProgress.h"

#include "platform/gui/ProgressWindow.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// Work of the window's own thread shows how far it is once it takes longer
// than half a second; the window's 中止 stops it between two steps, and the
// window goes with the work.
TEST(WorkProgressTest, LongWorkShowsHowFarItIsAndStopsWhenTheUserSaysSo)
{
    QWidget window;
    window.show();
    QElapsedTimer clock;
    clock.start();
    {
        WorkProgress quick(&window, QStringLiteral("Vopa"), QStringLiteral("紙を移しています…"));
        for (int step = 1; step <= 1000; ++step)
            EXPECT_TRUE(quick.Step(step, 1000));
        // Checked only when the steps took under 400 ms, so a slow machine that reaches the
        // half-second mark does not fail here.
        if (clock.elapsed() < 400)
            EXPECT_EQ(quick.Window(), nullptr);
    }

    QPointer<ProgressWindow> shown;
    {
        WorkProgress progress(&window, QStringLiteral("Vopa"), QStringLiteral("紙を移しています…"));
        qsizetype step = 0;
        QElapsedTimer working;
        working.start();
        // Steps wrap at 100000 so the count stays within the total; the 5 s cap ends the loop if
        // no window ever comes.
        while (!progress.Window() && working.elapsed() < 5000)
            ASSERT_TRUE(progress.Step(++step % 100000, 100000)) << "the work stopped by itself";
        ASSERT_NE(progress.Window(), nullptr) << "no window after 5 s of work";
        // Brings step back to the value last passed: for example, 100000 was passed as 0.
        step %= 100000;
        shown = progress.Window();
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->windowModality(), Qt::ApplicationModal);
        QStringList texts;
        for (const QLabel *label : shown->findChildren<QLabel *>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(QStringLiteral("紙を移しています…"))) << texts.join(u'|').toStdString();
        // The count uses Japanese digit grouping, so 12345 reads "12,345 / 100,000".
        EXPECT_TRUE(texts.contains(QStringLiteral("%1 / 100,000").arg(QLocale(QLocale::Japanese).toString(step))))
            << texts.join(u'|').toStdString();
        QPushButton *stop = shown->findChild<QPushButton *>();
        ASSERT_NE(stop, nullptr);
        EXPECT_EQ(stop->text(), QStringLiteral("中止"));
        // The click reaches the window while the work lets the events
        // through.
        QTimer::singleShot(0, stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); });
        bool goesOn = true;
        QElapsedTimer waited;
        waited.start();
        while (goesOn && waited.elapsed() < 10000)
            goesOn = progress.Step(++step, 100000);
        EXPECT_FALSE(goesOn);
        EXPECT_FALSE(progress.Step(++step, 100000));
    }
    // QPointer turns null once the window is destroyed; the wait allows that to happen after the
    // scope ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
}
