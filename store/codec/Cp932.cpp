/*
 * Answers CP932 questions in-process from a table of all 65536 BMP units, built once by reading
 * every single- and double-byte sequence through iconv. codeOf, byteLength and charClass use that
 * table, while encode and decode go straight to iconv. A table value of 0 means the unit has no
 * code, and codeOf turns that into "?".
 */
#include "store/codec/Cp932.h"

#include "store/codec/Iconv.h"

#include <memory>
#include <vector>

namespace {

const QByteArray kCode = QByteArrayLiteral("CP932");
constexpr std::uint16_t kQuestionMark = 0x3f;

// Bytes 40–7E and 80–FC; 7F is never a trail byte.
bool isTrailByte(int b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

// CP932 code of every BMP unit, built once from iconv's own tables: every
// double-byte pair is read, and where several pairs give one character
// (the NEC and IBM duplicates) the pair that iconv writes for it wins.
const std::vector<std::uint16_t> &codes()
{
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> t(0x10000, 0);
        // Entry 0 stays 0, so a NUL is "no code" in the table; codeOf answers units below 80
        // before looking there.
        for (int b = 0; b < 0x80; ++b)
            t[b] = std::uint16_t(b);
        // Half-width kana: byte A1 is U+FF61, and byte DF is U+FF9F.
        for (int b = 0xa1; b <= 0xdf; ++b)
            t[0xff61 + b - 0xa1] = std::uint16_t(b);
        std::vector<char16_t> duplicates;
        for (int lead = 0x81; lead <= 0xfc; ++lead) {
            if (!Cp932::isLeadByte(std::uint8_t(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xfc; ++trail) {
                if (!isTrailByte(trail))
                    continue;
                const char pair[2] = {char(lead), char(trail)};
                const auto text = Iconv::decodeStrict(kCode, QByteArrayView(pair, 2));
                if (!text || text->size() != 1)
                    continue;
                const char16_t unit = text->at(0).unicode();
                // A nonzero entry means an earlier pair gave this unit already. The later pair
                // overwrites it for now, and the unit is noted for iconv to settle afterwards.
                if (t[unit] != 0)
                    duplicates.push_back(unit);
                t[unit] = std::uint16_t((lead << 8) | trail);
            }
        }
        for (char16_t unit : duplicates) {
            const auto bytes = Iconv::encode(kCode, QStringView(&unit, 1));
            if (bytes && bytes->size() == 2)
                t[unit] = std::uint16_t((std::uint8_t(bytes->at(0)) << 8) | std::uint8_t(bytes->at(1)));
        }
        return t;
    }();
    return table;
}

} // namespace

std::uint16_t Cp932::codeOf(char16_t unit)
{
    if (unit < 0x80)
        return unit;
    const std::uint16_t code = codes()[unit];
    // A unit no sequence reads is written as one "?" byte.
    return code ? code : kQuestionMark;
}

qsizetype Cp932::byteLength(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A pair above the BMP has no table entry and counts as one "?" byte.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++bytes; // one "?" for the pair
            ++i;
            continue;
        }
        bytes += codeOf(unit) > 0xff ? 2 : 1;
    }
    return bytes;
}

int Cp932::charClass(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const std::uint16_t code = codeOf(text[0].unicode());
    if (code <= 0xff) {
        if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || code == '_')
            return Word;
        if (code == ' ')
            return Space;
        if (code == '\t')
            return Tab;
        // Any other single byte, punctuation or half-width kana, is its own class: '.' gives 2E,
        // so a run of the same symbol moves as one word.
        return code;
    }
    // The double-byte classes are ranges of codes. A double-byte code outside them, such as a
    // full-width symbol below 829F, returns itself and is its own class.
    if (code >= 0x829f && code <= 0x82f1)
        return Hiragana;
    if (code >= 0x824f && code <= 0x8258)
        return FullWidthDigit;
    if ((code >= 0x8340 && code <= 0x8396) || code == 0x815b)
        return Katakana;
    // Every code from 889F up counts as Kanji, whatever lies there.
    if (code >= 0x889f)
        return Kanji;
    return code;
}

QByteArray Cp932::encode(QStringView text, bool *complete)
{
    // Where iconv cannot open the code, the result is an empty array.
    return Iconv::encode(kCode, text, complete).value_or(QByteArray());
}

QString Cp932::decode(QByteArrayView bytes)
{
    return Iconv::decode(kCode, bytes).value_or(QString());
}
