/*
 * Implements the client side of the window-message scheme. Lookup reads the JSON records that
 * endpoints leave in the runtime folder and filters them by class, title and display. A record
 * then counts as live only when its window is in this process or its socket takes a connection;
 * the record and socket of a dead process are removed along the way. deliver hands a message
 * straight to a local endpoint, or writes its encoding to the socket and, for a sent message,
 * waits for the reply frame. Nothing is cached between calls, so every query rereads the files.
 */
#include "platform/ipc/IpcClient.h"

#include "common/FolderFiles.h"
#include "platform/ipc/DisplayScope.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/UnixSocket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <poll.h>

namespace {

// Connecting and writing have their own short limits; the send time-out only bounds the wait for
// the reply.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 3000;
constexpr int kDefaultSendTimeoutMs = 5000;
// Records are small compact JSON, so a larger file is not read and the record is rejected.
constexpr qint64 kMaxRecordSize = 4096;

// The fields of one record as IpcEndpoint::writeRecord stores them.
struct Record
{
    WindowId id = 0;
    QString windowClass;
    QString title;
    qint64 pid = 0;
    bool visible = false;
    QString display; // DisplayScope's key; empty on no display
};

std::optional<Record> readRecord(const QString &path)
{
    const std::optional<QByteArray> bytes = RuntimeFolder::readSmallFile(path, kMaxRecordSize);
    if (!bytes)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(*bytes).object();
    bool ok = false;
    Record record;
    // The id is stored as 16 hex digits, so "00000000000000ff" gives 255. A missing or non-hex id,
    // or 0, rejects the whole record, so 0 never names a window.
    record.id = object.value(QStringLiteral("id")).toString().toULongLong(&ok, 16);
    if (!ok || record.id == 0)
        return std::nullopt;
    record.windowClass = object.value(QStringLiteral("class")).toString();
    record.title = object.value(QStringLiteral("title")).toString();
    // Missing fields fall back to defaults: pid 0, which processGone treats as gone, visible false
    // and empty strings.
    record.pid = object.value(QStringLiteral("pid")).toInteger();
    record.visible = object.value(QStringLiteral("visible")).toBool();
    record.display = object.value(QStringLiteral("display")).toString();
    return record;
}

std::optional<Record> recordOf(WindowId window)
{
    if (window == 0)
        return std::nullopt;
    return readRecord(IpcEndpoint::recordPath(window));
}

bool processGone(qint64 pid)
{
    // Signal 0 only probes the process. Only ESRCH counts as gone; any other failure, such as
    // EPERM, counts as alive. A pid of 0 or less is always gone.
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

// A record left behind by a program that ended without removing it.
void removeStale(const Record &record)
{
    // Only a record whose process is gone is removed, together with its socket file; otherwise
    // both stay even though the socket refused.
    if (!processGone(record.pid))
        return;
    QFile::remove(IpcEndpoint::recordPath(record.id));
    QFile::remove(IpcEndpoint::socketPath(record.id));
}

UnixSocket connectTo(WindowId window)
{
    const QString path = IpcEndpoint::socketPath(window);
    // An empty path, meaning no usable runtime folder, gives a closed socket without any attempt
    // to connect.
    return path.isEmpty() ? UnixSocket() : UnixSocket::connect(path, kConnectTimeoutMs);
}

bool answers(const Record &record)
{
    // A window of this process answers without a connection. A remote one answers when its socket
    // takes a connection within kConnectTimeoutMs.
    if (IpcEndpoint::local(record.id) || connectTo(record.id).isOpen())
        return true;
    removeStale(record);
    return false;
}

// The receiver's reply to a sent message; none when the connection ended or
// the time ran out first.
std::optional<LRESULT> awaitReply(UnixSocket &socket, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray buffer;
    for (;;) {
        IpcMessage reply;
        // The buffer is parsed before each read, so bytes that came with a closing peer still
        // count. A reply split in two gives NeedMore first, and the loop then waits for the rest.
        const IpcMessage::Parse parse = IpcMessage::take(buffer, reply);
        if (parse == IpcMessage::Parse::Complete && reply.kind == IpcMessage::Reply)
            return reply.lParam;
        // An invalid frame, a complete message that is not a reply, or a closed socket holding
        // only part of a frame ends the wait with none.
        if (parse != IpcMessage::Parse::NeedMore || !socket.isOpen())
            return std::nullopt;
        // The time left shrinks each round: with timeoutMs 5000 and 4800 ms spent, the next wait
        // is at most 200 ms.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !socket.waitFor(POLLIN, int(left)))
            return std::nullopt;
        // What came before the receiver closed still counts.
        if (socket.receive(buffer) == UnixSocket::Status::Gone)
            socket.close();
    }
}

std::optional<LRESULT> deliver(WindowId window, const IpcMessage &message, int timeoutMs)
{
    // An oversized payload is refused before connecting, the same limit take enforces on the
    // receiving side.
    if (message.data.size() > IpcMessage::kMaxPayload)
        return std::nullopt;
    // A window of this process gets the message synchronously. For a posted message, the local
    // deliver queues an event and returns 0.
    if (IpcEndpoint *local = IpcEndpoint::local(window))
        return local->deliver(message);

    UnixSocket socket = connectTo(window);
    if (!socket.isOpen() || !socket.sendAll(message.encode(), kWriteTimeoutMs))
        return std::nullopt;
    // A posted message counts as delivered once its bytes are written; no reply is read.
    if (message.kind == IpcMessage::Post)
        return 0;
    return awaitReply(socket, timeoutMs);
}

IpcMessage makeMessage(IpcMessage::Kind kind, UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data)
{
    IpcMessage m;
    m.kind = kind;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.data = data;
    return m;
}

// The records that name a matching window of a display this program meets,
// the most recently registered first, live or not.
QList<Record> matchingRecords(const QString &windowClass, const QString &title)
{
    const QString folder = RuntimeFolder::path();
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QFileInfoList entries;
    // Only names starting "wnd-" and ending ".rec" are listed, so the suffix-less socket files are
    // skipped.
    for (const QString &name : FolderFiles(folder, u"wnd-", u".rec"))
        entries.append(QFileInfo(dir.filePath(name)));
    // Newest modification time first, with ties kept in listing order. Each title or visibility
    // change rewrites a record, which moves that window ahead.
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QList<Record> matching;
    for (const QFileInfo &entry : entries) {
        const std::optional<Record> record = readRecord(entry.filePath());
        if (!record)
            continue;
        // A null class or title skips that test, while an empty non-null string must match
        // exactly.
        if (!windowClass.isNull() && record->windowClass != windowClass)
            continue;
        if (!title.isNull() && record->title != title)
            continue;
        // Records of another display are left out here, whether or not their windows answer.
        if (!DisplayScope::meets(record->display))
            continue;
        matching.append(*record);
    }
    return matching;
}

} // namespace

QList<WindowId> FindWindows(const QString &windowClass, const QString &title)
{
    QList<WindowId> found;
    // Each match is probed in turn, so dead records are cleaned up on the way. Order is kept, so
    // the first id found is the newest.
    for (const Record &record : matchingRecords(windowClass, title)) {
        if (answers(record))
            found.append(record.id);
    }
    return found;
}

bool AnyWindowRecord(const QString &windowClass, const QString &title)
{
    // Nothing is probed and no stale record is removed here.
    return !matchingRecords(windowClass, title).isEmpty();
}

WindowId FindWindow(const QString &windowClass, const QString &title)
{
    const QList<WindowId> windows = FindWindows(windowClass, title);
    return windows.isEmpty() ? 0 : windows.first();
}

WindowId WaitForWindow(const QString &windowClass, const QString &title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Each round rereads the folder and probes again. The clock is checked only after a failed
        // search, so a window found at the last moment still counts.
        if (const WindowId window = FindWindow(windowClass, title))
            return window;
        if (clock.elapsed() >= timeoutMs)
            return 0;
        // Polls every 50 ms.
        QThread::msleep(50);
    }
}

bool IsWindow(WindowId window)
{
    const std::optional<Record> record = recordOf(window);
    return record && answers(*record);
}

bool IsWindowVisible(WindowId window)
{
    const std::optional<Record> record = recordOf(window);
    // A hidden window gives false without being probed, so its record is not cleaned up here.
    return record && record->visible && answers(*record);
}

// The title and class getters only read the record, so they still return values for a gone window
// whose record remains.
QString GetWindowTitle(WindowId window)
{
    const std::optional<Record> record = recordOf(window);
    return record ? record->title : QString();
}

QString GetWindowClass(WindowId window)
{
    const std::optional<Record> record = recordOf(window);
    return record ? record->windowClass : QString();
}

qint64 GetWindowProcessId(WindowId window)
{
    const std::optional<Record> record = recordOf(window);
    return record && answers(*record) ? record->pid : 0;
}

bool PostMessage(WindowId window, UINT message, WPARAM wParam, LPARAM lParam, const QByteArray &data)
{
    // 0 is never a window. The write of a posted message is bounded by kWriteTimeoutMs.
    return window != 0
        && deliver(window, makeMessage(IpcMessage::Post, message, wParam, lParam, data), kWriteTimeoutMs).has_value();
}

std::optional<LRESULT> SendMessageTimeout(WindowId window, UINT message, WPARAM wParam, LPARAM lParam,
                                          int timeoutMs, const QByteArray &data)
{
    if (window == 0)
        return std::nullopt;
    return deliver(window, makeMessage(IpcMessage::Send, message, wParam, lParam, data), timeoutMs);
}

LRESULT SendMessage(WindowId window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A time-out and a real result of 0 both come back as 0.
    return SendMessageTimeout(window, message, wParam, lParam, kDefaultSendTimeoutMs).value_or(0);
}

std::optional<LRESULT> SendCopyData(WindowId window, WindowId sender, quint64 dwData, const QByteArray &data,
                                    int timeoutMs)
{
    // The sending window travels both as wParam and as the frame's sender field, and dwData
    // travels as lParam.
    IpcMessage m = makeMessage(IpcMessage::Send, WM_COPYDATA, sender, LPARAM(dwData), data);
    m.sender = sender;
    if (window == 0)
        return std::nullopt;
    return deliver(window, m, timeoutMs);
}
