#pragma once

#include "store/codec/StrayBytes.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reading of UTF-8. A U+FEFF at the start is text: whoever reads a
// signature takes it off before. Only strict UTF-8 is clean: a stray or
// cut-off sequence, an overlong form or a surrogate is no character.
class Utf8
{
public:
    // nullopt only for Fail on bytes that are not clean. Replace gives
    // U+FFFD where Qt's decoder gives them (for a sequence cut off by the end
    // too, which was once left out and lost at the next save); Mark gives
    // every byte of a sequence that is no character its mark.
    static std::optional<QString> read(QByteArrayView bytes, StrayRead strays, StrayTally *tally = nullptr);
};
