#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The platform's detector of character codes (uchardet), in the place the
// Windows multi-language service had. It proposes at most one candidate, with
// full confidence.
class CharsetDetector
{
public:
    // The detector's name for the bytes' code ("SHIFT_JIS", "WINDOWS-1252"),
    // empty when it proposes none; nullopt when the detector failed to run.
    static std::optional<QByteArray> detect(QByteArrayView bytes);
};
