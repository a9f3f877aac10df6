#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Conversions between UTF-16 text and the bytes of one iconv code. Nothing is
// ever dropped silently: a character the code cannot hold is written as "?",
// and a byte sequence that is not valid in the code is read as U+FFFD, one
// for each byte that could not be read.
class Iconv
{
public:
    // Whether iconv can convert between UTF-16 and code in both directions.
    static bool knows(const QByteArray &code);

    // nullopt only when iconv does not know the code. complete, when given,
    // tells whether every character was written as itself (no "?" for it).
    static std::optional<QByteArray> encode(const QByteArray &code, QStringView text, bool *complete = nullptr);
    static std::optional<QString> decode(const QByteArray &code, QByteArrayView bytes);
    // As decode, but nullopt also when any byte sequence is invalid.
    static std::optional<QString> decodeStrict(const QByteArray &code, QByteArrayView bytes);
};
