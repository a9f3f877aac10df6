/*
 * Checks three text steps applied to an HTML page before it is saved: RestoreHtmlPrologue puts
 * back what came before <html in the loaded text, EncodeUnmappableChars writes characters a given
 * code cannot hold as decimal references outside the title, and PlaceTitleAndCharset moves the
 * title to the end of the head with a charset declaration before it. Each test runs a table of
 * named cases and streams the name into the failure message, so a failing row can be told from the
 * others.
 */
#include "store/HtmlSaveText.h"

#include <gtest/gtest.h>

using namespace HtmlSaveText;

TEST(HtmlSaveText, RestoresTheLoadedPrologue)
{
    struct Case
    {
        const char *name;
        QString loaded;
        // With trim, the restored prefix starts at the xml declaration or doctype found before
        // <html, so leading junk such as MIME text goes; without it everything before <html is
        // kept, matched in any case.
        bool trim;
        QString expected;
    } cases[] = {
        {"xml, comment, html with trim", "junk<?xml version=\"1.0\"?>\n<!-- saved -->\n<HTML><BODY>old", true,
         "<?xml version=\"1.0\"?>\n<!-- saved -->\n<html>new</html>"},
        {"stray text before the doctype is dropped", "MIME junk\r\n<!DOCTYPE html>\r\n<html>", true,
         "<!DOCTYPE html>\r\n<html>new</html>"},
        {"without trim everything before <html stays", "MIME junk\r\n<!DOCTYPE html>\r\n<Html>", false,
         "MIME junk\r\n<!DOCTYPE html>\r\n<html>new</html>"},
        {"a comment after <html does not count", "x<html><!-- c -->", true, "<html>new</html>"},
        {"no <html at all", "<!DOCTYPE html><body>", true, "<html>new</html>"},
    };
    for (const auto &c : cases) {
        // A fresh page for each case, since RestoreHtmlPrologue edits it in place; when the loaded
        // text has no <html the page stays as it is.
        QString page = "<html>new</html>";
        RestoreHtmlPrologue(page, c.loaded, c.trim);
        EXPECT_EQ(page, c.expected) << c.name;
    }
}

TEST(HtmlSaveText, WritesCharactersTheCodeCannotHoldAsReferences)
{
    // A code that holds ASCII and kana only.
    const auto kanaOnly = [](char32_t c) { return c >= 0x3040 && c <= 0x30FF; };
    struct Case
    {
        const char *name;
        QString html;
        QString expected;
    } cases[] = {
        {"body character", u"<title>t</title><p>caf\u00e9 \u3042</p>"_qs, u"<title>t</title><p>caf&#233; \u3042</p>"_qs},
        {"the title stays as it is, any case", u"<TITLE>\u00e9</TITLE>\u00e9"_qs, u"<TITLE>\u00e9</TITLE>&#233;"_qs},
        {"no title: everything is examined", u"<p>\u00e9"_qs, u"<p>&#233;"_qs},
        {"a surrogate pair is one character", u"<p>\U0001F600"_qs, u"<p>&#128512;"_qs},
    };
    // é (U+00E9) fails the predicate and becomes &#233;, あ (U+3042) passes and stays; U+1F600 is
    // tested as one code point, not two halves, giving &#128512;. Text inside the title is never
    // rewritten.
    for (const auto &c : cases)
        EXPECT_EQ(EncodeUnmappableChars(c.html, kanaOnly), c.expected) << c.name;
}

TEST(HtmlSaveText, PutsTheTitleLastInTheHeadAndDeclaresTheCharset)
{
    struct Case
    {
        const char *name;
        QString html;
        QString expected;
    } cases[] = {
        {"lower-case title with a declared charset",
         "<html><head><title>T</title><meta charset=\"utf-8\"></head><body></body></html>",
         "<html><head><meta charset=\"utf-8\">\r\n<title>T</title></head><body></body></html>"},
        {"no title and no charset", "<html><head></head><body></body></html>",
         "<html><head>\r\n<META CONTENT=TEXT/HTML;CHARSET=shift-jis HTTP-EQUIV=CONTENT-TYPE>"
         "\r\n<TITLE></TITLE>\r\n</head><body></body></html>"},
        {"title without charset", "<html><head><title>T</title><style></style></head></html>",
         "<html><head><style></style>\r\n<META CONTENT=TEXT/HTML;CHARSET=shift-jis HTTP-EQUIV=CONTENT-TYPE>"
         "\r\n<title>T</title></head></html>"},
        {"no head: the title goes first, no charset", "<p>x</p>", "\r\n<TITLE></TITLE>\r\n<p>x</p>"},
        {"unclosed title is left alone", "<html><head><title>T</head>", "<html><head><title>T</head>"},
    };
    // A missing charset becomes a META line naming the given code, put just before the title; a
    // missing title becomes an empty upper-case TITLE; with no head the title goes first and no
    // charset is added; an unclosed title leaves the page unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(PlaceTitleAndCharset(c.html, "shift-jis"), c.expected) << c.name;
}

// The engine's page comes with the head's elements on lines of their own:
// placing the title leaves no empty line and joins none.
TEST(HtmlSaveText, PlacingTheTitleKeepsTheLinesOfTheHead)
{
    const QString meta = "<META CONTENT=TEXT/HTML;CHARSET=shift-jis HTTP-EQUIV=CONTENT-TYPE>";
    struct Case
    {
        const char *name;
        QString html;
        QString expected;
    } cases[] = {
        {"title last: nothing moves", "<head>\r\n<meta charset=\"x\">\r\n<title>T</title>\r\n</head>\r\n",
         "<head>\r\n<meta charset=\"x\">\r\n<title>T</title>\r\n</head>\r\n"},
        {"title first: its line moves", "<head>\r\n  <title>T</title>\r\n<meta charset=\"x\">\r\n</head>",
         "<head>\r\n<meta charset=\"x\">\r\n<title>T</title>\r\n</head>"},
        {"no charset: a line of its own before the title", "<head>\r\n<title>T</title>\r\n</head>",
         "<head>\r\n" + meta + "\r\n<title>T</title>\r\n</head>"},
        {"no title: an empty one on a line of its own", "<head>\r\n<meta charset=\"x\">\r\n</head>",
         "<head>\r\n<meta charset=\"x\">\r\n<TITLE></TITLE>\r\n</head>"},
    };
    // Each moved or added element takes a CRLF-ended line of its own, and a moved title drops the
    // leading spaces of its old line, so the head gains no blank line and no two elements share
    // one.
    for (const auto &c : cases)
        EXPECT_EQ(PlaceTitleAndCharset(c.html, "shift-jis"), c.expected) << c.name;
}
