#include "store/codec/CodeForms.h"

#include "store/codec/Iconv.h"

#include <algorithm>

namespace {

constexpr char16_t kReplacement = 0xfffd;
constexpr int kCells = 94;      // A1 to FE: the bytes after EUC's 8E and 8F
constexpr int kPlanes = 16;     // A1 to B0: the planes of EUC-TW's four bytes
constexpr int kFirstTrail = 0x21;

bool isCell(std::uint8_t b) { return b >= 0xa1 && b <= 0xfe; }

// The sequences of three or four bytes a long lead's table holds.
qsizetype longCount(int length)
{
    return length == 4 ? kPlanes * kCells * kCells : kCells * kCells;
}

// The place of a sequence of three or four bytes in its lead's table (the
// order longProbe makes them in); -1 for one outside it.
qsizetype longIndex(const std::uint8_t *p, int length)
{
    for (int k = 1; k < length; ++k) {
        if (!isCell(p[k]))
            return -1;
    }
    if (length == 3)
        return (p[1] - 0xa1) * kCells + (p[2] - 0xa1);
    if (p[1] - 0xa1 >= kPlanes)
        return -1;
    return ((p[1] - 0xa1) * kCells + (p[2] - 0xa1)) * kCells + (p[3] - 0xa1);
}

// Every sequence of length bytes after a long lead, each followed by a
// line break, in the order of their index.
QByteArray longProbe(std::uint8_t lead, int length)
{
    const int first = length == 4 ? kPlanes : kCells;
    const int last = length == 4 ? kCells : 1;
    QByteArray probe;
    probe.reserve(first * kCells * last * (length + 1));
    for (int a = 0; a < first; ++a) {
        for (int b = 0; b < kCells; ++b) {
            for (int c = 0; c < last; ++c) {
                probe += char(lead);
                probe += char(0xa1 + a);
                probe += char(0xa1 + b);
                if (length == 4)
                    probe += char(0xa1 + c);
                probe += '\n';
            }
        }
    }
    return probe;
}

// Reads a probe of sequences of length bytes, each followed by a line
// break, in one call of iconv, and calls read(index, sequence, unit) for
// each that is one character: its unit, or 0 for a character beyond the
// BMP. A sequence iconv cannot read gives U+FFFD and more; false where the
// lines do not come out one a sequence.
template <typename Read>
bool readEach(const QByteArray &code, const QByteArray &probe, int length, Read read)
{
    const std::optional<QString> text = Iconv::decode(code, probe);
    if (!text)
        return false;
    const qsizetype count = probe.size() / (length + 1);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype lineEnd = text->indexOf(u'\n', at);
        if (lineEnd < 0)
            return false;
        const QStringView line = QStringView(*text).sliced(at, lineEnd - at);
        const QByteArrayView sequence = QByteArrayView(probe).sliced(i * (length + 1), length);
        if (line.size() == 1 && line[0].unicode() != kReplacement && !line[0].isSurrogate())
            read(i, sequence, line[0].unicode());
        else if (line.size() == 2 && line[0].isHighSurrogate() && line[1].isLowSurrogate())
            read(i, sequence, char16_t(0));
        at = lineEnd + 1;
    }
    return at == text->size();
}

// The form iconv writes of each character, in one call, each followed by a
// line break; empty where it writes none.
QList<QByteArray> ownForms(const QByteArray &code, const QList<char16_t> &characters)
{
    QString probe;
    probe.reserve(characters.size() * 2);
    for (char16_t c : characters) {
        probe += QChar(c);
        probe += u'\n';
    }
    const std::optional<QByteArray> bytes = Iconv::encode(code, probe);
    QList<QByteArray> forms = bytes ? bytes->split('\n') : QList<QByteArray>();
    forms.resize(characters.size());
    return forms;
}

} // namespace

const CodeForms *CodeForms::Of(const QByteArray &code)
{
    return CodeTables::Of<CodeForms>(code);
}

bool CodeForms::Fill()
{
    if (!Iconv::knows(m_code))
        return false;
    m_lengths.fill(1);
    m_pairs.assign(0x10000, kNone);
    std::vector<Reading> readings; // the characters of the BMP read, with their sequences
    QByteArray pairs;
    pairs.reserve(0x80 * (0x100 - kFirstTrail) * 3);
    for (int lead = 0x80; lead <= 0xff; ++lead) {
        for (int trail = kFirstTrail; trail <= 0xff; ++trail) {
            pairs += char(lead);
            pairs += char(trail);
            pairs += '\n';
        }
    }
    const bool pairsRead = readEach(m_code, pairs, 2, [&](qsizetype, QByteArrayView pair, char16_t unit) {
        const auto lead = std::uint8_t(pair[0]);
        m_pairs[size_t(lead << 8 | std::uint8_t(pair[1]))] = kOne;
        m_lengths[lead] = 2;
        if (unit)
            readings.push_back({unit, pair.toByteArray()});
    });
    if (!pairsRead)
        return false;
    // EUC's 8F leads three bytes, and EUC-TW's 8E four, where it leads no pair.
    for (const auto &[lead, length] : {std::pair<std::uint8_t, int>{0x8f, 3}, {0x8e, 4}}) {
        if (m_lengths[lead] != 1)
            continue;
        std::vector<std::uint8_t> kinds(size_t(longCount(length)), kNone);
        bool any = false;
        const bool longsRead = readEach(m_code, longProbe(lead, length), length,
                                        [&](qsizetype i, QByteArrayView sequence, char16_t unit) {
                                            kinds[size_t(i)] = kOne;
                                            any = true;
                                            if (unit)
                                                readings.push_back({unit, sequence.toByteArray()});
                                        });
        if (longsRead && any) {
            m_lengths[lead] = std::uint8_t(length);
            m_longs[lead - 0x8e] = std::move(kinds);
        }
    }
    FindSeveral(readings);
    return !m_own.isEmpty();
}

void CodeForms::FindSeveral(std::vector<Reading> &readings)
{
    std::stable_sort(readings.begin(), readings.end(),
                     [](const Reading &a, const Reading &b) { return a.unit < b.unit; });
    QList<char16_t> characters;
    for (const Reading &r : readings) {
        if (characters.isEmpty() || characters.last() != r.unit)
            characters.append(r.unit);
    }
    const QList<QByteArray> own = ownForms(m_code, characters);
    m_several.assign(0x10000 / 64, 0);
    auto first = readings.cbegin();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        auto last = first;
        while (last != readings.cend() && last->unit == characters[i])
            ++last;
        const bool single = last - first == 1;
        // A form the code writes that is not read as the character (its "?")
        // is none.
        const bool ownRead = std::any_of(first, last, [&](const Reading &r) { return r.sequence == own[i]; });
        if ((ownRead || (own[i].size() == 1 && own[i][0] != '?')) && !(single && ownRead)) {
            m_own.insert(characters[i], own[i]);
            m_several[characters[i] / 64] |= std::uint64_t(1) << (characters[i] % 64);
            for (auto r = first; r != last; ++r)
                MarkSeveral(r->sequence, characters[i]);
        }
        first = last;
    }
}

void CodeForms::MarkSeveral(const QByteArray &sequence, char16_t character)
{
    m_characters.insert(sequence, character);
    const auto *p = reinterpret_cast<const std::uint8_t *>(sequence.constData());
    if (sequence.size() == 2)
        m_pairs[size_t(p[0] << 8 | p[1])] = kSeveral;
    else
        m_longs[p[0] - 0x8e][size_t(longIndex(p, int(sequence.size())))] = kSeveral;
}

bool CodeForms::AnyIn(QStringView text) const
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (m_several[u / 64] >> (u % 64) & 1)
            return true;
    }
    return false;
}

char16_t CodeForms::CharacterOf(QByteArrayView sequence) const
{
    return m_characters.value(sequence.toByteArray());
}

std::uint8_t CodeForms::KindAt(const std::uint8_t *p, int length) const
{
    if (length == 2)
        return m_pairs[size_t(p[0] << 8 | p[1])];
    const qsizetype index = longIndex(p, length);
    if (index < 0)
        return kNone;
    return m_longs[p[0] - 0x8e][size_t(index)];
}
