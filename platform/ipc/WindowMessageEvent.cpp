/*
 * Wraps window messages as Qt events of one registered type and delivers them to a QObject, either
 * posted through the event queue or sent at once. Both helpers mark the message as local: no data,
 * not foreign, sender 0, and this process's pid.
 */
#include "platform/ipc/WindowMessageEvent.h"

#include <QCoreApplication>

WindowMessageEvent::WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, QByteArray data, bool foreign,
                                       WindowId sender, qint64 senderPid)
    : QEvent(eventType())
    , m_message(message)
    , m_wParam(wParam)
    , m_lParam(lParam)
    , m_data(std::move(data))
    , m_foreign(foreign)
    , m_sender(sender)
    , m_senderPid(senderPid)
{
}

QEvent::Type WindowMessageEvent::eventType()
{
    // Registered on first call and kept in a static, so every event of this class shares one type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam, {}, false, 0,
                                                                   QCoreApplication::applicationPid()));
}

LRESULT SendWindowMessage(QObject *target, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null target gets no delivery and answers 0.
    if (!target)
        return 0;
    WindowMessageEvent event(message, wParam, lParam, {}, false, 0, QCoreApplication::applicationPid());
    // Marked sent before delivery, so the handler knows a caller waits for the result it sets.
    event.setSent();
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}
