/*
 * Tracks which placement of the main window belongs to the user. An event filter on the window
 * turns moves, resizes, state changes and paints into flags that decide whether a new geometry
 * replaces the stored one. The filter ignores everything until Shown gives it a stored placement.
 * Rect and Zoom then report what to save.
 */
#include "app/frame/UserPlacement.h"

#include "platform/gui/UserMoveWatch.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

UserPlacement::UserPlacement(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_watch(new UserMoveWatch(window))
{
    // The filter only watches: it hands every event on unchanged.
    window->installEventFilter(this);
}

void UserPlacement::Shown(const QRect &stored, int zoom)
{
    m_stored = stored;
    m_zoom = zoom;
    m_mapping = true;
    m_settling = true;
    m_settled = QRect();
    m_unaskedMaximize = false;
}

void UserPlacement::Asked(const QRect &placement)
{
    // Before Shown there is nothing stored, and Rect returns the normal geometry it is given.
    if (m_stored)
        m_stored = placement;
}

QRect UserPlacement::Rect(const QRect &normal) const
{
    return m_stored.value_or(normal);
}

int UserPlacement::Zoom(bool maximized) const
{
    if (!maximized)
        return 0;
    // A maximise during mapping, while the settings' zoom was 0, keeps zoom 0. Any other maximised
    // state stores 1.
    return m_unaskedMaximize ? m_zoom : 1;
}

bool UserPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_stored) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            GeometryChanged();
            break;
        case QEvent::WindowStateChange:
            StateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState(), m_window->windowState());
            break;
        case QEvent::Paint:
            Painted();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void UserPlacement::GeometryChanged()
{
    // A maximised, minimised or full-screen geometry is not the normal placement, so it is not
    // even recorded as settled.
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const QRect now = m_window->geometry();
    // Comparing with the last geometry heard means a repeated event with the same rect is not
    // taken as a user move.
    const bool moved = now != m_settled;
    m_settled = now;
    if (!m_settling && moved && m_watch->UserMoving())
        m_stored = now;
}

void UserPlacement::StateChanged(Qt::WindowStates old, Qt::WindowStates now)
{
    const bool maximized = now & Qt::WindowMaximized;
    if (maximized != bool(old & Qt::WindowMaximized))
        m_unaskedMaximize = maximized && m_mapping && m_zoom == 0;
    // Any state change means the next geometries belong to the window manager until it paints.
    m_settling = true;
}

void UserPlacement::Painted()
{
    m_mapping = false;
    if (!m_settling)
        return;
    // The window manager's geometry for a change comes with the paint it
    // brings, some of it just after: what is queued now is still its.
    QTimer::singleShot(0, this, [this] { m_settling = false; });
}
