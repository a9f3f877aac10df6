#pragma once

#include <QString>
#include <QStringView>

// Small text helpers of the captured pages: searches that change only ASCII
// letters (so that every position of the copy is the position of the
// original), HTML escaping and the decoding of a title's character
// references.
namespace HtmlText {

QString AsciiLower(QStringView text);
QString AsciiUpper(QStringView text);

// Text as it may stand in an element or a double-quoted attribute.
QString Escape(QStringView text);
// The text of a page's title element as it reads: character references
// decoded ("&nbsp;" as a blank), in one pass.
QString DecodeReferences(QStringView text);

// An address as the saved-from mark holds it: "<" and ">" as %3C and %3E,
// line breaks and other control characters left out, so that the mark's
// comment cannot end early.
QString MarkAddress(QStringView address);

// Whether an address runs script when it is followed ("javascript:" and its
// kin, read through character references, blanks and control characters).
bool IsScriptAddress(QStringView value);

} // namespace HtmlText
