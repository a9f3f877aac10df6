#pragma once

#include "platform/ipc/IpcMessage.h"
#include "platform/ipc/UnixSocket.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class IpcConnection;
class QSocketNotifier;

// A window that the other programs can find by class and title and send
// messages to. It is a local socket in the runtime folder plus a small record
// of its class, title, pid, visibility and display (DisplayScope): the
// programs of another display of the user do not find it. Only processes of the same user
// get through; messages from them reach the receiver as WindowMessageEvents
// (posted for a posted message, sent for a sent one, whose result is
// answered).
class IpcEndpoint : public QObject
{
    Q_OBJECT

public:
    IpcEndpoint(const QString &windowClass, const QString &title, QObject *receiver, QObject *parent = nullptr);
    ~IpcEndpoint() override;

    // False when the runtime folder or the socket could not be set up; the
    // program then works, but the others cannot find it.
    bool isListening() const;
    WindowId id() const { return m_id; }
    QString windowClass() const { return m_class; }
    QString title() const { return m_title; }

    // Stops being found and reached, at once; the object may go later.
    void unregister();

    void setTitle(const QString &title);
    void setVisible(bool visible);

    // The only message numbers accepted from other programs; everything else
    // they send is dropped (a sent one answers 0). Empty accepts all.
    void setAcceptedMessages(const QSet<UINT> &messages) { m_accepted = messages; }

    // Hands a message of this process to the receiver as if it came
    // through the socket.
    LRESULT deliver(const IpcMessage &message);

    // The endpoint of this process with that id, if any.
    static IpcEndpoint *local(WindowId id);

    static QString socketPath(WindowId id);
    static QString recordPath(WindowId id);

private:
    // Per connection: the bytes not yet parsed, whether their handling is
    // queued, and whether one of its messages is being handled (a handler
    // may run a nested event loop).
    struct Connection
    {
        QByteArray buffer;
        bool queued = false;
        bool busy = false;
        qint64 peerPid = 0;
    };

    void onNewConnection();
    // Stops taking connections for a moment when they cannot be taken (out
    // of descriptors), instead of being called again at once.
    void pauseAccepting();
    // In the socket's own signal: only takes the bytes and queues their
    // handling, so that no handler (and no question it asks) ever runs
    // inside the signal, whose socket a nested event loop may delete.
    void receive(IpcConnection *socket);
    void handle(const std::shared_ptr<Connection> &connection, IpcConnection *socket);
    bool writeRecord();
    LRESULT deliverFrom(const IpcMessage &message, qint64 senderPid);

    const QString m_class;
    QString m_title;
    bool m_visible = false;
    QObject *const m_receiver;
    UnixSocket m_listener;
    QSocketNotifier *m_accepting = nullptr;
    WindowId m_id = 0;
    QSet<UINT> m_accepted;
    QHash<IpcConnection *, std::shared_ptr<Connection>> m_connections;
};
