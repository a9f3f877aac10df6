/*
 * Parses a page with gumbo and reports each element that a tag written in the page made, with its
 * position in the page's characters and its namespace, plus one line for each thing in it that
 * would run script. Reader keeps the page as UTF-8 together with a table from UTF-8 byte offsets
 * to character indexes. Read parses that buffer, walks the tree depth-first from the document
 * node, and Look records each element it reaches. The gumbo output is destroyed before Read
 * returns, so nothing recorded may point into it, and all recorded names and values are copied
 * into QStrings. RunsScript serves both the attribute checks here and outside callers.
 */
#include "tests/capturedpages/GumboReading.h"

#include <QRegularExpression>

#include <gumbo.h>

#include <vector>

namespace {

QString fromPiece(const char *data, size_t length)
{
    // Gumbo's string pieces carry no terminating zero, so the length must be passed explicitly.
    return QString::fromUtf8(data, qsizetype(length));
}

// The element's name as the parser knows it, or as written for the names
// it does not know.
QString nameOf(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    // For an unknown tag, original_tag holds the raw tag text; the gumbo call narrows it to just
    // the name, so "<My-Tag x=1>" gives "my-tag".
    GumboStringPiece written = element.original_tag;
    gumbo_tag_from_original_text(&written);
    return fromPiece(written.data, written.length).toLower();
}

const char *attributeValue(const GumboElement &element, const char *name)
{
    const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, name);
    // Callers pass the result to QString::fromUtf8, so an absent attribute reads as empty text.
    return attribute ? attribute->value : nullptr;
}

// A "data:" address whose document can run script (a page or XML), as a
// browser reads it: blanks and controls in front go, tabs and line breaks
// anywhere, and a media type with a blank is none.
bool scriptableData(const QString &address)
{
    QString plain = address;
    // Tabs and line breaks are removed first and leading blanks afterwards, so " \tdata:" still
    // counts as starting with "data:".
    plain.remove(QRegularExpression(QStringLiteral("[\\t\\n\\r]")));
    qsizetype start = 0;
    while (start < plain.size() && plain[start].unicode() <= 0x20)
        ++start;
    plain = plain.mid(start);
    if (!plain.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    // The type is the text after "data:" up to the first comma and then the first ';', trimmed and
    // lowered, so "data:Text/HTML;base64,x" gives "text/html".
    const QString type = plain.mid(5).section(QLatin1Char(','), 0, 0).section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type.contains(QLatin1Char(' ')))
        return false;
    // Substring tests, so "image/svg+xml" counts as well as "text/html".
    return type.contains(QLatin1String("html")) || type.contains(QLatin1String("xml"));
}

bool picture(const QString &element, const QString &attribute)
{
    static const QStringList pictures = {"img", "image", "source", "track", "audio", "video", "input"};
    // These pairs are exempt from the data-address check in Look, though RunsScript still applies
    // to them; an attribute ending in "href" includes "xlink:href".
    return pictures.contains(element) && (attribute == QLatin1String("src") || attribute.endsWith(QLatin1String("href")));
}

class Reader
{
public:
    // m_characterAt[b] is the index of the UTF-16 unit that begins the character holding byte b;
    // for "aé😀" it is [0,1,1,2,2,2,2], then 4 for the end.
    explicit Reader(const QString &page) : m_utf8(page.toUtf8())
    {
        // The page's character at each UTF-8 byte.
        m_characterAt.reserve(size_t(m_utf8.size()) + 1);
        for (qsizetype i = 0; i < page.size(); ++i) {
            const char16_t c = page[i].unicode();
            const bool pair = QChar::isHighSurrogate(c) && i + 1 < page.size() && page[i + 1].isLowSurrogate();
            // A surrogate without a partner is counted as three bytes, like any unit from 0x800
            // up.
            const int bytes = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            for (int b = 0; b < bytes; ++b)
                m_characterAt.push_back(i);
            if (pair)
                ++i;
        }
        // The extra end entry lets an offset equal to the byte count still be looked up.
        m_characterAt.push_back(page.size());
    }

    GumboReading Read()
    {
        // Gumbo's string pieces point into m_utf8, which is why Look can subtract its start. Since
        // m_reading is moved out, each Reader serves a single Read.
        GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, m_utf8.constData(), size_t(m_utf8.size()));
        Walk(output->document);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        return std::move(m_reading);
    }

private:
    // Text, comment and whitespace nodes end a branch; the recursion depth follows the tree depth.
    void Walk(const GumboNode *node)
    {
        const GumboVector *children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT) {
            children = &node->v.document.children;
        } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            Look(node->v.element, node->parse_flags);
            children = &node->v.element.children;
        }
        if (!children)
            return;
        for (unsigned i = 0; i < children->length; ++i)
            Walk(static_cast<const GumboNode *>(children->data[i]));
    }

    void Look(const GumboElement &element, int flags)
    {
        const QString name = nameOf(element);
        const auto space = GumboReading::Space(element.tag_namespace);
        // These flags mark elements the parser inserted with no tag in the text (implied,
        // reconstructed or cloned). Such elements get no position, but their attributes are still
        // checked below.
        constexpr int kMade = GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED | GUMBO_INSERTION_CONVERTED_FROM_END_TAG
            | GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;
        if (element.original_tag.length > 0 && !(flags & kMade)) {
            size_t offset = element.original_tag.data - m_utf8.constData();
            // The parser lets a dropped "</>" begin the next tag's text.
            while (m_utf8.mid(qsizetype(offset), 3) == "</>")
                offset += 3;
            m_reading.elements.append({m_characterAt[offset], name, space});
        }
        if (name == QLatin1String("script"))
            m_reading.active.append(QStringLiteral("script"));
        static const QStringList plugins = {"object", "embed", "applet", "param", "base"};
        // Plugin-like names count only in the HTML namespace, while a script element counts in any
        // namespace.
        if (space == GumboReading::Html && plugins.contains(name))
            m_reading.active.append(name);
        if (space == GumboReading::Html && name == QLatin1String("meta")) {
            const char *equiv = attributeValue(element, "http-equiv");
            if (equiv && QString::fromUtf8(equiv).trimmed().compare(QLatin1String("refresh"), Qt::CaseInsensitive) == 0)
                m_reading.active.append(QStringLiteral("meta refresh"));
        }
        static const QStringList animations = {"animate", "set", "animatemotion", "animatetransform"};
        if (animations.contains(name)) {
            // An absent attributename reads as empty and matches neither test.
            const QString target = QString::fromUtf8(attributeValue(element, "attributename")).trimmed().toLower();
            if (target.startsWith(QLatin1String("on")) || target.endsWith(QLatin1String("href")))
                m_reading.active.append(name + QStringLiteral(" of ") + target);
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QString attributeName = QString::fromUtf8(attribute->name).toLower();
            const QString value = QString::fromUtf8(attribute->value);
            // "on" alone is not treated as a handler, but "onerror" and any longer "on…" name is.
            const bool handler = attributeName.size() > 2 && attributeName.startsWith(QLatin1String("on"));
            // So <iframe src="data:text/html,x"> is reported as "iframe src=data:text/html,x",
            // while <img src="data:text/html,x"> is not reported.
            const bool loads = !picture(name, attributeName)
                && QStringList{"href", "src", "action", "formaction", "data"}.contains(attributeName);
            if (handler || attributeName == QLatin1String("srcdoc") || RunsScript(value)
                || (loads && scriptableData(value)))
                m_reading.active.append(name + QLatin1Char(' ') + attributeName + QLatin1Char('=') + value);
        }
    }

    QByteArray m_utf8;
    std::vector<qsizetype> m_characterAt;
    GumboReading m_reading;
};

} // namespace

GumboReading ReadWithGumbo(const QString &page)
{
    return Reader(page).Read();
}

// The value is taken already decoded, so "java&#x09;script:" arrives as "java", a tab and
// "script:", and reads as "javascript:".
bool RunsScript(const QString &address)
{
    // Blanks and control characters in front go, tabs and line breaks
    // anywhere; the scheme is read in any case.
    qsizetype start = 0;
    while (start < address.size() && address[start].unicode() <= 0x20)
        ++start;
    QString scheme;
    // At most 12 characters are collected after skipping tabs and line breaks, which is enough to
    // hold "livescript:", the longest scheme tested.
    for (qsizetype i = start; i < address.size() && scheme.size() < 12; ++i) {
        const QChar c = address[i];
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        scheme += c.toLower();
    }
    return scheme.startsWith(QLatin1String("javascript:")) || scheme.startsWith(QLatin1String("vbscript:"))
        || scheme.startsWith(QLatin1String("livescript:"));
}
