#include "store/HtmlSaveText.h"

#include <algorithm>

namespace {

qsizetype find(const QString &text, QStringView needle, qsizetype from = 0)
{
    return text.indexOf(needle, from, Qt::CaseInsensitive);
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
    qsizetype head = -1;
    const qsizetype title = find(out, u"<title>");
    if (title < 0) {
        head = find(out, u"</head>");
        out.insert(std::max<qsizetype>(head, 0), QStringLiteral("\r\n<TITLE></TITLE>\r\n"));
    } else {
        const qsizetype titleEnd = find(out, u"</title>", title);
        if (titleEnd >= 0) {
            const qsizetype length = titleEnd + 8 - title;
            const QString element = out.mid(title, length);
            out.remove(title, length);
            head = find(out, u"</head>");
            out.insert(std::max<qsizetype>(head, 0), QStringLiteral("\r\n") + element);
        }
    }
    if (head >= 0 && find(out, u"charset=") < 0)
        out.insert(head, QStringLiteral("\r\n<META CONTENT=TEXT/HTML;CHARSET=%1 HTTP-EQUIV=CONTENT-TYPE>").arg(charsetName));
    return out;
}

} // namespace HtmlSaveText
