// The close button tells its parent of a click completed on it, once.

#include "panes/CCloseBtn.h"

#include "tests/panes/StripTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(CloseBtnTest, OnlyAReleaseOnTheButtonClicksAndTheClickArrivesLater)
{
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "raised");
        QWidget parent;
        CCloseBtn button(&parent);
        button.SetFlatStyle(flat);
        parent.show();
        QSignalSpy clicks(&button, &CCloseBtn::clicked);

        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(button.IsPressed());
        moveTo(&button, QPoint(15, 15));
        EXPECT_FALSE(button.IsPressed());
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 15));
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks.count(), 0);

        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(8, 8));
        moveTo(&button, QPoint(30, 8));
        moveTo(&button, QPoint(8, 8));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_EQ(clicks.count(), 0); // posted, not sent
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_FALSE(button.grab().isNull());
    }
}
