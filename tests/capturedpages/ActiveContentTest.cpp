// The clean-up of captured pages read as a browser reads them: what an
// HTML5 parser of its own (gumbo) finds in each cleaned page.

#include "dadided/ActiveContent.h"
#include "dadided/CapturedHtml.h"
#include "dadided/HtmlTokenizer.h"
#include "dadided/OpenElements.h"
#include "tests/capturedpages/GumboReading.h"
#include "tests/capturedpages/PageShapes.h"
#include "tests/capturedpages/RandomPages.h"

#include <QHash>

#include <ostream>

#include <gtest/gtest.h>

// Readable lists in the failure messages.
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '"' << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace {

QString cleaned(const QString &html)
{
    QString page = html;
    ActiveContent::Strip(page);
    return page;
}

// The start tags of a page as the clean-up reads them, with the namespace
// of their elements.
struct Reading
{
    QHash<qsizetype, OpenElements::Space> startTags;
    // From where the oracle keeps to older rules than browsers do today:
    // "</p>" and "</noscript>" in foreign content leave it; "</br>" is a
    // "<br>", which leaves no room for a frameset; a template leaves none
    // either; and an end tag of a name it does not know closes any element
    // of a name it does not know.

    qsizetype olderRuleFrom = -1;
};

Reading readLikeTheCleanUp(const QString &page)
{
    Reading reading;
    HtmlTokenizer tokenizer(page);
    OpenElements tree(page);
    HtmlTokenizer::Token token;
    while (tokenizer.Next(token)) {
        if (token.kind == HtmlTokenizer::Kind::Text && !token.rawText)
            tree.Text(QStringView(page).sliced(token.start, token.end - token.start));
        if (!token.complete)
            continue;
        const HtmlElement::Name name =
            HtmlElement::Lookup(QStringView(page).sliced(token.nameStart, token.nameEnd - token.nameStart));
        if (token.kind == HtmlTokenizer::Kind::StartTag) {
            if (name == HtmlElement::Name::FrameSet && reading.olderRuleFrom < 0)
                reading.olderRuleFrom = token.start;
            const OpenElements::Space space = tree.StartTag(token, name);
            reading.startTags.insert(token.start, space);
            const QStringView end = OpenElements::RawTextName(name);
            if (space == OpenElements::Space::Html && !end.isEmpty() && name != HtmlElement::Name::NoScript)
                tokenizer.StartContent(OpenElements::RawContent(name), end);
        } else if (token.kind == HtmlTokenizer::Kind::EndTag) {
            const bool leaves = name == HtmlElement::Name::P || name == HtmlElement::Name::NoScript;
            const bool older = name == HtmlElement::Name::Br || name == HtmlElement::Name::Other;
            if ((older || (leaves && tree.InForeignContent())) && reading.olderRuleFrom < 0)
                reading.olderRuleFrom = token.start;
            tree.EndTag(token, name);
        }
        tokenizer.AllowCData(tree.InForeignContent());
    }
    return reading;
}

// What the oracle finds wrong with a cleaned page: anything that would run,
// and elements that it makes where the clean-up saw no start tag, or in
// another namespace.
QStringList faults(const QString &page)
{
    const GumboReading gumbo = ReadWithGumbo(page);
    QStringList found = gumbo.active;
    const Reading reading = readLikeTheCleanUp(page);
    for (const GumboReading::Element &element : gumbo.elements) {
        const auto at = reading.startTags.constFind(element.at);
        if (at == reading.startTags.cend())
            found.append(QStringLiteral("unseen %1 at %2").arg(element.name).arg(element.at));
        else if (int(*at) != int(element.space) && (reading.olderRuleFrom < 0 || element.at < reading.olderRuleFrom))
            found.append(QStringLiteral("%1 at %2 in namespace %3, not %4")
                             .arg(element.name)
                             .arg(element.at)
                             .arg(int(element.space))
                             .arg(int(*at)));
    }
    return found;
}

} // namespace

TEST(ActiveContentTest, TheShapesThatRanRunNoMore)
{
    CapturedHtml::Options options;
    options.appendix = false;
    for (const PageShape &shape : kPageShapes) {
        const QString html = withScript(shape.html);
        const QString page = CapturedHtml::FixCapturedHtml(html, options).page;
        EXPECT_EQ(faults(page), QStringList()) << shape.name << ": " << page.toStdString();
    }
}

TEST(ActiveContentTest, WhatDoesNotRunStaysAsThePageWroteIt)
{
    const char *pages[] = {
        "<p title='a\"b'>x</p><!-- <p onclick=\"y\"> --><a href=\"http://a.example/?q=1&amp;r=2\">a</a>",
        "<svg viewBox=\"0 0 1 1\"><path d=\"M0 0\"/><title>icon &amp; more</title></svg><p>after</p>",
        "<style><!-- a > b { color: red } --></style><title>a <b> c</title>",
        "<noscript><img src=\"pixel.gif\" alt=\"\"></noscript>",
        "<img src=\"data:image/svg+xml,%3Csvg%3E\"><textarea><p>sample</p></textarea>",
        "<math><mi>x</mi><mo>=</mo><mn>1</mn></math><table><tr><td>cell</td></tr></table>",
        "<a href=\"lavender.html\" class=\"dark\">l</a><input value=\"data:x\">",
    };
    for (const char *html : pages)
        EXPECT_EQ(cleaned(QString::fromUtf8(html)), QString::fromUtf8(html));
}

TEST(ActiveContentTest, ATagThatLosesAnAttributeIsWrittenFromItsTokens)
{
    const char *cases[][2] = {
        // Nothing glued to the cut attribute pairs with a neighbour.
        {"<iframe src onload=\"0\"=x>", "<iframe src=\"\" =x=\"\">"},
        {"<img src='a' onerror=y alt=b>", "<img src=\"a\" alt=\"b\">"},
        {"<a href=\"x\" onclick=\"y\" title='a\"<b'>", "<a href=\"x\" title=\"a&quot;&lt;b\">"},
        {"<img src=\"x\"onerror=\"y\"/>", "<img src=\"x\"/>"},
        // Attributes the page wrote so already are kept as they stand.
        {"<a  href=\"x\" onclick=\"y\" class=\"c\" >t</a>", "<a href=\"x\" class=\"c\">t</a>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaned(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(ActiveContentTest, ThePageDeclaresOnlyTheCodeOfTheFileBeforeItsFirstElement)
{
    const QString declaration = QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">");
    const char *cases[][2] = {
        {"<!DOCTYPE html>\r\n<html lang=ja><head><meta charset=shift_jis><title>t</title>",
         "<!DOCTYPE html>\r\n<html lang=ja><head>@<title>t</title>"},
        {"<?xml version=\"1.0\"?><!-- c --><p>a<meta/charset=iso-2022-jp>"
         "<meta http-equiv=Content-Type content=\"text/html; charset=euc-jp\"><meta name=a content=b>",
         "<?xml version=\"1.0\"?><!-- c -->@<p>a<meta name=a content=b>"},
        // A comment that runs to the end may be open.
        {"<!-- a comment --> <!-- to the end", "<!-- a comment --> @<!-- to the end"},
        {"<!-- a comment -->\r\n", "<!-- a comment -->\r\n@"},
        // Blanks in front of the first text stay behind the comment.
        {"<!-- a comment -->\r\n x<b>y</b>", "<!-- a comment -->\r\n @x<b>y</b>"},
    };
    for (const auto &c : cases) {
        QString page = QString::fromUtf8(c[0]);
        ActiveContent::Strip(page, declaration);
        EXPECT_EQ(page, QString::fromUtf8(c[1]).replace(QLatin1Char('@'), declaration)) << c[0];
        // Read again, it stays as it is.
        QString again = page;
        ActiveContent::Strip(again, declaration);
        EXPECT_EQ(again, page);
    }
}

TEST(ActiveContentTest, AReadingLikeABrowsersLeavesNothingThatRunsInAnyPage)
{
    std::mt19937 random(7);
    QStringList corpus = {
        // Where two readings part.
        "<svg><![CDATA[><img src=x onerror=y>]]></svg>",
        "<![CDATA[ x><a title=\"]]><img src=x onerror=y>\">",
        "<math><annotation-xml encoding=\"text/html\"><style><img src=x onerror=y></style>",
        "<math><annotation-xml encoding=\"x\" encoding=\"text/html\"><style><img src=x onerror=y></style>",
        "<noscript><style></noscript><img src=x onerror=y></style></noscript>",
        "<template><col><style></template><img src=x onerror=y></style>",
        "<frameset><style><frame src=\"javascript:y\"></style>",
        "<b><svg><foreignObject><p></b><![CDATA[</p><img src=x onerror=y>]]>",
        "<svg><desc><style></desc><img src=x onerror=y></style>",
        "<script><!--<script></script><img src=x onerror=y>--></script><img src=x onerror=y>",
    };
    for (const PageShape &shape : kPageShapes)
        corpus.append(withScript(shape.html));
    int failures = 0;
    for (int round = 0; round < 30000; ++round) {
        const QString html = round % 3 == 2 ? mutated(corpus[qsizetype(random() % quint32(corpus.size()))], random)
                                            : randomPage(random);
        const QString page = cleaned(html);
        const QStringList found = faults(page);
        EXPECT_EQ(found, QStringList()) << "page: " << html.toUtf8().toPercentEncoding(" <>/=\"'!-?&;#:").toStdString()
                                        << "\ncleaned: " << page.toUtf8().toPercentEncoding(" <>/=\"'!-?&;#:").toStdString();
        if (!found.isEmpty() && ++failures > 10)
            break;
    }
}
