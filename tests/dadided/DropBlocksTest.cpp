/*
 * Tests two encoders used for drops. The first is DropBlocks' file-list block. It must round-trip
 * paths that hold separators, spaces and non-ASCII text, and it must decode a cut block up to its
 * last whole entry. The second is HtmlClipboardFormat, whose header offsets must point at the
 * places they name in the bytes it returns.
 */
#include "dadided/DropBlocks.h"
#include "dadided/HtmlClipboardFormat.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <QMimeData>

#include <gtest/gtest.h>

TEST(DropBlocksTest, TheFileListKeepsEveryPathWholeAndStopsAtACutEntry)
{
    const QStringList paths{QStringLiteral("/a;b/c d.txt"), QStringLiteral("/写真/😀.png"), QStringLiteral("/x")};
    // The first path has ";" and a space, which shows the block splits on neither.
    const QByteArray block = DropBlocks::EncodeFiles(paths);
    EXPECT_EQ(DropBlocks::DecodeFiles(block), paths);
    // A block cut short gives the entries it holds whole.
    EXPECT_EQ(DropBlocks::DecodeFiles(block.left(block.size() - 1)), paths.mid(0, 2));
    // A malformed block and an empty one both decode to no paths.
    EXPECT_TRUE(DropBlocks::DecodeFiles(QByteArray::fromHex("ffffff7f4100")).isEmpty());
    EXPECT_TRUE(DropBlocks::DecodeFiles({}).isEmpty());
}

TEST(DropBlocksTest, HtmlFormatHasTheWindowsLayout)
{
    QMimeData mime;
    mime.setHtml(QStringLiteral("<b>太字</b>"));
    mime.setData(QStringLiteral("text/x-moz-url-priv"), QByteArray("h\0t\0t\0p\0:\0/\0/\0h\0/\0", 18)); // UTF-16
    const QByteArray format = HtmlClipboardFormat::FromMime(mime);
    // Reads the number of up to ten digits that follows a header key.
    const auto offset = [&](const char *key) {
        const qsizetype at = format.indexOf(key) + qsizetype(qstrlen(key));
        return format.mid(at, 10).toInt();
    };
    EXPECT_TRUE(format.startsWith("Version:0.9\r\nStartHTML:"));
    // The UTF-16 address from text/x-moz-url-priv appears as the SourceURL line in 8-bit text.
    EXPECT_TRUE(format.contains("\r\nSourceURL:http://h/\r\n<html><body>"));
    EXPECT_TRUE(format.mid(offset("StartHTML:")).startsWith("<html><body>"));
    // EndHTML equals the size, so the offsets count bytes from the start of the whole result,
    // header included.
    EXPECT_EQ(offset("EndHTML:"), format.size());
    EXPECT_EQ(format.mid(offset("StartFragment:"), offset("EndFragment:") - offset("StartFragment:")),
              QStringLiteral("<b>太字</b>").toUtf8());
    EXPECT_TRUE(format.mid(0, offset("StartFragment:")).endsWith("<!--StartFragment-->"));

    // A page that is a document already is taken as it is.
    EXPECT_TRUE(HtmlClipboardFormat::Build(QStringLiteral("<html><body>x</body></html>"), {})
                    .endsWith("\r\nEndFragment:0000000132\r\n<html><body>x</body></html>"));
}
