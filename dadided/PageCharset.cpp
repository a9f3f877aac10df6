#include "dadided/PageCharset.h"

#include "dadided/CapturedHtml.h"
#include "dadided/HtmlText.h"
#include "store/codec/CTextCodeConverter.h"

#include <algorithm>

namespace PageCharset {

namespace {

constexpr qsizetype kMaxNameLength = 40;

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_')
        || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('+');
}

// The first tag from opening to its ">" that holds "charset=".
QString firstCharsetTag(const QString &text, const QString &lower, QLatin1String opening)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype start = lower.indexOf(opening, from);
        if (start < 0)
            return {};
        const qsizetype close = lower.indexOf(QLatin1Char('>'), start);
        if (close < 0)
            return {};
        if (QStringView(lower).sliced(start, close - start + 1).contains(QLatin1String("charset=")))
            return text.mid(start, close - start + 1);
        from = close + 1;
    }
}

// The name of a Content-Type header's charset parameter.
QString charsetOfContentType(const QByteArray &contentType)
{
    const QString lower = QString::fromLatin1(contentType).toLower();
    const qsizetype key = lower.indexOf(QLatin1String("charset="));
    if (key < 0)
        return {};
    QString value = lower.mid(key + 8);
    const qsizetype end = value.indexOf(QLatin1Char(';'));
    if (end >= 0)
        value.truncate(end);
    value.remove(QLatin1Char('"'));
    value.remove(QLatin1Char('\''));
    return value.trimmed();
}

// The insertion point behind the page's head tag; -1 when the HTML has
// neither "<head" nor "html>".
qsizetype insertionPoint(const QString &html, bool &hasAnchor)
{
    const QString lower = HtmlText::AsciiLower(html);
    qsizetype anchor = lower.indexOf(QLatin1String("<head"));
    if (anchor < 0)
        anchor = lower.indexOf(QLatin1String("html>"));
    hasAnchor = anchor >= 0;
    if (anchor < 0)
        return 0;
    const qsizetype close = lower.indexOf(QLatin1Char('>'), anchor + 4);
    const qsizetype body = lower.indexOf(QLatin1String("<body"), anchor + 4);
    if (close < 0)
        return 0;
    return body >= 0 && body < close ? body : close + 1;
}

} // namespace

Lookup FromResponse(const QByteArray &body, const QByteArray &contentType)
{
    QString text = QString::fromLatin1(body);
    const qsizetype headEnd = HtmlText::AsciiLower(text).indexOf(QLatin1String("</head>"));
    if (headEnd >= 0)
        text.truncate(headEnd + 7);
    if (HeadDeclaration(text).isEmpty())
        text.prepend(DeclarationOf(charsetOfContentType(contentType)));
    return {true, text};
}

QString AddressOfLine(const QString &line)
{
    QString address = line;
    address.remove(QLatin1String("\r\n"));
    address.remove(QLatin1String("SourceURL:"));
    const qsizetype http = HtmlText::AsciiLower(address).indexOf(QLatin1String("http:"));
    if (http > 0)
        address.remove(0, http);
    return address.trimmed();
}

QString AddressOfHtml(const QString &html)
{
    const qsizetype key = html.indexOf(QLatin1String("SourceURL:"));
    if (key < 0)
        return {};
    const qsizetype end = html.indexOf(QLatin1String("\r\n"), key);
    return AddressOfLine(html.mid(key, end < 0 ? -1 : end - key));
}

QString CharsetOfText(const QString &text)
{
    const QString lower = HtmlText::AsciiLower(text);
    const qsizetype key = lower.indexOf(QLatin1String("charset="));
    if (key < 0)
        return QStringLiteral("utf-8");
    const qsizetype close = lower.indexOf(QLatin1Char('>'), key);
    if (close < 0)
        return {};
    QString value = lower.mid(key + 8, close - key - 8);
    value.remove(QLatin1Char('\''));
    value.remove(QLatin1Char('"'));
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        value.truncate(blank);
    // Dashes at its end go; characters outside ASCII are passed over.
    QString kept;
    bool trailing = true;
    for (qsizetype i = value.size() - 1; i >= 0; --i) {
        const QChar c = value[i];
        if (trailing && c == QLatin1Char('-'))
            continue;
        if (c.unicode() < 0x80)
            trailing = false;
        kept.prepend(c);
    }
    return kept;
}

QString DeclarationOf(const QString &charset)
{
    if (charset.isEmpty() || charset.size() > kMaxNameLength
        || !std::all_of(charset.cbegin(), charset.cend(), isNameCharacter))
        return {};
    return QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=%1\">\r\n").arg(charset);
}

QString HeadDeclaration(const QString &headerText)
{
    const QString lower = HtmlText::AsciiLower(headerText);
    QString tag = firstCharsetTag(headerText, lower, QLatin1String("<meta"));
    if (tag.isEmpty())
        tag = firstCharsetTag(headerText, lower, QLatin1String("<!--meta"));
    if (tag.isEmpty())
        return {};
    if (lower.contains(QLatin1String("quoted-printable")))
        tag.replace(QLatin1String("=3D"), QLatin1String("="), Qt::CaseInsensitive);
    return DeclarationOf(CharsetOfText(tag));
}

QString DefaultDeclaration()
{
    return QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">");
}

void AddPageCharsetMeta(QString &html, const Lookup &lookup, const QString &givenDeclaration)
{
    if (AddressOfHtml(html).isEmpty())
        return;
    const bool given = !givenDeclaration.isEmpty();
    const QString header = given ? givenDeclaration : lookup.headerText;
    bool hasAnchor = false;
    const qsizetype point = insertionPoint(html, hasAnchor);
    if ((!given && !lookup.ok) || header.isEmpty()) {
        html.insert(point, DefaultDeclaration());
        return;
    }
    if (!hasAnchor)
        return;
    const QString declaration = HeadDeclaration(header);
    html.insert(point, declaration.isEmpty() ? DefaultDeclaration() : declaration);
}

QString GetPageCharset(const Lookup &lookup, QString &declaration)
{
    if (!lookup.ok)
        return QStringLiteral("utf-8");
    const QString found = HeadDeclaration(lookup.headerText);
    if (!found.isEmpty())
        declaration = found;
    return CharsetOfText(found.isEmpty() ? lookup.headerText : found);
}

void ResolveAsciiDeclaration(QString &html, const CTextCodeConverter &converter)
{
    const QString lower = HtmlText::AsciiLower(html);
    const qsizetype key = lower.indexOf(QLatin1String("charset="));
    if (key < 0)
        return;
    const qsizetype start = key + 8;
    const qsizetype close = lower.indexOf(QLatin1Char('>'), start);
    if (close < 0)
        return;
    QString value = html.mid(start, close - start);
    value.remove(QLatin1Char('"'));
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank > 0)
        value.truncate(blank);
    for (const char *gone : {" ", "\n", "/", "'"})
        value.remove(QLatin1String(gone));
    value.replace(QLatin1Char(':'), QChar(0xff1a));
    value.replace(QLatin1Char('"'), QChar(0x201d));
    value.replace(QLatin1Char('|'), QChar(0xff5c));
    if (value.isEmpty() || !converter.ResolveAsciiCharset(value))
        return;
    // A quoted value is replaced within its quotes.
    qsizetype from = start;
    if (from < html.size() && (html[from] == QLatin1Char('"') || html[from] == QLatin1Char('\'')))
        ++from;
    qsizetype end = from;
    while (end < html.size() && html[end] != QLatin1Char('>') && html[end] != QLatin1Char(' ')
           && html[end] != QLatin1Char('"') && html[end] != QLatin1Char('\''))
        ++end;
    html.replace(from, end - from, value);
}

QString TitleOfPage(const QByteArray &body, const QByteArray &contentType, CTextCodeConverter &converter)
{
    const Lookup lookup = FromResponse(body, contentType);
    QString name;
    if (lookup.headerText.contains(QLatin1String("charset="), Qt::CaseInsensitive))
        name = CharsetOfText(lookup.headerText);
    if (!CodeNames::isKnown(name)) {
        converter.DetectCharset(body, name);
        converter.ResolveAsciiCharset(name);
    }
    QString text;
    if (!converter.ConvertToUnicode(name, body, text))
        text = QString::fromUtf8(body);
    return HtmlText::DecodeReferences(CapturedHtml::RawTitle(text, false)).trimmed();
}

} // namespace PageCharset
