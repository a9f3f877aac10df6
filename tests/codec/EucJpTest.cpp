#include "store/codec/CTextCodeConverter.h"
#include "store/codec/EucJp.h"
#include "store/codec/Iconv.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string units(const QString &text)
{
    std::string s;
    for (QChar c : text)
        s += QString::asprintf("%04x ", c.unicode()).toStdString();
    return s;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes += char(v);
    return bytes;
}

// Reads every sequence between each of the surroundings, ours beside iconv's,
// and names the first few that differ.
template <typename Sequences>
void expectReadAsIconvReads(Sequences forEachSequence)
{
    const std::pair<QByteArray, QByteArray> surroundings[] = {
        {"", ""},                 // alone: the end cuts a sequence off
        {"a", "bc"},              // between ASCII
        {"\xa4\xa2", "\xa4\xa4"}, // between pairs: a left-over byte pairs up with the next
    };
    int differences = 0;
    forEachSequence([&](const QByteArray &sequence) {
        for (const auto &[before, after] : surroundings) {
            const QByteArray bytes = before + sequence + after;
            const QString ours = EucJp::decode(bytes);
            const QString theirs = Iconv::decode(EucJp::kIconvCode, bytes).value();
            if (ours != theirs && ++differences <= 10)
                ADD_FAILURE() << bytes.toHex(' ').toStdString() << ": ours " << units(ours) << "iconv "
                              << units(theirs);
        }
    });
    EXPECT_EQ(differences, 0);
}

} // namespace

TEST(EucJp, EveryTwoByteSequenceReadsAsIconvReadsIt)
{
    expectReadAsIconvReads([](auto check) {
        for (int first = 0; first < 0x100; ++first)
            for (int second = 0; second < 0x100; ++second)
                check(bytesOf({first, second}));
    });
}

TEST(EucJp, EveryThreeByteSequenceReadsAsIconvReadsIt)
{
    expectReadAsIconvReads([](auto check) {
        for (int second = 0; second < 0x100; ++second)
            for (int third = 0; third < 0x100; ++third)
                check(bytesOf({0x8f, second, third}));
    });
}

// Long runs of mixed bytes: ASCII runs of every length (the word-wide copy),
// pairs, kana, three-byte sequences and stray bytes, one after another.
TEST(EucJp, LongMixedTextReadsAsIconvReadsIt)
{
    std::mt19937 random(2024);
    auto high = [&] { return char(0xa1 + random() % 94); };
    QByteArray bytes;
    while (bytes.size() < 200000) {
        switch (random() % 6) {
        case 0: bytes += QByteArray(int(random() % 40), char('A' + random() % 26)); break;
        case 1: bytes += high(), bytes += high(); break;
        case 2: bytes += '\x8e', bytes += char(0xa1 + random() % 63); break;
        case 3: bytes += '\x8f', bytes += high(), bytes += high(); break;
        case 4: bytes += char(random() % 0x100); break;
        default: bytes += "\xa4\xb3\xa4\xec\r\n"; break;
        }
    }
    for (qsizetype cut : {bytes.size(), bytes.size() - 1, bytes.size() - 2})
        EXPECT_EQ(EucJp::decode(bytes.first(cut)), Iconv::decode(EucJp::kIconvCode, bytes.first(cut)).value()) << cut;
}

TEST(EucJp, BadAndCutOffSequencesThroughTheConverter)
{
    const struct {
        const char *bytes; // hex
        const char16_t *text;
    } cases[] = {
        {"61a4a2", u"aあ"},
        {"61a4", u"a\xfffd"},              // a lead cut off by the end
        {"8e", u"\xfffd"},                 // a lone kana byte
        {"8eb1", u"ｱ"},
        {"8ee041", u"\xfffd\xfffd" u"A"},  // no kana: the E0 then leads a pair with "A"
        {"8f", u"\xfffd"},                 // a lone three-byte lead
        {"8fa2", u"\xfffd"},               // a three-byte sequence cut off: one U+FFFD
        {"8f2041", u"\xfffd A"},           // a second byte that starts no cell
        {"8fff", u"\xfffd"},               // ... but FF still waits for a third
        {"8fa2af", u"\x02d8"},
        {"8ff3f3", u"ⅰ"},                 // the IBM rows
        {"8fa1a1", u"\xfffd\x3000"},       // an empty cell; its bytes read on as a pair
        {"a120", u"\xfffd "},              // a trail byte outside the cells
        {"a9a1", u"\xfffd\xfffd"},         // an unmapped pair, then a lead cut off
        {"a0a1a2", u"\xfffd、"},           // A0 leads no row
        {"80419f", u"\x0080" u"A\x009f"},  // C1 controls stand for themselves
        {"ff41", u"\xfffd" u"A"},
        {"ada1f5a1", u"①\xe000"},         // the NEC row and the user-defined area
        {"a4a200a4a4", u"あ"},             // the converter reads up to the first zero byte
    };
    CTextCodeConverter converter;
    for (const auto &c : cases) {
        QString text;
        EXPECT_TRUE(converter.ConvertToUnicode("euc-jp", QByteArray::fromHex(c.bytes), text));
        EXPECT_EQ(units(text), units(QString::fromUtf16(c.text))) << c.bytes;
    }
}
