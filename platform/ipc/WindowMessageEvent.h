#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QEvent>

class QObject;

// A window message delivered to a window of this program: posted by its own
// code and worker threads, or handed on by its endpoint when another program
// posted or sent it (then foreign() is true and lParam is only a number).
class WindowMessageEvent : public QEvent
{
public:
    WindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, QByteArray data = {}, bool foreign = false,
                       WindowId sender = 0, qint64 senderPid = 0);

    static QEvent::Type eventType();

    UINT message() const { return m_message; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }
    const QByteArray &data() const { return m_data; }
    bool foreign() const { return m_foreign; }
    WindowId sender() const { return m_sender; }
    // The process the message came from, as the socket's peer credentials
    // name it (this process for its own messages); 0 when unknown.
    qint64 senderPid() const { return m_senderPid; }

    // What a sent message answers.
    LRESULT result() const { return m_result; }
    void setResult(LRESULT result) { m_result = result; }
    // Sent: its sender waits for the answer (SendMessage); else posted.
    bool sent() const { return m_sent; }
    void setSent() { m_sent = true; }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    QByteArray m_data;
    bool m_foreign;
    WindowId m_sender;
    qint64 m_senderPid;
    LRESULT m_result = 0;
    bool m_sent = false;
};

// PostMessage to a window of this process; safe from any thread.
void PostWindowMessage(QObject *target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// SendMessage to a window of this process, from its own thread.
LRESULT SendWindowMessage(QObject *target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
