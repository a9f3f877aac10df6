#include "dadided/CIconBox.h"
#include "dadided/CMessageBox.h"
#include "dadided/CSelectDlg.h"
#include "dadided/ScreenPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

// The chooser (286 x 194) and the notice (230 x 60) in the middle of the
// work area, with Windows' exclusive right and bottom edges and a division
// that truncates toward zero, also left of and above the primary screen.
TEST(ScreenPlacementTest, CentredOnTheWorkArea)
{
    const struct
    {
        QRect area;
        QSize size;
        QPoint expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1040), CSelectDlg::kSize, QPoint(817, 423)},
        {QRect(0, 0, 1280, 1024), CMessageBox::kSize, QPoint(525, 482)},
        {QRect(0, 0, 1281, 1025), CSelectDlg::kSize, QPoint(497, 415)},
        {QRect(1920, 0, 1920, 1080), CSelectDlg::kSize, QPoint(2737, 443)},
        {QRect(-1920, 0, 1920, 1080), CSelectDlg::kSize, QPoint(-1103, 443)},
        {QRect(-1921, -101, 1920, 1080), CSelectDlg::kSize, QPoint(-1104, 342)},
        {QRect(-1921, -101, 1921, 1080), CSelectDlg::kSize, QPoint(-1103, 342)},
        {QRect(0, 0, 200, 100), CSelectDlg::kSize, QPoint(-43, -47)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScreenPlacement::CenterIn(c.area, c.size), c.expected)
            << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x" << c.area.height();
}

// The icon that stands beside the pointer after a capture, with the pointer
// at the screen's edges: whole on the screen.
TEST(ScreenPlacementTest, TheIconBesideThePointerStandsWholeOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint pointer : {QPoint(100, 100), screen.bottomRight(), QPoint(screen.right() - 10, 100)}) {
        QCursor::setPos(pointer);
        if (QCursor::pos() != pointer)
            GTEST_SKIP() << "the platform does not move the pointer";
        CIconBox icon;
        icon.Create();
        EXPECT_TRUE(screen.contains(icon.geometry())) << pointer.x() << "," << pointer.y();
        if (pointer == QPoint(100, 100))
            EXPECT_EQ(icon.pos(), QPoint(130, 130));
    }
}
