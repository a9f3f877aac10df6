#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// The ANSI code page of the programs: CP932 (Shift_JIS with the Microsoft
// extensions), whatever the process locale. What the programs ask of it:
// byte lengths, lead and kana bytes, and the character classes of the
// editor's word moves.
class Cp932
{
public:
    // Word classes of the editor.
    enum CharClass : int {
        Hiragana = 1001,
        Katakana = 1002,
        Kanji = 1003,
        FullWidthDigit = 1004,
        Word = 1006,  // single-byte letters, digits and "_"
        Space = 1007, // " "
        Tab = 1009,
    };

    static bool isLeadByte(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc); }
    static bool isKanaByte(std::uint8_t byte) { return byte >= 0xa1 && byte <= 0xdf; }

    // The CP932 code of one UTF-16 unit: below 0x100 a single byte, else the
    // two bytes (lead byte high); "?" (0x3f) for a unit the code page lacks.
    static std::uint16_t codeOf(char16_t unit);
    // Whether the unit takes two bytes in CP932.
    static bool isDoubleByte(char16_t unit) { return codeOf(unit) > 0xff; }
    // Bytes the text takes in CP932; a character the code page lacks is one
    // "?" (a surrogate pair included).
    static qsizetype byteLength(QStringView text);
    // The word class of the character at the start of text (0 for none).
    static int charClass(QStringView text);

    // complete: as Iconv::encode's.
    static QByteArray encode(QStringView text, bool *complete = nullptr);
    static QString decode(QByteArrayView bytes);
};
