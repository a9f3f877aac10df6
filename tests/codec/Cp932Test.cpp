/*
 * Checks the static Cp932 helpers against fixed characters: which bytes lead a pair or are
 * half-width kana, which characters take two bytes and which code each gets, how many code-page
 * bytes a UTF-16 string needs, and the character class each character gets in the editor's word
 * moves.
 */
#include "store/codec/Cp932.h"

#include <gtest/gtest.h>

TEST(Cp932, LeadKanaAndDoubleByte)
{
    EXPECT_TRUE(Cp932::isLeadByte(0x81));
    EXPECT_TRUE(Cp932::isLeadByte(0xfc));
    EXPECT_FALSE(Cp932::isLeadByte(0xa0));
    EXPECT_FALSE(Cp932::isLeadByte(0x80));
    EXPECT_TRUE(Cp932::isKanaByte(0xb1));
    EXPECT_FALSE(Cp932::isKanaByte(0xe0));
    EXPECT_TRUE(Cp932::isDoubleByte(u'あ'));
    EXPECT_FALSE(Cp932::isDoubleByte(u'ｱ'));
    EXPECT_FALSE(Cp932::isDoubleByte(u'a'));
    // Duplicated NEC and IBM characters keep the code iconv writes for them.
    EXPECT_EQ(Cp932::codeOf(u'≒'), 0x81e0);
    // A character the code page lacks gets 0x3f, the "?" byte.
    EXPECT_EQ(Cp932::codeOf(u'é'), 0x3f);
}

TEST(Cp932, ByteLengthCountsAnsiBytes)
{
    EXPECT_EQ(Cp932::byteLength(u""), 0);
    // "a" takes 1 byte, "あ" 2 and half-width "ｱ" 1, so the total is 4.
    EXPECT_EQ(Cp932::byteLength(u"aあｱ"), 4);
    // A character the code page lacks is one "?", a surrogate pair too.
    EXPECT_EQ(Cp932::byteLength(u"é😀"), 2);
}

TEST(Cp932, CharacterClassesOfTheEditorsWordMoves)
{
    const struct {
        const char16_t *ch;
        int cls;
    } cases[] = {
        {u"a", Cp932::Word},     {u"Z", Cp932::Word},           {u"7", Cp932::Word},
        {u"_", Cp932::Word},     {u" ", Cp932::Space},          {u"\t", Cp932::Tab},
        {u"-", '-'},             {u"ｱ", 0xb1},                  {u"ぁ", Cp932::Hiragana},
        {u"ん", Cp932::Hiragana}, {u"０", Cp932::FullWidthDigit}, {u"９", Cp932::FullWidthDigit},
        {u"ァ", Cp932::Katakana}, {u"ヶ", Cp932::Katakana},      {u"ー", Cp932::Katakana},
        {u"亜", Cp932::Kanji},    {u"髙", Cp932::Kanji},          {u"「", 0x8175},
        {u"①", 0x8740},
    };
    // Where no named class applies, the expected class is the character's own code: its byte for
    // ASCII punctuation and half-width kana, its two-byte code for symbols such as "「" and "①".
    for (const auto &c : cases)
        EXPECT_EQ(Cp932::charClass(c.ch), c.cls) << QString::fromUtf16(c.ch).toStdString();
}
