/*
 * Tests MhtParts, which splits a saved multipart/related archive into the text up to the HTML
 * part's delimiter (head), that part's headers (typeBlock and location) and everything after its
 * body (tail), so rebuild can put new HTML in and give back the same bytes when the HTML is
 * unchanged. The helpers build archives from pieces, so expected values are written as joins of
 * the same pieces. Further tests cover the transfer encoding rebuild applies, the quoted-printable
 * line limit and round trip, and repairing a last delimiter that lacks its closing "--".
 */
#include "store/MhtParts.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

const QByteArray kBoundary = "----=_NextPart_000_0000_01D";

// Top-level headers declaring the boundary on a tab-indented continuation line, then the preamble
// and a blank line, so the first delimiter comes next.
QByteArray header(const QByteArray &boundary = kBoundary)
{
    return "From: <Saved by Vopa>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n"
           "\tboundary=\"" + boundary + "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
}

// One text/html part with Content-Location as its last header, then a blank line, the body and a
// blank line before the next delimiter.
QByteArray htmlPart(const QByteArray &boundary, const QByteArray &encoding, const QByteArray &body)
{
    return "--" + boundary + "\r\nContent-Type: text/html;\r\n\tcharset=\"shift_jis\"\r\n"
           "Content-Transfer-Encoding: " + encoding + "\r\nContent-Location: http://example.com/\r\n\r\n"
           + body + "\r\n\r\n";
}

QByteArray imagePart(const QByteArray &boundary)
{
    return "--" + boundary + "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-Location: http://example.com/a.png\r\n\r\niVBORw0KGgo=\r\n\r\n";
}

// The close delimiter: the boundary between "--" and "--".
QByteArray closing(const QByteArray &boundary = kBoundary)
{
    return "--" + boundary + "--\r\n";
}

} // namespace

TEST(MhtParts, SplitsAroundTheHtmlPartAndRebuildsTheSameFile)
{
    const QByteArray body = "<HTML><BODY>x</BODY></HTML>";
    const QByteArray file = header() + htmlPart(kBoundary, "8bit", body) + imagePart(kBoundary) + closing();

    const auto parts = MhtParts::split(file);
    ASSERT_TRUE(parts);
    // head runs through the HTML part's delimiter but not its line break; typeBlock keeps its
    // lines' breaks while location has none, so rebuild must add the breaks and blank lines back
    // for the result to equal file.
    EXPECT_EQ(parts->head, header() + "--" + kBoundary);
    EXPECT_EQ(parts->typeBlock,
              "Content-Type: text/html;\r\n\tcharset=\"shift_jis\"\r\nContent-Transfer-Encoding: 8bit\r\n");
    EXPECT_EQ(parts->location, "Content-Location: http://example.com/");
    EXPECT_EQ(parts->tail, imagePart(kBoundary) + closing());
    EXPECT_EQ(parts->rebuild(body), file);

    // Only the HTML between the blank lines changes.
    EXPECT_EQ(parts->rebuild("<html>new</html>"),
              header() + htmlPart(kBoundary, "8bit", "<html>new</html>") + imagePart(kBoundary) + closing());
}

TEST(MhtParts, KeepsAPictureBeforeTheHtmlPartInTheHead)
{
    // A picture part before the HTML part falls into head.
    const QByteArray file = header() + imagePart(kBoundary) + htmlPart(kBoundary, "8bit", "<p>") + closing();
    const auto parts = MhtParts::split(file);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->head, header() + imagePart(kBoundary) + "--" + kBoundary);
    EXPECT_EQ(parts->tail, closing());
}

TEST(MhtParts, RefusesFilesWithoutAUsableBoundaryOrHtmlPart)
{
    // 98 characters is the longest boundary split accepts; 99 is refused.
    const QByteArray longest(98, 'b');
    const QByteArray tooLong(99, 'b');
    struct Case
    {
        const char *name;
        QByteArray file;
        bool splits;
    } cases[] = {
        {"98 characters", header(longest) + htmlPart(longest, "8bit", "<p>") + closing(longest), true},
        {"99 characters", header(tooLong) + htmlPart(tooLong, "8bit", "<p>") + closing(tooLong), false},
        {"empty boundary", header("") + htmlPart("", "8bit", "<p>"), false},
        {"no boundary", "Content-Type: text/html\r\n\r\n<p>", false},
        {"no html part", header() + imagePart(kBoundary) + closing(), false},
        {"html part never closed", header() + htmlPart(kBoundary, "8bit", "<p>"), false},
        {"no blank line after the headers", header() + "--" + kBoundary + "\r\nContent-Type: text/html\r\n"
                                                + closing(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MhtParts::split(c.file).has_value(), c.splits) << c.name;
}

TEST(MhtParts, KeepsEveryHeaderWhenContentLocationIsNotTheLastLine)
{
    struct Case
    {
        const char *name;
        QByteArray headers;
    } cases[] = {
        {"no location", "Content-Type: text/html\r\nContent-Transfer-Encoding: 8bit"},
        {"location first", "Content-Location: http://a/\r\nContent-Type: text/html"},
        {"header before the type", "Content-ID: <x>\r\nContent-Type: text/html"},
    };
    for (const auto &c : cases) {
        // Content-Location is taken apart only when it is the last header; otherwise location
        // stays empty, the two fields still join to exactly the header lines, and the rebuild
        // matches byte for byte.
        const QByteArray file = header() + "--" + kBoundary + "\r\n" + c.headers + "\r\n\r\n<p>\r\n\r\n" + closing();
        const auto parts = MhtParts::split(file);
        ASSERT_TRUE(parts) << c.name;
        EXPECT_EQ(parts->typeBlock + parts->location, c.headers) << c.name;
        EXPECT_EQ(parts->rebuild("<p>"), file) << c.name;
    }
}

TEST(MhtParts, KeepsTheFilesOwnLineBreaks)
{
    QByteArray file = header() + htmlPart(kBoundary, "8bit", "<p>") + closing();
    // Every CRLF, the helpers' too, becomes LF, so split has to take the line break from the file
    // itself.
    file.replace("\r\n", "\n");
    const auto parts = MhtParts::split(file);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->eol, "\n");
    EXPECT_EQ(parts->rebuild("<p>"), file);
}

TEST(MhtParts, EncodesTheHtmlAsThePartDeclares)
{
    // '=' must become =3D, the three UTF-8 bytes =E6=97=A5, and the space before a line break =20,
    // while the CRLF stays a real line break.
    const QByteArray html = "<a href=\"x\">\xE6\x97\xA5</a> \r\n<p>";
    auto qp = MhtParts::split(header() + htmlPart(kBoundary, "quoted-printable", "") + closing());
    ASSERT_TRUE(qp);
    EXPECT_EQ(qp->transferEncoding(), "quoted-printable");
    EXPECT_TRUE(qp->rebuild(html).contains("\r\n\r\n<a href=3D\"x\">=E6=97=A5</a>=20\r\n<p>\r\n\r\n--"));

    // A leading space and upper case still select base64.
    auto b64 = MhtParts::split(header() + htmlPart(kBoundary, " BASE64", "") + closing());
    ASSERT_TRUE(b64);
    EXPECT_TRUE(b64->rebuild(html).contains("\r\n\r\n" + html.toBase64() + "\r\n\r\n--"));
}

TEST(MhtParts, QuotedPrintableLinesStayWithinSeventySixCharacters)
{
    // 200 '=' encode to 600 characters, forcing many soft breaks onto a line that must stay within
    // 76.
    const QByteArray encoded = MhtParts::encodeQuotedPrintable(QByteArray(200, '=') + "\n" + QByteArray(100, 'a'), "\r\n");
    for (const QByteArray &line : encoded.split('\n'))
        EXPECT_LE(line.size(), 77); // 76 and the CR
    // Soft breaks never cut an escape apart.
    EXPECT_EQ(QByteArray(encoded).replace("=\r\n", ""), QByteArray("=3D").repeated(200) + "\r\n"
                                                            + QByteArray(100, 'a'));
    // The tab becomes =09, the trailing space =20, and the LF comes out as the given CRLF.
    EXPECT_EQ(MhtParts::encodeQuotedPrintable("tab\t\nend ", "\r\n"), "tab=09\r\nend=20");
}

namespace {

// Quoted-printable read back: soft breaks go, escapes become their bytes,
// the archive's line breaks stay as they are.
QByteArray decodeQuotedPrintable(const QByteArray &encoded, const QByteArray &eol)
{
    // Soft breaks are "=" and the archive's own eol, so they are removed first; each remaining "="
    // is read with its next two characters as a hex byte.
    const QByteArray joined = QByteArray(encoded).replace("=" + eol, "");
    QByteArray out;
    for (qsizetype i = 0; i < joined.size(); ++i) {
        if (joined.at(i) == '=' && i + 2 < joined.size()) {
            out += char(joined.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += joined.at(i);
        }
    }
    return out;
}

} // namespace

TEST(MhtParts, QuotedPrintableKeepsEveryCarriageReturn)
{
    struct Case
    {
        const char *eol;
        QByteArray page;
    };
    // Each CR that is not part of the eol must survive three save-and-read rounds unchanged.
    const Case cases[] = {
        {"\n", "a\r\nb"},           // a CR before the line break of an LF archive
        {"\n", "a\r\r\n\r\nb\r\n"}, // several, and at the end of a line at the end
        {"\n", "end\r"},            // a CR at the end of the page
        {"\n", "\r"},
        {"\r\n", "a\r\r\nb"},       // one CR more than the line break
        {"\r\n", "end\r"},
        {"\r\n", "x\r\n\r"},
    };
    for (const Case &c : cases) {
        QByteArray page = c.page;
        // Saved again and again, as every save of the page does.
        for (int save = 0; save < 3; ++save)
            page = decodeQuotedPrintable(MhtParts::encodeQuotedPrintable(page, c.eol), c.eol);
        // The page is printed in hex, as CRs would not show in the message.
        EXPECT_EQ(page, c.page) << QByteArray(c.page).toHex().constData() << " eol " << QByteArray(c.eol).toHex().constData();
    }
}

TEST(MhtParts, ClosesOnlyARealLastDelimiter)
{
    const QByteArray parts = header() + htmlPart(kBoundary, "8bit", "<p>");
    struct Case
    {
        const char *name;
        QByteArray file;
        // fixed holds the repaired file, or nullopt when nothing changes: the file is already
        // closed, the boundary only appears in the header, or the value stands without a leading
        // "--".
        std::optional<QByteArray> fixed;
    } cases[] = {
        {"last delimiter without --", parts + "--" + kBoundary + "\r\n", parts + closing()},
        {"at the very end", parts + "--" + kBoundary, parts + "--" + kBoundary + "--"},
        {"already closed", parts + closing(), std::nullopt},
        {"boundary only in the header", header(), std::nullopt},
        {"only occurrence at the start", "--" + kBoundary + "\r\n", QByteArray("--" + kBoundary + "--\r\n")},
        {"value alone at the start", kBoundary + "\r\n", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MhtParts::closeLastDelimiter(c.file, kBoundary), c.fixed) << c.name;

    EXPECT_EQ(MhtParts::declaredBoundary(parts), kBoundary);
    // A file declaring no boundary gives an empty one, and with an empty boundary nothing counts
    // as lacking its close.
    EXPECT_EQ(MhtParts::declaredBoundary("<html>"), "");
    EXPECT_TRUE(MhtParts::lacksClosingDelimiter(parts, kBoundary));
    EXPECT_FALSE(MhtParts::lacksClosingDelimiter(parts + closing(), kBoundary));
    EXPECT_FALSE(MhtParts::lacksClosingDelimiter(parts, ""));
}
