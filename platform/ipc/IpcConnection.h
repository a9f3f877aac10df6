#pragma once

#include "platform/ipc/UnixSocket.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// A connection another program made to an endpoint, as the endpoint's event
// loop sees it: what arrives is announced by readyRead, what is written goes
// out as fast as the peer takes it (the rest waits here, never blocking),
// and the end of the connection, by the peer, a failed write or abort, is
// announced once by disconnected.
class IpcConnection : public QObject
{
    Q_OBJECT

public:
    explicit IpcConnection(UnixSocket socket, QObject *parent = nullptr);
    ~IpcConnection() override;

    // What has arrived and not been taken yet.
    QByteArray readAll();
    void write(const QByteArray &bytes);
    // Closes at once; what waits to be sent is dropped.
    void abort();

signals:
    void readyRead();
    void disconnected();

private:
    void onReadable();
    void sendWaiting();

    UnixSocket m_socket;
    QSocketNotifier *m_readable;
    QSocketNotifier *m_writable;
    QByteArray m_received;
    QByteArray m_waiting;
    qsizetype m_sent = 0;
};
