/*
 * Implements endpoints. The constructor picks a random unused id, listens on the socket named
 * after it, enters itself in a per-process table and writes the JSON record that clients search.
 * Connections from this user become IpcConnections, each paired with a shared Connection that
 * holds its unparsed bytes. receive only buffers bytes and queues handle, which parses frames,
 * delivers them to the receiver as WindowMessageEvents and writes a reply for each sent message.
 * unregister undoes the table entry, record and socket file.
 */
#include "platform/ipc/IpcEndpoint.h"

#include "platform/ipc/DisplayScope.h"
#include "platform/ipc/IpcConnection.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/WindowMessageEvent.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <optional>

#include <unistd.h>

namespace {

QHash<WindowId, IpcEndpoint *> &localEndpoints()
{
    // Holds only listening endpoints: the constructor inserts one after a successful listen and
    // unregister removes it.
    static QHash<WindowId, IpcEndpoint *> endpoints;
    return endpoints;
}

// How long the endpoint stops taking connections that it could not take.
constexpr int kAcceptPauseMs = 100;

QString hexId(WindowId id)
{
    // Zero-padded to 16 lowercase hex digits, so 255 gives "00000000000000ff". File names thus
    // have a fixed width, and readRecord's base-16 parse reverses it.
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

} // namespace

IpcEndpoint::IpcEndpoint(const QString &windowClass, const QString &title, QObject *receiver, QObject *parent)
    : QObject(parent)
    , m_class(windowClass)
    , m_title(title)
    , m_receiver(receiver)
{
    if (RuntimeFolder::path().isEmpty())
        return;
    // 0 is reserved for no window, and an id whose socket file already exists is drawn again.
    do
        m_id = QRandomGenerator::system()->generate64();
    while (m_id == 0 || QFile::exists(socketPath(m_id)));

    m_listener = UnixSocket::listen(socketPath(m_id));
    // On failure m_id stays set, but nothing is registered or written, and isListening reports
    // false.
    if (!m_listener.isOpen())
        return;
    m_accepting = new QSocketNotifier(m_listener.descriptor(), QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &IpcEndpoint::onNewConnection);
    // Registered before the record is written, so a client in this process that finds the record
    // also finds the endpoint locally.
    localEndpoints().insert(m_id, this);
    writeRecord();
}

IpcEndpoint::~IpcEndpoint()
{
    unregister();
}

void IpcEndpoint::unregister()
{
    // After unregister the listener is closed, so a second call, such as the destructor's, returns
    // here.
    if (!isListening())
        return;
    localEndpoints().remove(m_id);
    // The record goes first, so searches stop finding the window before its socket disappears.
    QFile::remove(recordPath(m_id));
    delete m_accepting;
    m_accepting = nullptr;
    m_listener.close();
    QFile::remove(socketPath(m_id));
}

bool IpcEndpoint::isListening() const
{
    return m_listener.isOpen();
}

void IpcEndpoint::setTitle(const QString &title)
{
    // Skipping unchanged values avoids a rewrite, which would also change the record's
    // modification time and its place in FindWindows' order.
    if (title == m_title)
        return;
    m_title = title;
    writeRecord();
}

void IpcEndpoint::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    writeRecord();
}

IpcEndpoint *IpcEndpoint::local(WindowId id)
{
    return localEndpoints().value(id);
}

QString IpcEndpoint::socketPath(WindowId id)
{
    return RuntimeFolder::filePath(QStringLiteral("wnd-") + hexId(id));
}

QString IpcEndpoint::recordPath(WindowId id)
{
    return RuntimeFolder::filePath(QStringLiteral("wnd-") + hexId(id) + QStringLiteral(".rec"));
}

bool IpcEndpoint::writeRecord()
{
    if (!isListening())
        return false;
    const QJsonObject record{
        {QStringLiteral("id"), hexId(m_id)},
        {QStringLiteral("class"), m_class},
        {QStringLiteral("title"), m_title},
        {QStringLiteral("pid"), qint64(::getpid())},
        {QStringLiteral("visible"), m_visible},
        {QStringLiteral("display"), DisplayScope::key()},
    };
    return RuntimeFolder::writePrivateFile(recordPath(m_id), QJsonDocument(record).toJson(QJsonDocument::Compact));
}

LRESULT IpcEndpoint::deliver(const IpcMessage &message)
{
    // A message from this process carries this process's own pid as the sender pid.
    return deliverFrom(message, QCoreApplication::applicationPid());
}

LRESULT IpcEndpoint::deliverFrom(const IpcMessage &message, qint64 senderPid)
{
    // With no receiver, every message yields 0.
    if (!m_receiver)
        return 0;
    if (message.kind == IpcMessage::Post) {
        // A posted message becomes a heap event that Qt's queue owns and delivers later. A sent
        // one is a stack event dispatched now, and its result is read after the handler returns.
        QCoreApplication::postEvent(m_receiver, new WindowMessageEvent(message.message, message.wParam,
                                                                       message.lParam, message.data, true,
                                                                       message.sender, senderPid));
        return 0;
    }
    WindowMessageEvent event(message.message, message.wParam, message.lParam, message.data, true, message.sender,
                             senderPid);
    event.setSent();
    QCoreApplication::sendEvent(m_receiver, &event);
    return event.result();
}

void IpcEndpoint::onNewConnection()
{
    // One connection per turn of the event loop: the messages of the
    // connections that came earlier are handed on first.
    UnixSocket accepted;
    // Gone pauses the notifier; any other non-Ok status simply waits for the next activation.
    const UnixSocket::Status status = m_listener.accept(accepted);
    if (status == UnixSocket::Status::Gone)
        pauseAccepting();
    if (status != UnixSocket::Status::Ok)
        return;
    // The peer's pid goes into every event delivered from this connection.
    const std::optional<qint64> peer = accepted.sameUserPeer();
    if (!peer)
        return; // another user's connection closes unread
    auto *socket = new IpcConnection(std::move(accepted), this);
    auto connection = std::make_shared<Connection>();
    connection->peerPid = *peer;
    m_connections.insert(socket, connection);
    // The map entry lives as long as the IpcConnection, which disconnected deletes later. A queued
    // handle still keeps the Connection through its own shared_ptr.
    connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
    connect(socket, &IpcConnection::readyRead, this, [this, socket] { receive(socket); });
    connect(socket, &IpcConnection::disconnected, socket, &QObject::deleteLater);
}

void IpcEndpoint::pauseAccepting()
{
    m_accepting->setEnabled(false);
    // The timer uses the notifier as context, so it never fires after unregister has deleted the
    // notifier.
    QTimer::singleShot(kAcceptPauseMs, m_accepting, [notifier = m_accepting] { notifier->setEnabled(true); });
}

void IpcEndpoint::receive(IpcConnection *socket)
{
    const std::shared_ptr<Connection> connection = m_connections.value(socket);
    if (!connection)
        return;
    connection->buffer.append(socket->readAll());
    if (connection->queued || connection->busy)
        return; // the handling to come, or the one running, takes these bytes too
    connection->queued = true;
    // The QPointer goes null if the connection is deleted before handle runs. Its buffer is still
    // parsed, but no replies are written.
    QMetaObject::invokeMethod(
        this, [this, connection, guard = QPointer<IpcConnection>(socket)] { handle(connection, guard); },
        Qt::QueuedConnection);
}

void IpcEndpoint::handle(const std::shared_ptr<Connection> &connection, IpcConnection *socketIn)
{
    connection->queued = false;
    // A nested event loop inside a handler may run a queued handle, which returns here; the outer
    // loop's next take picks up the new bytes.
    if (connection->busy)
        return;
    // The socket may go while a handler runs (its sender gave up); what it
    // sent is handled all the same, only no answer goes back.
    const QPointer<IpcConnection> socket(socketIn);
    const QPointer<IpcEndpoint> self(this);
    connection->busy = true;
    for (;;) {
        IpcMessage message;
        const IpcMessage::Parse parse = IpcMessage::take(connection->buffer, message);
        if (parse == IpcMessage::Parse::NeedMore)
            break;
        // A bad frame or a stray reply leaves the rest of the stream unparseable, so the buffer is
        // dropped and the connection closed.
        if (parse == IpcMessage::Parse::Invalid || message.kind == IpcMessage::Reply) {
            connection->buffer.clear();
            if (socket)
                socket->abort();
            break;
        }
        // A filtered-out message that was sent is still answered, with 0.
        const bool accepted = m_accepted.isEmpty() || m_accepted.contains(message.message);
        const LRESULT result = accepted ? deliverFrom(message, connection->peerPid) : 0;
        if (!self)
            return; // the handler tore the endpoint down
        if (message.kind == IpcMessage::Send && socket) {
            IpcMessage reply;
            reply.kind = IpcMessage::Reply;
            reply.message = message.message;
            reply.lParam = result;
            // The reply names this window as sender and carries the handler's result in lParam.
            reply.sender = m_id;
            socket->write(reply.encode());
        }
    }
    // Cleared only once the buffer holds no whole frame, so bytes that arrived during handling
    // were parsed by this loop.
    connection->busy = false;
}
