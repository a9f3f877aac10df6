#pragma once

#include <QStringView>

#include <vector>

// The tokens of a page as a browser's HTML tokenizer reads it, each with its
// place in the text: text, start and end tags with their attributes (names,
// quoting and values as the attribute states read them), comments with
// their exact ends, DOCTYPEs, bogus comments ("<!x", "<?", "</1") and CDATA
// sections. What follows a start tag (RCDATA, RAWTEXT, PLAINTEXT; script
// data with its escapes is only measured) is for the reader of the tokens to
// say, as a browser's tree builder does; so is whether CDATA sections are
// allowed (foreign content).
class HtmlTokenizer
{
public:
    enum class Kind { Text, StartTag, EndTag, Comment, Doctype, BogusComment, CData, Nothing };
    enum class Content { RcData, RawText, PlainText };

    struct Attribute
    {
        qsizetype nameStart = 0;
        qsizetype nameEnd = 0;
        qsizetype valueStart = 0; // within the quotes, if any
        qsizetype valueEnd = 0;
        qsizetype end = 0;        // behind the value (its closing quote)
        bool hasValue = false;
    };

    struct Token
    {
        Kind kind = Kind::Text;
        qsizetype start = 0;
        qsizetype end = 0;
        // Tags: the name as written, and whether the tag is whole (a tag
        // cut off by the end of the page is never one).
        qsizetype nameStart = 0;
        qsizetype nameEnd = 0;
        bool selfClosing = false;
        bool complete = true;
        bool rawText = false; // text: an element's raw text, not the data state's
        std::vector<Attribute> attributes; // cleared, never freed, between tags
    };

    explicit HtmlTokenizer(QStringView text);

    // The next token from the place reached; false at the end.
    bool Next(Token &token);
    // The text up to the end tag of the element just opened (its name
    // given) is of this kind: the next token is that text.
    void StartContent(Content content, QStringView endName);
    void AllowCData(bool allowed) { m_cdata = allowed; }
    // Goes on from pos in the data state.
    void Seek(qsizetype pos);

    // Where the content of an element named name, read as raw text from
    // from, ends: the start of its end tag ("</name" and a blank, "/" or
    // ">"), or the end of the text.
    static qsizetype RawTextEnd(QStringView text, qsizetype from, QStringView name);
    // Where a comment that opens at start ("<!--") ends, behind its ">".
    static qsizetype CommentEnd(QStringView text, qsizetype start);
    // Where script data from from ends (its escapes respected).
    static qsizetype ScriptDataEnd(QStringView text, qsizetype from);
    static bool IsBlank(char16_t c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
    }

private:
    void ReadTag(Token &token, qsizetype lt, bool end);
    void ReadMarkupDeclaration(Token &token, qsizetype lt);
    void ReadText(Token &token, qsizetype from);
    qsizetype UpTo(char16_t c, qsizetype from, qsizetype extra) const;

    QStringView m_text;
    const char16_t *m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
    bool m_cdata = false;
    bool m_inContent = false;
    Content m_content = Content::RawText;
    QStringView m_endName;
};
