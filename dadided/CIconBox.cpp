/*
 * A frameless, always-on-top tool window with the style's information icon beside the pointer;
 * Create places, shows and times it, and the timer's first tick closes it and emits iconClosed.
 */
#include "dadided/CIconBox.h"

#include "platform/gui/ScreenFit.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QTimerEvent>

CIconBox::CIconBox()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // Showing the box leaves activation with the window the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CIconBox::Create()
{
    // Beside the pointer, whole on the screen at its edges.
    ScreenFit::Place(this, QCursor::pos() + QPoint(30, 30), QSize(40, 40));
    m_timer.start(kShowMs, this);
    show();
}

void CIconBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Icon 159: the program's information icon.
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    painter.drawPixmap(3, 3, icon.pixmap(32));
}

void CIconBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    // QBasicTimer repeats until stopped; stopping it first makes the box close and signal once.
    m_timer.stop();
    close();
    emit iconClosed();
}
