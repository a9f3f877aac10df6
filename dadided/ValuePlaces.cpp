#include "dadided/ValuePlaces.h"

#include "dadided/HtmlElement.h"
#include "dadided/OpenElements.h"

ValuePlaces::ValuePlaces(QStringView text) : m_text(text), m_tokenizer(text)
{
}

ValuePlaces::Place ValuePlaces::At(qsizetype pos)
{
    Place place;
    if (!ReadTo(pos) || pos < m_token.start)
        return place;
    if (m_token.kind != HtmlTokenizer::Kind::StartTag && m_token.kind != HtmlTokenizer::Kind::EndTag)
        return place;
    place.inTag = true;
    for (const HtmlTokenizer::Attribute &attribute : m_token.attributes) {
        if (!attribute.hasValue || pos < attribute.valueStart || pos >= attribute.valueEnd)
            continue;
        const char16_t before = m_text[attribute.valueStart - 1].unicode();
        place.inValue = true;
        place.quote = before == u'"' || before == u'\'' ? before : 0;
        place.valueStart = attribute.valueStart;
        place.valueEnd = attribute.valueEnd;
        break;
    }
    return place;
}

bool ValuePlaces::ReadTo(qsizetype pos)
{
    while (!m_read || m_token.end <= pos) {
        if (m_ended || !m_tokenizer.Next(m_token)) {
            m_ended = true;
            return false;
        }
        m_read = true;
        if (m_token.kind == HtmlTokenizer::Kind::StartTag && m_token.complete)
            AfterStartTag();
    }
    return true;
}

// What follows the start tag of an element of raw text is read as the
// browser reads it (a script's text as script data), so that no tag is
// found in it.
void ValuePlaces::AfterStartTag()
{
    const HtmlElement::Name name = HtmlElement::Lookup(m_text.sliced(m_token.nameStart, m_token.nameEnd - m_token.nameStart));
    if (name == HtmlElement::Name::Script) {
        m_tokenizer.Seek(HtmlTokenizer::ScriptDataEnd(m_text, m_token.end));
        return;
    }
    const QStringView end = OpenElements::RawTextName(name);
    if (!end.isEmpty() && name != HtmlElement::Name::NoScript)
        m_tokenizer.StartContent(OpenElements::RawContent(name), end);
}
