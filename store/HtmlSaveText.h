#pragma once

#include <QString>

#include <functional>

// The steps that turn the HTML the browser hands back into the text of an
// HTML paper: the file's own prologue in front, characters the paper's code
// cannot hold written as references, the title at the end of the head and a
// charset declaration when the page has none.
namespace HtmlSaveText {

// Puts what stood before "<html" in the page as it was loaded in front of the
// edited page. With trim, the loaded text is first cut to start at its
// earliest "<?xml", "<!doctype" or "<!--" before "<html" (or at "<html").
void RestoreHtmlPrologue(QString &page, const QString &loaded, bool trim);

// From the first "</title>" (any case) on, or everywhere when there is none,
// every character that canEncode refuses becomes a decimal character
// reference, one per character (a surrogate pair gives one reference).
QString EncodeUnmappableChars(const QString &html, const std::function<bool(char32_t)> &canEncode);

// Moves the title element to the end of the head (an empty one when the page
// has none) and, when the page declares no "charset=" anywhere, puts a META
// declaring charsetName in front of it. A title already last in the head
// stays where it is; one that stood on a line of its own takes its line with
// it; what is put where a line begins is a line of its own.
QString PlaceTitleAndCharset(const QString &html, const QString &charsetName);

} // namespace HtmlSaveText
