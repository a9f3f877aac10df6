#pragma once

#include <QString>

// The three ways the reformat command tidies a paper's text. Each works on
// the text of the range and answers whether it changed anything. Columns
// are those of the ANSI code page: a character CP932 writes in two bytes
// takes two.
namespace TextReform {

// The blanks and tabs at the start of the text and after every line break
// that two more characters follow; full-width spaces stay.
bool RemoveIndent(QString &text);

// Paragraphs joined into lines: a line break goes unless the next line
// begins with a bullet mark; a run of empty lines becomes one. With
// insSpace a break between a one-column character and a letter or digit
// becomes a blank. A break among the last four characters stays.
bool JoinLines(QString &text, bool insSpace);

// Lines broken at length columns (1 to 1000). With kinsoku (and a length
// above 3) a character that may not end a line moves to the next one and
// one that may not begin a line stays at the end of this one; with
// insSpace Western words are moved whole to the next line where they fit.
bool Wrap(QString &text, int length, bool kinsoku, bool insSpace);

int Columns(QChar c);
bool MayNotEndLine(QChar c);
bool MayNotBeginLine(QChar c);
bool IsBullet(QChar c);

} // namespace TextReform
