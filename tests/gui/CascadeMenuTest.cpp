// The cascading folder menu both programs build on: a level fitted onto a
// work area that does not start at the top of the screen, and the pointer
// over a level's margins.

#include "platform/gui/CascadeLevel.h"
#include "platform/gui/CascadeMenu.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A level of count numbered items, none going deeper.
class NumberedLevel : public CascadeLevel
{
public:
    NumberedLevel(CascadeMenu &menu, int count)
        : CascadeLevel(menu, 0)
        , m_count(count)
    {
        Measure();
    }

    int Count() const override { return m_count; }
    QString NameAt(int index) const override { return QString::number(index); }
    int ImageAt(int, bool) const override { return -1; }
    bool GoesDeeperAt(int) const override { return false; }

protected:
    BOOL OpenLevelOf(int, const QPoint &) override { return FALSE; }
    void PaintArrow(QPainter &, const QRect &) override {}
    bool TakesDrag(const QMimeData &) const override { return false; }
    void Welcome(QDropEvent *) override {}

private:
    int m_count;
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
