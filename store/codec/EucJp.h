#pragma once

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

    // Reads the bytes as iconv does: a sequence that is not valid becomes
    // U+FFFD and the reading goes on at its next byte; a sequence cut off by
    // the end of the bytes becomes one U+FFFD. Where iconv lacks EUC-JP-MS,
    // plain EUC-JP through iconv.
    static QString decode(QByteArrayView bytes);
    // As decode, but nullopt when any sequence is not valid or cut off.
    static std::optional<QString> decodeStrict(QByteArrayView bytes);
};
