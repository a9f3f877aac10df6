/*
 * Decodes and encodes the Western single-byte code through tables built once from iconv: a
 * 256-entry table gives each byte's unit, and a byte iconv reads as nothing stands for the unit of
 * its own value. Decoding maps byte to unit; encoding copies ASCII straight and looks higher units
 * up in the reverse hash. A unit with no byte becomes "?".
 */
#include "store/codec/Cp1252.h"

#include "store/codec/Iconv.h"

#include <QHash>

#include <array>

namespace {

struct Tables
{
    std::array<char16_t, 256> units{};
    QHash<char16_t, char> bytes; // the characters above 7F
};

// Taken once from iconv: each byte's character, or the byte's own value
// where iconv reads none.
const Tables &tables()
{
    static const Tables t = [] {
        Tables built;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const auto text = Iconv::decodeStrict(QByteArrayLiteral("CP1252"), QByteArrayView(&byte, 1));
            // Byte 41 reads as 'A' through iconv; byte 81, left undefined by iconv, keeps unit
            // 0081.
            built.units[size_t(b)] = text && text->size() == 1 ? text->at(0).unicode() : char16_t(b);
            // Only bytes from 80 up go in, since encode copies units below 80 unchanged.
            if (b >= 0x80)
                built.bytes.insert(built.units[size_t(b)], byte);
        }
        return built;
    }();
    return t;
}

} // namespace

QString Cp1252::decode(QByteArrayView bytes)
{
    const std::array<char16_t, 256> &units = tables().units;
    // Exactly one unit per byte, so every slot is written.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char b : bytes)
        *out++ = units[uchar(b)];
    return text;
}

QByteArray Cp1252::encode(QStringView text, bool *complete)
{
    if (complete)
        *complete = true;
    const QHash<char16_t, char> &bytes = tables().bytes;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            out += char(unit);
            continue;
        }
        const auto found = bytes.constFind(unit);
        if (found != bytes.constEnd()) {
            out += *found;
            continue;
        }
        if (complete)
            *complete = false;
        out += '?';
        // A pair gives one "?" in all, and a lone surrogate also gives one.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return out;
}
