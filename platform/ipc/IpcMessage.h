#pragma once

#include "common/Messages.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The id of a window that other programs can reach (an endpoint): where the
// Windows programs passed a window handle between processes, they pass this.
using WindowId = quint64;

// One window message as it crosses between processes: the number, the two
// parameters as plain numbers (never addresses) and, for WM_COPYDATA, the
// bytes. A message is posted (no answer) or sent (the receiver answers with
// a result).
struct IpcMessage
{
    enum Kind : quint8 { Post = 1, Send = 2, Reply = 3 };

    Kind kind = Post;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0; // the result in a reply
    WindowId sender = 0;
    QByteArray data;

    // Payloads above this are refused by both sides.
    static constexpr qsizetype kMaxPayload = 4 * 1024 * 1024;
    static constexpr qsizetype kHeaderSize = 4 + 4 + 4 + 8 + 8 + 8 + 4;

    QByteArray encode() const;

    enum class Parse { Complete, NeedMore, Invalid };
    // Takes one message off the front of buffer when it holds a whole one.
    static Parse take(QByteArray &buffer, IpcMessage &out);
};
