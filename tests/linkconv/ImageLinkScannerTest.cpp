#include "linkconv/ImageLinkScanner.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> values(const QString &charset, const QByteArray &page)
{
    const std::optional<ImageLinkScanner> scanner = ImageLinkScanner::ForCharset(charset);
    if (!scanner)
        return {"<no scanner>"};
    QList<QByteArray> out;
    for (const ImageLinkScanner::Link &link : scanner->Scan(page).links)
        out.append(page.mid(link.start, link.end - link.start));
    return out;
}

} // namespace

TEST(ImageLinkScannerTest, FindsTheValuesOfSrcAndBackground)
{
    const QByteArray page = "<html><body background=bg.gif>"
                            "<IMG Src=\"a b.gif\" alt='x'><img src = 'c.gif'>"
                            "<!-- <img src=\"commented.gif\"> -->"
                            "<a href=\"x.html\">src=\"text.gif\"</a><td BACKGROUND='d.gif'></body></html>";
    EXPECT_EQ(values("utf-8", page), (QList<QByteArray>{"bg.gif", "a b.gif", "c.gif", "d.gif"}));
    EXPECT_TRUE(ImageLinkScanner::ForCharset("utf-8")->Scan(page).htmlTag);
    EXPECT_FALSE(ImageLinkScanner::ForCharset("utf-8")->Scan("<body><img src=a.gif>").htmlTag);
}

// Each code is walked a character at a time: bytes of other characters
// never read as markup.
TEST(ImageLinkScannerTest, WalksEachCodesCharacters)
{
    // ISO-2022-JP: in a two-byte run the bytes of "<img" are two kanji, and
    // the attribute after the run is text, not a tag's.
    const QByteArray jis = "<html>\x1b$B<img\x1b(B src=\"/c/HtmlImage/a.gif\"> <img src=\"b.gif\">";
    EXPECT_EQ(values("iso-2022-jp", jis), QList<QByteArray>{"b.gif"});
    // Read as ASCII the same bytes would give a link that is not there.
    EXPECT_EQ(values("utf-8", jis).size(), 2);

    // Shift_JIS: "ソ" is 83 5C; a value keeps its trail bytes.
    const QByteArray sjis = "<html><img src=\"C:\\\x83\x5c\\a.gif\"><p>\x83\x5c</p>";
    EXPECT_EQ(values("shift_jis", sjis), QList<QByteArray>{"C:\\\x83\x5c\\a.gif"});

    // Big5 and GBK: a lead byte takes the next byte, whatever it is.
    const QByteArray big5 = "<html>\xa4\x3c" "img src=x.gif>";
    EXPECT_TRUE(values("big5", big5).isEmpty());

    // UTF-16 in either byte order, through its byte-order mark.
    const QString text = QStringLiteral("<html><img src=\"画.gif\">");
    QByteArray le("\xff\xfe");
    QByteArray be("\xfe\xff");
    for (QChar c : text) {
        le += char(c.unicode() & 0xff);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xff);
    }
    const QByteArray valueLe = le.mid(2 + 16 * 2, 10);
    EXPECT_EQ(values("unicode", le), QList<QByteArray>{valueLe});
    EXPECT_EQ(values("unicode", be).size(), 1);
    const ImageLinkScanner::Result beScan = ImageLinkScanner::ForCharset("unicode")->Scan(be);
    EXPECT_TRUE(beScan.bigEndian);
    EXPECT_EQ(beScan.Encode("a/b"), QByteArray("\0a\0/\0b", 6));
}

TEST(ImageLinkScannerTest, KnowsTheCodesItCanWalk)
{
    for (const char *code : {"utf-8", "shift_jis", "euc-jp", "iso-2022-jp", "gb2312", "big5", "euc-kr", "johab",
                             "iso-8859-1", "windows-1251", "koi8-r", "unicode", "unicodefffe"})
        EXPECT_TRUE(ImageLinkScanner::ForCharset(QLatin1String(code)).has_value()) << code;
    for (const char *code : {"no-such-code", "utf-7", "gb18030", "_autodetect_all"})
        EXPECT_FALSE(ImageLinkScanner::ForCharset(QLatin1String(code)).has_value()) << code;
}

// A page whose last link runs to its end, where the end cuts a character
// short: every link stays within the page's bytes.
TEST(ImageLinkScannerTest, ALinkAtThePagesEndEndsWithThePage)
{
    const auto utf16le = [](const QString &text) {
        QByteArray bytes("\xff\xfe");
        for (QChar c : text) {
            bytes += char(c.unicode() & 0xff);
            bytes += char(c.unicode() >> 8);
        }
        return bytes;
    };
    const struct
    {
        const char *situation;
        const char *charset;
        QByteArray page;
    } cases[] = {
        {"UTF-16, odd length, unquoted", "unicode", utf16le(QStringLiteral("<html><img src=a.gif")) + 'x'},
        {"UTF-16, odd length, quoted", "unicode", utf16le(QStringLiteral("<html><img src=\"a.gif")) + 'x'},
        {"UTF-16, odd length, after the equals sign", "unicode", utf16le(QStringLiteral("<html><img src=")) + 'x'},
        {"ISO-2022-JP, a cut escape", "iso-2022-jp", QByteArray("<html><img src=a.gif\x1b$")},
        {"ISO-2022-JP, a cut escape, quoted", "iso-2022-jp", QByteArray("<html><img src='a.gif\x1b$(")},
        {"Shift_JIS, a lone lead byte", "shift_jis", QByteArray("<html><img src=a.gif\x83")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.situation);
        const ImageLinkScanner::Result scan = ImageLinkScanner::ForCharset(QLatin1String(c.charset))->Scan(c.page);
        ASSERT_EQ(scan.links.size(), 1u);
        EXPECT_LE(scan.links[0].start, scan.links[0].end);
        EXPECT_EQ(scan.links[0].end, c.page.size());
    }
}
