#include "dadided/ActiveContent.h"

#include "dadided/HtmlText.h"

#include <algorithm>
#include <array>
#include <cstring>

using HtmlElement::Name;
using Kind = HtmlTokenizer::Kind;

namespace {

bool named(QStringView name, QLatin1String lower)
{
    return name.size() == lower.size() && HtmlText::MatchAt(name, 0, lower);
}

// A value's own text: references decoded, blanks at both ends gone, ASCII
// lower case.
QString plainValue(QStringView value)
{
    return HtmlText::Decode(value, true).trimmed().toLower();
}

// Attributes that load or go to a document (where a "data:" page could run),
// except those of pictures and media, which never run what they show.
bool loadsDocument(Name element, QStringView attribute)
{
    const bool source = named(attribute, QLatin1String("src"));
    const bool address = named(attribute, QLatin1String("href")) || named(attribute, QLatin1String("xlink:href"));
    if (source && (element == Name::Img || element == Name::Image || element == Name::Source || element == Name::Track
                   || element == Name::Audio || element == Name::Video || element == Name::Input))
        return false;
    if (address && element == Name::Image)
        return false;
    return source || address || named(attribute, QLatin1String("action"))
        || named(attribute, QLatin1String("formaction")) || named(attribute, QLatin1String("data"));
}

// Whether a value could be an address at all that runs something: its
// first character (blanks aside) tells for most values.
bool suspectValue(QStringView value)
{
    for (QChar c : value) {
        const char16_t u = c.unicode();
        if (HtmlTokenizer::IsBlank(u))
            continue;
        const char16_t lower = HtmlText::LowerAscii(u);
        return lower == u'j' || lower == u'v' || lower == u'l' || lower == u'd' || lower == u'&' || u < 0x20
            || u == 0x7f;
    }
    return false;
}

// What a tag's name tells at once; most names tell nothing.
enum Role : quint8 {
    Goes = 1,         // its elements never stay
    MayRun = 2,       // its start tag goes where its attributes say so
    HoldsRawText = 4, // as an HTML element (OpenElements::RawTextName)
    EndsPlain = 8,    // OpenElements::EndsPlain
};

std::array<quint8, size_t(Name::Count)> makeRoles()
{
    std::array<quint8, size_t(Name::Count)> roles = {};
    for (const Name name : {Name::Script, Name::Object, Name::Embed, Name::Applet, Name::Param, Name::Base})
        roles[size_t(name)] |= Goes;
    // Meta refreshes and SVG animations of an address or a handler.
    for (const Name name : {Name::Meta, Name::Animate, Name::AnimateMotion, Name::AnimateTransform, Name::Set})
        roles[size_t(name)] |= MayRun;
    for (size_t i = 0; i < roles.size(); ++i) {
        if (!OpenElements::RawTextName(Name(i)).isEmpty())
            roles[i] |= HoldsRawText;
        if (OpenElements::EndsPlain(Name(i)))
            roles[i] |= EndsPlain;
    }
    return roles;
}

const std::array<quint8, size_t(Name::Count)> kRoles = makeRoles();

quint8 roleOf(Name name)
{
    return kRoles[size_t(name)];
}

} // namespace

void ActiveContent::Strip(QString &html, QStringView declaration)
{
    ActiveContent(html, declaration).Run();
}

ActiveContent::ActiveContent(QString &html, QStringView declaration)
    : m_html(html)
    , m_p(html.data())
    , m_n(html.size())
    , m_text(m_p, m_n)
    , m_tokenizer(m_text)
    , m_tree(m_text)
    , m_nextRawEnd(m_n)
    , m_declaration(declaration)
{
}

void ActiveContent::Run()
{
    while (m_tokenizer.Next(m_token)) {
        const HtmlTokenizer::Token &token = m_token;
        // The declaration's place is among the first tokens.
        if (!m_declared) [[unlikely]]
            DeclareBefore(token);
        // The end tag where a browser with script on ends the element:
        // both readings go on from here alike.
        if (token.start == m_nextRawEnd && token.kind == Kind::EndTag) {
            std::erase_if(m_rawEnds, [&](const RawEnd &end) { return end.at == token.start; });
            AdvanceRawEnds(token.start, false);
        }
        // Text and tags first, by the kinds most tokens are.
        if (token.kind == Kind::Text) {
            OnText();
            continue;
        }
        if (token.kind == Kind::StartTag) {
            OnStartTag();
            continue;
        }
        if (token.kind == Kind::EndTag)
            OnEndTag();
        else if (token.kind == Kind::CData
                 || (token.kind == Kind::BogusComment && Text(token.start, token.end).startsWith(u"<![CDATA[")))
            OnCData();
        else if (m_dropping)
            Cut(token.start, token.end);
        else
            Keep(token.start, token.end);
        m_contentStart = -1;
    }
    Finish();
}

void ActiveContent::OnStartTag()
{
    const HtmlTokenizer::Token &tag = m_token;
    m_contentStart = -1;
    // Cut off by the end of the page, it is no tag.
    if (!tag.complete) {
        Keep(tag.start, tag.end);
        return;
    }
    m_dropping = false;
    const Name name = HtmlElement::Lookup(Text(tag.nameStart, tag.nameEnd));
    const quint8 role = roleOf(name);
    if ((role & (Goes | MayRun)) && IsRemoved(name)) {
        if (name == Name::Script)
            RemoveScript(m_plain || m_tree.HtmlRulesFor(tag, name));
        else
            Cut(tag.start, tag.end);
        return;
    }
    if ((role & EndsPlain) && m_plain) {
        m_tree.Read(m_deferred);
        m_deferred = {};
        m_plain = false;
    }
    if (m_plain) {
        m_deferred.StartTag(tag, name, m_text);
        KeepTag(name);
        if (role & HoldsRawText)
            StartContent(name, OpenElements::Space::Html);
        return;
    }
    const OpenElements::Space space = m_tree.StartTag(tag, name);
    KeepTag(name);
    if (role & HoldsRawText)
        StartContent(name, space);
    m_tokenizer.AllowCData(m_tree.InForeignContent());
}

void ActiveContent::OnEndTag()
{
    const HtmlTokenizer::Token &tag = m_token;
    if (!tag.complete) {
        Keep(tag.start, tag.end);
        return;
    }
    const Name name = HtmlElement::Lookup(Text(tag.nameStart, tag.nameEnd));
    m_dropping = false;
    if (roleOf(name) & Goes) {
        Cut(tag.start, tag.end);
        return;
    }
    if (m_plain) {
        m_deferred.EndTag(tag, name, m_text);
    } else {
        m_tree.EndTag(tag, name);
        m_tokenizer.AllowCData(m_tree.InForeignContent());
    }
    Keep(tag.start, tag.end);
}

void ActiveContent::OnText()
{
    const HtmlTokenizer::Token &text = m_token;
    if (m_dropping) {
        Cut(text.start, text.end);
        return;
    }
    if (text.start == std::exchange(m_contentStart, -1))
        EscapeMarkupIn(text.start, text.end);
    if (!text.rawText && m_plain)
        m_deferred.Text(Text(text.start, text.end));
    else if (!text.rawText)
        m_tree.Text(Text(text.start, text.end));
    Keep(text.start, text.end);
}

// "<![CDATA[": a CDATA section in foreign content (up to "]]>"), a bogus
// comment in HTML (up to ">"). Where the two end apart the "<" is written
// "&lt;", and what follows is read as the page's text and tags.
void ActiveContent::OnCData()
{
    const HtmlTokenizer::Token &token = m_token;
    if (m_dropping) {
        Cut(token.start, token.end);
        return;
    }
    // The end the other reading gives.
    qsizetype bogusEnd = token.end;
    qsizetype cdataEnd = token.end;
    if (token.kind == Kind::CData) {
        const qsizetype gt = HtmlText::FindAny(reinterpret_cast<const char16_t *>(m_p), token.start + 2, token.end, u'>');
        bogusEnd = gt < token.end ? gt + 1 : m_n;
    } else {
        cdataEnd = NextOf(u"]]>", token.start + 9, m_nextBrackets);
        cdataEnd = cdataEnd < m_n ? cdataEnd + 3 : m_n;
    }
    if (bogusEnd == cdataEnd) {
        Keep(token.start, token.end);
        return;
    }
    EscapeAt(token.start);
    Keep(token.start, token.start + 1);
    m_tokenizer.Seek(token.start + 1);
}

// An HTML script element goes with its text up to its end tag (script data,
// its escapes respected); without one only the tag goes, and what follows
// is the page's. A foreign one's text goes up to its next tag.
void ActiveContent::RemoveScript(bool html)
{
    const qsizetype start = m_token.start;
    const qsizetype end = m_token.end;
    if (!html) {
        Cut(start, end);
        m_dropping = !m_token.selfClosing;
        return;
    }
    const qsizetype contentEnd = HtmlTokenizer::ScriptDataEnd(m_text, end);
    if (contentEnd < m_n) {
        m_tokenizer.Seek(contentEnd);
        if (m_tokenizer.Next(m_token) && m_token.complete) {
            Cut(start, m_token.end);
            return;
        }
    }
    Cut(start, end);
    m_tokenizer.Seek(end);
}

bool ActiveContent::IsRemoved(Name name) const
{
    if (roleOf(name) & Goes)
        return true;
    if (!(roleOf(name) & MayRun))
        return false;
    return name == Name::Meta ? IsRefresh() || DeclaresCharset() : IsAddressAnimation();
}

bool ActiveContent::IsRefresh() const
{
    for (const HtmlTokenizer::Attribute &attribute : m_token.attributes) {
        if (named(NameOf(attribute), QLatin1String("http-equiv"))
            && plainValue(ValueOf(attribute)) == QLatin1String("refresh"))
            return true;
    }
    return false;
}

// A meta tag that tells the page's code: the file tells its own.
bool ActiveContent::DeclaresCharset() const
{
    for (const HtmlTokenizer::Attribute &attribute : m_token.attributes) {
        const QStringView name = NameOf(attribute);
        if (named(name, QLatin1String("charset"))
            || (named(name, QLatin1String("http-equiv"))
                && plainValue(ValueOf(attribute)) == QLatin1String("content-type")))
            return true;
    }
    return false;
}

// An SVG animation that sets an address or a handler.
bool ActiveContent::IsAddressAnimation() const
{
    for (const HtmlTokenizer::Attribute &attribute : m_token.attributes) {
        if (!named(NameOf(attribute), QLatin1String("attributename")))
            continue;
        const QString target = plainValue(ValueOf(attribute));
        if (target.startsWith(QLatin1String("on")) || target.endsWith(QLatin1String("href")))
            return true;
    }
    return false;
}

bool ActiveContent::IsActive(const HtmlTokenizer::Attribute &attribute, Name element) const
{
    const QStringView name = NameOf(attribute);
    if (name.size() > 2 && HtmlText::LowerAscii(name[0].unicode()) == u'o'
        && HtmlText::LowerAscii(name[1].unicode()) == u'n')
        return true;
    if (named(name, QLatin1String("srcdoc")))
        return true;
    const QStringView value = ValueOf(attribute);
    if (!attribute.hasValue || !suspectValue(value))
        return false;
    return HtmlText::IsScriptAddress(value) || (loadsDocument(element, name) && HtmlText::IsScriptableData(value));
}

// The tag as the page wrote it, or written again without its active
// attributes.
void ActiveContent::KeepTag(Name element)
{
    const HtmlTokenizer::Token &tag = m_token;
    const size_t count = tag.attributes.size();
    size_t first = 0;
    while (first < count && !IsActive(tag.attributes[first], element))
        ++first;
    if (first == count) {
        Keep(tag.start, tag.end);
        return;
    }
    m_active.assign(count, 0);
    m_active[first] = 1;
    for (size_t i = first + 1; i < count; ++i)
        m_active[i] = IsActive(tag.attributes[i], element);
    if (!KeepWrittenAlike()) {
        Cut(tag.start, tag.end);
        WriteTag();
    }
}

// Where every attribute the tag keeps stands as ` name="value"`, the page's
// own pieces are the tag written again: they are kept where they are (a
// "<" in them escaped as kept text is), and the rest of the tag goes.
bool ActiveContent::KeepWrittenAlike()
{
    const HtmlTokenizer::Token &tag = m_token;
    const auto writtenAlike = [this](const HtmlTokenizer::Attribute &attribute) {
        const qsizetype equals = attribute.nameEnd;
        return attribute.hasValue && m_p[attribute.nameStart - 1] == QLatin1Char(' ')
            && m_p[equals] == QLatin1Char('=') && m_p[equals + 1] == QLatin1Char('"')
            && attribute.valueStart == equals + 2 && attribute.end == attribute.valueEnd + 1;
    };
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        if (!m_active[i] && !writtenAlike(tag.attributes[i]))
            return false;
    }
    // Pieces that follow each other are kept as one.
    qsizetype from = tag.start;
    qsizetype to = tag.nameEnd;
    const auto keepFrom = [&](qsizetype next) {
        if (next == to)
            return;
        Keep(from, to);
        Cut(to, next);
        from = next;
    };
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        if (m_active[i])
            continue;
        keepFrom(tag.attributes[i].nameStart - 1);
        to = tag.attributes[i].end;
    }
    keepFrom(tag.end - (tag.selfClosing ? 2 : 1));
    Keep(from, tag.end);
    return true;
}

// The tag from its tokens: every kept value in double quotes (a value
// without one gets an empty one), so that nothing the page glued to a cut
// attribute can pair with another. A value's '"' and '<' are written as
// references: it means what it meant, and a reading of the stretch as raw
// text finds no end tag in it.
void ActiveContent::WriteTag()
{
    const HtmlTokenizer::Token &tag = m_token;
    QString &out = m_scratch;
    out.truncate(0);
    out += QLatin1Char('<');
    out += Text(tag.nameStart, tag.nameEnd);
    for (size_t i = 0; i < tag.attributes.size(); ++i) {
        if (m_active[i])
            continue;
        const HtmlTokenizer::Attribute &attribute = tag.attributes[i];
        out += QLatin1Char(' ');
        out += NameOf(attribute);
        out += QLatin1String("=\"");
        const QStringView value = ValueOf(attribute);
        qsizetype plain = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] != QLatin1Char('"') && value[i] != QLatin1Char('<'))
                continue;
            out += value.sliced(plain, i - plain);
            out += value[i] == QLatin1Char('"') ? QLatin1String("&quot;") : QLatin1String("&lt;");
            plain = i + 1;
        }
        out += value.sliced(plain);
        out += QLatin1Char('"');
    }
    if (tag.selfClosing)
        out += QLatin1Char('/');
    out += QLatin1Char('>');
    Put(out, tag.end);
}

// Text written in place of what was read up to end: straight into the
// written page where it leaves room before end (a tag that lost an
// attribute mostly does), else inserted.
void ActiveContent::Put(QStringView text, qsizetype end)
{
    Flush();
    if (m_written + text.size() > end) {
        const qsizetype from = m_inserted.size();
        m_inserted += text;
        Insert(from);
        return;
    }
    std::memcpy(m_p + m_written, text.data(), size_t(text.size()) * sizeof(QChar));
    m_written += text.size();
    m_keepStart = m_keepEnd = end;
}

// The file's declaration goes in front of the first token that is not a
// comment, a DOCTYPE, a bogus comment ("<?xml ...>"), blanks or the start
// tag of html or head: into the head, before anything a browser could take
// a declaration from, and nothing of the page's prologue moves behind it.
void ActiveContent::DeclareBefore(const HtmlTokenizer::Token &token)
{
    // One that runs to the page's end may be open: what follows would be in it.
    const bool prologue = token.kind == Kind::Comment || token.kind == Kind::Doctype || token.kind == Kind::BogusComment;
    if (prologue && token.end < m_n)
        return;
    if (token.kind == Kind::StartTag && token.complete) {
        const Name name = HtmlElement::Lookup(Text(token.nameStart, token.nameEnd));
        if (name == Name::Html || name == Name::Head)
            return;
    }
    // The blanks a text begins with stay with what stands before them, as
    // the line end of the saved-from mark does; the text is kept whole.
    qsizetype blanks = 0;
    if (token.kind == Kind::Text) {
        while (token.start + blanks < token.end && HtmlTokenizer::IsBlank(m_p[token.start + blanks].unicode()))
            ++blanks;
        if (token.start + blanks == token.end)
            return;
    }
    Declare(blanks);
}

// The inserted text from from on goes into the written page where it has
// come to, or after as many characters kept next.
void ActiveContent::Insert(qsizetype from, qsizetype after)
{
    if (from < m_inserted.size())
        m_inserts.push_back({m_written + m_keepEnd - m_keepStart + after, from, m_inserted.size() - from});
}

void ActiveContent::Declare(qsizetype after)
{
    m_declared = true;
    const qsizetype from = m_inserted.size();
    m_inserted += m_declaration;
    Insert(from, after);
}

// What follows a start tag: raw text for an HTML element that holds it
// (read both ways where the page is uncertain); for the same names as
// foreign elements, and for noscript, which a browser with script on reads
// as raw text, the place where that reading would end.
void ActiveContent::StartContent(Name name, OpenElements::Space space)
{
    const QStringView endName = OpenElements::RawTextName(name);
    if (endName.isEmpty())
        return;
    const qsizetype contentStart = m_token.end;
    if (name == Name::NoScript || space != OpenElements::Space::Html) {
        if (name != Name::PlainText)
            AddRawEnd(contentStart, endName);
        return;
    }
    m_tokenizer.StartContent(OpenElements::RawContent(name), endName);
    if (!m_plain && m_tree.Uncertain())
        m_contentStart = contentStart;
}

// Raw text that a browser may read as markup instead: every "<" that would
// open a tag, or a comment or the like that would not end before the raw
// text does, is written "&lt;", so that both readings see text up to the
// same end tag.
void ActiveContent::EscapeMarkupIn(qsizetype from, qsizetype to)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(m_p);
    // What ends within the raw text ends before to; the "<" at to (its end
    // tag) ends nothing, so a search up to it tells.
    const QStringView within = m_text.first(qMin(to + 1, m_n));
    const auto gtEnd = [&](qsizetype from) {
        const qsizetype gt = within.indexOf(QLatin1Char('>'), from);
        return gt < 0 ? within.size() : gt + 1;
    };
    for (qsizetype at = from; (at = HtmlText::FindAny(p, at, to, u'<')) + 1 < to;) {
        const char16_t c = p[at + 1];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        qsizetype end = at + 1;
        bool escape = letter;
        if (c == u'/') {
            const char16_t d = p[at + 2];
            if ((d >= u'a' && d <= u'z') || (d >= u'A' && d <= u'Z'))
                escape = true;
            else
                end = d == u'>' ? at + 3 : gtEnd(at + 2);
        } else if (c == u'!') {
            if (HtmlText::MatchAt(within, at + 2, QLatin1String("--")))
                end = HtmlTokenizer::CommentEnd(within, at);
            else
                end = gtEnd(at + 2);
            escape = within.sliced(at + 2).startsWith(u"[CDATA[");
        } else if (c == u'?') {
            end = gtEnd(at + 2);
        }
        escape = escape || end > to;
        if (escape)
            EscapeAt(at);
        at = escape ? at + 1 : end;
    }
}

void ActiveContent::AddRawEnd(qsizetype from, QStringView name)
{
    const qsizetype at = RawTextEnd(from, name);
    if (at >= m_n)
        return;
    m_rawEnds.push_back({at, name});
    m_nextRawEnd = qMin(m_nextRawEnd, at);
}

// Raw ends that fall before to: within kept text (escape) their "<" is
// written "&lt;" and the reading goes on to the next; within removed text
// the next one after it counts.
void ActiveContent::AdvanceRawEnds(qsizetype to, bool escape)
{
    m_nextRawEnd = m_n;
    for (RawEnd &end : m_rawEnds) {
        while (end.at < to) {
            if (escape)
                EscapeAt(end.at);
            end.at = RawTextEnd(escape ? end.at + 1 : to, end.name);
        }
        m_nextRawEnd = qMin(m_nextRawEnd, end.at);
    }
    std::erase_if(m_rawEnds, [this](const RawEnd &end) { return end.at >= m_n; });
}

// The next raw end of the name from from; the last one found is kept, as
// the searches of one name only move on.
qsizetype ActiveContent::RawTextEnd(qsizetype from, QStringView name)
{
    FoundEnd &found = m_foundEnds[name.utf16()];
    if (from < found.from || from > found.at) {
        found.from = from;
        found.at = HtmlTokenizer::RawTextEnd(m_text, from, name);
    }
    return found.at;
}

qsizetype ActiveContent::NextOf(QStringView word, qsizetype from, qsizetype &cache) const
{
    if (cache < from) {
        cache = m_text.indexOf(word, from);
        if (cache < 0)
            cache = m_n;
    }
    return cache;
}

void ActiveContent::EscapeAt(qsizetype at)
{
    // In order, mostly at the end; once only.
    const auto place = std::lower_bound(m_escapes.begin() + m_nextEscape, m_escapes.end(), at);
    if (place == m_escapes.end() || *place != at)
        m_escapes.insert(place, at);
}

// Moves [from, to) to the written end. Pieces that follow each other are
// moved together once the next one does not: most of a page is kept, and
// one move per gap costs less than one per piece.
void ActiveContent::Keep(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    if (m_nextRawEnd < to)
        AdvanceRawEnds(to, true);
    if (from != m_keepEnd) {
        Flush();
        m_keepStart = from;
    }
    m_keepEnd = to;
    // Escapes before from were in removed text.
    while (m_nextEscape < qsizetype(m_escapes.size()) && m_escapes[size_t(m_nextEscape)] < to) {
        const qsizetype at = m_escapes[size_t(m_nextEscape++)];
        if (at >= from)
            m_outputEscapes.push_back(m_written + at - m_keepStart);
    }
}

// [from, to) goes. A "<" of the page's text just before it would open a tag
// with what follows: it is written "&lt;".
void ActiveContent::Cut(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    const bool pending = m_keepEnd > m_keepStart;
    const qsizetype last = pending ? m_keepEnd - 1 : m_written - 1;
    const qsizetype written = pending ? m_written + last - m_keepStart : last;
    if (last >= 0 && m_p[last] == QLatin1Char('<') && (m_outputEscapes.empty() || m_outputEscapes.back() != written))
        m_outputEscapes.push_back(written);
    if (m_nextRawEnd < to)
        AdvanceRawEnds(to, false);
}

// The kept pieces not moved yet go to the written end.
void ActiveContent::Flush()
{
    const qsizetype length = m_keepEnd - m_keepStart;
    if (length <= 0)
        return;
    if (m_keepStart != m_written)
        std::memmove(m_p + m_written, m_p + m_keepStart, size_t(length) * sizeof(QChar));
    m_written += length;
    m_keepStart = m_keepEnd;
}

void ActiveContent::Finish()
{
    Flush();
    if (!m_declared)
        Declare();
    m_html.truncate(m_written);
    if (m_outputEscapes.empty() && m_inserts.empty())
        return;
    std::sort(m_outputEscapes.begin(), m_outputEscapes.end());
    m_outputEscapes.erase(std::unique(m_outputEscapes.begin(), m_outputEscapes.end()), m_outputEscapes.end());
    QString out;
    out.reserve(m_written + 3 * qsizetype(m_outputEscapes.size()) + m_inserted.size());
    qsizetype from = 0;
    auto inserted = m_inserts.cbegin();
    // What goes in at a place comes in front of the escape of its character.
    const auto insertUpTo = [&](qsizetype at) {
        for (; inserted != m_inserts.cend() && inserted->at <= at; ++inserted) {
            out += QStringView(m_html).sliced(from, inserted->at - from);
            out += QStringView(m_inserted).sliced(inserted->from, inserted->length);
            from = inserted->at;
        }
    };
    for (const qsizetype at : m_outputEscapes) {
        insertUpTo(at);
        out += QStringView(m_html).sliced(from, at - from);
        out += QLatin1String("&lt;");
        from = at + 1;
    }
    insertUpTo(m_written);
    out += QStringView(m_html).sliced(from);
    m_html = std::move(out);
}
