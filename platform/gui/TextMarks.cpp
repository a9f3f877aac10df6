/*
 * Draws line-break and space marks as short line segments. Each segment from polyline stops one
 * pixel before its end point, so segments that follow one another meet without drawing a pixel
 * twice. The return-mark styles centre a glyph of fixed height in the line. The space marks take
 * their width from the caller or from the painter's font.
 */
#include "platform/gui/TextMarks.h"

#include "platform/gui/ColorRef.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace {

// A polyline without its last point, as the editor's marks were drawn.
void polyline(QPainter &p, std::initializer_list<QPoint> points)
{
    // prev points into the initializer list, which lives for the whole call.
    const QPoint *prev = nullptr;
    for (const QPoint &pt : points) {
        if (prev) {
            // A repeated point would make a segment of no length; it is skipped, and prev stays on
            // the earlier, equal point.
            if (*prev == pt)
                continue;
            // Qt draws both ends; stop one pixel short of the end point.
            const QPoint d(pt.x() > prev->x() ? -1 : (pt.x() < prev->x() ? 1 : 0),
                           pt.y() > prev->y() ? -1 : (pt.y() < prev->y() ? 1 : 0));
            // d steps one pixel back toward prev on each axis: from (3, 0) to (3, 8), d is (0,
            // -1), so the line ends at (3, 7).
            p.drawLine(*prev, pt + d);
        }
        prev = &pt;
    }
}

} // namespace

void DrawReturnMark(QPainter &p, int x, int y, int style, int height)
{
    // Every style starts one pixel into the cell.
    const int X = x + 1;
    switch (style) {
    case 0: {
        // Style 0 is 9 pixels tall and centred: with height 15, y0 is y + 3.
        const int y0 = y + (height - 9) / 2;
        polyline(p, {{X + 3, y0}, {X + 3, y0 + 8}, {X, y0 + 5}});
        polyline(p, {{X + 3, y0 + 8}, {X + 6, y0 + 5}});
        break;
    }
    case 1: {
        const int y0 = y + (height - 6) / 2;
        polyline(p, {{X + 5, y0}, {X + 5, y0 + 5}, {X, y0 + 5}});
        polyline(p, {{X + 2, y0 + 4}, {X + 2, y0 + 5}});
        polyline(p, {{X + 3, y0 + 3}, {X + 3, y0 + 5}});
        break;
    }
    case 2: {
        const int y0 = y + (height - 8) / 2;
        polyline(p, {{X + 5, y0}, {X + 5, y0 + 5}});
        polyline(p, {{X + 4, y0 + 5}, {X - 1, y0 + 5}});
        polyline(p, {{X + 1, y0 + 4}, {X + 1, y0 + 7}});
        polyline(p, {{X + 2, y0 + 3}, {X + 2, y0 + 8}});
        break;
    }
    case 3: {
        const int y0 = y + (height - 8) / 2;
        polyline(p, {{X + 7, y0 + 1}, {X + 7, y0 + 4}, {X + 1, y0 + 4}});
        polyline(p, {{X + 3, y0 + 3}, {X + 3, y0 + 6}});
        polyline(p, {{X + 4, y0 + 2}, {X + 4, y0 + 7}});
        // A rectangle outline from (X+1, y0) to (X+9, y0+8), right and
        // bottom edges excluded.
        p.save();
        // NoBrush leaves the inside unfilled; save and restore give the caller back its brush.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(X + 1, y0), QPoint(X + 8, y0 + 7)));
        p.restore();
        break;
    }
    // Styles outside 0..3 draw nothing.
    default:
        break;
    }
}

void DrawSpaceMarks(QPainter &p, int x, int y, int width, int height, BOOL half, COLORREF colour,
                    unsigned count)
{
    // The 1-pixel pen in the given colour is set here and undone by the restore at the end.
    p.save();
    p.setPen(QPen(ColorRefToQColor(colour), 1));
    p.setBrush(Qt::NoBrush);
    // The cup's sides rise to two thirds of the line height: with height 18, h is 12, so a side
    // runs from y + 12 to y + 15.
    const int h = height * 2 / 3;
    for (unsigned i = 0; i < count; ++i) {
        // Each mark's cell starts width pixels after the one before.
        const int left = x + int(i) * width;
        if (half) {
            polyline(p, {{left + 1, y + h}, {left + 1, y + height - 3}, {left + width - 1, y + height - 3},
                         {left + width - 1, y + h}});
        } else {
            // A frame around (3, 2)..(width - 1, height - 3), ends excluded.
            p.drawRect(QRect(QPoint(left + 3, y + 2), QPoint(left + width - 2, y + height - 4)));
        }
    }
    p.restore();
}

void DrawSpaceMark(QPainter &p, int x, int y, int height, BOOL half)
{
    const QFontMetrics fm(p.font());
    // U+3000 is the ideographic (full-width) space, so the mark is as wide as that character in
    // the current font.
    const int w = fm.horizontalAdvance(half ? QChar(u' ') : QChar(u'\u3000'));
    const int h = height * 2 / 3;
    if (half) {
        // The right side's end point is h - 1; stopping one short, that side reaches h, as the
        // left side does.
        polyline(p, {{x + 1, y + h}, {x + 1, y + height - 3}, {x + w - 1, y + height - 3}, {x + w - 1, y + h - 1}});
        return;
    }
    // The frame closes on its start point, so the end that is left out is the first point, which
    // is already drawn.
    polyline(p, {{x + 3, y + 2}, {x + w - 1, y + 2}, {x + w - 1, y + height - 3}, {x + 3, y + height - 3},
                 {x + 3, y + 2}});
}
