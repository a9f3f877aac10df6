#include "panes/BoxImages.h"

#include "common/ColorConversion.h"
#include "platform/gui/ColorRef.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr COLORREF kBodyGrey = 0xC0C0C0;

// The box: a front face and a lid seen from a little above, in a square of
// side s.
QPainterPath boxShape(qreal s)
{
    QPainterPath path;
    path.addRect(QRectF(s * 0.12, s * 0.38, s * 0.76, s * 0.52));
    path.moveTo(s * 0.12, s * 0.38);
    path.lineTo(s * 0.28, s * 0.14);
    path.lineTo(s * 0.88, s * 0.14);
    path.lineTo(s * 0.88, s * 0.38);
    return path;
}

void drawBody(QPainter &p, qreal s, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(boxShape(s));
}

void drawOutline(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(64, 64, 64), std::max<qreal>(1, s / 16)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(boxShape(s));
    p.drawLine(QPointF(s * 0.12, s * 0.38), QPointF(s * 0.88, s * 0.38));
}

void drawTrashCan(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(64, 64, 64), std::max<qreal>(1, s / 16)));
    p.setBrush(QColor(200, 200, 200));
    QPainterPath can;
    can.moveTo(s * 0.22, s * 0.28);
    can.lineTo(s * 0.78, s * 0.28);
    can.lineTo(s * 0.70, s * 0.92);
    can.lineTo(s * 0.30, s * 0.92);
    can.closeSubpath();
    p.drawPath(can);
    p.drawRect(QRectF(s * 0.16, s * 0.16, s * 0.68, s * 0.10));
    for (const qreal x : {0.40, 0.50, 0.60})
        p.drawLine(QPointF(s * x, s * 0.38), QPointF(s * x, s * 0.82));
}

void drawFolder(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(128, 96, 0), std::max<qreal>(1, s / 16)));
    p.setBrush(QColor(255, 214, 90));
    QPainterPath folder;
    folder.moveTo(s * 0.08, s * 0.24);
    folder.lineTo(s * 0.38, s * 0.24);
    folder.lineTo(s * 0.46, s * 0.34);
    folder.lineTo(s * 0.92, s * 0.34);
    folder.lineTo(s * 0.92, s * 0.84);
    folder.lineTo(s * 0.08, s * 0.84);
    folder.closeSubpath();
    p.drawPath(folder);
}

QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

namespace BoxImages {

QPixmap Pixmap(int image, int size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case Body: drawBody(p, size, ColorRefToQColor(kBodyGrey)); break;
    case Outline: drawOutline(p, size); break;
    case TrashCan: drawTrashCan(p, size); break;
    case Folder: drawFolder(p, size); break;
    default: break;
    }
    return pixmap;
}

QPixmap Tinted(COLORREF tray, int size)
{
    QPixmap pixmap = blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawBody(p, size, ColorRefToQColor(BlendColor(tray, kBodyGrey)));
    drawOutline(p, size);
    return pixmap;
}

QPixmap OfType(int type, COLORREF tray, int size)
{
    if (type == 1)
        return Pixmap(TrashCan, size);
    if (type == 2)
        return Pixmap(Folder, size);
    return Tinted(tray, size);
}

} // namespace BoxImages
