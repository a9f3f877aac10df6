/*
 * Draws an importance label as its name inside a rectangle in the label's colour, optionally
 * filled white. The painter's state is saved and restored, so callers keep their own pen, brush
 * and font.
 */
#include "panes/LabelBadge.h"

#include "platform/gui/ColorRef.h"
#include "store/CFileSet.h"

#include <QFontMetrics>
#include <QPainter>

int LabelBadge::Draw(QPainter &painter, QPoint origin, CFileSet &files, int label, const QFont &font, bool whiteFill)
{
    // Label numbers of 0 or less draw nothing and take no width.
    if (label <= 0)
        return 0;
    return DrawName(painter, origin, files.GetLabelName(label), ColorRefToQColor(files.GetLabelData(label).Color), font,
                    whiteFill);
}

int LabelBadge::DrawName(QPainter &painter, QPoint origin, const QString &name, const QColor &color, const QFont &font,
                         bool whiteFill)
{
    const QFontMetrics metrics(font);
    const QSize text(metrics.horizontalAdvance(name), metrics.height());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.setBrush(whiteFill ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    // drawRect with a pen covers one pixel more each way, so one is taken off; text of 40 by 14
    // gives a 45 by 19 frame.
    painter.drawRect(QRect(origin, FrameSize(text) - QSize(1, 1)));
    painter.drawText(QRect(origin + QPoint(3, 2), text), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    painter.restore();
    // Returns the text width, not the frame width: the 5 pixels of frame are the caller's to add.
    return text.width();
}
