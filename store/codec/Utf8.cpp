#include "store/codec/Utf8.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace {

// The bytes a lead byte wants after it, and the range of the first of them
// (which shuts out overlong forms, surrogates and code points past
// U+10FFFF); 0 for a byte no character begins with.
struct Lead
{
    int more = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xbf;
};

Lead leadOf(std::uint8_t b)
{
    if (b >= 0xc2 && b <= 0xdf)
        return {1};
    if (b == 0xe0)
        return {2, 0xa0};
    if (b == 0xed)
        return {2, 0x80, 0x9f};
    if (b >= 0xe1 && b <= 0xef)
        return {2};
    if (b == 0xf0)
        return {3, 0x90};
    if (b == 0xf4)
        return {3, 0x80, 0x8f};
    if (b >= 0xf1 && b <= 0xf3)
        return {3};
    return {};
}

// Reads the bytes with a mark for each byte that is in no character.
QString markStrays(QByteArrayView bytes, StrayTally *tally)
{
    // Every byte gives at most one unit (a four-byte character two).
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        const Lead lead = leadOf(*p);
        char32_t code = *p & (0x3f >> lead.more);
        int k = 1;
        bool broken = lead.more == 0;
        for (; !broken && k <= lead.more && p + k < end; ++k) {
            const std::uint8_t low = k == 1 ? lead.low : 0x80, high = k == 1 ? lead.high : 0xbf;
            if (p[k] < low || p[k] > high)
                broken = true;
            else
                code = (code << 6) | (p[k] & 0x3f);
        }
        if (!broken && k > lead.more) {
            if (code >= 0x10000) {
                *out++ = QChar::highSurrogate(code);
                *out++ = QChar::lowSurrogate(code);
            } else {
                *out++ = char16_t(code);
            }
            p += k;
        } else {
            StrayBytes::MarkStrays(p, end, !broken, out, tally);
        }
    }
    text.truncate(out - begin);
    return text;
}

} // namespace

std::optional<QString> Utf8::read(QByteArrayView bytes, StrayRead strays, StrayTally *tally)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (!decoder.hasError())
        return text;
    switch (strays) {
    case StrayRead::Fail: return std::nullopt;
    case StrayRead::Replace: return text;
    case StrayRead::Mark: break;
    }
    return markStrays(bytes, tally);
}
