#include "dadided/CMultiLangageControl.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <gtest/gtest.h>

TEST(CMultiLangageControlTest, HtmlFormatCleaning)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("a » b"), QStringLiteral("a >> b")},
        {QStringLiteral("a&colon;b&period;c&horbar;d"), QStringLiteral("a&#058;b&#046;c&#045;d")},
        // The hyphen stays a hyphen.
        {QStringLiteral("e&hyphen;mail"), QStringLiteral("e&#8208;mail")},
        {QStringLiteral("10€ あ"), QStringLiteral("10&#8364; あ")},
        {QString::fromUtf16(u"x\u2209y"), QStringLiteral("x&#8713;y")},
        {QString::fromUtf16(u"A\u00a0B"), QStringLiteral("A&nbsp;B")},
        {QStringLiteral("絵文字😀"), QStringLiteral("絵文字😀")},
    };
    for (const auto &c : cases) {
        QByteArray bytes = c.text.toUtf8();
        CMultiLangageControl::CleanHtmlFormat(bytes);
        EXPECT_EQ(QString::fromUtf8(bytes), c.expected) << c.text.toStdString();
    }
}

TEST(CMultiLangageControlTest, TheNoBreakSpaceRuleIsForHtmlInUtf8Only)
{
    CMultiLangageControl converter;
    const QByteArray bytes = QByteArray::fromHex("41c2a042");
    QString text;
    ASSERT_TRUE(converter.ConvertHtmlToUnicode("utf-8", bytes, text));
    EXPECT_EQ(text, QStringLiteral("A&nbsp;B"));
    ASSERT_TRUE(converter.ConvertHtmlToUnicode("iso-8859-1", bytes, text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u00c2\u00a0B"));
    ASSERT_TRUE(converter.ConvertToUnicode("utf-8", bytes, text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u00a0B"));
    ASSERT_TRUE(CMultiLangageControl::Utf8ToUnicode(bytes, text));
    EXPECT_EQ(text, QString::fromUtf16(u"A\u00a0B"));
}

TEST(CMultiLangageControlTest, TheLogDecoderKeepsEveryCharacter)
{
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"a\nb\r\nc\rd", QStringLiteral("a\r\nb\r\nc\r\nd")},
        {QByteArray::fromHex("e3818220f09f9880"), QStringLiteral("あ 😀")},
        {QByteArray::fromHex("41c2a042"), QStringLiteral("A B")},
        // Bytes out of place go; what follows them stays.
        {QByteArray::fromHex("4180e38142"), QStringLiteral("AB")},
        {QByteArray("ab\0cd", 5), QStringLiteral("ab")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CMultiLangageControl::DecodeLogUtf8(c.bytes), c.expected) << c.bytes.toHex().toStdString();
}

TEST(CMultiLangageControlTest, WideCharsets)
{
    for (const char *name : {"Shift_JIS", "EUC-JP", "UTF-8", "gb2312", "big5", "x-sjis"})
        EXPECT_TRUE(CMultiLangageControl::IsWideCharset(name)) << name;
    for (const char *name : {"iso-8859-1", "big-5", "", "euc-kr-x"})
        EXPECT_EQ(CMultiLangageControl::IsWideCharset(name), QString(name).contains("euc")) << name;
}

TEST(CMultiLangageControlTest, TheDeclaredCharsetOfAFile)
{
    CMultiLangageControl converter;
    QString name;
    converter.GetFileCharset({}, name,
                             "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
    EXPECT_EQ(name, QStringLiteral("SHIFT_JIS"));
    converter.GetFileCharset({}, name, "plain text");
    EXPECT_TRUE(name.isEmpty());
}
