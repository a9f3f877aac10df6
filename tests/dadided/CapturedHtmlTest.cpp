/*
 * Checks CapturedHtml::FixCapturedHtml end to end: each test builds Options through optionsFor,
 * passes a small HTML string and compares the returned page or title with what it expects. The
 * cases cover several rewrites: links, resources and style url( values made absolute against the
 * page address or a base element; scripts and active attributes stripped; the saved-from comment
 * put in front; and the appendix of title, date and address placed before the body's end. The
 * tests share no state, and each case in a table is checked on its own.
 */
#include "dadided/CapturedHtml.h"
#include "tests/dadided/CaptureTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString kPage = QStringLiteral("http://host.example/a/b/page.html");

CapturedHtml::Options optionsFor(const QString &address = kPage)
{
    CapturedHtml::Options options;
    options.pageAddress = address;
    // Off here so that only the rewritten markup is compared; tests that check the appendix set it
    // to true on their own copy.
    options.appendix = false;
    // A fixed date, so the DATE: line of an appendix can be matched literally.
    options.dateText = QStringLiteral("2024年5月1日（水）");
    return options;
}

// The page without the saved-from mark in front.
QString cleaned(const QString &html, const CapturedHtml::Options &options = optionsFor())
{
    // The mark ends with the first "-->\r\n", and the 5 skips those five characters; the mark
    // itself is checked in TheSavedFromMarkNamesThePageOrTheInternetZone.
    const QString page = CapturedHtml::FixCapturedHtml(html, options).page;
    return page.mid(page.indexOf(QLatin1String("-->\r\n")) + 5);
}

} // namespace

// Each case pairs input with the whole expected output. Relative, dot and root-relative paths
// resolve against the page's folder, and climbing above the root stops at the host. A
// protocol-relative .js address is emptied, while a protocol-relative page gets http:. &amp; in an
// address is decoded. Fragments, https, mailto and data addresses stay. An ad frame's src is
// emptied, an onmouseover attribute goes, and attribute-like text in comments or plain text is
// untouched.
TEST(CapturedHtmlTest, LinksAndResourcesBecomeAbsolute)
{
    const struct {
        const char *html;
        const char *expected;
    } cases[] = {
        {R"(<a href="../x.html">x</a>)", R"(<a href="http://host.example/a/x.html">x</a>)"},
        {R"(<a href="../../../../x.html">x</a>)", R"(<a href="http://host.example/x.html">x</a>)"},
        {R"(<a href="./y.html">)", R"(<a href="http://host.example/a/b/y.html">)"},
        {R"(<a href="z.html">)", R"(<a href="http://host.example/a/b/z.html">)"},
        {R"(<img src=/img/a.gif alt="x">)", R"(<img src="http://host.example/img/a.gif" alt="x">)"},
        {R"(<a href="//cdn.example/lib.js">)", R"(<a href="">)"},
        {R"(<a href="//cdn.example/p.html">)", R"(<a href="http://cdn.example/p.html">)"},
        {R"(<a href="http://other.example/q?a=1&amp;b=2">)", R"(<a href="http://other.example/q?a=1&b=2">)"},
        {R"(<a href="#top">)", R"(<a href="#top">)"},
        {R"(<a href="https://secure.example/y">)", R"(<a href="https://secure.example/y">)"},
        {R"(<a href="mailto:a@b.example">)", R"(<a href="mailto:a@b.example">)"},
        {R"(<img src="data:image/png;base64,AAAA">)", R"(<img src="data:image/png;base64,AAAA">)"},
        {R"(<td background="bg.gif">)", R"(<td background="http://host.example/a/b/bg.gif">)"},
        {R"(<div style="background-image: url('i.png');">)",
         R"(<div style="background-image: url('http://host.example/a/b/i.png');">)"},
        {R"(<iframe name="google_ads_frame1" src="http://ads.example/x"></iframe>)",
         R"(<iframe name="google_ads_frame1" src=""></iframe>)"},
        {R"(<a title="x" onmouseover="location.href='y.html'">)", R"(<a title="x">)"},
        {R"(<!-- <a href="c.html"> -->)", R"(<!-- <a href="c.html"> -->)"},
        {"<p>src=\"a.html\" in text</p>", "<p>src=\"a.html\" in text</p>"},
    };
    // The input is streamed after a failure so the failing case can be told apart in the output.
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
}

// A rewritten unquoted value gains double quotes and ends at white space or '>', so in the newline
// case alt=x stays unquoted and unchanged.
TEST(CapturedHtmlTest, ValuesWithoutQuotesBecomeAbsoluteToo)
{
    const struct {
        const char *html;
        const char *expected;
    } cases[] = {
        {"<img src=/i/y.png>", R"(<img src="http://host.example/i/y.png">)"},
        {"<a href=../x.html>x</a>", R"(<a href="http://host.example/a/x.html">x</a>)"},
        {"<td background=/bg.png>", R"(<td background="http://host.example/bg.png">)"},
        {"<img src=p.png\nalt=x>", "<img src=\"http://host.example/a/b/p.png\"\nalt=x>"},
        {"<a href=#top>", "<a href=\"#top\">"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
}

// What the scan writes leaves every attribute it stands in whole: a
// style's url( in a style attribute (as browsers copy it, its quotes as
// references, or none) becomes absolute within that attribute, and no
// quote of a value or of the page's base ends one early.
TEST(CapturedHtmlTest, ARewrittenValueLeavesTheAttributeItStandsInWhole)
{
    // The inner quotes are the entities a style attribute's value holds, and the rewrite keeps
    // them as entities around the absolute address.
    const struct {
        const char *html;
        const char *expected;
    } cases[] = {
        // Chromium's copy: the style inlined, its quotes "&quot;".
        {R"x(<div style="color: rgb(255, 255, 255); background-image: url(&quot;img/q1.png&quot;); width: 120px;">q</div>)x",
         R"x(<div style="color: rgb(255, 255, 255); background-image: url(&quot;http://host.example/a/b/img/q1.png&quot;); width: 120px;">q</div>)x"},
        {R"x(<p style='background-image: url(&#39;../q2.png&#39;)'>)x",
         R"x(<p style='background-image: url(&#39;http://host.example/a/q2.png&#39;)'>)x"},
        // Without quotes of its own it stays without them.
        {R"x(<div style="background-image: url(img/a.png)">a</div>)x",
         R"x(<div style="background-image: url(http://host.example/a/b/img/a.png)">a</div>)x"},
        {R"x(<td style="background:url(bg.png) no-repeat">)x",
         R"x(<td style="background:url(http://host.example/a/b/bg.png) no-repeat">)x"},
        {R"x(<a title="see src=x.html">t</a>)x", R"x(<a title="see src=http://host.example/a/b/x.html">t</a>)x"},
        // In a style element, or as an attribute's own value, it gets quotes
        // of its own, which nothing of it ends.
        {"<style>div { background-image: url(bg.png); }</style>",
         R"x(<style>div { background-image: url("http://host.example/a/b/bg.png"); }</style>)x"},
        {R"x(<img src=a"b.png alt=x>)x", R"x(<img src="http://host.example/a/b/a%22b.png" alt=x>)x"},
    };
    // The a"b.png case shows a raw quote in an address going out as %22, so the new double quotes
    // are not closed inside the value.
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;

    // A base the page wrote with a quote in it cannot end a value where
    // its folder goes in front of a link.
    const QString planted = QStringLiteral("<base href=http://evil.example/\"title=x/><a href=\"p.html\">p</a>");
    // The quote in the base's address becomes %22 where the folder is put in front of p.html,
    // while the base element's own text is kept as written inside its comment.
    EXPECT_EQ(cleaned(planted), QStringLiteral("<!-- base href=http://evil.example/\"title=x/ -->"
                                               "<a href=\"http://evil.example/%22title=x/p.html\">p</a>"));
}

// A base element overrides the page address for the links after it and is itself turned into a
// comment, so it has no effect in the saved page.
TEST(CapturedHtmlTest, ABaseTagDecidesTheLinksAndBecomesAComment)
{
    const QString html = QStringLiteral(
        "<html><head><title>T</title><base href=\"http://base.example/dir/\"></head>"
        "<body><a href=\"p.html\">p</a></body></html>");
    EXPECT_EQ(cleaned(html), QStringLiteral("<html><head><title>T</title><!-- base href=\"http://base.example/dir/\" -->"
                                            "</head><body><a href=\"http://base.example/dir/p.html\">p</a></body></html>"));

    // Within the title it is text, not a tag.
    const QString inTitle = QStringLiteral("<title>about <base href=x></title><a href=\"p.html\">");
    // Title content is read as text, so the base there is neither obeyed nor commented out, and
    // links still resolve against the page address.
    EXPECT_EQ(cleaned(inTitle),
              QStringLiteral("<title>about <base href=x></title><a href=\"http://host.example/a/b/p.html\">"));
}

// Script elements with their text, on* handler attributes, javascript: addresses in href,
// formaction and action, object and embed tags, and a meta refresh are removed. Comments, style
// content and a stray '<' in text stay as written. The javascript: check still matches through a
// character reference, leading spaces and mixed case.
TEST(CapturedHtmlTest, ScriptsAndActiveContentGo)
{
    const struct {
        const char *html;
        const char *expected;
    } cases[] = {
        {"<p>a</p><script type=\"x\">alert(1)</script><p>b</p>", "<p>a</p><p>b</p>"},
        {"<p>a</p><SCRIPT>alert(1)</SCRIPT>", "<p>a</p>"},
        // An unclosed script tag goes; what follows stays readable text.
        {"<p>a</p><script>alert(1)", "<p>a</p>alert(1)"},
        {"<body onload=\"steal()\"><p onclick='x()' class=\"c\">t</p>", "<body><p class=\"c\">t</p>"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<button formaction=\"java&#x09;script:go()\">x</button>", "<button>x</button>"},
        {"<form action=\"  JavaScript:go()\"><input type=submit></form>", "<form><input type=submit></form>"},
        {"<object data=\"m.swf\"><embed src=\"m.swf\"><p>fallback</p></object>", "<p>fallback</p>"},
        {"<head><meta http-equiv=\"Refresh\" content=\"0;url=http://evil.example/\"></head>", "<head></head>"},
        {"<style>a[onclick] { color: red }</style>", "<style>a[onclick] { color: red }</style>"},
        // A raw-text element is known as one after text before it went.
        {"<p onx>a</p><style onclick=\"y\">b <p onclick=\"z\"></style>",
         "<p>a</p><style>b <p onclick=\"z\"></style>"},
        {"<!-- <p onclick=\"x\"> -->", "<!-- <p onclick=\"x\"> -->"},
        {"a < b and <3", "a < b and <3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected)) << c.html;
}

TEST(CapturedHtmlTest, TheSavedFromMarkNamesThePageOrTheInternetZone)
{
    const struct {
        QString address;
        QString mark;
    } cases[] = {
        {QString(), QStringLiteral("<!-- saved from url=(0014)about:internet -->\r\n")},
        {QStringLiteral("FILE:///home/x.html"), QStringLiteral("<!-- saved from url=(0014)about:internet -->\r\n")},
        {QStringLiteral("http://h.example/p"), QStringLiteral("<!-- saved from url=(0018)http://h.example/p -->\r\n")},
        // The mark's comment never ends early.
        {QStringLiteral("http://h.example/-->x"),
         QStringLiteral("<!-- saved from url=(0023)http://h.example/--%3Ex -->\r\n")},
    };
    for (const auto &c : cases) {
        // Only the start of the page is compared; the body after the mark is covered by the other
        // tests.
        const QString page = CapturedHtml::FixCapturedHtml(QStringLiteral("<p>x</p>"), optionsFor(c.address)).page;
        EXPECT_TRUE(page.startsWith(c.mark)) << page.toStdString();
    }
}

// The title is read from the title element with entities decoded and surrounding white space
// dropped, the trailing &#12288; included. In the appended block, the title and the address are
// escaped again for HTML.
TEST(CapturedHtmlTest, TheAppendixEscapesTheTitleAndTheAddress)
{
    CapturedHtml::Options options = optionsFor(QStringLiteral("http://h.example/?q=\"><script>x()</script>"));
    options.appendix = true;
    const QString html = QStringLiteral(
        "<html><head><title> A &lt;b&gt; &amp; C&#12288;</title></head><body><p>x</p></body></html>");
    const CapturedHtml::Result result = CapturedHtml::FixCapturedHtml(html, options);
    EXPECT_EQ(result.title, QStringLiteral("A <b> & C"));
    // The title element of the page stays as it was written.
    EXPECT_TRUE(result.page.contains(QLatin1String("<title> A &lt;b&gt; &amp; C&#12288;</title>")));
    const QString address = QStringLiteral("http://h.example/?q=&quot;&gt;&lt;script&gt;x()&lt;/script&gt;");
    // The block, with CRLF line ends, is inserted in front of </body> and ends with it; the
    // escaped address is both the link's target and its text.
    const QString appendix = QStringLiteral(
        "<BR>\r\n<DIV style=\"clear:both;text-align:left;font-style:normal;\">\r\n<P>\r\n"
        "TITLE:A &lt;b&gt; &amp; C<BR>\r\nDATE:2024年5月1日（水）<BR>\r\n"
        "URL:<A HREF=\"%1\" TARGET=\"_blank\">%1</A><BR>\r\n</P>\r\n</DIV>\r\n</body>")
                                 .arg(address);
    EXPECT_TRUE(result.page.contains(appendix)) << result.page.toStdString();
    EXPECT_FALSE(result.page.contains(QLatin1String("<script>")));

    // A script address is shown, never linked.
    options.pageAddress = QStringLiteral("javascript:alert(1)");
    const QString page = CapturedHtml::FixCapturedHtml(html, options).page;
    // The script address is still written out after URL:, but without an A element around it.
    EXPECT_TRUE(page.contains(QLatin1String("URL:javascript:alert(1)<BR>")));
    EXPECT_FALSE(page.contains(QLatin1String("HREF=\"javascript")));
}

// The fetched title is used, with its leading spaces and trailing wide space trimmed, only when
// the page has no title element of its own; a page's own title wins.
TEST(CapturedHtmlTest, ThePageTitleComesFromTheFetchOnlyWhenThePageHasNone)
{
    CapturedHtml::Options options = optionsFor();
    options.appendix = true;
    options.fetchedTitle = QStringLiteral("  Fetched　");
    const QString body = QStringLiteral("<html><body><p>x</p></body></html>");
    const CapturedHtml::Result fetched = CapturedHtml::FixCapturedHtml(body, options);
    EXPECT_EQ(fetched.title, QStringLiteral("Fetched"));
    EXPECT_TRUE(fetched.page.contains(QLatin1String("TITLE:Fetched<BR>")));
    EXPECT_EQ(CapturedHtml::FixCapturedHtml(QStringLiteral("<title>Own</title>") + body, options).title,
              QStringLiteral("Own"));
}

// With no </body> the appendix is left out even though options.appendix is true, yet the mark is
// still prepended and links rewritten; 0033 is the length of kPage.
TEST(CapturedHtmlTest, WithoutABodyEndThereIsNoAppendixButStillTheMarkAndTheLinks)
{
    CapturedHtml::Options options = optionsFor();
    options.appendix = true;
    const QString page = CapturedHtml::FixCapturedHtml(QStringLiteral("<p><a href=\"q.html\">q</a>"), options).page;
    EXPECT_EQ(page, QStringLiteral("<!-- saved from url=(0033)http://host.example/a/b/page.html -->\r\n"
                                   "<p><a href=\"http://host.example/a/b/q.html\">q</a>"));
}

TEST(CapturedHtmlTest, RelativeAddressesResolveAgainstThePagesPathAsABrowserResolvesThem)
{
    const struct
    {
        const char *address;
        const char *html;
        const char *expected;
    } cases[] = {
        // An address that is an origin alone (Firefox's) is its site's root,
        // never a host made of a path's first segment.
        {"http://127.0.0.1:18712", R"x(<img src="img/set1.png"><div style="background-image: url('img/bg.png')">)x",
         R"x(<img src="http://127.0.0.1:18712/img/set1.png"><div style="background-image: url('http://127.0.0.1:18712/img/bg.png')">)x"},
        {"http://127.0.0.1:18712", R"(<a href="../x.html">x</a><a href="/y.html">y</a>)",
         R"(<a href="http://127.0.0.1:18712/x.html">x</a><a href="http://127.0.0.1:18712/y.html">y</a>)"},
        // A query or a fragment is no folder.
        {"http://h.example/dir/go.php?to=http://x.example/y/z", R"(<a href="a.html">)",
         R"(<a href="http://h.example/dir/a.html">)"},
        {"http://h.example/dir/p.html#part/two", R"(<img src=i.png>)", R"(<img src="http://h.example/dir/i.png">)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c.html), optionsFor(QString::fromUtf8(c.address))), QString::fromUtf8(c.expected))
            << c.address << " " << c.html;
}
