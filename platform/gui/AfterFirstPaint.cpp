/*
 * Runs the work at most once, from whichever comes first: a queued call after the window's first
 * paint, or the single-shot fallback timer. The object is a child of the window and deletes itself
 * after the work runs.
 */
#include "platform/gui/AfterFirstPaint.h"

#include <QEvent>

void AfterFirstPaint::Run(QWidget *window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work)
    : QObject(window)
    , m_window(window)
    , m_work(std::move(work))
{
    window->installEventFilter(this);
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &AfterFirstPaint::finish);
    m_fallback.start(kFallbackMs);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        QMetaObject::invokeMethod(this, &AfterFirstPaint::finish, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void AfterFirstPaint::finish()
{
    // Later paints, or the timer after a paint, queue finish again; the emptied work turns those
    // calls into no-ops.
    if (!m_work)
        return;
    m_fallback.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    // Taken first: the work may end the program or delete the window.
    const std::function<void()> work = std::exchange(m_work, nullptr);
    deleteLater();
    work();
}
