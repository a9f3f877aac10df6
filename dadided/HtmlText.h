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

inline char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
// Whether text holds at pos the lower-case ASCII word, in any case.
inline bool MatchAt(QStringView text, qsizetype pos, QLatin1String word)
{
    if (pos < 0 || pos + word.size() > text.size())
        return false;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16()) + pos;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (LowerAscii(p[i]) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}
// The first and the last place of the lower-case ASCII word, in any case;
// -1 for none. Fast on long texts: the scans of a captured page use them.
qsizetype Find(QStringView text, QLatin1String word, qsizetype from = 0);
qsizetype FindLast(QStringView text, QLatin1String word);
// The first c in text from from, -1 for none: near ones by a plain loop,
// far ones by the fast search (which costs more to start).
inline qsizetype FindChar(QStringView text, char16_t c, qsizetype from)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype near = qMin(text.size(), from + 8);
    for (qsizetype i = from; i < near; ++i) {
        if (p[i] == c)
            return i;
    }
    if (near >= text.size())
        return -1;
    // The vectorised search itself: indexOf() checks and converts first.
    const char16_t *found = QtPrivate::qustrchr(text.sliced(near), c);
    const qsizetype at = found - p;
    return at < text.size() ? at : -1;
}

// For short texts: whether the word stands anywhere, in any case.
bool Contains(QStringView text, QLatin1String word);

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
