#include "store/HtmlSaveText.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

qsizetype find(const QString &text, QStringView needle, qsizetype from = 0)
{
    return text.indexOf(needle, from, Qt::CaseInsensitive);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool startsLine(const QString &text, qsizetype at)
{
    return at == 0 || text.at(at - 1) == u'\n';
}

// The length of the line break at at: 2 for CR LF, 1 for LF, else 0.
qsizetype lineBreakAt(const QString &text, qsizetype at)
{
    if (text.mid(at, 2) == kCrLf)
        return 2;
    return at < text.size() && text.at(at) == u'\n' ? 1 : 0;
}

// Puts line in front of at as a line of its own: where a line begins it
// ends in a line break, elsewhere it begins with one.
void insertLine(QString &text, qsizetype at, const QString &line)
{
    text.insert(at, startsLine(text, at) ? line + kCrLf : kCrLf + line);
}

// Takes [start, end) out of text; when nothing else stands on its line,
// the line goes with it, so no empty line is left behind.
void removeFromLine(QString &text, qsizetype start, qsizetype end)
{
    qsizetype from = start;
    while (from > 0 && isBlank(text.at(from - 1)))
        --from;
    qsizetype to = end;
    while (to < text.size() && isBlank(text.at(to)))
        ++to;
    const qsizetype lineBreak = lineBreakAt(text, to);
    if (startsLine(text, from) && lineBreak > 0)
        text.remove(from, to + lineBreak - from);
    else
        text.remove(start, end - start);
}

bool isWhiteSpace(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

namespace HtmlSaveText {

void RestoreHtmlPrologue(QString &page, const QString &loaded, bool trim)
{
    QString source = loaded;
    if (trim) {
        const qsizetype html = find(source, u"<html");
        if (html >= 0) {
            qsizetype start = html;
            for (QStringView marker : {u"<?xml", u"<!doctype", u"<!--"}) {
                const qsizetype at = find(source, marker);
                if (at >= 0 && at < start)
                    start = at;
            }
            source.remove(0, start);
        }
    }
    const qsizetype html = find(source, u"<html");
    if (html >= 0)
        page.prepend(source.left(html));
}

QString EncodeUnmappableChars(const QString &html, const std::function<bool(char32_t)> &canEncode)
{
    qsizetype from = find(html, u"</title>");
    if (from < 0)
        from = 0;
    QString out = html.left(from);
    out.reserve(html.size());
    for (qsizetype i = from; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        qsizetype units = 1;
        if (c.isHighSurrogate() && i + 1 < html.size() && html.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, html.at(i + 1));
            units = 2;
        }
        if (canEncode(code))
            out += QStringView(html).mid(i, units);
        else
            out += QStringLiteral("&#%1;").arg(quint32(code));
        i += units - 1;
    }
    return out;
}

QString PlaceTitleAndCharset(const QString &html, const QString &charsetName)
{
    QString out = html;
    // Where the title element begins: the declaration goes in front of it.
    qsizetype head = -1;
    const qsizetype title = find(out, u"<title>");
    if (title < 0) {
        head = find(out, u"</head>");
        if (head >= 0 && startsLine(out, head))
            insertLine(out, head, QStringLiteral("<TITLE></TITLE>"));
        else
            out.insert(std::max<qsizetype>(head, 0), QStringLiteral("\r\n<TITLE></TITLE>\r\n"));
    } else {
        const qsizetype titleEnd = find(out, u"</title>", title);
        if (titleEnd >= 0) {
            const qsizetype end = titleEnd + 8;
            const qsizetype headEnd = find(out, u"</head>", end);
            if (headEnd >= 0 && isWhiteSpace(QStringView(out).sliced(end, headEnd - end))) {
                // Last in the head already: it stays on the line it has.
                head = title;
            } else {
                const QString element = out.mid(title, end - title);
                removeFromLine(out, title, end);
                head = find(out, u"</head>");
                if (head >= 0)
                    insertLine(out, head, element);
                else
                    out.insert(0, kCrLf + element);
            }
        }
    }
    if (head >= 0 && find(out, u"charset=") < 0)
        insertLine(out, head, QStringLiteral("<META CONTENT=TEXT/HTML;CHARSET=%1 HTTP-EQUIV=CONTENT-TYPE>").arg(charsetName));
    return out;
}

} // namespace HtmlSaveText
