/*
 * Serializes IpcMessage as a 40-byte little-endian header followed by the payload. The header
 * holds four marker bytes, kind, number, wParam, lParam, sender and payload length. take parses
 * that framing back from a stream buffer and removes a frame only when it is whole, so callers
 * append arriving bytes and call it until NeedMore.
 */
#include "platform/ipc/IpcMessage.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'O', 'P', 'M'};

template <typename T>
void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

template <typename T>
T get(const char *&p)
{
    const T value = qFromLittleEndian<T>(p);
    p += sizeof(T);
    return value;
}

} // namespace

QByteArray IpcMessage::encode() const
{
    QByteArray out;
    out.reserve(kHeaderSize + data.size());
    out.append(kMagic, 4);
    put<quint32>(out, quint32(kind));
    put<quint32>(out, message);
    put<quint64>(out, wParam);
    put<qint64>(out, lParam);
    put<quint64>(out, sender);
    put<quint32>(out, quint32(data.size()));
    out.append(data);
    return out;
}

IpcMessage::Parse IpcMessage::take(QByteArray &buffer, IpcMessage &out)
{
    // A short buffer is checked against as much of the marker as it holds. An empty buffer or a
    // matching prefix needs more; any mismatch is invalid at once.
    if (buffer.size() < kHeaderSize)
        return std::memcmp(buffer.constData(), kMagic, size_t(qMin<qsizetype>(buffer.size(), 4))) == 0
            ? Parse::NeedMore
            : Parse::Invalid;
    if (std::memcmp(buffer.constData(), kMagic, 4) != 0)
        return Parse::Invalid;
    const char *p = buffer.constData() + 4;
    const quint32 kind = get<quint32>(p);
    if (kind < Post || kind > Reply)
        return Parse::Invalid;
    IpcMessage message;
    message.kind = Kind(kind);
    message.message = get<quint32>(p);
    message.wParam = get<quint64>(p);
    message.lParam = get<qint64>(p);
    message.sender = get<quint64>(p);
    const quint32 size = get<quint32>(p);
    // The length is bounded before waiting for the payload, so a corrupt header never makes a
    // reader buffer gigabytes.
    if (size > quint32(kMaxPayload))
        return Parse::Invalid;
    if (buffer.size() < kHeaderSize + qsizetype(size))
        return Parse::NeedMore;
    message.data = buffer.mid(kHeaderSize, size);
    // For example, a 10-byte payload takes 50 bytes off the front, leaving any following frame in
    // place.
    buffer.remove(0, kHeaderSize + size);
    out = std::move(message);
    return Parse::Complete;
}
