/*
 * Watches every event of the application through an event filter that watch() installs and stop()
 * removes. It sets seen for mouse presses on widgets and for focus gained by mouse, Tab, Backtab
 * or shortcut, and it never consumes an event.
 */
#include "platform/gui/UserFocusWatch.h"

#include <QCoreApplication>
#include <QFocusEvent>

void UserFocusWatch::watch()
{
    // Each watch() starts a fresh period: a second call clears seen but installs no second filter.
    m_seen = false;
    if (!m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_watching = true;
}

void UserFocusWatch::stop()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}

bool UserFocusWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::MouseButtonPress)
        m_seen = true;
    if (event->type() == QEvent::FocusIn) {
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_seen = true;
            break;
        default:
            break;
        }
    }
    return false;
}
