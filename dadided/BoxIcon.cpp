/*
 * Reads nothing and keeps no state: it draws one 32 by 32 box icon, or the trash icon, onto a
 * painter the caller owns, at the given top-left corner. The painter's state is saved on entry and
 * restored on both ways out, so the caller's pen, brush and render hints come back unchanged.
 */
#include "dadided/BoxIcon.h"

#include "platform/gui/ColorRef.h"

#include <QPainter>
#include <QPolygon>

namespace {

// COLORREF(-1) is the all-ones value. It is tested before any tinting, so it never reaches
// blendHalf.
constexpr COLORREF kTrash = COLORREF(-1);

// Each channel is averaged separately, and alpha is left at its opaque default. For example, grey
// (224,224,224) with blue (0,0,255) gives (112,112,239).
QColor blendHalf(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void drawTrash(QPainter &painter, int x, int y)
{
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(x + 6, y + 3, 20, 3);
    painter.drawRect(x + 13, y + 1, 6, 2);
    painter.drawPolygon(QPolygon({QPoint(x + 8, y + 7), QPoint(x + 24, y + 7), QPoint(x + 22, y + 30),
                                  QPoint(x + 10, y + 30)}));
    // Three ribs, at x+12, x+16 and x+20, each from y+10 down to y+27 inside the can.
    for (int line = 12; line <= 20; line += 4)
        painter.drawLine(x + line, y + 10, x + line, y + 27);
}

} // namespace

void DrawBoxIcon(QPainter &painter, COLORREF color, int x, int y)
{
    painter.save();
    // With antialiasing off, the one-pixel outlines land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (color == kTrash) {
        drawTrash(painter, x, y);
        // The state is restored before the early return as well.
        painter.restore();
        return;
    }
    const QColor body = blendHalf(QColor(224, 224, 224), ColorRefToQColor(color));
    // The open box: its front and its lid seen from above.
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRect(x + 3, y + 12, 26, 17);
    // lighter(125) makes the lid a quarter brighter than the front, so the two faces stay apart.
    painter.setBrush(body.lighter(125));
    painter.drawPolygon(QPolygon({QPoint(x + 3, y + 12), QPoint(x + 9, y + 5), QPoint(x + 23, y + 5),
                                  QPoint(x + 29, y + 12)}));
    // The outline pass comes after both fills and uses no brush, so it only draws lines over the
    // same front and lid shapes.
    painter.setPen(QPen(QColor(48, 48, 48), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(x + 3, y + 12, 26, 17);
    painter.drawPolyline(QPolygon({QPoint(x + 3, y + 12), QPoint(x + 9, y + 5), QPoint(x + 23, y + 5),
                                   QPoint(x + 29, y + 12)}));
    painter.restore();
}
