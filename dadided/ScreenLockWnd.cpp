/*
 * A frameless tool window laid over a given rectangle, shown without taking focus, that paints
 * nothing and closes at a left click.
 */
#include "dadided/ScreenLockWnd.h"

#include <QMouseEvent>

ScreenLockWnd::ScreenLockWnd(const QRect &cover)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ScreenLockWnd"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // With this attribute, closing on a click also deletes the widget.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setGeometry(cover);
}

void ScreenLockWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        close();
}

void ScreenLockWnd::paintEvent(QPaintEvent *)
{
}
