#pragma once

#include <QByteArray>
#include <QString>

class CTextCodeConverter;

// The page charset lookup: the head of the page a capture came from is
// fetched (PageFetcher) and its charset declaration is taken from it, so
// that a saved fragment keeps the declaration of its page. What is inserted
// into the captured HTML is always a declaration of our own, built from the
// parsed name, never the page's tag as it stood.
namespace PageCharset {

// What the fetch of the page's head gave: the head's text (the page up to
// its "</head>", with the server's Content-Type charset as a declaration in
// front where the page declares none), or a failure.
struct Lookup
{
    bool ok = false;
    QString headerText;
};

// The lookup from the bytes and the Content-Type header the fetch gave.
Lookup FromResponse(const QByteArray &body, const QByteArray &contentType);

// The address of captured "HTML Format" text: the "SourceURL:" value up to
// its CR LF, anything before its "http:" left out; empty when there is none.
QString AddressOfHtml(const QString &html);
// The address of a "SourceURL:" line (the line of a dropped text).
QString AddressOfLine(const QString &line);

// The charset a text declares ("charset=" up to the next ">"), in lower
// case: "utf-8" without any "charset=", empty when no ">" follows it.
QString CharsetOfText(const QString &text);
// A declaration of the name, as the captured page gets it, followed by CR
// LF; empty for a name that is no code name.
QString DeclarationOf(const QString &charset);
// The declaration the head text holds (its first "<meta" tag with
// "charset=", else one that begins "<!--meta"), built afresh from its
// name; empty when there is none.
QString HeadDeclaration(const QString &headerText);
// <meta http-equiv="content-type" content="text/html; charset=utf-8">
QString DefaultDeclaration();

// AddPageCharsetMeta: puts a charset declaration into captured HTML that
// has a page address, behind its head tag: the page's (or the given one),
// the default where the lookup failed or the head declares none.
void AddPageCharsetMeta(QString &html, const Lookup &lookup, const QString &givenDeclaration = {});
// GetPageCharset: the page's charset from the lookup ("utf-8" when it
// failed) and its declaration (left as it is when the head has none).
QString GetPageCharset(const Lookup &lookup, QString &declaration);

// Whether browsers read a page in the code: one they know by that name, in
// which every byte below 0x80 is the ASCII character (so that no byte of a
// character can be read as "<" or ">").
bool BrowserReads(QStringView name);
// The code a browser takes from the first 1,024 bytes of a file before it
// reads it as HTML (the first meta tag that names one it knows, comments
// and other tags passed as that scan passes them), in lower case; empty for
// none.
QString DeclaredInFirstBytes(const QByteArray &bytes);

// A declaration of "us-ascii" names the default code instead.
void ResolveAsciiDeclaration(QString &html, const CTextCodeConverter &converter);

// The title of a fetched page, decoded in the page's own code.
QString TitleOfPage(const QByteArray &body, const QByteArray &contentType, CTextCodeConverter &converter);

} // namespace PageCharset
