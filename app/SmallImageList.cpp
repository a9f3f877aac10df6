#include "app/SmallImageList.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kSize = 16;

// A calendar leaf: a day to be written.
QIcon calendarLeaf()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, kSize - 3, kSize - 4);
    painter.fillRect(2, 3, kSize - 4, 3, QColor(0xd0, 0x30, 0x30));
    painter.setPen(QColor(0x60, 0x60, 0x60));
    for (int y = 8; y < kSize - 3; y += 3) {
        for (int x = 3; x < kSize - 3; x += 3)
            painter.drawPoint(x, y);
    }
    return QIcon(pixmap);
}

} // namespace

SmallImageList::SmallImageList()
{
    const QStyle *style = QApplication::style();
    m_noPaper = style->standardIcon(QStyle::SP_FileIcon);
    m_groupClosed = style->standardIcon(QStyle::SP_DirClosedIcon);
    m_groupOpen = style->standardIcon(QStyle::SP_DirOpenIcon);
    m_dayPlaceholder = calendarLeaf();
}

QIcon SmallImageList::Image(int image) const
{
    switch (image) {
    case NoPaper:
        return m_noPaper;
    case GroupClosed:
        return m_groupClosed;
    case GroupOpen:
        return m_groupOpen;
    case DayPlaceholder:
        return m_dayPlaceholder;
    default:
        return {};
    }
}
