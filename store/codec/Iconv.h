#pragma once

#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Conversions between UTF-16 text and the bytes of one iconv code. Nothing is
// ever dropped silently: a character the code cannot hold is written as "?",
// and a byte sequence that is not valid in the code is read as U+FFFD or the
// marks of its bytes. A reading ends with iconv's last call, which gives the
// letter a code holds back in case a combining mark follows (windows-1255,
// windows-1258).
class Iconv
{
public:
    // Whether iconv can convert between UTF-16 and code in both directions.
    static bool knows(const QByteArray &code);

    // nullopt only when iconv does not know the code. complete, when given,
    // tells whether every character was written as itself (no "?" for it).
    static std::optional<QByteArray> encode(const QByteArray &code, QStringView text, bool *complete = nullptr);
    // A stray byte and a sequence cut off by the end read as strays says
    // (Replace: one U+FFFD for each stray and one for the cut sequence);
    // nullopt when iconv does not know the code, or for Fail on a stray.
    static std::optional<QString> read(const QByteArray &code, QByteArrayView bytes, StrayRead strays,
                                       StrayTally *tally = nullptr);
    static std::optional<QString> decode(const QByteArray &code, QByteArrayView bytes)
    {
        return read(code, bytes, StrayRead::Replace);
    }
    // As decode, but nullopt also when any byte sequence is invalid.
    static std::optional<QString> decodeStrict(const QByteArray &code, QByteArrayView bytes)
    {
        return read(code, bytes, StrayRead::Fail);
    }
};
