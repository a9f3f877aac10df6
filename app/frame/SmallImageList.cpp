/*
 * Hands out the frame's small images by number. Each image is built on first request and then kept
 * in a mutable member, which lets the const Image fill it. Three images come from the desktop icon
 * set; the day placeholder is drawn here.
 */
#include "app/frame/SmallImageList.h"

#include "platform/gui/DesktopIcons.h"

#include <QPainter>
#include <QPixmap>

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
    // With kSize 16 the dots fall at x 3, 6, 9 and 12 and at y 8 and 11, a grid of eight dots
    // below the red band.
    for (int y = 8; y < kSize - 3; y += 3) {
        for (int x = 3; x < kSize - 3; x += 3)
            painter.drawPoint(x, y);
    }
    return QIcon(pixmap);
}

// The image in slot, made first when the slot is still empty.
template<typename Make>
QIcon cached(QIcon &slot, Make make)
{
    // A null icon marks a slot that has not been made yet. If make returns a null icon, the slot
    // is asked to make it again on the next call.
    if (slot.isNull())
        slot = make();
    return slot;
}

} // namespace

QIcon SmallImageList::Image(int image) const
{
    switch (image) {
    case NoPaper:
        return cached(m_noPaper, DesktopIcons::File);
    case GroupClosed:
        return cached(m_groupClosed, [] { return DesktopIcons::Folder(false); });
    case GroupOpen:
        return cached(m_groupOpen, [] { return DesktopIcons::Folder(true); });
    case DayPlaceholder:
        return cached(m_dayPlaceholder, calendarLeaf);
    // Unknown numbers get a null icon, and nothing is cached for them.
    default:
        return {};
    }
}
