/*
 * Builds random test pages from markup pieces and small character edits. Every choice is drawn
 * from the caller's mt19937, so a fixed seed reproduces the same pages, but only as long as the
 * order and number of random() calls stay the same. randomPage joins pieces into a page, and
 * mutated then edits that page a few characters at a time.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <random>

// Pieces of markup that make the tokenizer and the tree builder change
// their minds, for pages put together at random.
inline const QStringList &pieces()
{
    // The list is built once on first use. "<desc>" appears twice, so it is drawn about twice as
    // often as the other pieces.
    static const QStringList list = {
        "<", "</", ">", "/", "/>", "=", "\"", "'", " ", "\n", "\t", "x", "-", "--", "!", "?", "&", "&#106", "&#x6A;",
        "&amp", "&lt;", "&colon;", "&Tab;", "<!--", "-->", "--!>", "<!-->", "<!--->", "<!", "<?", "<!DOCTYPE html>",
        "<![CDATA[", "]]>", "<p>", "</p>", "<b>", "</b>", "<a href=x>", "</a>", "<div>", "</div>", "<span>",
        "</span>", "<table>", "<tr>", "<td>", "</td>", "</table>", "<svg>", "</svg>", "<math>", "</math>", "<mi>",
        "</mi>", "<mtext>", "<foreignObject>", "</foreignObject>", "<desc>", "<title>", "</title>", "<style>",
        "</style>", "<textarea>", "</textarea>", "<xmp>", "</xmp>", "<noscript>", "</noscript>", "<iframe>",
        "</iframe>", "<noembed>", "<noframes>", "<plaintext>", "<script>", "</script>", "<script>x</script>",
        "<select>", "</select>", "<option>", "<template>", "</template>", "<col>", "<frameset>", "<font color=red>",
        "<annotation-xml encoding=text/html>", "</annotation-xml>", "<br>", "</br>", "<img src=x onerror=y>",
        "<img src=x", " onerror=y", "onerror", "javascript:y", "href=javascript:y", "<a href=\"javascript:y\">",
        "<iframe srcdoc=\"<script>y</script>\">", "<object>", "<embed>", "<base href=x>",
        "<meta http-equiv=refresh content=0>", "<set attributeName=href to=javascript:y>", "<h1>", "<li>", "<pre>",
        "<body onload=y>", "<html>", "<head>", "<desc>", "<image href=data:image/svg+xml,x>", "<mglyph>", "<i>",
        "</i>", "<nobr>", "<em>", "<caption>", "<colgroup>", "<tbody>", "<th>", "<marquee>", "</marquee>", "<button>",
        "<frame src=javascript:y>", "<math href=javascript:y>", "<a xlink:href=javascript:y>", "<input formaction=y>",
        "<script><!--", "<scrip", "t>", "</scr", "ipt>", "&#x0A;", "java&#x09;script:y", "&NewLine;", "<form action=",
        "data:text/html,x", "\"data:text/html,x\"", "<svg><a><animate attributeName=href values=javascript:y />",
        "<iframe src=", "<noscript><p title=\"", "\r", "\f", "<!-", "</ ", "</1", "<details open ontoggle=y>",
    };
    return list;
}

inline QString randomPage(std::mt19937 &random)
{
    QString page;
    // From 1 to 40 pieces, so a page is never empty.
    const int count = int(random() % 40) + 1;
    for (int i = 0; i < count; ++i)
        page += pieces()[qsizetype(random() % quint32(pieces().size()))];
    return page;
}

// A page changed here and there: a character dropped, doubled or put in.
inline QString mutated(QString page, std::mt19937 &random)
{
    static const QString inserted = QStringLiteral("<>/=\"' -!x&;");
    // From 1 to 4 edits. The loop stops early if removals empty the page, since an empty page has
    // no position to draw.
    const int changes = int(random() % 4) + 1;
    for (int i = 0; i < changes && !page.isEmpty(); ++i) {
        // The position is always an existing character, so remove, insert and page[at] stay in
        // range.
        const qsizetype at = qsizetype(random() % quint32(page.size()));
        switch (random() % 3) {
        case 0:
            page.remove(at, 1);
            break;
        case 1:
            // Inserting a copy of the character at that position doubles it, turning "ab" into
            // "aab" when at is 0.
            page.insert(at, page[at]);
            break;
        default:
            // A random character from the 12 in inserted, which are all characters that change how
            // markup is tokenized.
            page.insert(at, inserted[qsizetype(random() % quint32(inserted.size()))]);
            break;
        }
    }
    return page;
}
