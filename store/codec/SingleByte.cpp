#include "store/codec/SingleByte.h"

#include "store/codec/Iconv.h"

namespace {

constexpr char16_t kReplacement = 0xfffd;
const QByteArray kWestern = QByteArrayLiteral("CP1252");

} // namespace

const SingleByte *SingleByte::Of(const QByteArray &code)
{
    return CodeTables::Of<SingleByte>(code);
}

bool SingleByte::Fill()
{
    if (!Iconv::knows(m_code))
        return false;
    for (int b = 1; b < 256; ++b) {
        const char byte = char(b);
        StrayTally tally;
        const std::optional<QString> text = Iconv::read(m_code, QByteArrayView(&byte, 1), StrayRead::Mark, &tally);
        // A byte that begins a longer sequence, gives more than one unit or
        // none at all (a shift state) is no single-byte code's.
        if (!text || tally.cut || text->size() != 1)
            return false;
        char16_t unit = tally.inside ? 0 : text->at(0).unicode();
        if (!unit && m_code == kWestern && b >= 0x80 && b < 0xa0)
            unit = char16_t(b);
        m_units[size_t(b)] = unit;
        m_ascii = m_ascii && (b >= 0x80 || unit == b);
    }
    // The first byte of a character wins; no code in use gives one twice.
    for (int b = m_ascii ? 0x80 : 1; b < 256; ++b) {
        if (m_units[size_t(b)] && !m_bytes.contains(m_units[size_t(b)]))
            m_bytes.insert(m_units[size_t(b)], std::uint8_t(b));
    }
    return true;
}

std::optional<QString> SingleByte::Read(QByteArrayView bytes, StrayRead strays, StrayTally *tally) const
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char c : bytes) {
        const auto b = uchar(c);
        const char16_t unit = m_units[b];
        if (unit || b == 0) {
            *out++ = unit;
            continue;
        }
        switch (strays) {
        case StrayRead::Fail: return std::nullopt;
        case StrayRead::Replace: *out++ = kReplacement; break;
        case StrayRead::Mark:
            *out++ = StrayBytes::Mark(b);
            if (tally)
                ++tally->inside;
            break;
        }
    }
    return text;
}

QByteArray SingleByte::Write(QStringView text, bool *complete) const
{
    if (complete)
        *complete = true;
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 && m_ascii) {
            out += char(unit);
            ++i;
            continue;
        }
        const auto found = m_bytes.constFind(unit);
        if (found != m_bytes.constEnd()) {
            out += char(*found);
            ++i;
            continue;
        }
        // The characters outside the table, together: a pair and a letter
        // that iconv writes with its combining mark stay whole.
        qsizetype end = i + 1;
        while (end < text.size() && (text[end].unicode() >= 0x80 || !m_ascii)
               && !m_bytes.contains(text[end].unicode()))
            ++end;
        bool whole = true;
        out += Iconv::encode(m_code, text.sliced(i, end - i), &whole).value_or(QByteArray());
        if (complete && !whole)
            *complete = false;
        i = end;
    }
    return out;
}
