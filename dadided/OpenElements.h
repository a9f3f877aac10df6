#pragma once

#include "dadided/HtmlElement.h"
#include "dadided/HtmlTokenizer.h"

#include <array>
#include <vector>

// What of a browser's tree construction decides how the rest of a page is
// read: the open elements with their namespaces (HTML, SVG, MathML), the
// start tags that leave foreign content, the integration points (SVG
// foreignObject, desc and title, MathML mi, mo, mn, ms, mtext and an
// annotation-xml for HTML), the end tags that close elements, the
// formatting elements that open again (and the adoption agency that moves
// them), and the tags that a select, a frameset page or a template of
// columns ignores. A start tag read by the HTML rules that makes an HTML
// element is the one whose element can switch the tokenizer to raw text.
//
// Where browsers differ or this model is coarse (foreign content, select,
// frameset and template), the page is Uncertain from the first such tag on:
// the clean-up then reads raw text both ways.
class OpenElements
{
public:
    // None: the tag makes no element (a select takes only its own tags, as
    // browsers have long read it; a frameset page only frames).
    enum class Space : quint8 { Html, Svg, MathMl, None };

    explicit OpenElements(QStringView text);

    // A start tag (name looked up) of text: the namespace of its element.
    Space StartTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name);
    void EndTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name);
    // Text in the data state: it opens the formatting elements again, and
    // text of a body leaves no room for a frameset.
    void Text(QStringView text)
    {
        if (m_framesetOk || !m_formatting.empty())
            ReadText(text);
    }
    // Whether the start tag would make an HTML element (else a foreign one).
    bool HtmlRulesFor(const HtmlTokenizer::Token &tag, HtmlElement::Name name) const
    {
        return ReadByHtmlRules(name) || BreaksOut(tag, name);
    }

    // The names of the elements whose content a browser reads as raw text
    // (when they are HTML elements; noscript with script on), written as
    // the end tag that closes them; empty for the others. Script is none:
    // its elements never stay.
    static QStringView RawTextName(HtmlElement::Name name);
    // The kind of that raw text.
    static HtmlTokenizer::Content RawContent(HtmlElement::Name name);

    // Whether a page is plain HTML to the tree: it holds no start tag of
    // svg, math, select, template or frameset (nor anything that begins
    // like one). Then every start tag is read by the HTML rules, every
    // element of raw text is made, nothing is foreign and nothing
    // uncertain, whatever else the page holds: its reader needs no tree.
    static bool IsPlain(QStringView text);

    // Whether "<![CDATA[" opens a CDATA section here (foreign content).
    bool InForeignContent() const { return m_stack.back().space != Space::Html; }
    bool Uncertain() const { return m_uncertain; }

private:
    enum class TemplateMode : quint8 { Undecided, Columns, Table, Other };

    struct Element
    {
        HtmlElement::Name name = HtmlElement::Name::Other;
        Space space = Space::Html;
        bool integrationPoint = false; // HTML rules for the start tags in it
        TemplateMode templateMode = TemplateMode::Undecided;
        quint32 id = 0;
        quint64 nameHash = 0; // of the name in lower case, for names not looked up
    };

    // An entry of the list of active formatting elements; id 0 is a marker.
    struct FormattingEntry
    {
        HtmlElement::Name name = HtmlElement::Name::Other;
        quint32 id = 0;
    };

    void ReadText(QStringView text);
    bool ReadByHtmlRules(HtmlElement::Name name) const;
    bool BreaksOut(const HtmlTokenizer::Token &tag, HtmlElement::Name name) const;
    void LeaveForeignContent();
    Space HtmlStartTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name);
    void HtmlEndTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name);
    void ForeignEndTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name);
    void CloseTable();
    // What the modes that ignore tags make of one: false when it is ignored.
    bool FramesetTakes(HtmlElement::Name name, bool start);
    bool SelectTakes(HtmlElement::Name name, bool start);
    bool TemplateTakes(HtmlElement::Name name, bool start);
    // The open select (its options aside above it), else -1.
    qsizetype OpenSelect() const;
    // Whether the nearest table part or template below index (inclusive)
    // holds a table's parts.
    bool InTable(qsizetype index) const;

    void Reconstruct();
    // The adoption agency for a formatting end tag; false when no such
    // element is listed (the end tag is then any other).
    bool Adopt(HtmlElement::Name name);
    void AddFormatting(HtmlElement::Name name, quint32 id);
    void ClearFormattingToMarker();
    qsizetype FormattingIndex(HtmlElement::Name name) const;
    qsizetype StackIndex(quint32 id) const;

    void Push(const HtmlTokenizer::Token &tag, HtmlElement::Name name, Space space);
    quint32 PushHtml(HtmlElement::Name name, quint64 nameHash, qsizetype at = -1);
    void PopThrough(qsizetype index);
    void Remove(qsizetype index);
    // The nearest open element that matches, from the current one down,
    // stopping at an element that stops; -1 for none.
    template <typename Matches, typename Stops>
    qsizetype FindOpen(Matches matches, Stops stops) const;
    qsizetype FindHtmlInScope(HtmlElement::Name name, quint32 boundary, HtmlElement::Name more = HtmlElement::Name::Other,
                              HtmlElement::Name another = HtmlElement::Name::Other) const;
    bool SameName(const Element &element, HtmlElement::Name name, quint64 nameHash) const;
    static bool IsBoundary(const Element &element, quint32 boundary);
    static bool IsSpecial(const Element &element);
    bool AnnotationForHtml(const HtmlTokenizer::Token &tag) const;
    quint64 NameHash(const HtmlTokenizer::Token &tag) const;

    QStringView m_text;
    std::vector<Element> m_stack;
    std::vector<FormattingEntry> m_formatting;
    std::vector<char> m_onStack; // by id
    quint32 m_nextId = 1;
    std::array<int, size_t(HtmlElement::Name::Count)> m_open = {}; // HTML elements open, by name
    bool m_uncertain = false;
    bool m_framesetOk = true; // nothing of a body yet
    bool m_frameset = false;  // a frameset page
};
