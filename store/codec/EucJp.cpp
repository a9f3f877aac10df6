#include "store/codec/EucJp.h"

#include "store/codec/Iconv.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace {

constexpr char16_t kReplacement = 0xfffd;
constexpr int kCells = 94; // A1 to FE, the bytes of a row and of a cell

bool isCell(std::uint8_t b) { return b >= 0xa1 && b <= 0xfe; }
int cellIndex(std::uint8_t row, std::uint8_t cell) { return (row - 0xa1) * kCells + (cell - 0xa1); }

// What iconv gives for each sequence; 0 where it gives no character.
struct Tables
{
    std::array<char16_t, kCells * kCells> pairs{};   // JIS X 0208 and the NEC rows: two bytes
    std::array<char16_t, kCells * kCells> triples{}; // JIS X 0212 and the IBM rows: 8F and two bytes
    std::array<char16_t, kCells> kana{};             // 8E and one byte
};

// Reads every sequence prefix [row] cell of one table in a single iconv call,
// each followed by a line break. A sequence iconv cannot read comes out as
// more than one unit (its U+FFFD and what follows), so only a lone unit
// between two line breaks is taken as iconv's character for it.
bool fill(QByteArrayView prefix, bool withRow, char16_t *cells)
{
    const int rows = withRow ? kCells : 1;
    QByteArray probe;
    probe.reserve(rows * kCells * (prefix.size() + 3));
    for (int row = 0; row < rows; ++row) {
        for (int cell = 0; cell < kCells; ++cell) {
            probe += prefix;
            if (withRow)
                probe += char(0xa1 + row);
            probe += char(0xa1 + cell);
            probe += '\n';
        }
    }
    const auto text = Iconv::decode(EucJp::kIconvCode, probe);
    if (!text)
        return false;
    qsizetype at = 0;
    for (int i = 0; i < rows * kCells; ++i) {
        const qsizetype lineEnd = text->indexOf(u'\n', at);
        if (lineEnd < 0)
            return false;
        if (lineEnd == at + 1 && text->at(at).unicode() != kReplacement)
            cells[i] = text->at(at).unicode();
        at = lineEnd + 1;
    }
    return true;
}

std::unique_ptr<const Tables> build()
{
    auto t = std::make_unique<Tables>();
    if (!fill({}, true, t->pairs.data()) || !fill("\x8f", true, t->triples.data())
        || !fill("\x8e", false, t->kana.data()))
        return nullptr;
    return t;
}

// Built on the first reading; nullptr where iconv lacks EUC-JP-MS.
const Tables *tables()
{
    static const std::unique_ptr<const Tables> built = build();
    return built.get();
}

// One character read: its unit and the bytes it took; no bytes when the
// sequence is cut off by the end.
struct Read
{
    char16_t unit;
    int length;
};

constexpr Read kInvalid{kReplacement, 1};
constexpr Read kCutOff{kReplacement, 0};

Read mapped(char16_t unit, int length) { return unit ? Read{unit, length} : kInvalid; }

Read readTriple(const Tables &t, const std::uint8_t *p, qsizetype left)
{
    // iconv waits for a third byte after any second byte from A1 on, FF too.
    if (p[1] < 0xa1)
        return kInvalid;
    if (left < 3)
        return kCutOff;
    if (!isCell(p[1]) || !isCell(p[2]))
        return kInvalid;
    return mapped(t.triples[cellIndex(p[1], p[2])], 3);
}

// Everything but ASCII and a well-formed pair of the table: C1 controls,
// kana, the three-byte sequences, and the bad and cut-off ones.
Read readOther(const Tables &t, const std::uint8_t *p, qsizetype left)
{
    const std::uint8_t lead = p[0];
    if (lead == 0xff)
        return kInvalid;
    if (lead < 0xa0 && lead != 0x8e && lead != 0x8f)
        return {char16_t(lead), 1}; // a C1 control stands for itself
    // 8E, 8F and A0 to FE want a second byte; A0 is a lead without a row.
    if (left < 2)
        return kCutOff;
    const std::uint8_t trail = p[1];
    if (lead == 0x8e)
        return isCell(trail) ? mapped(t.kana[trail - 0xa1], 2) : kInvalid;
    if (lead == 0x8f)
        return readTriple(t, p, left);
    if (lead == 0xa0 || !isCell(trail))
        return kInvalid;
    return mapped(t.pairs[cellIndex(lead, trail)], 2);
}

// Copies the run of ASCII bytes at p, eight at a time while a whole word is
// ASCII, then byte by byte up to the first high byte.
void copyAscii(const std::uint8_t *&p, const std::uint8_t *end, char16_t *&out)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080u)
            break;
        for (int k = 0; k < 8; ++k)
            out[k] = p[k];
        p += 8;
        out += 8;
    }
    while (p < end && *p < 0x80)
        *out++ = *p++;
}

// Reads the bytes into text; false for Fail at the first sequence that is
// not valid. One loop, compiled for each way of meeting a stray.
template <StrayRead Strays>
bool decodeWith(const Tables &t, QByteArrayView bytes, QString &text, StrayTally *tally)
{
    // Every byte gives at most one unit, and a cut-off sequence one for all
    // its bytes (or a mark for each).
    text = QString(bytes.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            copyAscii(p, end, out);
            continue;
        }
        // The pair of the table, first: most of a Japanese paper.
        if (isCell(p[0]) && end - p >= 2 && isCell(p[1])) {
            if (const char16_t unit = t.pairs[cellIndex(p[0], p[1])]) {
                *out++ = unit;
                p += 2;
                continue;
            }
        }
        const Read read = readOther(t, p, end - p);
        if (read.unit != kReplacement) {
            *out++ = read.unit;
            p += read.length;
            continue;
        }
        if constexpr (Strays == StrayRead::Fail) {
            return false;
        } else if constexpr (Strays == StrayRead::Replace) {
            *out++ = kReplacement;
            if (read.length == 0)
                break;
            ++p;
        } else {
            StrayBytes::MarkStrays(p, end, read.length == 0, out, tally);
        }
    }
    text.truncate(out - begin);
    return true;
}

} // namespace

std::optional<QString> EucJp::read(QByteArrayView bytes, StrayRead strays, StrayTally *tally)
{
    if (const Tables *t = tables()) {
        QString text;
        bool ok = false;
        switch (strays) {
        case StrayRead::Fail: ok = decodeWith<StrayRead::Fail>(*t, bytes, text, tally); break;
        case StrayRead::Replace: ok = decodeWith<StrayRead::Replace>(*t, bytes, text, tally); break;
        case StrayRead::Mark: ok = decodeWith<StrayRead::Mark>(*t, bytes, text, tally); break;
        }
        return ok ? std::optional<QString>(std::move(text)) : std::nullopt;
    }
    // No tables: iconv itself, as before them.
    if (auto text = Iconv::read(EucJp::kIconvCode, bytes, strays, tally))
        return text;
    if (Iconv::knows(EucJp::kIconvCode))
        return std::nullopt;
    return Iconv::read(QByteArrayLiteral("EUC-JP"), bytes, strays, tally);
}

char16_t EucJp::character(QByteArrayView sequence)
{
    const Tables *t = tables();
    if (!t) {
        const std::optional<QString> text = Iconv::decodeStrict(EucJp::kIconvCode, sequence);
        return text && text->size() == 1 ? text->at(0).unicode() : 0;
    }
    const auto *p = reinterpret_cast<const std::uint8_t *>(sequence.data());
    const qsizetype n = sequence.size();
    if (n == 2 && isCell(p[0]) && isCell(p[1]) && t->pairs[cellIndex(p[0], p[1])])
        return t->pairs[cellIndex(p[0], p[1])];
    if (n == 0)
        return 0;
    const Read read = readOther(*t, p, n);
    return read.length == n && read.unit != kReplacement ? read.unit : 0;
}
