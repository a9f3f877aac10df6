/*
 * Finds, builds and inserts charset declarations for captured HTML. FromResponse cuts a fetched
 * page to its head and prepends a declaration from the Content-Type header when the head declares
 * none. HeadDeclaration takes the first meta tag naming a charset and rebuilds the declaration
 * through CharsetOfText and DeclarationOf; AddPageCharsetMeta and GetPageCharset apply it from a
 * Lookup. FirstBytes separately scans the first 1,024 bytes the way a browser does before parsing.
 * TitleOfPage decodes a fetched page with the charset found, or one the converter detects, to read
 * its title.
 */
#include "dadided/PageCharset.h"

#include "dadided/CapturedHtml.h"
#include "dadided/HtmlText.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"

#include <QList>

#include <algorithm>

namespace PageCharset {

namespace {

// Longest name DeclarationOf accepts.
constexpr qsizetype kMaxNameLength = 40;

// A name made only of these characters cannot close the quoted content attribute or the tag that
// DeclarationOf builds around it.
bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_')
        || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('+');
}

// The first tag from opening to its ">" that holds "charset=".
QString firstCharsetTag(const QString &text, const QString &lower, QLatin1String opening)
{
    // Positions are found in lower and then cut from text, so the two strings must have the same
    // length.
    qsizetype from = 0;
    while (true) {
        const qsizetype start = lower.indexOf(opening, from);
        if (start < 0)
            return {};
        const qsizetype close = lower.indexOf(QLatin1Char('>'), start);
        if (close < 0)
            return {};
        // A tag without "charset=" is passed over and the search goes on after its ">". For
        // example, "<meta name=x><meta charset=gbk>" gives the second tag.
        if (QStringView(lower).sliced(start, close - start + 1).contains(QLatin1String("charset=")))
            return text.mid(start, close - start + 1);
        from = close + 1;
    }
}

// The name of a Content-Type header's charset parameter.
QString charsetOfContentType(const QByteArray &contentType)
{
    // For "text/html; Charset=\"Shift_JIS\"; x=y", the value after the 8 characters of "charset="
    // is cut at ";", and the quotes are removed, which gives "shift_jis".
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
    // With no anchor, the result is 0 and hasAnchor is false. AddPageCharsetMeta inserts there
    // only in its default case.
    hasAnchor = anchor >= 0;
    if (anchor < 0)
        return 0;
    // Searching from anchor+4 lands on the ">" of "html>" itself. "<html><body>" therefore gives
    // 6, just behind "<html>", and "<head>" also gives 6.
    const qsizetype close = lower.indexOf(QLatin1Char('>'), anchor + 4);
    const qsizetype body = lower.indexOf(QLatin1String("<body"), anchor + 4);
    if (close < 0)
        return 0;
    // A "<body" before the head tag's ">" takes the declaration in front of it.
    return body >= 0 && body < close ? body : close + 1;
}

// The names browsers know of the codes they read with ASCII bytes as ASCII.
const char *const kBrowserNames[] = {
    "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8",
    "csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis",
    "cseucpkdfmtjapanese", "euc-jp", "x-euc-jp",
    "chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk",
    "gb18030",
    "big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5",
    "cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
    "ksc_5601", "windows-949",
    "dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874",
    "ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1",
    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252", "x-cp1252",
};

bool isBlankByte(char c)
{
    // The five blanks HTML reads between attributes: space, tab, LF, FF and CR.
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The code a meta tag's content names ("charset", "=", the name quoted or
// up to a blank or ";"), as browsers read it; value in lower case.
QByteArray charsetOfContent(const QByteArray &value)
{
    // The value comes lower-cased from Attribute. For "text/html; charset = 'euc-jp'" the result
    // is "euc-jp". A "charset" with no "=" after it resumes the search, so "charsetx;
    // charset=utf-8" still gives "utf-8".
    const qsizetype n = value.size();
    qsizetype pos = 0;
    while (true) {
        pos = value.indexOf("charset", pos);
        if (pos < 0)
            return {};
        pos += 7;
        while (pos < n && isBlankByte(value[pos]))
            ++pos;
        if (pos < n && value[pos] == '=')
            break;
    }
    ++pos;
    while (pos < n && isBlankByte(value[pos]))
        ++pos;
    if (pos >= n)
        return {};
    if (value[pos] == '"' || value[pos] == '\'') {
        const qsizetype end = value.indexOf(value[pos], pos + 1);
        // An unclosed quote names no code.
        return end < 0 ? QByteArray() : value.mid(pos + 1, end - pos - 1);
    }
    qsizetype end = pos;
    while (end < n && !isBlankByte(value[end]) && value[end] != ';')
        ++end;
    return value.mid(pos, end - pos);
}

// The first-bytes scan of a browser, over at most 1,024 bytes.
class FirstBytes
{
public:
    // m_p borrows the bytes, so they must outlive the scan. DeclaredInFirstBytes keeps both within
    // one expression.
    explicit FirstBytes(const QByteArray &bytes) : m_p(bytes.constData()), m_n(qMin(bytes.size(), qsizetype(1024))) {}

    QString Code()
    {
        // Each branch leaves m_pos on the last byte it consumed, and the loop's ++ steps past that
        // byte.
        for (; m_pos < m_n; ++m_pos) {
            if (At("<!--")) {
                // The search starts inside "<!--", so "<!-->" counts as a whole comment.
                const qsizetype end = QByteArrayView(m_p, m_n).indexOf("-->", m_pos + 2);
                // A comment still open at the 1,024th byte ends the scan with no code.
                if (end < 0)
                    return {};
                m_pos = end + 2;
            } else if (At("<meta") && m_pos + 5 < m_n && (IsBlank(m_p[m_pos + 5]) || m_p[m_pos + 5] == '/')) {
                m_pos += 5;
                const QString code = MetaCode();
                if (!code.isEmpty())
                    return code;
            } else if (m_p[m_pos] == '<' && (IsLetter(Byte(1)) || (Byte(1) == '/' && IsLetter(Byte(2))))) {
                while (m_pos < m_n && !IsBlank(m_p[m_pos]) && m_p[m_pos] != '>')
                    ++m_pos;
                QByteArray name;
                QByteArray value;
                while (Attribute(name, value)) {
                }
            } else if (At("<!") || At("</") || At("<?")) {
                while (m_pos < m_n && m_p[m_pos] != '>')
                    ++m_pos;
            }
        }
        return {};
    }

private:
    static bool IsBlank(char c) { return isBlankByte(c); }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
    // Past the scanned bytes this gives '\0', which is no letter.
    char Byte(qsizetype ahead) const { return m_pos + ahead < m_n ? m_p[m_pos + ahead] : '\0'; }
    bool At(const char *word) const
    {
        for (qsizetype i = 0; word[i]; ++i) {
            // Only the input is lower-cased, so word must be lower case.
            if (m_pos + i >= m_n || Lower(m_p[m_pos + i]) != word[i])
                return false;
        }
        return true;
    }

    // The code a meta tag names, when it names one a browser takes.
    QString MetaCode()
    {
        // seen keeps only each attribute name's first occurrence. needPragma is -1 while no code
        // is named, 1 when the code came from content (which then needs
        // http-equiv="content-type"), and 0 when it came from a charset attribute.
        QList<QByteArray> seen;
        bool gotPragma = false;
        int needPragma = -1; // not known
        QByteArray charset;
        QByteArray name;
        QByteArray value;
        while (Attribute(name, value)) {
            if (seen.contains(name))
                continue;
            seen.append(name);
            if (name == "http-equiv" && value == "content-type") {
                gotPragma = true;
            } else if (name == "content" && charset.isEmpty()) {
                charset = charsetOfContent(value);
                if (!charset.isEmpty())
                    needPragma = 1;
            } else if (name == "charset") {
                charset = value;
                needPragma = 0;
            }
        }
        const QString code = QString::fromLatin1(charset).trimmed();
        if (needPragma < 0 || (needPragma == 1 && !gotPragma) || code.isEmpty())
            return {};
        // The name must be one browsers read or one CodeNames knows.
        if (!BrowserReads(code) && !CodeNames::isKnown(code))
            return {};
        // A code CodeNames marks as UTF-16 is reported as "utf-8".
        return CodeNames::code(code).utf16 ? QStringLiteral("utf-8") : code;
    }

    // The next attribute of a tag, its name and value in lower case; false
    // at the tag's end.
    bool Attribute(QByteArray &name, QByteArray &value)
    {
        // Both outputs are cleared first, so a valueless attribute reports an empty value.
        name.clear();
        value.clear();
        while (m_pos < m_n && (IsBlank(m_p[m_pos]) || m_p[m_pos] == '/'))
            ++m_pos;
        if (m_pos >= m_n || m_p[m_pos] == '>')
            return false;
        for (; m_pos < m_n; ++m_pos) {
            const char c = m_p[m_pos];
            // A leading "=" is taken into the name rather than ending it.
            if (c == '=' && !name.isEmpty())
                break;
            if (IsBlank(c)) {
                while (m_pos < m_n && IsBlank(m_p[m_pos]))
                    ++m_pos;
                // A name followed by blanks but no "=" has no value. It returns true, and the next
                // call starts at the byte the blanks end at.
                if (m_pos >= m_n || m_p[m_pos] != '=')
                    return m_pos < m_n;
                break;
            }
            // "/" or ">" ends a valueless name; the next call then meets ">" and returns false.
            if (c == '/' || c == '>')
                return true;
            name += Lower(c);
        }
        if (m_pos >= m_n)
            return false;
        ++m_pos; // the "="
        while (m_pos < m_n && IsBlank(m_p[m_pos]))
            ++m_pos;
        if (m_pos >= m_n)
            return false;
        if (m_p[m_pos] == '"' || m_p[m_pos] == '\'') {
            const char quote = m_p[m_pos];
            for (++m_pos; m_pos < m_n && m_p[m_pos] != quote; ++m_pos)
                value += Lower(m_p[m_pos]);
            // This steps past the closing quote. An unclosed quote leaves m_pos at m_n+1, so the
            // result is false, while a quote closed on the last byte returns true.
            ++m_pos;
            return m_pos <= m_n;
        }
        // "name=>" gives an empty value, and the next call ends at ">".
        if (m_p[m_pos] == '>')
            return true;
        for (; m_pos < m_n && !IsBlank(m_p[m_pos]) && m_p[m_pos] != '>'; ++m_pos)
            value += Lower(m_p[m_pos]);
        return m_pos < m_n;
    }

    const char *m_p;
    qsizetype m_n;
    // One cursor shared by Code, MetaCode and Attribute. Each of them moves it forward and never
    // back.
    qsizetype m_pos = 0;
};

} // namespace

bool BrowserReads(QStringView name)
{
    // The match is exact after trimming and lower-casing: " UTF-8 " is read, "utf-16" is not.
    const QString lower = name.trimmed().toString().toLower();
    return std::any_of(std::cbegin(kBrowserNames), std::cend(kBrowserNames),
                       [&](const char *known) { return lower == QLatin1String(known); });
}

QString DeclaredInFirstBytes(const QByteArray &bytes)
{
    return FirstBytes(bytes).Code();
}

Lookup FromResponse(const QByteArray &body, const QByteArray &contentType)
{
    // fromLatin1 turns each byte into one character, so the positions found match the body's
    // bytes.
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
    // With no CR LF, the rest of the text is taken.
    return AddressOfLine(html.mid(key, end < 0 ? -1 : end - key));
}

QString CharsetOfText(const QString &text)
{
    const QString lower = HtmlText::AsciiLower(text);
    const qsizetype key = lower.indexOf(QLatin1String("charset="));
    // No "charset=" at all gives "utf-8". An unclosed tag, handled below, gives an empty name.
    if (key < 0)
        return QStringLiteral("utf-8");
    const qsizetype close = lower.indexOf(QLatin1Char('>'), key);
    if (close < 0)
        return {};
    // For "<meta charset=\"UTF-8\" />", the value "\"utf-8\" /" loses its quotes and is cut at the
    // blank, which gives "utf-8".
    QString value = lower.mid(key + 8, close - key - 8);
    value.remove(QLatin1Char('\''));
    value.remove(QLatin1Char('"'));
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        value.truncate(blank);
    // Dashes at its end go; characters outside ASCII are passed over.
    QString kept;
    bool trailing = true;
    // The loop walks from the end. "euc-jp--" gives "euc-jp", and a non-ASCII character does not
    // stop the dropping of dashes in front of it.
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
    // For "gbk", this gives a content-type meta tag naming gbk and ending in CR LF. A value such
    // as "x\"><b" fails the character test and gives nothing.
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
    // Only HTML carrying a SourceURL address is changed.
    if (AddressOfHtml(html).isEmpty())
        return;
    const bool given = !givenDeclaration.isEmpty();
    const QString header = given ? givenDeclaration : lookup.headerText;
    bool hasAnchor = false;
    const qsizetype point = insertionPoint(html, hasAnchor);
    // A failed lookup with nothing given, or empty header text, inserts the default, at 0 when the
    // page has no head or html tag.
    if ((!given && !lookup.ok) || header.isEmpty()) {
        html.insert(point, DefaultDeclaration());
        return;
    }
    // Otherwise a declaration is inserted only behind an anchor. A given declaration is also
    // rebuilt through HeadDeclaration rather than inserted as given.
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
    // Without a declaration, the whole head text is read, which gives "utf-8" when it holds no
    // "charset=".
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
    // The value is cut from html, not lower, so it keeps its case for the converter.
    QString value = html.mid(start, close - start);
    value.remove(QLatin1Char('"'));
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    // A leading blank is not cut at; the removals below take it away.
    if (blank > 0)
        value.truncate(blank);
    for (const char *gone : {" ", "\n", "/", "'"})
        value.remove(QLatin1String(gone));
    value.replace(QLatin1Char(':'), QChar(0xff1a));
    value.replace(QLatin1Char('"'), QChar(0x201d));
    value.replace(QLatin1Char('|'), QChar(0xff5c));
    // Nothing changes unless the converter rewrites the name.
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
    // For "charset=\"us-ascii\">", the span after the opening quote up to the closing quote, blank
    // or ">" is replaced with the converter's name.
    html.replace(from, end - from, value);
}

QString TitleOfPage(const QByteArray &body, const QByteArray &contentType, CTextCodeConverter &converter)
{
    const Lookup lookup = FromResponse(body, contentType);
    QString name;
    if (lookup.headerText.contains(QLatin1String("charset="), Qt::CaseInsensitive))
        name = CharsetOfText(lookup.headerText);
    if (!CodeNames::isKnown(name)) {
        // The converter detects a code from the whole body, and an ASCII name is then resolved as
        // in ResolveAsciiDeclaration.
        converter.DetectCharset(body, name);
        converter.ResolveAsciiCharset(name);
    }
    QString text;
    if (!converter.ConvertToUnicode(name, body, text))
        text = QString::fromUtf8(body);
    return HtmlText::DecodeReferences(CapturedHtml::RawTitle(text, false)).trimmed();
}

} // namespace PageCharset
