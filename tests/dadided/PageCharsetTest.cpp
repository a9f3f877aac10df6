/*
 * Checks how a page's character set is found and written back. GetPageCharset reads the head text
 * of a lookup, and AddPageCharsetMeta puts a fresh declaration into captured HTML that carries a
 * Version/SourceURL header. FromResponse builds a lookup from a fetched body and its Content-Type,
 * and ResolveAsciiDeclaration swaps a us-ascii declaration for the default code.
 * DeclaredInFirstBytes and BrowserReads follow what a browser takes from a file's start. Lookups
 * are plain values, so most cases run without any network.
 */
#include "dadided/CMultiLangageControl.h"
#include "dadided/PageCharset.h"
#include "platform/VopaSet.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The SourceURL line gives the capture a page address; without it AddPageCharsetMeta changes
// nothing, as the last case of its test shows.
const QString kHeader = QStringLiteral("Version:0.9\r\nSourceURL:http://h.example/p.html\r\n");

// Builds a lookup that worked, with the given text as its fetched head.
PageCharset::Lookup head(const char *text)
{
    return {true, QString::fromUtf8(text)};
}

} // namespace

TEST(PageCharsetTest, TheCharsetOfAHead)
{
    const struct {
        const char *head;
        const char *charset;
    } cases[] = {
        {R"(<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">)", "shift_jis"},
        {R"(<meta charset="euc-jp">)", "euc-jp"},
        {R"(<meta http-equiv=content-type content="text/html; charset=utf-8-">)", "utf-8"},
        {R"(<meta http-equiv=3D"content-type" content=3D"text/html; charset=3DEUC-JP">quoted-printable)", "euc-jp"},
        {"<title>no declaration</title>", "utf-8"},
        // A tag that would do more than declare is never copied.
        {R"(<meta http-equiv="refresh" content="0;url=x" charset="x onload=y">)", "x"},
    };
    for (const auto &c : cases) {
        QString declaration = QStringLiteral("untouched");
        // Names come back in lower case, with a trailing "-" dropped and a quoted-printable "=3D"
        // read as "="; in the tag that also refreshes, the charset value is cut at its first
        // space.
        EXPECT_EQ(PageCharset::GetPageCharset(head(c.head), declaration), QString::fromUtf8(c.charset)) << c.head;
    }
    QString declaration;
    // A failed lookup falls back to utf-8 and leaves the declaration empty.
    EXPECT_EQ(PageCharset::GetPageCharset({false, {}}, declaration), QStringLiteral("utf-8"));
    EXPECT_TRUE(declaration.isEmpty());
}

TEST(PageCharsetTest, TheCapturedHtmlGetsAFreshDeclarationBehindItsHeadTag)
{
    const QString shiftJis = QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=shift_jis\">\r\n");
    const struct {
        QString html;
        PageCharset::Lookup lookup;
        QString expected;
    } cases[] = {
        {kHeader + QStringLiteral("<html><head><title>t</title></head><body>x</body></html>"),
         head(R"x(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=Shift_JIS" onload="x()">)x"),
         kHeader + QStringLiteral("<html><head>") + shiftJis + QStringLiteral("<title>t</title></head><body>x</body></html>")},
        // Without "<body" the declaration goes behind the head tag's ">".
        {kHeader + QStringLiteral("<html><head></head>"), head(R"(<meta charset="shift_jis">)"),
         kHeader + QStringLiteral("<html><head>") + shiftJis + QStringLiteral("</head>")},
        // A failed lookup gives the default declaration.
        {kHeader + QStringLiteral("<html><head></head>"), {false, {}},
         kHeader + QStringLiteral("<html><head>") + PageCharset::DefaultDeclaration() + QStringLiteral("</head>")},
        // Neither "<head" nor "html>": nothing after a lookup that worked.
        {kHeader + QStringLiteral("<p>x</p>"), head(R"(<meta charset="euc-jp">)"), kHeader + QStringLiteral("<p>x</p>")},
        // No page address: nothing at all.
        {QStringLiteral("<html><head></head>"), {false, {}}, QStringLiteral("<html><head></head>")},
    };
    for (const auto &c : cases) {
        QString html = c.html;
        // In the first case only the charset survives: the upper-case tag with its onload is
        // replaced by the fixed lower-case shift_jis form ending in CRLF, placed right after
        // "<head>".
        PageCharset::AddPageCharsetMeta(html, c.lookup);
        EXPECT_EQ(html, c.expected);
    }
}

TEST(PageCharsetTest, TheFetchedHeadEndsAtItsHeadAndTakesTheServersCharset)
{
    const PageCharset::Lookup own = PageCharset::FromResponse(
        "<html><head><meta charset=\"euc-jp\"></head><body>much more</body>", "text/html; charset=utf-8");
    // headerText stops at the end of "</head>"; the body after it is not kept.
    EXPECT_EQ(own.headerText, QStringLiteral("<html><head><meta charset=\"euc-jp\"></head>"));
    const PageCharset::Lookup server =
        PageCharset::FromResponse("<html><head><title>t</title></head>", "text/html; charset=\"Shift_JIS\"");
    QString declaration;
    // With no meta in the head, the quoted charset of the Content-Type is taken, unquoted and in
    // lower case, and the declaration is written in the http-equiv form.
    EXPECT_EQ(PageCharset::GetPageCharset(server, declaration), QStringLiteral("shift_jis"));
    EXPECT_TRUE(declaration.startsWith(QLatin1String("<meta http-equiv=\"content-type\"")));
}

TEST(PageCharsetTest, AnAsciiDeclarationNamesTheDefaultCode)
{
    // With DefaultCharset at 1 the converter names euc-jp, which replaces us-ascii in both the
    // content and the charset form; utf-8 is left as it is.
    VopaSet::instance().writeInt("Setting", "DefaultCharset", 1);
    CMultiLangageControl converter;
    QString html = QStringLiteral("<meta content=\"text/html; charset=us-ascii\">");
    PageCharset::ResolveAsciiDeclaration(html, converter);
    EXPECT_EQ(html, QStringLiteral("<meta content=\"text/html; charset=euc-jp\">"));
    html = QStringLiteral("<meta charset=\"US-ASCII\">");
    PageCharset::ResolveAsciiDeclaration(html, converter);
    EXPECT_EQ(html, QStringLiteral("<meta charset=\"euc-jp\">"));
    html = QStringLiteral("<meta charset=\"utf-8\">");
    PageCharset::ResolveAsciiDeclaration(html, converter);
    EXPECT_EQ(html, QStringLiteral("<meta charset=\"utf-8\">"));
    VopaSet::instance().removeValue("Setting", "DefaultCharset");
}

TEST(PageCharsetTest, TheTitleOfAFetchedPageIsReadInItsOwnCode)
{
    CMultiLangageControl converter;
    QByteArray sjis;
    // The page is first encoded as Shift_JIS, so TitleOfPage must find the meta in the bytes and
    // decode by it, reading "&amp;" as "&".
    converter.ConvertToCharset(QStringLiteral("shift_jis"),
                               u"<html><head><meta charset=\"Shift_JIS\"><title>日本 &amp; 語</title></head>", sjis);
    EXPECT_EQ(PageCharset::TitleOfPage(sjis, "text/html", converter), QStringLiteral("日本 & 語"));
}

TEST(PageCharsetTest, TheCodeBrowsersTakeFromAFilesFirstBytes)
{
    const struct {
        QByteArray bytes;
        const char *code;
    } cases[] = {
        {"<!-- <meta charset=big5> --><meta charset=\"Shift_JIS\">", "shift_jis"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-jp\">", "euc-jp"},
        {"<meta content=\"text/html; charset=euc-jp\">", ""}, // no http-equiv
        {"<meta/charset=iso-2022-jp>", "iso-2022-jp"},
        // The scan knows no raw text, but quotes.
        {"<title><meta charset=big5></title>", "big5"},
        {"<p title=\"<meta charset=big5>\"><meta charset=utf-8>", "utf-8"},
        {"<meta charset=nonsense><meta charset=utf-8>", "utf-8"},
        {QByteArray(1100, 'x') + "<meta charset=big5>", ""},
    };
    // The scan skips comments and quoted values but not title text, needs http-equiv for a content
    // charset, passes over an unknown name to a later one, and finds nothing after 1100 bytes of
    // filler.
    for (const auto &c : cases)
        EXPECT_EQ(PageCharset::DeclaredInFirstBytes(c.bytes), QString::fromLatin1(c.code)) << c.bytes.left(60).constData();

    // Both "shift-jis" and "Shift_JIS" count as read; johab, iso-2022-jp, utf-16, the autodetect
    // name and the empty name do not.
    for (const char *read : {"utf-8", "shift-jis", "Shift_JIS", "euc-jp", "iso-8859-1", "gb2312", "big5", "euc-kr",
                             "dos-874"})
        EXPECT_TRUE(PageCharset::BrowserReads(QString::fromLatin1(read))) << read;
    for (const char *unread : {"johab", "iso-2022-jp", "utf-16", "_autodetect_all", ""})
        EXPECT_FALSE(PageCharset::BrowserReads(QString::fromLatin1(unread))) << unread;
}
