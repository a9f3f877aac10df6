/*
 * A small fixed-size close button drawn by hand, flat or framed. A press grabs the mouse; moving
 * while the mouse is grabbed switches the pressed look as the pointer leaves or re-enters the hit
 * rectangle. Release emits clicked, queued, only while it is still pressed. m_bRepaint tells the
 * flat paint to whiten the background once after each state change.
 */
#include "panes/CCloseBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CCloseBtn::CCloseBtn(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("8033"));
    setFixedSize(kSize, kSize);
}

void CCloseBtn::SetFlatStyle(bool flat)
{
    m_bFlat = flat;
    // repaint draws at once rather than waiting for the next update.
    repaint();
}

QRect CCloseBtn::HitRect() const
{
    // Rectangles from two points are inclusive: flat gives 14 by 14 from (1, 1), framed 12 by 12
    // from (2, 2).
    return m_bFlat ? QRect(QPoint(1, 1), QPoint(14, 14)) : QRect(QPoint(2, 2), QPoint(13, 13));
}

void CCloseBtn::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    grabMouse();
    m_bPressed = true;
    m_bRepaint = true;
    repaint();
}

void CCloseBtn::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only while some widget has grabbed the mouse, that is, after a press here.
    if (!mouseGrabber())
        return;
    const bool inside = HitRect().contains(event->position().toPoint());
    // Repaints only when the pointer crosses the hit rectangle's edge.
    if (inside == m_bPressed)
        return;
    m_bPressed = inside;
    m_bRepaint = true;
    repaint();
}

void CCloseBtn::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    releaseMouse();
    // Queued, so handlers run after this release has been handled.
    if (m_bPressed)
        QMetaObject::invokeMethod(this, &CCloseBtn::clicked, Qt::QueuedConnection);
    m_bPressed = false;
    m_bRepaint = true;
    repaint();
}

void CCloseBtn::DrawCross(QPainter &painter, const QRect &box) const
{
    painter.setPen(QPen(Qt::black, m_bFlat ? 2 : 1));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.topRight());
}

void CCloseBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A pressed button shifts the cross one pixel down and right.
    const QPoint shift = m_bPressed ? QPoint(1, 1) : QPoint(0, 0);
    if (m_bFlat) {
        // The first paint leaves what lies behind; a press paints white.
        if (m_bRepaint) {
            painter.fillRect(rect(), Qt::white);
            m_bRepaint = false;
        }
        // The cross sits in a 13 by 13 box inset by 2, that is 9 by 9 from (3, 3).
        DrawCross(painter, QRect(QPoint(1, 1) + shift, QSize(13, 13)).adjusted(2, 2, -2, -2));
        return;
    }
    // The framed style repaints its whole background on every paint.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(QPoint(2, 2), QPoint(13, 13));
    frame.lineWidth = 1;
    frame.state = m_bPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    // The framed cross is 6 by 5 and sits inside the frame drawn at (2, 2).
    DrawCross(painter, QRect(QPoint(5, 5) + shift, QSize(6, 5)));
}
