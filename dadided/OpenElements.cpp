#include "dadided/OpenElements.h"

#include "dadided/HtmlText.h"

#include <algorithm>

using HtmlElement::Name;

namespace {

// How far an end tag looks for its element: a page of thousands of open
// elements costs no more than a page of a few.
constexpr qsizetype kWalkLimit = 512;
// How often the adoption agency runs for one end tag.
constexpr int kAdoptionRounds = 8;

bool isMathText(Name name)
{
    return name == Name::Mi || name == Name::Mo || name == Name::Mn || name == Name::Ms || name == Name::MText;
}

QStringView attributeName(QStringView text, const HtmlTokenizer::Attribute &attribute)
{
    return text.sliced(attribute.nameStart, attribute.nameEnd - attribute.nameStart);
}

bool sameAscii(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (HtmlText::LowerAscii(a[i].unicode()) != HtmlText::LowerAscii(b[i].unicode()))
            return false;
    }
    return true;
}

// Start tags after which the tree builder opens the formatting elements
// again before it inserts the element (all but those of the head, blocks
// and tables).
bool reconstructsBefore(Name name)
{
    using namespace HtmlElement;
    if (Is(name, ClosesP))
        return name == Name::Xmp;
    switch (name) {
    case Name::Html: case Name::Head: case Name::Body: case Name::FrameSet: case Name::Frame: case Name::Base:
    case Name::BaseFont: case Name::BgSound: case Name::Link: case Name::Meta: case Name::NoFrames:
    case Name::Script: case Name::Style: case Name::Template: case Name::Title: case Name::TextArea:
    case Name::IFrame: case Name::NoEmbed: case Name::NoScript: case Name::Caption: case Name::Col:
    case Name::ColGroup: case Name::TBody: case Name::Td: case Name::TFoot: case Name::Th: case Name::THead:
    case Name::Tr:
        return false;
    default:
        return true;
    }
}

bool opensMarker(Name name)
{
    return name == Name::Applet || name == Name::Object || name == Name::Marquee || name == Name::Template
        || name == Name::Td || name == Name::Th || name == Name::Caption;
}

constexpr Name kTableParts[] = {Name::Table, Name::Caption, Name::TBody, Name::THead,
                                Name::TFoot,  Name::Tr,      Name::Td,    Name::Th};

bool isTablePart(Name name)
{
    return std::find(std::begin(kTableParts), std::end(kTableParts), name) != std::end(kTableParts);
}

bool isBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return HtmlTokenizer::IsBlank(c.unicode()); });
}

} // namespace

void OpenElements::ReadStartTags(QStringView text,
                                 const std::function<void(const HtmlTokenizer::Token &, HtmlElement::Name)> &visit)
{
    ReadTags(text, [&visit](const HtmlTokenizer::Token &tag, HtmlElement::Name name) {
        if (tag.kind == HtmlTokenizer::Kind::StartTag)
            visit(tag, name);
    });
}

void OpenElements::ReadTags(QStringView text,
                            const std::function<void(const HtmlTokenizer::Token &, HtmlElement::Name)> &visit)
{
    HtmlTokenizer tokenizer(text);
    OpenElements tree(text);
    // While the page is plain the tree need not be built (Deferred).
    Deferred deferred;
    bool plain = true;
    HtmlTokenizer::Token token;
    while (tokenizer.Next(token)) {
        if (token.kind == HtmlTokenizer::Kind::Text && !token.rawText) {
            const QStringView read = text.sliced(token.start, token.end - token.start);
            if (plain)
                deferred.Text(read);
            else
                tree.Text(read);
        }
        if (!token.complete || (token.kind != HtmlTokenizer::Kind::StartTag && token.kind != HtmlTokenizer::Kind::EndTag))
            continue;
        const HtmlElement::Name name = HtmlElement::Lookup(text.sliced(token.nameStart, token.nameEnd - token.nameStart));
        if (token.kind == HtmlTokenizer::Kind::EndTag) {
            if (plain)
                deferred.EndTag(token, name, text);
            else
                tree.EndTag(token, name);
            visit(token, name);
        } else {
            if (plain && EndsPlain(name)) {
                tree.Read(deferred);
                deferred = {};
                plain = false;
            }
            Space space = Space::Html;
            if (plain)
                deferred.StartTag(token, name, text);
            else
                space = tree.StartTag(token, name);
            const QStringView end = RawTextName(name);
            if (space == Space::Html && !end.isEmpty() && name != HtmlElement::Name::NoScript)
                tokenizer.StartContent(RawContent(name), end);
            visit(token, name);
        }
        tokenizer.AllowCData(!plain && tree.InForeignContent());
    }
}

OpenElements::OpenElements(QStringView text) : m_text(text)
{
    m_stack.reserve(64);
    m_onStack.resize(1024);
    PushHtml(Name::Html, 0); // the root, never closed
}

bool OpenElements::EndsPlain(Name name)
{
    return name == Name::Svg || name == Name::Math || name == Name::Select || name == Name::Template
        || name == Name::FrameSet;
}

void OpenElements::Deferred::StartTag(const HtmlTokenizer::Token &tag, Name name, QStringView text)
{
    m_events.push_back({name, Start});
    if (name == Name::Other)
        m_hashes.push_back(NameHash(text, tag));
}

void OpenElements::Deferred::EndTag(const HtmlTokenizer::Token &tag, Name name, QStringView text)
{
    m_events.push_back({name, End});
    if (name == Name::Other)
        m_hashes.push_back(NameHash(text, tag));
}

void OpenElements::Deferred::Text(QStringView text)
{
    // Its first character that is no blank tells, unless it is an "&".
    Kind kind = BlankText;
    for (QChar c : text) {
        if (!HtmlTokenizer::IsBlank(c.unicode())) {
            kind = c != QLatin1Char('&') || !isBlankText(HtmlText::Decode(text, false)) ? OtherText : BlankReadText;
            break;
        }
    }
    m_events.push_back({Name::Other, kind});
}

void OpenElements::Read(const Deferred &deferred)
{
    auto hash = deferred.m_hashes.begin();
    for (const Deferred::Event &event : deferred.m_events) {
        switch (event.kind) {
        case Deferred::Start:
            HtmlStartTag(event.name, false, event.name == Name::Other ? *hash++ : 0);
            break;
        case Deferred::End:
            HtmlEndTag(event.name, event.name == Name::Other ? *hash++ : 0);
            break;
        default:
            if (m_framesetOk || !m_formatting.empty())
                ReadText(event.kind == Deferred::BlankText, event.kind != Deferred::OtherText);
            break;
        }
    }
}

OpenElements::Space OpenElements::StartTag(const HtmlTokenizer::Token &tag, Name name)
{
    if (!ReadByHtmlRules(name)) {
        if (!BreaksOut(tag, name)) {
            const Space space = m_stack.back().space;
            if (!tag.selfClosing)
                Push(tag, name, space);
            return space;
        }
        LeaveForeignContent();
    }
    return HtmlStartTag(name, tag.selfClosing, HashOf(tag, name, m_text));
}

void OpenElements::EndTag(const HtmlTokenizer::Token &tag, Name name)
{
    if (m_stack.back().space == Space::Html)
        HtmlEndTag(name, HashOf(tag, name, m_text));
    else
        ForeignEndTag(tag, name);
}

void OpenElements::ReadText(QStringView text)
{
    const bool blank = isBlankText(text);
    // What the references stand for counts while a frameset may still come:
    // "&Tab;" is a blank.
    ReadText(blank, blank || (m_framesetOk && text.contains(QLatin1Char('&')) && isBlankText(HtmlText::Decode(text, false))));
}

// Text blank as written, or as its references read (which counts only
// while a frameset may still come).
void OpenElements::ReadText(bool blank, bool blankRead)
{
    if (!blank && m_framesetOk)
        blank = blankRead;
    const Element &current = m_stack.back();
    if (m_frameset || (m_open[size_t(Name::Select)] > 0 && OpenSelect() >= 0)
        || (current.space == Space::Html && current.templateMode == TemplateMode::Columns))
        return;
    if (!blank)
        m_framesetOk = false;
    if (current.space != Space::Html && !current.integrationPoint
        && !(current.space == Space::MathMl && isMathText(current.name)))
        return;
    // Blanks in a table are the table's own.
    if (blank && current.space == Space::Html && isTablePart(current.name) && current.name != Name::Td
        && current.name != Name::Th && current.name != Name::Caption)
        return;
    Reconstruct();
}

// Start tags in HTML content, at an integration point, or that a MathML
// text element or an annotation-xml lets through.
bool OpenElements::ReadByHtmlRules(Name name) const
{
    const Element &current = m_stack.back();
    if (current.space == Space::Html || current.integrationPoint)
        return true;
    if (current.space != Space::MathMl)
        return false;
    if (isMathText(current.name))
        return name != Name::MGlyph && name != Name::MAlignMark;
    return current.name == Name::AnnotationXml && name == Name::Svg;
}

bool OpenElements::BreaksOut(const HtmlTokenizer::Token &tag, Name name) const
{
    if (HtmlElement::Is(name, HtmlElement::Breakout))
        return true;
    if (name != Name::Font)
        return false;
    for (const HtmlTokenizer::Attribute &attribute : tag.attributes) {
        const QStringView attributeText = attributeName(m_text, attribute);
        if (sameAscii(attributeText, u"color") || sameAscii(attributeText, u"face") || sameAscii(attributeText, u"size"))
            return true;
    }
    return false;
}

// Closes foreign elements up to HTML content or an integration point.
void OpenElements::LeaveForeignContent()
{
    while (true) {
        const Element &current = m_stack.back();
        if (current.space == Space::Html || current.integrationPoint
            || (current.space == Space::MathMl && isMathText(current.name)))
            return;
        PopThrough(qsizetype(m_stack.size()) - 1);
    }
}

OpenElements::Space OpenElements::HtmlStartTag(Name name, bool selfClosing, quint64 nameHash)
{
    using namespace HtmlElement;
    if (!FramesetTakes(name, true) || !SelectTakes(name, true) || !TemplateTakes(name, true))
        return Space::None;
    // The parts of a table need one (or a template).
    if (((Is(name, TablePart) && name != Name::Table) || name == Name::Col) && !InTable(qsizetype(m_stack.size()) - 1))
        return Space::None;
    if (Is(name, ClosesP) && m_open[size_t(Name::P)] > 0)
        PopThrough(FindHtmlInScope(Name::P, Scope, Name::Button));
    if (!m_formatting.empty() && reconstructsBefore(name))
        Reconstruct();
    switch (name) {
    case Name::Svg:
    case Name::Math: {
        m_uncertain = true;
        const Space space = name == Name::Svg ? Space::Svg : Space::MathMl;
        if (!selfClosing)
            PushForeign(name, space, 0, false);
        return space;
    }
    case Name::Select:
    case Name::Template:
        m_uncertain = true;
        break;
    case Name::Html:
    case Name::Head:
    case Name::Body:
        return Space::Html; // the page's own, made by the browser
    case Name::Td:
    case Name::Th:
        PopThrough(FindOpen([](const Element &e) { return e.space == Space::Html && (e.name == Name::Td || e.name == Name::Th); },
                            [](const Element &e) { return IsBoundary(e, TableScope); }));
        break;
    case Name::Tr:
        PopThrough(FindHtmlInScope(Name::Tr, TableScope));
        break;
    case Name::Table:
        // A table within a table ends the first.
        PopThrough(FindHtmlInScope(Name::Table, TableScope));
        break;
    case Name::TBody:
    case Name::THead:
    case Name::TFoot:
        PopThrough(FindOpen(
            [](const Element &e) {
                return e.space == Space::Html && (e.name == Name::TBody || e.name == Name::THead || e.name == Name::TFoot);
            },
            [](const Element &e) { return IsBoundary(e, TableScope); }));
        break;
    case Name::Li:
    case Name::Dd:
    case Name::Dt: {
        const bool listItem = name == Name::Li;
        PopThrough(FindOpen(
            [listItem](const Element &e) {
                return e.space == Space::Html
                    && (listItem ? e.name == Name::Li : (e.name == Name::Dd || e.name == Name::Dt));
            },
            [](const Element &e) {
                return IsSpecial(e) && !(e.space == Space::Html && (e.name == Name::Address || e.name == Name::Div || e.name == Name::P));
            }));
        break;
    }
    case Name::Option:
    case Name::OptGroup:
        if (m_stack.back().space == Space::Html && m_stack.back().name == Name::Option)
            PopThrough(qsizetype(m_stack.size()) - 1);
        if (name == Name::OptGroup && m_stack.back().space == Space::Html && m_stack.back().name == Name::OptGroup)
            PopThrough(qsizetype(m_stack.size()) - 1);
        break;
    case Name::A:
        // A link within a link closes the first.
        if (const qsizetype open = FormattingIndex(Name::A); open >= 0) {
            const quint32 id = m_formatting[size_t(open)].id;
            Adopt(Name::A);
            if (const qsizetype left = StackIndex(id); left > 0)
                Remove(left);
            std::erase_if(m_formatting, [id](const FormattingEntry &entry) { return entry.id == id; });
        }
        break;
    case Name::NoBr:
        if (FindHtmlInScope(Name::NoBr, Scope) > 0) {
            Adopt(Name::NoBr);
            Reconstruct();
        }
        break;
    default:
        if (Is(name, Heading) && m_stack.back().space == Space::Html && Is(m_stack.back().name, Heading))
            PopThrough(qsizetype(m_stack.size()) - 1);
        break;
    }
    if (!Is(name, Void))
        PushHtmlElement(name, nameHash);
    return Space::Html;
}

void OpenElements::HtmlEndTag(Name name, quint64 nameHash)
{
    using namespace HtmlElement;
    if (!FramesetTakes(name, false) || !SelectTakes(name, false) || !TemplateTakes(name, false))
        return;
    switch (name) {
    case Name::Html:
    case Name::Head:
    case Name::Body:
        return;
    case Name::Br:
        // Read as "<br>".
        Reconstruct();
        m_framesetOk = false;
        return;
    case Name::Template:
        PopThrough(FindOpen([](const Element &e) { return e.space == Space::Html && e.name == Name::Template; },
                            [](const Element &) { return false; }));
        return;
    case Name::P:
        PopThrough(FindHtmlInScope(Name::P, Scope, Name::Button));
        return;
    case Name::Li:
        PopThrough(FindHtmlInScope(Name::Li, Scope, Name::Ol, Name::Ul));
        return;
    default:
        break;
    }
    if (name == Name::Table) {
        CloseTable();
        return;
    }
    if (Is(name, TablePart)) {
        PopThrough(FindHtmlInScope(name, TableScope));
        return;
    }
    if (Is(name, Heading)) {
        PopThrough(FindOpen([](const Element &e) { return e.space == Space::Html && Is(e.name, Heading); },
                            [](const Element &e) { return IsBoundary(e, Scope); }));
        return;
    }
    if (Is(name, InScopeEnd) && !Is(name, Formatting)) {
        PopThrough(FindHtmlInScope(name, Scope));
        return;
    }
    if (Is(name, Formatting) && Adopt(name))
        return;
    // Any other end tag: the nearest element of its name, unless a special
    // one comes first.
    PopThrough(FindOpen([&](const Element &e) { return e.space == Space::Html && SameName(e, name, nameHash); },
                        [](const Element &e) { return IsSpecial(e); }));
}

void OpenElements::ForeignEndTag(const HtmlTokenizer::Token &tag, Name name)
{
    const quint64 hash = HashOf(tag, name, m_text);
    if (name == Name::Br || name == Name::P) {
        LeaveForeignContent();
        HtmlEndTag(name, hash);
        return;
    }
    qsizetype index = qsizetype(m_stack.size()) - 1;
    if (SameName(m_stack[size_t(index)], name, hash)) {
        PopThrough(index);
        return;
    }
    for (--index; index > 0 && qsizetype(m_stack.size()) - index <= kWalkLimit; --index) {
        const Element &element = m_stack[size_t(index)];
        if (element.space == Space::Html) {
            HtmlEndTag(name, hash);
            return;
        }
        if (SameName(element, name, hash)) {
            PopThrough(index);
            return;
        }
    }
    if (index == 0)
        HtmlEndTag(name, hash);
}

// "</table>" as the modes of a table pass it on: a caption closes, a cell
// only with its table in reach, rows and bodies close, then the table.
void OpenElements::CloseTable()
{
    while (true) {
        const qsizetype part = FindOpen(
            [](const Element &e) { return e.space == Space::Html && isTablePart(e.name); },
            [](const Element &e) { return IsBoundary(e, HtmlElement::TableScope); });
        if (part < 0)
            return;
        const Name name = m_stack[size_t(part)].name;
        if ((name == Name::Td || name == Name::Th) && FindHtmlInScope(Name::Table, HtmlElement::TableScope) < 0)
            return;
        PopThrough(part);
        if (name == Name::Table)
            return;
    }
}

bool OpenElements::FramesetTakes(Name name, bool start)
{
    if (m_frameset)
        return name == Name::FrameSet || name == Name::Frame || name == Name::NoFrames || name == Name::Html;
    if (start && name == Name::FrameSet) {
        // Once a body has something, a frameset is ignored (where browsers
        // agree on what that something is).
        m_uncertain = true;
        m_frameset = m_framesetOk;
        return m_frameset;
    }
    if (!start || !m_framesetOk)
        return true;
    switch (name) {
    // The tags of a body that leave no room for a frameset.
    case Name::Applet: case Name::Area: case Name::Body: case Name::Br: case Name::Button: case Name::Dd:
    case Name::Dt: case Name::Embed: case Name::Hr: case Name::IFrame: case Name::Image: case Name::Img:
    case Name::Input: case Name::KeyGen: case Name::Li: case Name::Listing: case Name::Marquee: case Name::Object:
    case Name::Pre: case Name::Select: case Name::Table: case Name::Template: case Name::TextArea: case Name::Wbr:
    case Name::Xmp:
        m_framesetOk = false;
        return true;
    default:
        return true;
    }
}

// A select closes before the tags that leave it (its own, a field, a
// table's within a table) and ignores every other.
bool OpenElements::SelectTakes(Name name, bool start)
{
    const qsizetype select = m_open[size_t(Name::Select)] > 0 ? OpenSelect() : -1;
    if (select < 0)
        return true;
    switch (name) {
    case Name::Option:
    case Name::OptGroup:
    case Name::Script:
    case Name::Template:
    case Name::Html:
        return true;
    case Name::Select:
        PopThrough(select);
        return false;
    case Name::Hr:
        return start;
    case Name::Input:
    case Name::KeyGen:
    case Name::TextArea:
        if (!start)
            return false;
        PopThrough(select);
        return true;
    default:
        // Within a table, the table's tags (an end tag of an open part).
        if (!isTablePart(name) || !InTable(select - 1) || (!start && FindHtmlInScope(name, HtmlElement::TableScope) < 0))
            return false;
        PopThrough(select);
        return true;
    }
}

// A template whose first tag is a column takes only columns (and
// templates) after it.
bool OpenElements::TemplateTakes(Name name, bool start)
{
    Element &current = m_stack.back();
    if (current.space != Space::Html || current.name != Name::Template)
        return true;
    // The head's tags leave the choice to the next.
    const bool headTag = name == Name::Base || name == Name::BaseFont || name == Name::BgSound || name == Name::Link
        || name == Name::Meta || name == Name::NoFrames || name == Name::Script || name == Name::Style
        || name == Name::Template || name == Name::Title;
    if (current.templateMode == TemplateMode::Undecided && start && !headTag) {
        current.templateMode = name == Name::Col ? TemplateMode::Columns
            : isTablePart(name) || name == Name::ColGroup ? TemplateMode::Table
                                                         : TemplateMode::Other;
    }
    return current.templateMode != TemplateMode::Columns || name == Name::Col || name == Name::Template;
}

qsizetype OpenElements::OpenSelect() const
{
    qsizetype index = qsizetype(m_stack.size()) - 1;
    while (index > 0 && m_stack[size_t(index)].space == Space::Html
           && (m_stack[size_t(index)].name == Name::Option || m_stack[size_t(index)].name == Name::OptGroup))
        --index;
    const Element &element = m_stack[size_t(index)];
    return index > 0 && element.space == Space::Html && element.name == Name::Select ? index : -1;
}

bool OpenElements::InTable(qsizetype index) const
{
    // Most pages have most of their tags outside tables.
    const bool open = std::any_of(std::begin(kTableParts), std::end(kTableParts),
                                  [this](Name part) { return m_open[size_t(part)] > 0; });
    if (!open && m_open[size_t(Name::Template)] == 0)
        return false;
    for (const qsizetype last = index; index > 0 && last - index < kWalkLimit; --index) {
        const Element &element = m_stack[size_t(index)];
        if (element.space != Space::Html)
            continue;
        if (element.name == Name::Template)
            return element.templateMode == TemplateMode::Table || element.templateMode == TemplateMode::Columns;
        if (isTablePart(element.name))
            return true;
    }
    return false;
}

// The formatting elements closed meanwhile open again, from the first one
// after the last marker that is not open.
void OpenElements::Reconstruct()
{
    if (m_formatting.empty())
        return;
    qsizetype entry = qsizetype(m_formatting.size()) - 1;
    const auto open = [this](const FormattingEntry &f) { return f.id == 0 || m_onStack[f.id]; };
    if (open(m_formatting[size_t(entry)]))
        return;
    while (entry > 0 && !open(m_formatting[size_t(entry - 1)]))
        --entry;
    for (; entry < qsizetype(m_formatting.size()); ++entry)
        m_formatting[size_t(entry)].id = PushHtml(m_formatting[size_t(entry)].name, 0);
}

bool OpenElements::Adopt(Name name)
{
    for (int round = 0; round < kAdoptionRounds; ++round) {
        const qsizetype entry = FormattingIndex(name);
        if (entry < 0)
            return round > 0;
        const quint32 id = m_formatting[size_t(entry)].id;
        const qsizetype element = StackIndex(id);
        if (element <= 0) {
            m_formatting.erase(m_formatting.begin() + entry);
            return true;
        }
        // Not in scope: the end tag is ignored.
        for (qsizetype i = qsizetype(m_stack.size()) - 1; i > element; --i) {
            if (IsBoundary(m_stack[size_t(i)], HtmlElement::Scope))
                return true;
        }
        qsizetype block = element + 1;
        while (block < qsizetype(m_stack.size()) && !IsSpecial(m_stack[size_t(block)]))
            ++block;
        if (block >= qsizetype(m_stack.size())) {
            PopThrough(element);
            m_formatting.erase(m_formatting.begin() + entry);
            return true;
        }
        // Between the element and the block: what is not a formatting
        // element (after the third) leaves the open elements.
        int inner = 0;
        for (qsizetype node = block - 1; node > element; --node) {
            const quint32 nodeId = m_stack[size_t(node)].id;
            auto listed = std::find_if(m_formatting.begin(), m_formatting.end(),
                                       [nodeId](const FormattingEntry &f) { return f.id == nodeId; });
            if (++inner > 3 && listed != m_formatting.end()) {
                m_formatting.erase(listed);
                listed = m_formatting.end();
            }
            if (listed == m_formatting.end()) {
                Remove(node);
                --block;
            }
        }
        // The element itself moves into the block.
        const Name moved = m_stack[size_t(element)].name;
        Remove(element);
        --block;
        m_formatting[size_t(FormattingIndex(name))].id = PushHtml(moved, 0, block + 1);
    }
    return true;
}

void OpenElements::AddFormatting(Name name, quint32 id)
{
    // At most three of a name after the last marker.
    qsizetype same = 0;
    qsizetype earliest = -1;
    for (qsizetype i = qsizetype(m_formatting.size()) - 1; i >= 0 && m_formatting[size_t(i)].id != 0; --i) {
        if (m_formatting[size_t(i)].name == name) {
            ++same;
            earliest = i;
        }
    }
    if (same >= 3)
        m_formatting.erase(m_formatting.begin() + earliest);
    m_formatting.push_back({name, id});
}

void OpenElements::ClearFormattingToMarker()
{
    while (!m_formatting.empty()) {
        const bool marker = m_formatting.back().id == 0;
        m_formatting.pop_back();
        if (marker)
            return;
    }
}

// The last listed element of the name after the last marker, -1 for none.
qsizetype OpenElements::FormattingIndex(Name name) const
{
    for (qsizetype i = qsizetype(m_formatting.size()) - 1; i >= 0 && m_formatting[size_t(i)].id != 0; --i) {
        if (m_formatting[size_t(i)].name == name)
            return i;
    }
    return -1;
}

qsizetype OpenElements::StackIndex(quint32 id) const
{
    if (!m_onStack[id])
        return -1;
    for (qsizetype i = qsizetype(m_stack.size()) - 1; i > 0; --i) {
        if (m_stack[size_t(i)].id == id)
            return i;
    }
    return -1;
}

void OpenElements::Push(const HtmlTokenizer::Token &tag, Name name, Space space)
{
    const quint64 nameHash = HashOf(tag, name, m_text);
    if (space == Space::Html)
        PushHtmlElement(name, nameHash);
    else if (space == Space::Svg)
        PushForeign(name, space, nameHash, name == Name::ForeignObject || name == Name::Desc || name == Name::Title);
    else
        PushForeign(name, space, nameHash, name == Name::AnnotationXml && AnnotationForHtml(tag));
}

void OpenElements::PushHtmlElement(Name name, quint64 nameHash)
{
    const quint32 id = PushHtml(name, nameHash);
    if (HtmlElement::Is(name, HtmlElement::Formatting))
        AddFormatting(name, id);
    else if (opensMarker(name))
        m_formatting.push_back({name, 0});
}

void OpenElements::PushForeign(Name name, Space space, quint64 nameHash, bool integrationPoint)
{
    const Element element{name, space, integrationPoint, TemplateMode::Other, m_nextId++, nameHash};
    if (element.id >= m_onStack.size())
        m_onStack.resize(element.id * 2);
    m_onStack[element.id] = 1;
    m_stack.push_back(element);
}

// A new HTML element, on top or at index; its id.
quint32 OpenElements::PushHtml(Name name, quint64 nameHash, qsizetype at)
{
    const quint32 id = m_nextId++;
    if (id >= m_onStack.size())
        m_onStack.resize(id * 2);
    m_onStack[id] = 1;
    ++m_open[size_t(name)];
    const Element element{name, Space::Html, false, TemplateMode::Undecided, id, nameHash};
    if (at < 0 || at >= qsizetype(m_stack.size()))
        m_stack.push_back(element);
    else
        m_stack.insert(m_stack.begin() + at, element);
    return id;
}

void OpenElements::PopThrough(qsizetype index)
{
    if (index <= 0)
        return;
    while (qsizetype(m_stack.size()) > index)
        Remove(qsizetype(m_stack.size()) - 1);
}

void OpenElements::Remove(qsizetype index)
{
    const Element &element = m_stack[size_t(index)];
    m_onStack[element.id] = 0;
    if (element.space == Space::Html) {
        --m_open[size_t(element.name)];
        if (opensMarker(element.name))
            ClearFormattingToMarker();
    }
    m_stack.erase(m_stack.begin() + index);
}

template <typename Matches, typename Stops>
qsizetype OpenElements::FindOpen(Matches matches, Stops stops) const
{
    const qsizetype top = qsizetype(m_stack.size()) - 1;
    for (qsizetype index = top; index > 0 && top - index < kWalkLimit; --index) {
        const Element &element = m_stack[size_t(index)];
        if (matches(element))
            return index;
        if (stops(element))
            return -1;
    }
    return -1;
}

// The nearest open HTML element of the name in the scope that the
// boundary flag (and up to two more names) closes.
qsizetype OpenElements::FindHtmlInScope(Name name, quint32 boundary, Name more, Name another) const
{
    if (name != Name::Other && m_open[size_t(name)] == 0)
        return -1;
    return FindOpen([name](const Element &e) { return e.space == Space::Html && e.name == name; },
                    [=](const Element &e) {
                        return IsBoundary(e, boundary)
                            || (e.space == Space::Html && more != Name::Other && (e.name == more || e.name == another));
                    });
}

bool OpenElements::SameName(const Element &element, Name name, quint64 nameHash) const
{
    return element.name == name && (name != Name::Other || element.nameHash == nameHash);
}

// Whether the element ends a scope of the boundary's kind: HTML elements by
// their flags, foreign ones where HTML may be inside them.
bool OpenElements::IsBoundary(const Element &element, quint32 boundary)
{
    if (element.space == Space::Html)
        return (HtmlElement::Flags(element.name) & boundary) != 0;
    if (!(boundary & HtmlElement::Scope))
        return false;
    if (element.space == Space::Svg)
        return element.name == Name::ForeignObject || element.name == Name::Desc || element.name == Name::Title;
    return isMathText(element.name) || element.name == Name::AnnotationXml;
}

bool OpenElements::IsSpecial(const Element &element)
{
    if (element.space == Space::Html)
        return HtmlElement::Is(element.name, HtmlElement::Special);
    return IsBoundary(element, HtmlElement::Scope);
}

bool OpenElements::AnnotationForHtml(const HtmlTokenizer::Token &tag) const
{
    for (const HtmlTokenizer::Attribute &attribute : tag.attributes) {
        if (!sameAscii(attributeName(m_text, attribute), u"encoding"))
            continue;
        // The first one counts: a browser drops the others.
        const QString value =
            HtmlText::Decode(m_text.sliced(attribute.valueStart, attribute.valueEnd - attribute.valueStart), true);
        return sameAscii(value, u"text/html") || sameAscii(value, u"application/xhtml+xml");
    }
    return false;
}

// The name of a tag in lower case, as a number (FNV-1a): the text may be
// written over before an element of the name closes.
quint64 OpenElements::NameHash(QStringView text, const HtmlTokenizer::Token &tag)
{
    quint64 hash = 14695981039346656037ull;
    for (qsizetype i = tag.nameStart; i < tag.nameEnd; ++i) {
        hash ^= HtmlText::LowerAscii(text[i].unicode());
        hash *= 1099511628211ull;
    }
    return hash;
}

QStringView OpenElements::RawTextName(Name name)
{
    switch (name) {
    case Name::Style: return u"style";
    case Name::Xmp: return u"xmp";
    case Name::IFrame: return u"iframe";
    case Name::NoEmbed: return u"noembed";
    case Name::NoFrames: return u"noframes";
    case Name::NoScript: return u"noscript";
    case Name::Title: return u"title";
    case Name::TextArea: return u"textarea";
    case Name::PlainText: return u"plaintext";
    default: return {};
    }
}

HtmlTokenizer::Content OpenElements::RawContent(Name name)
{
    if (name == Name::PlainText)
        return HtmlTokenizer::Content::PlainText;
    if (name == Name::Title || name == Name::TextArea)
        return HtmlTokenizer::Content::RcData;
    return HtmlTokenizer::Content::RawText;
}
