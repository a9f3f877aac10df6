// The progress window of a long piece of work: 中止, Esc and the close
// button ask the work to stop, once, and the window stays until the work
// has ended; a Return typed ahead stops nothing.

#include "platform/gui/ProgressWindow.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

TEST(ProgressWindowTest, EveryWayToStopAsksOnceAndTheWindowStaysUntilTheWorkEnds)
{
    struct Case
    {
        const char *what;
        std::function<void(ProgressWindow &)> act;
        bool stops;
    } cases[] = {
        {"中止", [](ProgressWindow &w) { w.findChild<QPushButton *>()->click(); }, true},
        {"Esc", [](ProgressWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
        {"the close button", [](ProgressWindow &w) { w.close(); }, true},
        {"Return typed ahead",
         [](ProgressWindow &w) { QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Return); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        owner.show();
        // A QPointer clears when the window is deleted, so the test can tell whether it still
        // exists.
        QPointer<ProgressWindow> window = new ProgressWindow(&owner, "ゴミ箱を空にする", "移動しています...");
        int asked = 0;
        QObject::connect(window, &ProgressWindow::stopAsked, [&asked] { ++asked; });
        window->SetProgress(3259, 20000);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->windowModality(), Qt::WindowModal);
        EXPECT_EQ(window->findChild<QProgressBar *>()->value(), 3259);
        // The label shows both counts with thousands separators: 3259 of 20000 becomes "3,259 /
        // 20,000".
        EXPECT_TRUE(window->findChildren<QLabel *>().last()->text() == "3,259 / 20,000");

        // The act runs twice, so asked staying at 1 shows a repeated request is not sent again.
        c.act(*window);
        c.act(*window);
        // Lets events queued by the click, key or close be handled before counting.
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, c.stops ? 1 : 0);
        EXPECT_EQ(window->IsStopAsked(), c.stops);
        // A stop request must neither delete the window nor hide it while the work runs.
        ASSERT_TRUE(window) << "gone while the work runs";
        EXPECT_TRUE(window->isVisible());

        window->Finish();
        // Runs the deferred deletion that Finish queued, so the QPointer clears now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window) << "stays after the work";
    }
}
