#include "dadided/ActiveContent.h"

#include "dadided/HtmlText.h"

#include <QList>

namespace ActiveContent {

namespace {

struct Attribute
{
    qsizetype spanStart = 0; // the blank before the name
    qsizetype spanEnd = 0;
    QString name;            // lower case
    QStringView value;
};

struct Tag
{
    qsizetype end = 0; // behind the ">" (or the end of the text)
    bool closing = false;
    QString name; // lower case
    QList<Attribute> attributes;
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-')
        || c == QLatin1Char(':') || c == QLatin1Char('_');
}

qsizetype skipBlanks(QStringView html, qsizetype i)
{
    while (i < html.size() && isBlank(html[i]))
        ++i;
    return i;
}

// The attribute's value from i (behind "=" and its blanks); i moves behind it.
QStringView readValue(QStringView html, qsizetype &i)
{
    if (i >= html.size())
        return {};
    const QChar quote = html[i];
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
        const qsizetype close = html.indexOf(quote, i + 1);
        const qsizetype end = close < 0 ? html.size() : close;
        const QStringView value = html.sliced(i + 1, end - i - 1);
        i = close < 0 ? html.size() : close + 1;
        return value;
    }
    const qsizetype start = i;
    while (i < html.size() && !isBlank(html[i]) && html[i] != QLatin1Char('>'))
        ++i;
    return html.sliced(start, i - start);
}

// The tag at lt ("<name" or "</name" seen); its attributes with their spans.
Tag readTag(QStringView html, qsizetype lt)
{
    Tag tag;
    qsizetype i = lt + 1;
    tag.closing = html[i] == QLatin1Char('/');
    if (tag.closing)
        ++i;
    const qsizetype nameStart = i;
    while (i < html.size() && isNameChar(html[i]))
        ++i;
    tag.name = HtmlText::AsciiLower(html.sliced(nameStart, i - nameStart));
    while (i < html.size()) {
        const qsizetype spanStart = i;
        i = skipBlanks(html, i);
        if (i < html.size() && html[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        if (i >= html.size() || html[i] == QLatin1Char('>'))
            break;
        const qsizetype attrName = i;
        while (i < html.size() && !isBlank(html[i]) && html[i] != QLatin1Char('=') && html[i] != QLatin1Char('>')
               && html[i] != QLatin1Char('/'))
            ++i;
        Attribute attribute;
        attribute.spanStart = spanStart;
        attribute.name = HtmlText::AsciiLower(html.sliced(attrName, i - attrName));
        const qsizetype afterName = skipBlanks(html, i);
        if (afterName < html.size() && html[afterName] == QLatin1Char('=')) {
            i = skipBlanks(html, afterName + 1);
            attribute.value = readValue(html, i);
        }
        attribute.spanEnd = i;
        tag.attributes.append(attribute);
    }
    tag.end = i < html.size() ? i + 1 : html.size();
    return tag;
}

bool isPluginTag(const QString &name)
{
    return name == QLatin1String("object") || name == QLatin1String("embed") || name == QLatin1String("applet")
        || name == QLatin1String("param") || name == QLatin1String("script");
}

bool isRefresh(const Tag &tag)
{
    if (tag.name != QLatin1String("meta"))
        return false;
    for (const Attribute &attribute : tag.attributes) {
        if (attribute.name == QLatin1String("http-equiv")
            && HtmlText::DecodeReferences(attribute.value).trimmed().compare(QLatin1String("refresh"),
                                                                             Qt::CaseInsensitive)
                   == 0)
            return true;
    }
    return false;
}

bool isActiveAttribute(const Attribute &attribute)
{
    if (attribute.name.size() > 2 && attribute.name.startsWith(QLatin1String("on")))
        return true;
    return HtmlText::IsScriptAddress(attribute.value);
}

// Elements whose content is text, never tags.
bool isRawText(const Tag &tag)
{
    return !tag.closing
        && (tag.name == QLatin1String("style") || tag.name == QLatin1String("textarea")
            || tag.name == QLatin1String("title") || tag.name == QLatin1String("xmp"));
}

// The tag without its active attributes; the original text where none is.
void appendTag(QString &out, QStringView html, qsizetype lt, const Tag &tag)
{
    qsizetype from = lt;
    for (const Attribute &attribute : tag.attributes) {
        if (!isActiveAttribute(attribute))
            continue;
        out += html.sliced(from, attribute.spanStart - from);
        from = attribute.spanEnd;
    }
    out += html.sliced(from, tag.end - from);
}

// Behind the end of the first "</name" from i, or the end of the text.
qsizetype rawTextEnd(QStringView html, qsizetype i, const QString &name)
{
    const QString end = QStringLiteral("</") + name;
    const qsizetype at = html.indexOf(end, i, Qt::CaseInsensitive);
    return at < 0 ? html.size() : at;
}

} // namespace

QString Strip(const QString &source)
{
    const QStringView html(source);
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0 || lt + 1 >= html.size()) {
            out += html.sliced(i);
            break;
        }
        out += html.sliced(i, lt - i);
        const QChar next = html[lt + 1];
        if (html.sliced(lt).startsWith(QLatin1String("<!--"))) {
            const qsizetype close = html.indexOf(QLatin1String("-->"), lt + 4);
            i = close < 0 ? html.size() : close + 3;
            out += html.sliced(lt, i - lt);
            continue;
        }
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            const qsizetype close = html.indexOf(QLatin1Char('>'), lt);
            i = close < 0 ? html.size() : close + 1;
            out += html.sliced(lt, i - lt);
            continue;
        }
        const bool tagStart = isNameStart(next)
            || (next == QLatin1Char('/') && lt + 2 < html.size() && isNameStart(html[lt + 2]));
        if (!tagStart) {
            out += QLatin1Char('<');
            i = lt + 1;
            continue;
        }
        const Tag tag = readTag(html, lt);
        i = tag.end;
        if (isPluginTag(tag.name) || isRefresh(tag))
            continue;
        appendTag(out, html, lt, tag);
        if (isRawText(tag)) {
            const qsizetype end = rawTextEnd(html, i, tag.name);
            out += html.sliced(i, end - i);
            i = end;
        }
    }
    return out;
}

} // namespace ActiveContent
