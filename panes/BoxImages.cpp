#include "panes/BoxImages.h"

#include "platform/gui/ColorRef.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace BoxImages {

namespace {

QPixmap blank(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawBox(QPainter &p, bool open)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    if (open)
        p.drawPolygon(QPolygon({QPoint(1, 6), QPoint(15, 6), QPoint(13, 14), QPoint(3, 14)}));
    else
        p.drawRect(1, 4, 14, 10);
}

void drawBoxOutline(QPainter &p, bool open)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::NoBrush);
    if (open) {
        p.drawPolygon(QPolygon({QPoint(1, 6), QPoint(15, 6), QPoint(13, 14), QPoint(3, 14)}));
        p.drawLine(3, 8, 13, 8);
    } else {
        p.drawRect(1, 4, 13, 10);
        p.drawLine(1, 7, 14, 7);
        p.drawLine(6, 9, 9, 9);
    }
}

void drawTrash(QPainter &p, bool open)
{
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xA0, 0xA8, 0xB0));
    p.drawRect(3, 5, 9, 9);
    for (int x : {5, 7, 9})
        p.drawLine(x, 7, x, 12);
    if (open)
        p.drawLine(2, 3, 10, 0);
    else
        p.drawRect(2, 3, 11, 1);
}

void drawFolder(QPainter &p, bool open)
{
    p.setPen(QColor(0x80, 0x60, 0x00));
    p.setBrush(QColor(0xF0, 0xD0, 0x60));
    p.drawRect(1, 3, 5, 2);
    p.drawRect(1, 4, 13, 10);
    if (open) {
        p.setBrush(QColor(0xFF, 0xE8, 0x90));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
    }
}

void drawUpArrow(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x60, 0x00));
    p.drawPolygon(QPolygon({QPoint(8, 5), QPoint(12, 9), QPoint(10, 9), QPoint(10, 12), QPoint(6, 12),
                            QPoint(6, 9), QPoint(4, 9)}));
}

} // namespace

QPixmap TabImage(int image)
{
    QPixmap pixmap = blank(16, 16);
    QPainter p(&pixmap);
    switch (image) {
    case TrayOpen: drawBox(p, true); break;
    case TrayOpenOutline: drawBoxOutline(p, true); break;
    case TrashOpen: drawTrash(p, true); break;
    case FolderOpen: drawFolder(p, true); break;
    case BoxClosed: drawBox(p, false); break;
    case BoxClosedOutline: drawBoxOutline(p, false); break;
    case Trash: drawTrash(p, false); break;
    case Folder: drawFolder(p, false); break;
    case FolderUp:
    case FolderUpPressed:
        drawFolder(p, false);
        drawUpArrow(p);
        if (image == FolderUpPressed) {
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRect(0, 0, 15, 15);
        }
        break;
    case Elbow:
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        p.drawLine(7, 0, 7, 8);
        p.drawLine(7, 8, 15, 8);
        break;
    case CaptureMark:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0x20, 0x20));
        p.drawPolygon(QPolygon({QPoint(4, 4), QPoint(11, 8), QPoint(4, 12)}));
        break;
    default: break;
    }
    return pixmap;
}

QPixmap Tinted(int image, COLORREF colour)
{
    QPixmap pixmap = TabImage(image);
    QPainter p(&pixmap);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor tint = ColorRefToQColor(colour);
    tint.setAlpha(128);
    p.fillRect(pixmap.rect(), tint);
    return pixmap;
}

QPixmap OfType(int type, COLORREF colour, int size)
{
    QPixmap image = type == 1 ? TabImage(Trash) : type == 2 ? TabImage(Folder) : Tinted(BoxClosed, colour);
    if (type != 1 && type != 2) {
        QPainter p(&image);
        p.drawPixmap(0, 0, TabImage(BoxClosedOutline));
    }
    return size == image.width() ? image : image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QPixmap Logo(bool active)
{
    QPixmap pixmap = blank(42, 22);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x30, 0x30, 0x80));
    p.setBrush(active ? QColor(0xFF, 0xE0, 0x80) : QColor(0xE8, 0xE8, 0xF8));
    p.drawRoundedRect(QRectF(0.5, 0.5, 41, 21), 4, 4);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("LINK"));
    return pixmap;
}

QPixmap ArrivalMark()
{
    QPixmap pixmap = blank(22, 22);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF star;
    for (int i = 0; i < 16; ++i) {
        const double r = i % 2 ? 5.0 : 10.5;
        const double a = i * M_PI / 8;
        star << QPointF(11 + r * std::cos(a), 11 + r * std::sin(a));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x20));
    p.drawPolygon(star);
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xE0, 0x00, 0x00));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("UP"));
    return pixmap;
}

QPixmap SortTab(bool active)
{
    QPixmap pixmap = blank(64, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(active ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xD8, 0xD8, 0xD8));
    p.drawPolygon(QPolygon({QPoint(0, 15), QPoint(0, 1), QPoint(55, 1), QPoint(63, 15)}));
    return pixmap;
}

QPixmap DragCursor(Qt::DropAction action, bool several)
{
    QPixmap pixmap = blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygon arrow({QPoint(0, 0), QPoint(0, 15), QPoint(4, 11), QPoint(7, 17), QPoint(9, 16), QPoint(6, 10),
                          QPoint(11, 10)});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
    // The papers: one sheet, or a small stack.
    for (int i = several ? 2 : 0; i >= 0; --i)
        p.drawRect(12 + 2 * i, 14 + 2 * i, 10, 12);
    p.setPen(QPen(action == Qt::IgnoreAction ? Qt::red : Qt::black, 2));
    if (action == Qt::CopyAction) {
        p.drawLine(24, 27, 30, 27);
        p.drawLine(27, 24, 27, 30);
    } else if (action == Qt::IgnoreAction) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(22, 22, 8, 8);
        p.drawLine(23, 29, 29, 23);
    }
    return pixmap;
}

} // namespace BoxImages
