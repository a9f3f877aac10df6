#pragma once

#include "platform/ipc/IpcMessage.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A named shared-memory block of the Windows programs: a private file in the
// runtime folder of the display (DisplayScope), written in one step.
class NamedBlock
{
public:
    static constexpr qint64 kMaxSize = IpcMessage::kMaxPayload;

    static bool write(const QString &name, const QByteArray &data);
    static std::optional<QByteArray> read(const QString &name);
    static bool exists(const QString &name);
    static void remove(const QString &name);

    // A block that holds one window id (8 bytes, little-endian), as
    // "VOPA_DADIDED_MAP" does.
    static bool writeWindowId(const QString &name, WindowId window);
    // The id when the block exists and that window still answers, else 0.
    static WindowId readWindowId(const QString &name);
};
