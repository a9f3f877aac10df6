#pragma once

#include "store/CTagSet.h"

#include <QWidget>

// One tag on the desktop: a small note with the paper's title. It can be
// dragged to another place, which the tag record keeps; a double click opens
// the paper in the main program.
class CTagNote : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{140, 36};

    explicit CTagNote(const CTagSet::TAGDATA &tag);

    const CTagSet::TAGDATA &Tag() const { return m_tag; }
    void SetTag(const CTagSet::TAGDATA &tag);
    QString Title() const;
    QString PaperPath() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    CTagSet::TAGDATA m_tag;
    QPoint m_dragOffset;
    bool m_moved = false;
};
