#pragma once

#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reading of EUC-JP with the Microsoft characters (the NEC and IBM rows and
// the user-defined area), as iconv's "EUC-JP-MS" reads it, through tables
// taken once from iconv itself: iconv's own loop took most of the time of
// every reading of an EUC-JP or ISO-2022-JP paper.
class EucJp
{
public:
    // iconv's name of the code, which writing goes through.
    static inline const QByteArray kIconvCode = QByteArrayLiteral("EUC-JP-MS");

    // Reads the bytes as iconv does: a sequence that is not valid is a stray
    // (Replace: U+FFFD, and the reading goes on at its next byte); a
    // sequence cut off by the end of the bytes one stray (Replace: one
    // U+FFFD) or the marks of its bytes. Where iconv lacks EUC-JP-MS, plain
    // EUC-JP through iconv. nullopt only for Fail on a stray.
    static std::optional<QString> read(QByteArrayView bytes, StrayRead strays, StrayTally *tally = nullptr);
    static QString decode(QByteArrayView bytes) { return read(bytes, StrayRead::Replace).value_or(QString()); }
    // As decode, but nullopt when any sequence is not valid or cut off.
    static std::optional<QString> decodeStrict(QByteArrayView bytes) { return read(bytes, StrayRead::Fail); }
    // The character of one whole sequence (a C1 control, a pair, 8E and a
    // kana, 8F and a pair); 0 where the sequence is none.
    static char16_t character(QByteArrayView sequence);
};
