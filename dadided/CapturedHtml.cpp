#include "dadided/CapturedHtml.h"

#include "dadided/ActiveContent.h"
#include "dadided/HtmlText.h"

#include <QStringList>

#include <array>

namespace {

constexpr qsizetype kBaseSearchLength = 5999;
constexpr int kMaxPrefixes = 50;
constexpr qint64 kWaitingNoticeMs = 100;

// Tag names, matched as prefixes where they stand, the first that matches
// winning.
enum class TagKind { None, Import, A, Input, Link, Body, Img, Td, Iframe, Script, Scr, Embed, Param, BackgroundImage };

struct TagName
{
    QLatin1String text;
    TagKind kind;
};

constexpr std::array<TagName, 13> kTagNames = {{
    {QLatin1String("@import"), TagKind::Import},
    {QLatin1String("<a"), TagKind::A},
    {QLatin1String("<input"), TagKind::Input},
    {QLatin1String("<link"), TagKind::Link},
    {QLatin1String("<body"), TagKind::Body},
    {QLatin1String("<img"), TagKind::Img},
    {QLatin1String("<td"), TagKind::Td},
    {QLatin1String("<iframe"), TagKind::Iframe},
    {QLatin1String("<script"), TagKind::Script},
    {QLatin1String("<scr"), TagKind::Scr},
    {QLatin1String("<embed"), TagKind::Embed},
    {QLatin1String("<param"), TagKind::Param},
    {QLatin1String("background-image:"), TagKind::BackgroundImage},
}};

enum class AttributeKind { None, Href, Background, Src, Value, Url, Import };

struct AttributeName
{
    QLatin1String text;
    AttributeKind kind;
};

constexpr std::array<AttributeName, 5> kAttributeNames = {{
    {QLatin1String("href"), AttributeKind::Href},
    {QLatin1String("background"), AttributeKind::Background},
    {QLatin1String("src"), AttributeKind::Src},
    {QLatin1String("value"), AttributeKind::Value},
    {QLatin1String("url("), AttributeKind::Url},
}};

// Values that stay as they are.
constexpr std::array<QLatin1String, 9> kKeptValueStarts = {
    QLatin1String("http://"), QLatin1String("file://"), QLatin1String("#"),
    QLatin1String("mailto:"), QLatin1String("src="),    QLatin1String("data:"),
    QLatin1String("javascript:"), QLatin1String("about:blank"), QLatin1String("&quot;"),
};

bool at(QStringView text, qsizetype pos, QLatin1String what)
{
    return text.sliced(pos).startsWith(what);
}

// The earliest of several texts from pos, -1 for none; length gets its
// length.
template <size_t N>
qsizetype firstOf(QStringView text, qsizetype from, qsizetype to, const std::array<QLatin1String, N> &what,
                  qsizetype *length = nullptr)
{
    qsizetype best = -1;
    for (const QLatin1String &w : what) {
        const qsizetype i = text.first(to).indexOf(w, from);
        if (i >= 0 && (best < 0 || i < best)) {
            best = i;
            if (length)
                *length = w.size();
        }
    }
    return best;
}

// The links of the page resolve against these: the base cut behind its last
// separator, and every shorter form of it ending in a separator.
struct Prefixes
{
    QStringList entries; // 0: the whole base
    int root = -1;       // the entry that ends behind the host name
    QString scheme;      // of the base, up to "://"
};

Prefixes makePrefixes(QString base)
{
    Prefixes prefixes;
    qsizetype cut = base.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = base.lastIndexOf(QLatin1Char('/'));
    if (cut >= 0)
        base.truncate(cut + 1);
    for (qsizetype i = base.size() - 1; i >= 0 && prefixes.entries.size() < kMaxPrefixes; --i) {
        if (base[i] == QLatin1Char('/') || base[i] == QLatin1Char('\\'))
            prefixes.entries.append(base.left(i + 1));
    }
    for (int i = 0; i < prefixes.entries.size(); ++i) {
        if (prefixes.entries[i].size() > 8)
            prefixes.root = i;
    }
    const qsizetype scheme = base.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        prefixes.scheme = base.left(scheme);
    return prefixes;
}

QString resolve(const QString &value, const QString &lower, const Prefixes &prefixes)
{
    for (const QLatin1String &kept : kKeptValueStarts) {
        if (lower.startsWith(kept))
            return value;
    }
    if (lower.contains(QLatin1String("://")) || prefixes.entries.isEmpty())
        return value;
    if (lower.startsWith(QLatin1String("//")))
        return prefixes.scheme.isEmpty() ? value : prefixes.scheme + QLatin1Char(':') + value;
    if (lower.startsWith(QLatin1Char('/')))
        return prefixes.root < 0 ? value : prefixes.entries[prefixes.root] + value.mid(1);
    if (lower.startsWith(QLatin1String("./")))
        return prefixes.entries[0] + value.mid(2);
    const int ups = int(lower.count(QLatin1String("../")));
    const int n = qBound(0, qMin(ups, prefixes.root), int(prefixes.entries.size()) - 1);
    const qsizetype last = lower.lastIndexOf(QLatin1String("../"));
    return prefixes.entries[n] + (last < 0 ? value : value.mid(last + 3));
}

// The base tag within the first characters becomes a comment; answers the
// address of its HREF.
QString commentBaseTag(QString &source)
{
    const QString lower = HtmlText::AsciiLower(QStringView(source).first(qMin(source.size(), kBaseSearchLength)));
    const qsizetype titleStart = lower.indexOf(QLatin1String("<title>"));
    const qsizetype titleEnd = titleStart < 0 ? -1 : lower.indexOf(QLatin1String("</title>"), titleStart);
    qsizetype base = lower.indexOf(QLatin1String("<base"));
    while (base >= 0 && titleStart >= 0 && base > titleStart && (titleEnd < 0 || base < titleEnd))
        base = lower.indexOf(QLatin1String("<base"), base + 5);
    if (base < 0)
        return {};
    const qsizetype close = lower.indexOf(QLatin1Char('>'), base);
    const qsizetype nextTag = lower.indexOf(QLatin1Char('<'), base + 1);
    if (close < 0 || (nextTag >= 0 && nextTag < close))
        return {};
    const qsizetype href = lower.indexOf(QLatin1String("href"), base);
    if (href < 0 || href > close)
        return {};

    qsizetype end = lower.indexOf(QLatin1Char('>'), href);
    const qsizetype semicolon = lower.indexOf(QLatin1Char(';'), href);
    if (semicolon >= 0 && semicolon < end)
        end = semicolon;
    const qsizetype equals = lower.indexOf(QLatin1Char('='), href);
    qsizetype quote = -1;
    for (qsizetype i = href; i < end; ++i) {
        if (lower[i] == QLatin1Char('"') || lower[i] == QLatin1Char('\'')) {
            quote = i;
            break;
        }
    }
    QString address;
    if (quote >= 0 && equals >= 0 && quote - equals <= 6) {
        qsizetype partner = -1;
        for (qsizetype i = quote + 1; i < lower.size(); ++i) {
            if (lower[i] == QLatin1Char('"') || lower[i] == QLatin1Char('\'')) {
                partner = i;
                break;
            }
        }
        if (partner > quote + 1)
            address = source.mid(quote + 1, partner - quote - 1);
    } else if (equals >= 0 && equals < end) {
        qsizetype start = equals + 1;
        while (start < end && lower[start] == QLatin1Char(' '))
            ++start;
        if (start < end && (lower[start] == QLatin1Char('"') || lower[start] == QLatin1Char('\'')))
            ++start;
        qsizetype stop = lower.indexOf(QLatin1Char(' '), start);
        if (stop < 0 || stop > end)
            stop = end;
        address = source.mid(start, stop - start);
    }
    source = source.left(base) + QLatin1String("<!-- ") + source.mid(base + 1, close - base - 1)
        + QLatin1String(" -->") + source.mid(close + 1);
    return address;
}

QString buildAppendix(const QString &title, const QString &date, const QString &address)
{
    QString appendix = QStringLiteral("<BR>\r\n<DIV style=\"clear:both;text-align:left;font-style:normal;\">\r\n<P>\r\n");
    appendix += QLatin1String("TITLE:") + HtmlText::Escape(title) + QLatin1String("<BR>\r\n");
    appendix += QLatin1String("DATE:") + HtmlText::Escape(date) + QLatin1String("<BR>\r\n");
    if (!address.isEmpty()) {
        const QString shown = HtmlText::Escape(address);
        // An address that would run script is told, never linked.
        if (HtmlText::IsScriptAddress(address))
            appendix += QLatin1String("URL:") + shown + QLatin1String("<BR>\r\n");
        else
            appendix += QLatin1String("URL:<A HREF=\"") + shown + QLatin1String("\" TARGET=\"_blank\">") + shown
                + QLatin1String("</A><BR>\r\n");
    }
    appendix += QLatin1String("</P>\r\n</DIV>\r\n");
    return appendix;
}

QString savedFromMark(const QString &address)
{
    if (address.isEmpty() || address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QStringLiteral("<!-- saved from url=(0014)about:internet -->\r\n");
    const QString marked = HtmlText::MarkAddress(address);
    return QStringLiteral("<!-- saved from url=(%1)%2 -->\r\n").arg(marked.size(), 4, 10, QLatin1Char('0')).arg(marked);
}

QString trimTitle(QString title)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    qsizetype start = 0;
    while (start < title.size() && blank(title[start]))
        ++start;
    qsizetype end = title.size();
    while (end > start && blank(title[end - 1]))
        --end;
    return title.mid(start, end - start);
}

// The scan of the page: work text in its captured case, searches in its
// lower-case copy, output in pieces up to each change.
class Scanner
{
public:
    Scanner(const QString &work, const Prefixes &prefixes, const CapturedHtml::Options &options)
        : m_work(work)
        , m_lower(HtmlText::AsciiLower(work))
        , m_prefixes(prefixes)
        , m_options(options)
    {
    }

    void Run(QString &out)
    {
        m_out = &out;
        const QStringView lower(m_lower);
        const qsizetype n = lower.size();
        m_lastHeadEnd = lower.lastIndexOf(QLatin1String("</head>"));
        qsizetype pos = 0;
        while (pos < n) {
            if (m_tag == TagKind::None) {
                pos = SkipText(pos);
                if (pos >= n)
                    break;
            }
            if (!m_inComment) {
                if (const TagKind tag = TagAt(pos); tag != TagKind::None) {
                    pos = OnTag(tag, pos);
                    continue;
                }
                qsizetype end = 0;
                if (FlashAdEnd(pos, end)) {
                    Skip(pos, end);
                    pos = end;
                    continue;
                }
            }
            const QChar c = lower[pos];
            if (c == QLatin1Char('<') && at(lower, pos, QLatin1String("<!--")))
                m_inComment = true;
            else if (c == QLatin1Char('-') && at(lower, pos, QLatin1String("-->")))
                m_inComment = false;
            else if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                m_inQuote = !m_inQuote;
            else if ((c == QLatin1Char('>') || c == QLatin1Char('}')) && !m_inQuote)
                m_tag = TagKind::None;
            if (m_tag == TagKind::None || m_inComment) {
                ++pos;
                continue;
            }
            if (m_tag == TagKind::Iframe && at(lower, pos, QLatin1String("name"))
                && lower.sliced(pos + 4).first(qMin<qsizetype>(25, n - pos - 4)).contains(QLatin1String("google_ads_frame")))
                m_adFrame = true;
            const AttributeKind attribute = m_importValue ? AttributeKind::Import : AttributeAt(pos);
            if (attribute != AttributeKind::None && Counts(attribute, pos)) {
                pos = OnAttribute(attribute, pos);
                continue;
            }
            ++pos;
        }
        out += QStringView(m_work).sliced(m_mark);
    }

private:
    // Outside a tag and a comment only a tag's start matters: the next "<",
    // "@" or "background-image:".
    qsizetype SkipText(qsizetype pos)
    {
        const QStringView lower(m_lower);
        const qsizetype n = lower.size();
        if (m_inComment) {
            const qsizetype end = lower.indexOf(QLatin1String("-->"), pos);
            return end < 0 ? n : end;
        }
        if (m_nextBackground < pos) {
            m_nextBackground = lower.indexOf(QLatin1String("background-image:"), pos);
            if (m_nextBackground < 0)
                m_nextBackground = n;
        }
        const char16_t *p = reinterpret_cast<const char16_t *>(lower.data());
        const qsizetype stop = m_nextBackground;
        while (pos < stop && p[pos] != u'<' && p[pos] != u'@')
            ++pos;
        return pos;
    }

    TagKind TagAt(qsizetype pos) const
    {
        const QChar c = m_lower[pos];
        if (c != QLatin1Char('<') && c != QLatin1Char('@') && c != QLatin1Char('b'))
            return TagKind::None;
        const QStringView here = QStringView(m_lower).sliced(pos);
        for (const TagName &name : kTagNames) {
            if (here.startsWith(name.text))
                return name.kind;
        }
        return TagKind::None;
    }

    AttributeKind AttributeAt(qsizetype pos) const
    {
        const QChar c = m_lower[pos];
        if (c != QLatin1Char('h') && c != QLatin1Char('b') && c != QLatin1Char('s') && c != QLatin1Char('v')
            && c != QLatin1Char('u'))
            return AttributeKind::None;
        const QStringView here = QStringView(m_lower).sliced(pos);
        for (const AttributeName &name : kAttributeNames) {
            if (here.startsWith(name.text))
                return name.kind;
        }
        return AttributeKind::None;
    }

    static qsizetype NameLength(AttributeKind kind)
    {
        if (kind == AttributeKind::Import)
            return 7;
        for (const AttributeName &name : kAttributeNames) {
            if (name.kind == kind)
                return name.text.size();
        }
        return 0;
    }

    // In a "<param" tag only "value" counts, and only after "src" or
    // "movie"; "value" counts nowhere else.
    bool Counts(AttributeKind attribute, qsizetype pos) const
    {
        if (m_tag != TagKind::Param)
            return attribute != AttributeKind::Value;
        if (attribute != AttributeKind::Value)
            return false;
        const QStringView between = QStringView(m_lower).sliced(m_tagStart, pos - m_tagStart);
        return between.contains(QLatin1String("src")) || between.contains(QLatin1String("movie"));
    }

    qsizetype OnTag(TagKind tag, qsizetype pos)
    {
        m_tag = tag;
        m_tagStart = pos;
        m_inQuote = false;
        m_adFrame = false;
        NoticeIfSlow(pos);
        const QStringView lower(m_lower);
        if (tag == TagKind::Import && ImportValueFollows(pos)) {
            m_importValue = true;
            return OnAttribute(AttributeKind::Import, pos);
        }
        if (tag == TagKind::Script) {
            const qsizetype end = NextOf(QLatin1String("</script>"), pos, m_nextScriptEnd);
            if (end >= 0) {
                Skip(pos, end + 9);
                m_tag = TagKind::None;
                return end + 9;
            }
        }
        return pos + 1;
    }

    // "@import" with a quoted address, in a style element of the head.
    bool ImportValueFollows(qsizetype pos) const
    {
        const QStringView lower(m_lower);
        const qsizetype close = lower.indexOf(QLatin1String("</"), pos);
        return close >= 0 && at(lower, close, QLatin1String("</style>")) && m_lastHeadEnd > pos
            && pos + 8 < lower.size() && lower[pos + 7] == QLatin1Char(' ') && lower[pos + 8] == QLatin1Char('"');
    }

    // A Flash advertisement: "<object id=flashad" through its "</object>",
    // when an "</embed>" comes first.
    bool FlashAdEnd(qsizetype pos, qsizetype &end)
    {
        if (m_lower[pos] != QLatin1Char('<') || !at(m_lower, pos, QLatin1String("<object id=flashad")))
            return false;
        const qsizetype object = m_lower.indexOf(QLatin1String("</object>"), pos);
        const qsizetype embed = m_lower.indexOf(QLatin1String("</embed>"), pos);
        if (object < 0 || embed < 0 || embed > object)
            return false;
        end = object + 9;
        return true;
    }

    // The next place of a text from pos, remembered between calls (the scan
    // only moves forward).
    qsizetype NextOf(QLatin1String what, qsizetype pos, qsizetype &cache) const
    {
        if (cache == -1 || (cache >= 0 && cache < pos))
            cache = m_lower.indexOf(what, pos);
        if (cache < 0)
            cache = -2; // none any more
        return cache >= 0 ? cache : -1;
    }

    // The work text up to from goes out; from to to is left out.
    void Skip(qsizetype from, qsizetype to)
    {
        *m_out += QStringView(m_work).sliced(m_mark, from - m_mark);
        m_mark = to;
    }

    void NoticeIfSlow(qsizetype pos)
    {
        if (m_noticed || m_options.rssCapture || !m_options.elapsedMs || !m_options.waitingNotice)
            return;
        if (m_options.elapsedMs() <= kWaitingNoticeMs)
            return;
        m_noticed = true;
        m_options.waitingNotice(pos < m_lower.size() / 2);
    }

    static bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

    // Rewrites the attribute's value; the scan goes on from the value's end.
    qsizetype OnAttribute(AttributeKind attribute, qsizetype pos)
    {
        const qsizetype nameEnd = pos + NameLength(attribute);
        const qsizetype valueEnd = ValueEnd(nameEnd);
        m_tag = TagKind::None;
        m_importValue = false;
        Rewrite(pos, nameEnd, valueEnd);
        return valueEnd;
    }

    // The first end of a value from pos: ">", "}", or ")" before ";", a
    // blank, a tab or a line break; the end of the text when there is none.
    qsizetype ValueEnd(qsizetype pos) const
    {
        const char16_t *p = reinterpret_cast<const char16_t *>(m_lower.constData());
        const qsizetype n = m_lower.size();
        for (; pos < n; ++pos) {
            const char16_t c = p[pos];
            if (c == u'>' || c == u'}')
                return pos;
            if (c == u')' && pos + 1 < n
                && (p[pos + 1] == u';' || p[pos + 1] == u' ' || p[pos + 1] == u'\t' || p[pos + 1] == u'\r'
                    || p[pos + 1] == u'\n'))
                return pos;
        }
        return n;
    }

    void Rewrite(qsizetype attribute, qsizetype nameEnd, qsizetype valueEnd)
    {
        const QStringView lower = QStringView(m_lower).first(valueEnd);
        qsizetype quote = -1;
        for (qsizetype i = nameEnd; i < valueEnd; ++i) {
            if (isQuote(lower[i])) {
                quote = i;
                break;
            }
        }
        const qsizetype partner = quote < 0 ? -1 : lower.indexOf(lower[quote], quote + 1);
        if (quote < 0 || partner < 0 || partner == quote + 1 || at(lower, quote + 1, QLatin1String("data:")))
            return;
        const qsizetype rgb = lower.indexOf(QLatin1String("rgb("), attribute);
        if ((rgb >= 0 && rgb < quote) || (attribute > 0 && lower[attribute - 1] == QLatin1Char('.')))
            return;

        qsizetype anchorLength = 0;
        static constexpr std::array<QLatin1String, 3> anchors = {QLatin1String("="), QLatin1String("("),
                                                                 QLatin1String("ort")};
        const qsizetype anchor = firstOf(lower, attribute, valueEnd, anchors, &anchorLength);
        qsizetype start = 0;
        qsizetype end = 0;
        bool unquoted = false;
        if (anchor >= 0 && quote - (anchor + anchorLength) <= 6) {
            start = quote + 1;
            end = partner;
        } else {
            static constexpr std::array<QLatin1String, 2> opens = {QLatin1String("="), QLatin1String("(")};
            const qsizetype open = firstOf(lower, attribute, valueEnd, opens);
            if (open < 0)
                return;
            start = open + 1;
            while (start < valueEnd && lower[start] == QLatin1Char(' '))
                ++start;
            if (start < valueEnd && isQuote(lower[start])) {
                end = lower.indexOf(lower[start], start + 1);
                if (end < 0)
                    return;
                ++start;
            } else {
                end = start;
                while (end < valueEnd && lower[end] != QLatin1Char(' ') && lower[end] != QLatin1Char(')'))
                    ++end;
                unquoted = true;
            }
        }
        QString value = resolve(m_work.mid(start, end - start), m_lower.mid(start, end - start), m_prefixes);
        value.replace(QLatin1String("&amp;"), QLatin1String("&"));
        value = value.trimmed();
        const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
        if (m_adFrame || (dot >= 0 && QStringView(value).sliced(dot).contains(QLatin1String(".js"), Qt::CaseInsensitive)))
            value.clear();
        Skip(start, end);
        *m_out += unquoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
    }

    const QString &m_work;
    const QString m_lower;
    const Prefixes &m_prefixes;
    const CapturedHtml::Options &m_options;
    QString *m_out = nullptr;
    qsizetype m_mark = 0;
    TagKind m_tag = TagKind::None;
    qsizetype m_tagStart = 0;
    bool m_inComment = false;
    bool m_inQuote = false;
    bool m_adFrame = false;
    bool m_importValue = false;
    bool m_noticed = false;
    qsizetype m_lastHeadEnd = -1;
    qsizetype m_nextBackground = -1;
    mutable qsizetype m_nextScriptEnd = -1;
};

} // namespace

QString CapturedHtml::RawTitle(const QString &html, bool rssCapture)
{
    const QString lower = HtmlText::AsciiLower(html);
    const qsizetype open = lower.indexOf(QLatin1String("<title>"));
    const qsizetype close = open < 0 ? -1 : lower.indexOf(QLatin1String("</title>"), open);
    QString title = close < 0 ? QString() : html.mid(open + 7, close - open - 7);
    if (!rssCapture && !title.isEmpty())
        return title;
    const qsizetype tag = lower.indexOf(QLatin1String("<title"));
    const qsizetype gt = tag < 0 ? -1 : lower.indexOf(QLatin1Char('>'), tag);
    const qsizetype end = gt < 0 ? -1 : lower.indexOf(QLatin1String("</title>"), gt);
    return end < 0 ? title : html.mid(gt + 1, end - gt - 1);
}

CapturedHtml::Result CapturedHtml::FixCapturedHtml(const QString &html, const Options &options)
{
    QString work = html;
    const QString baseAddress = commentBaseTag(work);

    Result result;
    result.title = trimTitle(HtmlText::DecodeReferences(RawTitle(work, options.rssCapture)));
    if (options.appendix) {
        if (result.title.isEmpty())
            result.title = trimTitle(options.fetchedTitle);
        const QString lower = HtmlText::AsciiLower(work);
        const qsizetype head = lower.lastIndexOf(QLatin1String("</head>"));
        const qsizetype body = lower.lastIndexOf(QLatin1String("</body>"));
        if (body >= 0 && body >= qMax<qsizetype>(head, 0))
            work.insert(body, buildAppendix(result.title, options.dateText, options.pageAddress));
    }

    const Prefixes prefixes = makePrefixes(baseAddress.isEmpty() ? options.pageAddress : baseAddress);
    QString out = savedFromMark(options.pageAddress);
    out.reserve(out.size() + work.size() + work.size() / 8);
    Scanner(work, prefixes, options).Run(out);
    result.page = ActiveContent::Strip(out);
    return result;
}
