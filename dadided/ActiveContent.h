#pragma once

#include "dadided/HtmlElement.h"
#include "dadided/HtmlTokenizer.h"
#include "dadided/OpenElements.h"

#include <QHash>
#include <QString>

#include <vector>

// What of a captured page could run when it is shown: the last step of the
// clean-up takes it out. Papers are shown with script off, but a saved page
// is a plain file that any browser may open, so the page is read as a
// browser reads it (HtmlTokenizer, OpenElements) and what runs is judged by
// what the browser would see.
//
// Removed: script elements (with their text), event attributes (on..., by
// the name the browser sees), attributes whose address runs script
// ("javascript:" and its kin, read through references, blanks and control
// characters) or loads a scriptable "data:" document (a page, SVG, XML;
// pictures stay), srcdoc, object, embed, applet, param and base tags (the
// fallback content stays), meta refreshes and SVG animations of an address
// or a handler. A tag that loses an attribute is written again from its
// tokens (its name, then each attribute it keeps with its value in double
// quotes), so that no cut joins what the page kept apart. The page's own
// charset declarations go too: the file declares its code once, in front of
// its first element. Everything else stays as the page wrote it.
//
// Where a browser may read a stretch two ways (a noscript element with
// script on or off; raw text after foreign content, a select or a frameset;
// CDATA), the "<" that would make the two readings part is written "&lt;",
// so that both agree; a "<" left in front of something removed is written
// so too. It works in place: only those escapes, the declaration and a tag
// written again that is longer than the room it leaves make the page longer.
class ActiveContent
{
public:
    // declaration: the tag that declares the file's code, or empty.
    static void Strip(QString &html, QStringView declaration = {});

private:
    ActiveContent(QString &html, QStringView declaration);

    // A place where a browser with script on ends a noscript element (or one
    // read as foreign content may end as raw text).
    struct RawEnd
    {
        qsizetype at = 0;
        QStringView name;
    };

    void Run();
    void OnStartTag();
    void OnEndTag();
    void OnText();
    void OnCData();
    void RemoveScript(bool html);
    bool IsRemoved(HtmlElement::Name name) const;
    bool IsRefresh() const;
    bool DeclaresCharset() const;
    bool IsAddressAnimation() const;
    bool IsActive(const HtmlTokenizer::Attribute &attribute, HtmlElement::Name element) const;
    void KeepTag(HtmlElement::Name element);
    bool KeepWrittenAlike();
    void WriteTag();
    void DeclareBefore(const HtmlTokenizer::Token &token);
    void Put(QStringView text, qsizetype end);
    void Declare(qsizetype after = 0);
    void Insert(qsizetype from, qsizetype after = 0);
    void StartContent(HtmlElement::Name name, OpenElements::Space space);
    void EscapeMarkupIn(qsizetype from, qsizetype to);
    void AddRawEnd(qsizetype from, QStringView name);

    void Keep(qsizetype from, qsizetype to);
    void Cut(qsizetype from, qsizetype to);
    void Flush();
    void EscapeAt(qsizetype at);
    void AdvanceRawEnds(qsizetype to, bool escape);
    QStringView Text(qsizetype from, qsizetype to) const { return QStringView(m_p + from, to - from); }
    QStringView NameOf(const HtmlTokenizer::Attribute &attribute) const
    {
        return Text(attribute.nameStart, attribute.nameEnd);
    }
    QStringView ValueOf(const HtmlTokenizer::Attribute &attribute) const
    {
        return Text(attribute.valueStart, attribute.valueEnd);
    }
    void Finish();
    qsizetype RawTextEnd(qsizetype from, QStringView name);
    qsizetype NextOf(QStringView word, qsizetype from, qsizetype &cache) const;

    QString &m_html;
    QChar *m_p;
    const qsizetype m_n;
    QStringView m_text;
    HtmlTokenizer m_tokenizer;
    OpenElements m_tree;
    // While the page is plain HTML to the tree, what it would read is kept
    // for later instead (most pages stay plain to the end).
    bool m_plain = true;
    OpenElements::Deferred m_deferred;
    HtmlTokenizer::Token m_token;
    bool m_dropping = false;        // the text of a foreign script element
    bool m_guardContent = false;    // raw text that a browser may read as markup
    struct FoundEnd
    {
        qsizetype from = -1;
        qsizetype at = -1;
    };
    QHash<const char16_t *, FoundEnd> m_foundEnds; // by the end tag's name
    qsizetype m_nextBrackets = -1;  // the next "]]>"
    std::vector<RawEnd> m_rawEnds;
    qsizetype m_nextRawEnd;         // the first of m_rawEnds, or the end
    std::vector<qsizetype> m_escapes; // of the text, not yet kept, in order
    std::vector<qsizetype> m_outputEscapes; // of the written page
    qsizetype m_nextEscape = 0;
    qsizetype m_contentStart = -1;  // raw text to be read both ways starts here
    qsizetype m_written = 0;        // what stays, at the front
    qsizetype m_keepStart = 0;      // kept, not yet moved to the written end
    qsizetype m_keepEnd = 0;
    // Text that goes into the written page at a place of it: tags written
    // again and the declaration, all in m_inserted.
    struct Inserted
    {
        qsizetype at = 0; // of the written page
        qsizetype from = 0;
        qsizetype length = 0;
    };
    std::vector<Inserted> m_inserts; // in order
    QString m_inserted;
    QString m_scratch; // a tag written again, before it goes out
    std::vector<quint8> m_active; // of the tag's attributes, once one is
    QStringView m_declaration;
    bool m_declared = false;
};
