/*
 * Wraps a connected UnixSocket for an event loop. One notifier reads whatever arrives into
 * m_received and emits readyRead. Another, enabled only while m_waiting holds unsent bytes,
 * resumes sendWaiting, with m_sent marking how much has gone. Both buffers reset once all is sent
 * or on abort, and abort emits disconnected only once because a closed socket returns early.
 */
#include "platform/ipc/IpcConnection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <utility>

IpcConnection::IpcConnection(UnixSocket socket, QObject *parent)
    : QObject(parent)
    , m_socket(std::move(socket))
    , m_readable(new QSocketNotifier(m_socket.descriptor(), QSocketNotifier::Read, this))
    , m_writable(new QSocketNotifier(m_socket.descriptor(), QSocketNotifier::Write, this))
{
    // Writability is watched only while bytes wait; otherwise an idle writable socket would fire
    // on every loop turn.
    m_writable->setEnabled(false);
    connect(m_readable, &QSocketNotifier::activated, this, &IpcConnection::onReadable);
    connect(m_writable, &QSocketNotifier::activated, this, &IpcConnection::sendWaiting);
}

IpcConnection::~IpcConnection()
{
    // The notifiers let go of the descriptor before it is closed.
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
}

QByteArray IpcConnection::readAll()
{
    return std::exchange(m_received, QByteArray());
}

void IpcConnection::write(const QByteArray &bytes)
{
    if (!m_socket.isOpen())
        return;
    m_waiting.append(bytes);
    sendWaiting();
}

void IpcConnection::abort()
{
    if (!m_socket.isOpen())
        return;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    m_socket.close();
    m_waiting.clear();
    m_sent = 0;
    emit disconnected();
}

void IpcConnection::onReadable()
{
    const qsizetype before = m_received.size();
    const UnixSocket::Status status = m_socket.receive(m_received);
    // The bytes that came before the end are announced first.
    const QPointer<IpcConnection> self(this);
    if (m_received.size() > before)
        emit readyRead();
    if (self && status == UnixSocket::Status::Gone)
        abort();
}

void IpcConnection::sendWaiting()
{
    while (m_sent < m_waiting.size()) {
        // Sends from m_sent on. A negative result means a broken connection, which aborts and
        // drops the rest.
        const qint64 sent = m_socket.send(m_waiting.constData() + m_sent, m_waiting.size() - m_sent);
        if (sent < 0) {
            abort();
            return;
        }
        if (sent == 0) {
            // Full: the rest goes once the peer has read some.
            m_writable->setEnabled(true);
            return;
        }
        m_sent += sent;
    }
    m_waiting.clear();
    m_sent = 0;
    m_writable->setEnabled(false);
}
