#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

class CFileSet;
class QPainter;

// The importance label's name in a frame of its colour, as the strips, the
// slider and the paper index draw it beside a paper's title.
class LabelBadge
{
public:
    // The badge of label (nothing for label 0 or less) with its frame's
    // top-left at origin; the width it takes, 0 when none was drawn.
    static int Draw(QPainter &painter, QPoint origin, CFileSet &files, int label, const QFont &font,
                    bool whiteFill);
    // A name in its frame, in color; the name's width.
    static int DrawName(QPainter &painter, QPoint origin, const QString &name, const QColor &color, const QFont &font,
                        bool whiteFill);
    // The frame around a name of that size: the name stands 3 right and 2
    // down of the frame's corner, with 2 to spare right and below.
    static QSize FrameSize(QSize text) { return text + QSize(5, 5); }
};
