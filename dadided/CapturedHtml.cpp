#include "dadided/CapturedHtml.h"

#include "dadided/ActiveContent.h"
#include "dadided/HtmlText.h"
#include "dadided/PageAddress.h"
#include "dadided/PageCharset.h"
#include "dadided/ValuePlaces.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr qsizetype kBaseSearchLength = 5999;
constexpr int kMaxPrefixes = 50;
constexpr qint64 kWaitingNoticeMs = 100;

// The tag names the scan looks for ("<a", "<input", ..., "@import",
// "background-image:"), matched as prefixes where they stand.
enum class TagKind { None, Import, A, Input, Link, Body, Img, Td, Iframe, Script, Scr, Embed, Param, BackgroundImage };

// A name of up to eight characters, compared where it may stand with one
// look at eight characters.
struct ShortName
{
    constexpr ShortName() = default;
    constexpr ShortName(const char *name, TagKind tagKind) : latin(name), kind(tagKind)
    {
        for (; name[length]; ++length)
            text[length] = char16_t(name[length]);
    }

    char16_t text[8] = {};
    const char *latin = "";
    int length = 0;
    TagKind kind = TagKind::None;
};

constexpr ShortName kImport("@import", TagKind::Import);
constexpr ShortName kScr("<scr", TagKind::Scr);

// The tag name that may stand after "<" and a letter, by that letter ("i"
// by the letter after it; "<script" before "<scr").
constexpr std::array<ShortName, 26> kNamesByLetter = [] {
    std::array<ShortName, 26> names = {};
    for (const ShortName &name : {ShortName("<a", TagKind::A), ShortName("<link", TagKind::Link),
                                  ShortName("<body", TagKind::Body), ShortName("<td", TagKind::Td),
                                  ShortName("<script", TagKind::Script), ShortName("<embed", TagKind::Embed),
                                  ShortName("<param", TagKind::Param)})
        names[size_t(name.text[1] - u'a')] = name;
    return names;
}();
constexpr std::array<ShortName, 26> kINamesByLetter = [] {
    std::array<ShortName, 26> names = {};
    for (const ShortName &name :
         {ShortName("<input", TagKind::Input), ShortName("<img", TagKind::Img), ShortName("<iframe", TagKind::Iframe)})
        names[size_t(name.text[2] - u'a')] = name;
    return names;
}();

// The attribute names it looks for within those ("href", "background",
// "src", "value", "url("; "@import" takes its own value), matched the same
// way.
enum class AttributeKind { None, Href, Background, Src, Value, Url, Import };

// Values that stay as they are.
constexpr std::array<QLatin1String, 9> kKeptValueStarts = {
    QLatin1String("http://"), QLatin1String("file://"), QLatin1String("#"),
    QLatin1String("mailto:"), QLatin1String("src="),    QLatin1String("data:"),
    QLatin1String("javascript:"), QLatin1String("about:blank"), QLatin1String("&quot;"),
};

// The links of the page resolve against these: the base cut behind its last
// separator, and every shorter form of it ending in a separator.
struct Prefixes
{
    QStringList entries; // 0: the whole base
    int root = -1;       // the entry that ends behind the host name
    QString scheme;      // of the base, up to "://"
    bool ampersand = false; // the base holds an "&"
};

// The characters of an address that could end the value or the quotes it
// is written into, as "%XX": a base comes from the page (its base tag), and
// its folder goes in front of the page's own values.
QString safeAddress(const QString &address, QStringView unsafe)
{
    QString safe;
    for (const QChar c : address) {
        if (c.unicode() > 0x20 && c.unicode() != 0x7f && !unsafe.contains(c))
            safe += c;
        else
            safe += QStringLiteral("%%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0')).toUpper();
    }
    return safe;
}

constexpr QStringView kUnsafeInValues = u"\"'<>`";
// A value written without quotes in a style's url(: no parenthesis either.
constexpr QStringView kUnsafeUnquoted = u"\"'<>`()";

Prefixes makePrefixes(QString base)
{
    Prefixes prefixes;
    // As a browser resolves: against the base's path, an origin's being
    // "/", never its query or fragment.
    base = safeAddress(PageAddress::AsBase(base), kUnsafeInValues);
    const qsizetype authority = base.indexOf(QLatin1String("://"));
    for (qsizetype i = authority < 0 ? 0 : authority + 3; i < base.size(); ++i) {
        if (base[i] == QLatin1Char('?') || base[i] == QLatin1Char('#')) {
            base.truncate(i);
            break;
        }
    }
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
    prefixes.ampersand = base.contains(QLatin1Char('&'));
    return prefixes;
}

// A plain loop for the short values: the library's search costs more to
// start than this takes.
qsizetype lastOf(QStringView text, char16_t c)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i].unicode() == c)
            return i;
    }
    return -1;
}

// How a rewritten value is written: where the page's own quotes hold it,
// in double quotes of its own, or bare within a style's url( that stands in
// another attribute's value.
enum class Writing { AsWritten, InOwnQuotes, CssUnquoted };

// How a value is made absolute: the prefix that goes in front of the part
// of it that stays.
struct Resolved
{
    QStringView prefix;
    QStringView rest;
    bool scheme = false;    // the prefix is the base's scheme, ":" follows it
    bool ampersand = false; // an "&" stands in the prefix or the rest
    qsizetype lastDot = -1; // in the rest
};

bool isKept(QStringView value)
{
    if (value.isEmpty())
        return false;
    // The kept starts differ in their first characters.
    for (const QLatin1String &kept : kKeptValueStarts) {
        if (HtmlText::LowerAscii(value[0].unicode()) == kept[0].unicode())
            return HtmlText::MatchAt(value, 0, kept);
    }
    return false;
}

Resolved resolve(QStringView value, const Prefixes &prefixes)
{
    // One look at the value: an address of its own ("://"), its "../",
    // its last "." and any "&".
    int ups = 0;
    qsizetype lastUp = -1;
    qsizetype lastDot = -1;
    bool absolute = false;
    bool ampersand = false;
    const char16_t *p = reinterpret_cast<const char16_t *>(value.utf16());
    const qsizetype n = value.size();
    for (qsizetype i = 0; (i = HtmlText::FindAny(p, i, n, u':', u'.', u'&')) < n; ++i) {
        switch (p[i]) {
        case u':':
            absolute = absolute || (i + 2 < n && p[i + 1] == u'/' && p[i + 2] == u'/');
            break;
        case u'.':
            lastDot = i;
            if (i + 2 < n && p[i + 1] == u'.' && p[i + 2] == u'/') {
                ++ups;
                lastUp = i;
            }
            break;
        case u'&':
            ampersand = true;
            break;
        default:
            break;
        }
    }
    Resolved resolved{{}, value, false, ampersand, lastDot};
    if (absolute || isKept(value) || prefixes.entries.isEmpty())
        return resolved;
    const auto cut = [&](const QString &prefix, qsizetype skip) {
        resolved.prefix = prefix;
        resolved.rest = value.sliced(skip);
        resolved.lastDot = lastDot - skip; // -1 or less: in the prefix, if anywhere
        resolved.ampersand = ampersand || prefixes.ampersand;
    };
    if (n >= 2 && p[0] == u'/' && p[1] == u'/') {
        resolved.prefix = prefixes.scheme;
        resolved.scheme = !prefixes.scheme.isEmpty();
        return resolved;
    }
    if (n >= 1 && p[0] == u'/') {
        if (prefixes.root >= 0)
            cut(prefixes.entries[prefixes.root], 1);
        return resolved;
    }
    if (n >= 2 && p[0] == u'.' && p[1] == u'/') {
        cut(prefixes.entries[0], 2);
        return resolved;
    }
    cut(prefixes.entries[qBound(0, qMin(ups, prefixes.root), int(prefixes.entries.size()) - 1)],
        lastUp < 0 ? 0 : lastUp + 3);
    return resolved;
}

// Whether the part from the last "." on holds ".js" (a script's address):
// only there, as it holds no other ".".
bool isScriptFile(QStringView value)
{
    return HtmlText::MatchAt(value, lastOf(value, u'.'), QLatin1String(".js"));
}

// A change the scan makes to the work text as it goes: the text from at
// to at + length is replaced.
struct Edit
{
    qsizetype at = 0;
    qsizetype length = 0;
    QString text;
};

// The base tag within the first characters becomes a comment (edit);
// answers the address of its HREF.
QString commentBaseTag(const QString &source, Edit &edit)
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
    edit = {base, close - base + 1, QLatin1String("<!-- ") + source.mid(base + 1, close - base - 1) + QLatin1String(" -->")};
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

// The page's prologue, from its first "<!doctype" or "<?xml" up to its
// "<html", goes in front of the saved-from mark (markLength characters at
// the start), before the page is read for what runs: what is read is what
// is written.
void prologueToFront(QString &page, qsizetype markLength)
{
    const qsizetype document = HtmlText::Find(page, QLatin1String("<html"), markLength);
    if (document < 0)
        return;
    const QStringView before = QStringView(page).first(document);
    qsizetype start = document;
    for (const char *prologue : {"<!doctype", "<?xml"}) {
        const qsizetype at = HtmlText::Find(before, QLatin1String(prologue), markLength);
        if (at >= 0 && at < start)
            start = at;
    }
    if (start == document)
        return;
    const QString prologue = page.mid(start, document - start);
    page.remove(start, prologue.size());
    page.prepend(prologue);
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

// The output of the scan: written straight into the string's storage, which
// grows by doubling, and cut to its length at the end.
class Output
{
public:
    explicit Output(QString &text, qsizetype expected) : m_text(text), m_length(text.size())
    {
        Grow(qMax(expected, m_length + 1));
    }

    void Put(QStringView piece)
    {
        // An empty piece may have no characters to point at.
        if (piece.isEmpty())
            return;
        if (m_length + piece.size() > m_capacity)
            Grow(m_length + piece.size());
        std::memcpy(m_data + m_length, piece.data(), size_t(piece.size()) * sizeof(QChar));
        m_length += piece.size();
    }
    void Put(QChar c) { Put(QStringView(&c, 1)); }
    qsizetype Length() const { return m_length; }
    // What was written from start on.
    QStringView From(qsizetype start) const { return QStringView(m_data + start, m_length - start); }
    // What was written from start on becomes kept, a part of it.
    void Keep(qsizetype start, QStringView kept)
    {
        if (!kept.isEmpty() && kept.data() != m_data + start)
            std::memmove(m_data + start, kept.data(), size_t(kept.size()) * sizeof(QChar));
        m_length = start + kept.size();
    }
    void Finish() { m_text.resize(m_length); }

private:
    void Grow(qsizetype needed)
    {
        m_capacity = qMax(needed, m_capacity * 2);
        m_text.resize(m_capacity);
        m_data = m_text.data();
    }

    QString &m_text;
    QChar *m_data = nullptr;
    qsizetype m_length;
    qsizetype m_capacity = 0;
};

// The scan of the page: the work text in its captured case, compared
// without regard to ASCII case, and the output in pieces up to each change.
// The appendix goes into the output where its place in the work text is
// passed, so that it is never scanned (its escaped address stays escaped).
class Scanner
{
public:
    Scanner(const QString &work, const Prefixes &prefixes, const CapturedHtml::Options &options)
        : m_work(work)
        , m_p(reinterpret_cast<const char16_t *>(work.utf16()))
        , m_n(work.size())
        , m_text(m_p, m_n)
        , m_prefixes(prefixes)
        , m_options(options)
        , m_places(work)
    {
    }

    // The edits, in the order of their places.
    void AddEdit(const Edit &edit) { m_edits.push_back(edit); }

    void Run(QString &text)
    {
        Output out(text, text.size() + m_n + m_n / 4);
        m_out = &out;
        qsizetype pos = 0;
        while (pos < m_n)
            pos = m_tag == TagKind::None ? InText(pos) : InTag(pos);
        Emit(m_n);
        for (; m_nextEdit < qsizetype(m_edits.size()); ++m_nextEdit)
            m_out->Put(m_edits[size_t(m_nextEdit)].text); // at the very end: nothing came after its place
        out.Finish();
    }

private:
    bool Match(qsizetype pos, QLatin1String word) const { return HtmlText::MatchAt(m_text, pos, word); }

    // Outside a tag only a tag's start matters, and in a comment only its
    // end; the place to go on from.
    qsizetype InText(qsizetype pos)
    {
        if (m_inComment) {
            const qsizetype end = HtmlText::Find(m_work, QLatin1String("-->"), pos);
            if (end < 0)
                return m_n;
            m_inComment = false;
            return end + 1;
        }
        pos = NextTagStart(pos);
        if (pos >= m_n)
            return m_n;
        if (qsizetype next = 0; TagOrAdAt(pos, next))
            return next;
        if (m_p[pos] == u'<' && Match(pos, QLatin1String("<!--")))
            m_inComment = true;
        return pos + 1;
    }

    // The next "<" (but of an end tag, which the scan passes), "@" or
    // "background-image:" from pos: one look at each character, the word
    // found by its "-".
    qsizetype NextTagStart(qsizetype pos) const
    {
        qsizetype at = pos;
#ifdef __SSE2__
        // Eight places at a time, each with the character after it.
        const __m128i lt = _mm_set1_epi16(u'<');
        const __m128i slash = _mm_set1_epi16(u'/');
        const __m128i sign = _mm_set1_epi16(u'@');
        const __m128i dash = _mm_set1_epi16(u'-');
        for (; at + 9 <= m_n; at += 8) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + at + 1));
            const __m128i hits = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(next, slash), _mm_cmpeq_epi16(here, lt)),
                                              _mm_or_si128(_mm_cmpeq_epi16(here, sign), _mm_cmpeq_epi16(here, dash)));
            // Two bits a place.
            for (unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask; mask &= mask - 1, mask &= mask - 1) {
                if (const qsizetype start = TagStartAt(at + (__builtin_ctz(mask) >> 1), pos); start >= 0)
                    return start;
            }
        }
#endif
        for (; at < m_n; ++at) {
            const char16_t c = m_p[at];
            if (c != u'<' && c != u'@' && c != u'-')
                continue;
            if (c == u'<' && at + 1 < m_n && m_p[at + 1] == u'/')
                continue;
            if (const qsizetype start = TagStartAt(at, pos); start >= 0)
                return start;
        }
        return m_n;
    }

    // Where a tag's start stands for the "<", "@" or "-" at at: -1 for a
    // "-" that is not the one of a "background-image:" from pos.
    qsizetype TagStartAt(qsizetype at, qsizetype pos) const
    {
        static constexpr qsizetype kDash = 10; // in "background-image:"
        if (m_p[at] != u'-')
            return at;
        return at - kDash >= pos && Match(at - kDash, QLatin1String("background-image:")) ? at - kDash : -1;
    }

    // Within a tag only some characters can matter: those that start a tag,
    // a comment's end, a quote, the tag's end, an attribute name or the
    // name of an advertising frame. The others are passed in one loop.
    qsizetype InTag(qsizetype pos)
    {
        pos = NextInTag(pos);
        if (pos >= m_n)
            return m_n;
        const char16_t c = m_p[pos];
        if (qsizetype next = 0; !m_inComment && MayStartTag(c) && TagOrAdAt(pos, next))
            return next;
        if (c == u'<' && Match(pos, QLatin1String("<!--")))
            m_inComment = true;
        else if (c == u'-' && Match(pos, QLatin1String("-->")))
            m_inComment = false;
        else if (c == u'"' || c == u'\'')
            m_inQuote = !m_inQuote;
        else if ((c == u'>' || c == u'}') && !m_inQuote)
            m_tag = TagKind::None;
        if (m_tag == TagKind::None || m_inComment)
            return pos + 1;
        if (m_tag == TagKind::Iframe && Match(pos, QLatin1String("name"))) {
            const qsizetype ad = HtmlText::Find(QStringView(m_work).first(qMin(m_n, pos + 4 + 25)),
                                                QLatin1String("google_ads_frame"), pos + 4);
            if (ad >= 0)
                m_adFrame = true;
        }
        const AttributeKind attribute = m_importValue ? AttributeKind::Import : AttributeAt(pos);
        if (attribute != AttributeKind::None && Counts(attribute, pos))
            return OnAttribute(attribute, pos);
        return pos + 1;
    }

    // The next place from pos that may matter within a tag. A letter
    // matters only where one of the words begins ("href", "src", "url(";
    // "background", "value", "name"): with the letter after it, "r" or "a",
    // eight places are told at a time.
    qsizetype NextInTag(qsizetype pos) const
    {
        static constexpr HtmlText::CharSet matters("<@-\"'>}hbsvunHBSVUN");
#ifdef __SSE2__
        const __m128i caseBit = _mm_set1_epi16(0x20);
        const auto is = [](__m128i v, char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
        for (; pos + 9 <= m_n; pos += 8) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + pos));
            const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + pos + 1)), caseBit);
            // The case bit turns only "@" into another of these; it is
            // compared as it stands.
            const __m128i lower = _mm_or_si128(here, caseBit);
            const __m128i marks = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(is(here, u'<'), is(here, u'@')), _mm_or_si128(is(here, u'-'), is(here, u'"'))),
                _mm_or_si128(_mm_or_si128(is(here, u'\''), is(here, u'>')), is(here, u'}')));
            const __m128i beforeR = _mm_and_si128(is(next, u'r'),
                                                  _mm_or_si128(_mm_or_si128(is(lower, u'h'), is(lower, u's')), is(lower, u'u')));
            const __m128i beforeA = _mm_and_si128(is(next, u'a'),
                                                  _mm_or_si128(_mm_or_si128(is(lower, u'b'), is(lower, u'v')), is(lower, u'n')));
            const __m128i hits = _mm_or_si128(marks, _mm_or_si128(beforeR, beforeA));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)))
                return pos + (__builtin_ctz(mask) >> 1);
        }
#endif
        return matters.Next(m_p, pos, m_n);
    }

    // Whether a tag the scan looks for or a Flash advertisement may start
    // with c: most places within a tag are passed without a look.
    static bool MayStartTag(char16_t c) { return c == u'<' || c == u'@' || (c | 0x20) == u'b'; }

    // A tag the scan looks for at pos, or a Flash advertisement (left
    // out): true, with the place to go on from.
    bool TagOrAdAt(qsizetype pos, qsizetype &next)
    {
        if (const TagKind tag = TagAt(pos); tag != TagKind::None) {
            next = OnTag(tag, pos);
            return true;
        }
        qsizetype end = 0;
        if (!FlashAdEnd(pos, end))
            return false;
        Skip(pos, end);
        next = end;
        return true;
    }

    // The tag name at pos, by its first characters.
    TagKind TagAt(qsizetype pos) const
    {
        const char16_t first = m_p[pos];
        if (first == u'@')
            return Is(pos, kImport) ? TagKind::Import : TagKind::None;
        if (first != u'<')
            return Match(pos, QLatin1String("background-image:")) ? TagKind::BackgroundImage : TagKind::None;
        const ShortName &name = NameAfterLt(pos);
        if (Is(pos, name))
            return name.kind;
        return name.kind == TagKind::Script && Is(pos, kScr) ? TagKind::Scr : TagKind::None;
    }

    const ShortName &NameAfterLt(qsizetype pos) const
    {
        static constexpr ShortName none;
        const auto letter = [&](qsizetype at) { return at < m_n ? HtmlText::LowerAscii(m_p[at]) - u'a' : -1; };
        const int second = letter(pos + 1);
        if (second < 0 || second >= 26)
            return none;
        if (second != u'i' - u'a')
            return kNamesByLetter[size_t(second)];
        const int third = letter(pos + 2);
        return third >= 0 && third < 26 ? kINamesByLetter[size_t(third)] : none;
    }

    // Whether the name stands at pos (ASCII case aside).
    bool Is(qsizetype pos, const ShortName &name) const
    {
#ifdef __SSE2__
        if (pos + 8 <= m_n) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_p + pos));
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(here, _mm_set1_epi16(u'A' - 1)),
                                                _mm_cmplt_epi16(here, _mm_set1_epi16(u'Z' + 1)));
            const __m128i lower = _mm_or_si128(here, _mm_and_si128(upper, _mm_set1_epi16(0x20)));
            const __m128i same = _mm_cmpeq_epi16(lower, _mm_loadu_si128(reinterpret_cast<const __m128i *>(name.text)));
            const unsigned need = (1u << (2 * name.length)) - 1;
            return name.length > 0 && (unsigned(_mm_movemask_epi8(same)) & need) == need;
        }
#endif
        return name.length > 0 && Match(pos, QLatin1String(name.latin, name.length));
    }

    AttributeKind AttributeAt(qsizetype pos) const
    {
        const auto named = [&](QLatin1String name, AttributeKind kind) {
            return Match(pos, name) ? kind : AttributeKind::None;
        };
        switch (HtmlText::LowerAscii(m_p[pos])) {
        case u'h':
            return named(QLatin1String("href"), AttributeKind::Href);
        case u'b':
            return named(QLatin1String("background"), AttributeKind::Background);
        case u's':
            return named(QLatin1String("src"), AttributeKind::Src);
        case u'v':
            return named(QLatin1String("value"), AttributeKind::Value);
        case u'u':
            return named(QLatin1String("url("), AttributeKind::Url);
        default:
            return AttributeKind::None;
        }
    }

    static qsizetype NameLength(AttributeKind kind)
    {
        switch (kind) {
        case AttributeKind::Href:
        case AttributeKind::Url:
            return 4;
        case AttributeKind::Background:
            return 10;
        case AttributeKind::Src:
            return 3;
        case AttributeKind::Value:
            return 5;
        case AttributeKind::Import:
            return 7;
        default:
            return 0;
        }
    }

    // In a "<param" tag only "value" counts, and only after "src" or
    // "movie"; "value" counts nowhere else.
    bool Counts(AttributeKind attribute, qsizetype pos) const
    {
        if (m_tag != TagKind::Param)
            return attribute != AttributeKind::Value;
        if (attribute != AttributeKind::Value)
            return false;
        const QStringView between = QStringView(m_work).first(pos);
        return HtmlText::Find(between, QLatin1String("src"), m_tagStart) >= 0
            || HtmlText::Find(between, QLatin1String("movie"), m_tagStart) >= 0;
    }

    qsizetype OnTag(TagKind tag, qsizetype pos)
    {
        m_tag = tag;
        m_tagStart = pos;
        m_inQuote = false;
        m_adFrame = false;
        NoticeIfSlow(pos);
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
    bool ImportValueFollows(qsizetype pos)
    {
        const qsizetype close = m_work.indexOf(QLatin1String("</"), pos);
        if (close < 0 || !Match(close, QLatin1String("</style>")) || pos + 8 >= m_n || m_p[pos + 7] != u' '
            || m_p[pos + 8] != u'"')
            return false;
        if (m_lastHeadEnd == -2)
            m_lastHeadEnd = HtmlText::FindLast(m_work, QLatin1String("</head>"));
        return m_lastHeadEnd > pos;
    }

    // A Flash advertisement: "<object id=flashad" through its "</object>",
    // when an "</embed>" comes first.
    bool FlashAdEnd(qsizetype pos, qsizetype &end) const
    {
        if (m_p[pos] != u'<' || pos + 1 >= m_n || HtmlText::LowerAscii(m_p[pos + 1]) != u'o'
            || !Match(pos, QLatin1String("<object id=flashad")))
            return false;
        const qsizetype object = HtmlText::Find(m_work, QLatin1String("</object>"), pos);
        const qsizetype embed = HtmlText::Find(m_work, QLatin1String("</embed>"), pos);
        if (object < 0 || embed < 0 || embed > object)
            return false;
        end = object + 9;
        return true;
    }

    // The next place of a word from pos, remembered between calls (the scan
    // only moves forward).
    qsizetype NextOf(QLatin1String word, qsizetype pos, qsizetype &cache) const
    {
        if (cache == -1 || (cache >= 0 && cache < pos))
            cache = HtmlText::Find(m_work, word, pos);
        if (cache < 0)
            cache = -2; // none any more
        return cache >= 0 ? cache : -1;
    }

    // The work text up to to goes out, with the edits at their places.
    void Emit(qsizetype to)
    {
        if (m_nextEdit >= qsizetype(m_edits.size()) || m_edits[size_t(m_nextEdit)].at > to) {
            if (to > m_mark)
                m_out->Put(QStringView(m_work).sliced(m_mark, to - m_mark));
            m_mark = qMax(m_mark, to);
            return;
        }
        while (m_nextEdit < qsizetype(m_edits.size()) && m_edits[size_t(m_nextEdit)].at <= to) {
            const Edit &edit = m_edits[size_t(m_nextEdit++)];
            const qsizetype at = qMax(edit.at, m_mark);
            m_out->Put(QStringView(m_work).sliced(m_mark, at - m_mark));
            m_out->Put(edit.text);
            m_mark = qMin(qMax(m_mark, edit.at + edit.length), m_n);
        }
        if (to > m_mark)
            m_out->Put(QStringView(m_work).sliced(m_mark, to - m_mark));
        m_mark = qMax(m_mark, to);
    }

    // The work text up to from goes out; from to to is left out: an edit
    // there goes with it, an insertion moves behind it.
    void Skip(qsizetype from, qsizetype to)
    {
        Emit(from);
        const qsizetype edits = qsizetype(m_edits.size());
        if (m_nextEdit >= edits || m_edits[size_t(m_nextEdit)].at >= to) {
            m_mark = to;
            return;
        }
        for (qsizetype i = m_nextEdit; i < edits && m_edits[size_t(i)].at < to; ++i)
            m_edits[size_t(i)].at = to;
        while (m_nextEdit < edits && m_edits[size_t(m_nextEdit)].at == to && m_edits[size_t(m_nextEdit)].length > 0)
            ++m_nextEdit;
        m_mark = to;
    }

    void NoticeIfSlow(qsizetype pos)
    {
        if (m_noticed || m_options.rssCapture || !m_options.elapsedMs || !m_options.waitingNotice)
            return;
        if (m_options.elapsedMs() <= kWaitingNoticeMs)
            return;
        m_noticed = true;
        m_options.waitingNotice(pos < m_n / 2);
    }

    static bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }
    static bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

    // Rewrites the attribute's value; the scan goes on from the value's end.
    qsizetype OnAttribute(AttributeKind attribute, qsizetype pos)
    {
        const qsizetype nameEnd = pos + NameLength(attribute);
        qsizetype valueEnd = ValueEnd(nameEnd);
        m_tag = TagKind::None;
        m_importValue = false;
        // A style's address within an attribute's value (a style attribute)
        // ends with that value at the latest: its quotes stay the value's.
        const bool css = attribute == AttributeKind::Url || attribute == AttributeKind::Import;
        const ValuePlaces::Place place = css ? m_places.At(pos) : ValuePlaces::Place();
        if (place.inValue)
            valueEnd = qMin(valueEnd, place.valueEnd);
        Rewrite(pos, nameEnd, valueEnd, css, place);
        return valueEnd;
    }

    // The first end of a value from pos: ">", "}", or ")" before ";", a
    // blank, a tab or a line break; the end of the text when there is none.
    qsizetype ValueEnd(qsizetype pos) const
    {
        for (; (pos = HtmlText::FindAny(m_p, pos, m_n, u'>', u')', u'}')) < m_n; ++pos) {
            const char16_t c = m_p[pos];
            if (c == u'>' || c == u'}')
                return pos;
            if (pos + 1 < m_n
                && (m_p[pos + 1] == u';' || m_p[pos + 1] == u' ' || m_p[pos + 1] == u'\t' || m_p[pos + 1] == u'\r'
                    || m_p[pos + 1] == u'\n'))
                return pos;
        }
        return m_n;
    }

    // The first c in [from, to), to when there is none.
    qsizetype ScanFor(char16_t c, qsizetype from, qsizetype to) const
    {
        const qsizetype at = HtmlText::FindChar(QStringView(m_work).first(to), c, from);
        return at < 0 ? to : at;
    }

    // The first "=", "(" or "ort" (an import) in [from, to); -1 for none.
    qsizetype Anchor(qsizetype from, qsizetype to, qsizetype &length) const
    {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = m_p[i];
            if (c == u'=' || c == u'(') {
                length = 1;
                return i;
            }
            if (HtmlText::LowerAscii(c) == u'o' && i + 3 <= to && Match(i, QLatin1String("ort"))) {
                length = 3;
                return i;
            }
        }
        return -1;
    }

    qsizetype Open(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i) {
            if (m_p[i] == u'=' || m_p[i] == u'(')
                return i;
        }
        return -1;
    }

    bool HasRgb(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i + 4 <= to; ++i) {
            if (HtmlText::LowerAscii(m_p[i]) == u'r' && Match(i, QLatin1String("rgb(")))
                return true;
        }
        return false;
    }

    // The length of a character reference at at that stands for a quote
    // (a style's "url(&quot;...&quot;)" as browsers copy it), with that
    // quote; 0 for none.
    qsizetype QuoteReferenceAt(qsizetype at, qsizetype end, char32_t &quote) const
    {
        if (at >= end || m_p[at] != u'&')
            return 0;
        char32_t second = 0;
        const qsizetype length = HtmlText::ReadReference(QStringView(m_work).first(end), at, true, quote, second);
        return length > 0 && second == 0 && (quote == U'"' || quote == U'\'') ? length : 0;
    }

    void Rewrite(qsizetype attribute, qsizetype nameEnd, qsizetype valueEnd, bool css, const ValuePlaces::Place &place)
    {
        qsizetype quote = -1;
        for (qsizetype i = nameEnd; i < valueEnd; ++i) {
            if (isQuote(m_p[i])) {
                quote = i;
                break;
            }
        }
        const qsizetype partner = quote < 0 ? valueEnd : ScanFor(m_p[quote], quote + 1, valueEnd);
        // Without a pair of quotes before its end the value is unquoted.
        const bool quoted = partner < valueEnd;
        if (quoted && (partner == quote + 1 || Match(quote + 1, QLatin1String("data:"))))
            return;
        if (HasRgb(attribute, quoted ? quote : valueEnd) || (attribute > 0 && m_p[attribute - 1] == u'.'))
            return;

        qsizetype anchorLength = 0;
        const qsizetype anchor = Anchor(attribute, valueEnd, anchorLength);
        qsizetype start = 0;
        qsizetype end = 0;
        Writing writing = Writing::AsWritten;
        if (quoted && anchor >= 0 && quote - (anchor + anchorLength) <= 6) {
            start = quote + 1;
            end = partner;
        } else {
            const qsizetype open = Open(attribute, valueEnd);
            if (open < 0)
                return;
            start = open + 1;
            while (start < valueEnd && m_p[start] == u' ')
                ++start;
            char32_t referenced = 0;
            if (const qsizetype length = css ? QuoteReferenceAt(start, valueEnd, referenced) : 0) {
                // Quotes written as references are the quotes they stand for.
                start += length;
                end = start;
                char32_t closing = 0;
                qsizetype closeLength = 0;
                while (end < valueEnd && !((closeLength = QuoteReferenceAt(end, valueEnd, closing)) > 0 && closing == referenced))
                    ++end;
                if (end >= valueEnd)
                    return;
            } else if (start < valueEnd && isQuote(m_p[start])) {
                end = start + 1;
                while (end < valueEnd && m_p[end] != m_p[start])
                    ++end;
                if (end >= valueEnd)
                    return;
                ++start;
            } else {
                end = start;
                while (end < valueEnd && !isBlank(m_p[end]) && m_p[end] != u')')
                    ++end;
                writing = UnquotedWriting(css, place, start, end);
            }
        }
        const Resolved resolved = resolve(QStringView(m_work).sliced(start, end - start), m_prefixes);
        Skip(start, end);
        if (writing == Writing::InOwnQuotes)
            m_out->Put(QLatin1Char('"'));
        if (!m_adFrame)
            EmitValue(resolved, writing);
        if (writing == Writing::InOwnQuotes)
            m_out->Put(QLatin1Char('"'));
    }

    // How a value the page wrote without quotes is written: in double
    // quotes of its own where it stands as an attribute's value or in a
    // style element's text; else within the value of another attribute
    // (a style attribute's url(, a word in a title), where a quote would end
    // that value, so without quotes (and ending with that value).
    Writing UnquotedWriting(bool css, const ValuePlaces::Place &cssPlace, qsizetype start, qsizetype &end)
    {
        const ValuePlaces::Place place = css ? cssPlace : m_places.At(start);
        if (!place.inTag || (!css && place.inValue && place.valueStart == start && place.quote == 0))
            return Writing::InOwnQuotes;
        if (place.inValue)
            end = qMin(end, place.valueEnd);
        return css ? Writing::CssUnquoted : Writing::AsWritten;
    }

    // The new value: "&amp;" as "&", without blanks at its ends, nothing
    // for a script's address; written so that what holds it stays whole.
    void EmitValue(const Resolved &resolved, Writing writing)
    {
        // The common case: the pieces go out as they are (the last "." in
        // the part that stays).
        const QStringView first = resolved.prefix.isEmpty() ? resolved.rest : resolved.prefix;
        const bool clean = !resolved.scheme && !resolved.ampersand && resolved.lastDot >= 0 && !first.isEmpty()
            && !first.front().isSpace() && !resolved.rest.back().isSpace();
        if (clean && writing == Writing::AsWritten) {
            if (!HtmlText::MatchAt(resolved.rest, resolved.lastDot, QLatin1String(".js"))) {
                m_out->Put(resolved.prefix);
                m_out->Put(resolved.rest);
            }
            return;
        }
        // "&amp;" becomes "&" on the way into the output, where the value is
        // then trimmed, or taken back.
        const qsizetype start = m_out->Length();
        for (const QStringView piece : {resolved.prefix, resolved.scheme ? QStringView(u":") : QStringView(), resolved.rest}) {
            qsizetype from = 0;
            for (qsizetype at = 0; (at = HtmlText::FindChar(piece, u'&', at)) >= 0; ++at) {
                if (HtmlText::MatchAt(piece, at, QLatin1String("&amp;"))) {
                    m_out->Put(piece.sliced(from, at + 1 - from));
                    from = at + 5;
                    at += 4;
                }
            }
            m_out->Put(piece.sliced(from));
        }
        const QStringView value = m_out->From(start).trimmed();
        if (isScriptFile(value)) {
            m_out->Keep(start, {});
            return;
        }
        if (writing == Writing::AsWritten) {
            m_out->Keep(start, value);
            return;
        }
        // Within quotes of its own no '"' of the value may end them; a
        // style's address without quotes holds no quote, blank nor
        // parenthesis: as "%XX", which an address reads the same.
        const QString safe = safeAddress(value.toString(), writing == Writing::CssUnquoted ? kUnsafeUnquoted : u"\"");
        m_out->Keep(start, {});
        m_out->Put(safe);
    }

    const QString &m_work;
    const char16_t *m_p;
    const qsizetype m_n;
    const QStringView m_text;
    const Prefixes &m_prefixes;
    const CapturedHtml::Options &m_options;
    ValuePlaces m_places; // asked only where a value's place decides how it is written
    Output *m_out = nullptr;
    qsizetype m_mark = 0;
    std::vector<Edit> m_edits; // not shared: no copy on a change
    qsizetype m_nextEdit = 0;
    TagKind m_tag = TagKind::None;
    qsizetype m_tagStart = 0;
    bool m_inComment = false;
    bool m_inQuote = false;
    bool m_adFrame = false;
    bool m_importValue = false;
    bool m_noticed = false;
    qsizetype m_lastHeadEnd = -2; // -2: not looked for yet
    mutable qsizetype m_nextScriptEnd = -1;
};

} // namespace

QString CapturedHtml::RawTitle(const QString &html, bool rssCapture)
{
    const qsizetype open = HtmlText::Find(html, QLatin1String("<title>"));
    const qsizetype close = open < 0 ? -1 : HtmlText::Find(html, QLatin1String("</title>"), open);
    QString title = close < 0 ? QString() : html.mid(open + 7, close - open - 7);
    if (!rssCapture && !title.isEmpty())
        return title;
    const qsizetype tag = HtmlText::Find(html, QLatin1String("<title"));
    const qsizetype gt = tag < 0 ? -1 : html.indexOf(QLatin1Char('>'), tag);
    const qsizetype end = gt < 0 ? -1 : HtmlText::Find(html, QLatin1String("</title>"), gt);
    return end < 0 ? title : html.mid(gt + 1, end - gt - 1);
}

CapturedHtml::Result CapturedHtml::FixCapturedHtml(const QString &html, const Options &options)
{
    const QString &work = html;
    Edit baseTag;
    const QString baseAddress = commentBaseTag(work, baseTag);

    Result result;
    result.base = baseAddress.isEmpty() ? options.pageAddress : PageAddress::Resolve(options.pageAddress, baseAddress);
    result.title = trimTitle(HtmlText::DecodeReferences(RawTitle(work, options.rssCapture)));
    const Prefixes prefixes = makePrefixes(baseAddress.isEmpty() ? options.pageAddress : baseAddress);
    Scanner scanner(work, prefixes, options);
    if (baseTag.length > 0)
        scanner.AddEdit(baseTag);
    if (options.appendix) {
        if (result.title.isEmpty())
            result.title = trimTitle(options.fetchedTitle);
        // Before the last "</body>", when no "</head>" comes after it.
        const qsizetype body = HtmlText::FindLast(work, QLatin1String("</body>"));
        if (body >= 0 && HtmlText::Find(work, QLatin1String("</head>"), body) < 0)
            scanner.AddEdit({body, 0, buildAppendix(result.title, options.dateText, options.pageAddress)});
    }
    QString out = savedFromMark(options.pageAddress);
    const qsizetype markLength = out.size();
    scanner.Run(out);
    prologueToFront(out, markLength);
    ActiveContent::Strip(out, PageCharset::DeclarationOf(options.charset).trimmed());
    result.page = std::move(out);
    return result;
}
