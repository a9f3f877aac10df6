#pragma once

#include "store/codec/CodeTables.h"
#include "store/codec/StrayBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// A code of one byte a character (windows-1250 to 1258, the iso-8859 codes,
// koi8-r, cp866, dos-874 ...), read and written through its table, taken
// once from iconv: each byte is one character or none, whatever stands
// beside it, so every byte that reads writes back as it was (iconv itself
// joins a letter and the combining mark after it into one character in
// windows-1255 and 1258, and the joined character is written otherwise).
// The Western code (CP1252, "iso-8859-1" and "windows-1252") reads the five
// bytes iconv leaves undefined (81, 8D, 8F, 90, 9D) as the C1 controls of
// the same value, as Windows reads them: it reads every byte, so a paper no
// other code reads opens in it and saves whole.
class SingleByte
{
public:
    // The table of iconv's code; nullptr where the code is not one of one
    // byte a character (or iconv does not know it).
    static const SingleByte *Of(const QByteArray &code);

    // A byte that is no character is a stray; nullopt only for Fail on one.
    std::optional<QString> Read(QByteArrayView bytes, StrayRead strays, StrayTally *tally = nullptr) const;
    // A character outside the table goes to iconv, which writes it as more
    // bytes (a letter and its combining mark) or as "?"; complete: as
    // Iconv::encode's.
    QByteArray Write(QStringView text, bool *complete = nullptr) const;

private:
    template <class Table>
    friend const Table *CodeTables::Of(const QByteArray &code);
    explicit SingleByte(const QByteArray &code) : m_code(code) {}
    bool Fill();

    QByteArray m_code;
    std::array<char16_t, 256> m_units{}; // 0: no character (byte 0 aside)
    QHash<char16_t, std::uint8_t> m_bytes; // the characters above 7F's bytes
    bool m_ascii = true; // bytes below 80 are ASCII
};
