#include "platform/VopaSet.h"
#include "printtool/PrintText.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/Cp932.h"
#include "store/codec/PaperCharset.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

std::vector<HIGHLIGHTSPAN> spans(std::initializer_list<HIGHLIGHTSPAN> list)
{
    return list;
}

} // namespace

TEST(PrintTextTest, MarksBecomeSpansOfTheLaidOutText)
{
    struct Case
    {
        QString marked;
        QString text;
        std::vector<HIGHLIGHTSPAN> spans;
    };
    const Case cases[] = {
        // CR LF counts as one position: d and e are 4 and 5.
        {QStringLiteral("abc\r\n\x01" "de\x02" "f"), QStringLiteral("abc\r\ndef"), spans({{4, 6}})},
        // A second opening mark moves the start of the open span.
        {QStringLiteral("\x01" "ab\x01" "cd\x02"), QStringLiteral("abcd"), spans({{2, 4}})},
        // A closing mark with no span open marks nothing.
        {QStringLiteral("ab\x02" "c\x01" "d\x02\x02"), QStringLiteral("abcd"), spans({{3, 4}})},
        // A lone CR and a lone LF are one position each.
        {QStringLiteral("a\rb\nc\x01" "d\x02"), QStringLiteral("a\rb\ncd"), spans({{5, 6}})},
        // An open span without its end is no span.
        {QStringLiteral("a\x01" "bc"), QStringLiteral("abc"), spans({})},
        // The text ends at its first NUL.
        {QStringLiteral("a\x01" "b\x02") + QChar(0) + QStringLiteral("\x01" "zz\x02"), QStringLiteral("ab"),
         spans({{1, 2}})},
        {QString(), QString(), spans({})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marked.toStdString());
        const PrintText t = PrintText::FromMarkedText(c.marked);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.spans, c.spans);
    }
}

// The print file's bytes in each code the main program writes: the marks
// are the bytes 0x01 and 0x02 in every one of them.
TEST(PrintTextTest, PrintFileBytesOfEachCodeGiveTheSameText)
{
    const QString expected = QStringLiteral("見出し\r\n本文です。");
    const struct
    {
        const char *charset;
        QByteArray bytes;
    } cases[] = {
        {"shift-jis", QByteArray("\x8c\xa9\x8f\x6f\x82\xb5\r\n\x01\x96\x7b\x95\xb6\x02\x82\xc5\x82\xb7\x81\x42")},
        {"euc-jp", QByteArray("\xb8\xab\xbd\xd0\xa4\xb7\r\n\x01\xcb\xdc\xca\xb8\x02\xa4\xc7\xa4\xb9\xa1\xa3")},
        {"utf-8", QByteArray("\xe8\xa6\x8b\xe5\x87\xba\xe3\x81\x97\r\n\x01\xe6\x9c\xac\xe6\x96\x87\x02"
                             "\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82")},
    };
    CTextCodeConverter converter(CodecOptions::printTool());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset);
        const PrintText t = PrintText::FromBytes(converter, c.bytes + QByteArray(1, '\0'), QLatin1String(c.charset));
        EXPECT_EQ(t.text, expected);
        EXPECT_EQ(t.spans, spans({{4, 6}}));
        EXPECT_EQ(t.charset, QLatin1String(c.charset));
    }
}

// A code named on the command line or in the text that no converter serves
// never prints an empty page: detection, then the default code, take over.
TEST(PrintTextTest, AnUnknownCodeGivesWayToDetectionAndTheDefault)
{
    CTextCodeConverter converter(CodecOptions::printTool());
    const QByteArray utf8 = QByteArrayLiteral("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87"
                                              "\xe7\xab\xa0\xe3\x81\xa7\xe3\x81\x99\xe3\x80\x82");
    PrintText t = PrintText::FromBytes(converter, utf8, QStringLiteral("no-such-code"));
    EXPECT_EQ(t.text, QStringLiteral("日本語の文章です。"));
    EXPECT_EQ(t.charset.toLower(), QStringLiteral("utf-8"));

    // A plain text that mentions "CHARSET:" with a name no code serves.
    const QByteArray note = QByteArrayLiteral("memo CHARSET: whatever\r\nplain words");
    t = PrintText::FromBytes(converter, note, QString());
    EXPECT_EQ(t.text, QString::fromLatin1(note));

    // Nothing detected: the default code of Setting/DefaultCharset.
    __WriteProfileInt(QStringLiteral("Setting"), QStringLiteral("DefaultCharset"), 2);
    t = PrintText::FromBytes(converter, QByteArrayLiteral("\x01" "a\x02"), QStringLiteral("bogus"));
    EXPECT_EQ(t.text, QStringLiteral("a"));
    EXPECT_EQ(t.spans, spans({{0, 1}}));
}

TEST(PrintTextTest, ADeclaredCodeIsReadWithoutACommandLineCode)
{
    CTextCodeConverter converter(CodecOptions::printTool());
    const QByteArray bytes = QByteArrayLiteral("CHARSET:EUC-JP\r\n\xc6\xfc\xcb\xdc");
    const PrintText t = PrintText::FromBytes(converter, bytes, QString());
    EXPECT_EQ(t.text, QStringLiteral("CHARSET:EUC-JP\r\n日本"));
    EXPECT_EQ(t.charset, QStringLiteral("EUC-JP"));
}

// A paper given to the tool without a code is read in the code the main
// program reads it in, whatever the tool's older detection would say: a
// Shift_JIS paper whose 彅 Windows wrote in either extension row, and each
// code the main program reads.
TEST(PrintTextTest, APaperIsReadInTheCodeTheMainProgramReadsItIn)
{
    const QString lines = TestFiles::japaneseLines(6);
    const QString kusanagi = QStringLiteral("草彅");
    // ISO-2022-JP holds JIS X 0208 only, without 彅.
    const QString jis = QString(lines).replace(kusanagi, QStringLiteral("草木"));
    QByteArray ibm = Cp932::encode(lines);
    ASSERT_TRUE(ibm.contains("\x91\x90\xfa\x67"));
    const QByteArray nec = QByteArray(ibm).replace("\xfa\x67", "\xed\x4b");
    CTextCodeConverter main;
    const auto bytesIn = [&main](const char *code, const QString &text) {
        QByteArray bytes;
        EXPECT_TRUE(main.ConvertToCharset(QLatin1String(code), text, bytes)) << code;
        return bytes;
    };
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"Shift_JIS, 彅 as FA 67", ibm, lines},
        {"Shift_JIS, 彅 as ED 4B", nec, lines},
        {"EUC-JP", bytesIn("euc-jp", lines), lines},
        {"ISO-2022-JP", bytesIn("iso-2022-jp", jis), jis},
        {"UTF-8", lines.toUtf8(), lines},
        {"UTF-8 with its signature", "\xef\xbb\xbf" + lines.toUtf8(), lines},
        {"UTF-16 LE", bytesIn("unicode", lines), lines},
        {"UTF-16 BE", bytesIn("unicodefffe", lines), lines},
        {"Western", QByteArray("caf\xe9 cr\xe8me br\xfbl\xe9" "e\r\nna\xefve"), QStringLiteral("café crème brûlée\r\nnaïve")},
    };
    CTextCodeConverter tool(CodecOptions::printTool());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PaperCharset::Reading> opened = PaperCharset::Read(main, QString(), c.bytes, "utf-8");
        ASSERT_TRUE(opened.has_value());
        ASSERT_EQ(opened->text, c.text);
        // As the tool reads a paper given alone, and (but in UTF-16, which
        // no print file is in) a print file with its closing zero byte.
        QList<QByteArray> forms{c.bytes};
        if (!opened->code.startsWith(QLatin1String("unicode")))
            forms.append(c.bytes + QByteArray(1, '\0'));
        for (const QByteArray &bytes : forms) {
            const PrintText t = PrintText::FromBytes(tool, bytes, QString());
            EXPECT_EQ(t.text, c.text);
            EXPECT_EQ(t.charset, opened->code);
        }
    }
}
