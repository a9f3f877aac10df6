#include "platform/gui/DesktopIcons.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <functional>

namespace {

// Drawn on a 16-unit grid, at 16 and 32 pixels.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A sheet with its top right corner folded down and a few lines of text.
void drawSheet(QPainter &painter)
{
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(
        QPolygonF{QPointF(3.5, 1.5), QPointF(9.5, 1.5), QPointF(12.5, 4.5), QPointF(12.5, 14.5), QPointF(3.5, 14.5)});
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    painter.drawPolygon(QPolygonF{QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)});
    painter.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
    for (const double y : {6.5, 8.5, 10.5, 12.5})
        painter.drawLine(QPointF(5, y), QPointF(11, y));
}

// A folder with its tab; open, its front leans forward.
void drawFolder(QPainter &painter, bool open)
{
    const QColor back(0xe0, 0xb0, 0x40);
    const QColor front(0xf5, 0xcf, 0x60);
    painter.setPen(QPen(QColor(0x90, 0x68, 0x10), 1));
    painter.setBrush(back);
    painter.drawPolygon(QPolygonF{QPointF(1.5, 3.5), QPointF(6.5, 3.5), QPointF(7.5, 4.5), QPointF(14.5, 4.5),
                                  QPointF(14.5, 13.5), QPointF(1.5, 13.5)});
    painter.setBrush(front);
    if (open)
        painter.drawPolygon(QPolygonF{QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
    else
        painter.drawRect(QRectF(1.5, 6.5, 13, 7));
}

} // namespace

bool DesktopIcons::HasIconTheme()
{
    return QIcon::themeName() != QIcon::fallbackThemeName();
}

QIcon DesktopIcons::File()
{
    return HasIconTheme() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : drawn(drawSheet);
}

QIcon DesktopIcons::Folder(bool open)
{
    if (HasIconTheme())
        return QApplication::style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    return drawn([open](QPainter &painter) { drawFolder(painter, open); });
}

QIcon DesktopIcons::Of(const QFileInfo &entry)
{
    // Links keep the desktop's mark for a link, theme or none.
    if (HasIconTheme() || entry.isSymLink())
        return QFileIconProvider().icon(entry);
    // Without a theme the provider would give the style's own, after the
    // same look-up.
    return entry.isDir() ? Folder(false) : File();
}
