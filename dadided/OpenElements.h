#pragma once

#include "dadided/HtmlElement.h"
#include "dadided/HtmlTokenizer.h"

#include <array>
#include <functional>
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

    // Each whole start tag of a page as the clean-up reads it (raw text where
    // its HTML elements hold it, noscript as markup), with its name.
    static void ReadStartTags(QStringView text,
                              const std::function<void(const HtmlTokenizer::Token &, HtmlElement::Name)> &visit);
    // The same for each whole start and end tag (the token's kind tells).
    static void ReadTags(QStringView text,
                         const std::function<void(const HtmlTokenizer::Token &, HtmlElement::Name)> &visit);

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

    // What a reader may keep for later while the page is plain HTML to the
    // tree (no start tag of svg, math, select, template or frameset yet):
    // then every start tag is read by the HTML rules, every element of raw
    // text is made, nothing is foreign and nothing uncertain, and the tree
    // need not be built. The tags and text it would have read are kept
    // compact, without the page's text (which may be written over), and read
    // all at once (Read) if the page stops being plain.
    class Deferred
    {
    public:
        void StartTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name, QStringView text);
        void EndTag(const HtmlTokenizer::Token &tag, HtmlElement::Name name, QStringView text);
        void Text(QStringView text);

    private:
        friend class OpenElements;
        enum Kind : quint8 { Start, End, BlankText, BlankReadText, OtherText };
        struct Event
        {
            HtmlElement::Name name;
            Kind kind;
        };
        std::vector<Event> m_events;
        std::vector<quint64> m_hashes; // of the names not looked up, in order
    };
    // Whether a start tag of the name ends the page's plain part.
    static bool EndsPlain(HtmlElement::Name name);
    void Read(const Deferred &deferred);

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
    void ReadText(bool blank, bool blankRead);
    bool ReadByHtmlRules(HtmlElement::Name name) const;
    bool BreaksOut(const HtmlTokenizer::Token &tag, HtmlElement::Name name) const;
    void LeaveForeignContent();
    Space HtmlStartTag(HtmlElement::Name name, bool selfClosing, quint64 nameHash);
    void HtmlEndTag(HtmlElement::Name name, quint64 nameHash);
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
    void PushHtmlElement(HtmlElement::Name name, quint64 nameHash);
    void PushForeign(HtmlElement::Name name, Space space, quint64 nameHash, bool integrationPoint);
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
    quint64 NameHash(const HtmlTokenizer::Token &tag) const { return NameHash(m_text, tag); }
    // The name of a tag in lower case, as a number (FNV-1a), for names that
    // are not looked up.
    static quint64 NameHash(QStringView text, const HtmlTokenizer::Token &tag);
    static quint64 HashOf(const HtmlTokenizer::Token &tag, HtmlElement::Name name, QStringView text)
    {
        return name == HtmlElement::Name::Other ? NameHash(text, tag) : 0;
    }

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
