#pragma once

#include "store/CompiledRegex.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>

// The find dialog's options as they decide matching.
struct FindOptions
{
    bool matchCase = false;  // FindUpLow 1: upper and lower case told apart
    bool matchWidth = false; // FindFullHalf 1: full and half width told apart
    bool regex = false;      // FindSeiki 1: regular expressions
};

// One hit: where it starts and how long it is; pos -1 for none.
struct FindHit
{
    qsizetype pos = -1;
    qsizetype length = 0;
    explicit operator bool() const { return pos >= 0; }
    qsizetype end() const { return pos + length; }
};

// A search text compiled once under the find options: the matching that
// the find dialog, the batch search, find next and previous, replace, the
// result list and the editor's hit marks all share.
//
// Positions count UTF-16 units and lines end with CR LF (a lone CR or LF
// is a character of its line). Case and width folding keep lengths, so a
// position in the folded text is the same position in the text as read.
// Plain text: case folded unless matchCase, width folded unless
// matchWidth. A regular expression (regex on and the text holds one of
// its characters) is translated once (AtlRegex) and run by PCRE2, with
// case ignored through the engine (escapes untouched) and width always
// told apart; ^ and $ mean the start and end of a line, and a hit of such
// a line pattern stays in its line unless the pattern holds \n. No hit
// starts or ends between a CR and its LF. A match that would run past
// PCRE2's match limit counts as no match, so no pattern can hang a search.
//
// A regular expression checks the text of each call once, and a walk over
// every hit of a text (ForEachHit, ReplaceAll, FindLast) checks it once for
// all of them, so that the walk costs the text and its hits, not the text
// at every hit.
class FindPattern
{
public:
    FindPattern() = default;
    FindPattern(const QString &text, FindOptions options);

    // A text holds one of . [ ] ^ - ? + * ( ) { } \ $ | !
    static bool IsRegexPattern(QStringView text);

    const QString &Text() const { return m_text; }
    FindOptions Options() const { return m_options; }
    bool IsEmpty() const { return m_text.isEmpty(); }
    // Searched as a regular expression.
    bool IsRegex() const { return m_regex; }
    // Regular expressions with a line meaning: one starting with ^, or one
    // holding $ (escaped and in classes it is a character).
    bool IsCaretPattern() const { return m_regex && m_text.startsWith(u'^'); }
    bool IsDollarPattern() const { return m_regex && m_lineEnd; }
    // "^" or "$" alone, which hit every line.
    bool IsLineAnchorOnly() const { return m_regex && (m_text == u"^" || m_text == u"$"); }

    // The text as this pattern searches it: folded as the options say, of
    // the same length (shared, not copied, where nothing is folded).
    QString Prepare(const QString &text) const;

    // The first hit at or after from in a prepared text. Without lineRules
    // (find next, replace) an empty hit at from itself is passed over, so
    // that a search from a hit moves on.
    FindHit Find(QStringView prepared, qsizetype from, bool lineRules) const;
    // The last hit that lies before end; an empty hit at end itself does
    // not count.
    FindHit FindLast(QStringView prepared, qsizetype end) const;

    // The hits of a whole text in order, as the batch search lists them:
    // plain hits one after another, regular-expression hits from the end
    // of the last one (at least one character on), and at most one hit per
    // line for ^ and $ patterns. In HTML text mode a hit inside markup
    // (IsInsideTag) is not a hit. visit gets each hit with its line (the
    // CR LF before it) and returns false to end the scan; so does stop.
    void ForEachHit(const QString &text, const QString &prepared, bool htmlTextMode,
                    const std::function<bool(const FindHit &hit, int line)> &visit,
                    const std::atomic<bool> *stop = nullptr) const;

    // A position lies inside markup when it lies in the page's head (before
    // the end of the first "</head>", any case) or when the last "<" at or
    // before it comes after the last ">" before it.
    static bool IsInsideTag(QStringView text, qsizetype pos);
    // Where the head ends: after the first "</head>", any case; -1 without.
    static qsizetype HeadEnd(QStringView text);

    // A replacement for one hit of a regular expression: \n a line break
    // (CR LF), \t a tab, \0 the hit as the text has it, \\ a backslash;
    // any other backslash stays as typed. Plain searches insert the
    // replacement as typed.
    QString Replacement(const QString &replacement, QStringView hitText) const;

    // What replace all makes of a text: every hit found in the text as it
    // is (nothing a replacement inserts is searched again), from the first
    // (Find from 0) on from the end of each, where an empty hit does not
    // count (the last one ended there), and after an empty hit from the
    // next place, past a whole line break. text is the span from the first
    // hit's start to the last hit's end with each hit replaced.
    struct Replaced
    {
        qsizetype start = 0;
        qsizetype end = 0;
        QString text;
        int count = 0;
    };
    Replaced ReplaceAll(QStringView text, QStringView prepared, const QString &replacement) const;

private:
    class Walk;

    FindHit RegexFindLast(QStringView prepared, qsizetype end) const;
    // Replacement, added to out.
    void AppendReplacement(QString &out, const QString &replacement, QStringView hitText) const;
    // A hit that ends between a CR and its LF takes the LF too.
    static FindHit WholeBreak(QStringView text, qsizetype start, qsizetype end);
    // The place after an empty hit at pos: a line break, and a character
    // of two units, is passed whole.
    static qsizetype StepPast(QStringView text, qsizetype pos);
    // Where the scan goes on after a hit of a line pattern: the start of the
    // next line.
    static qsizetype NextLineStart(QStringView text, const FindHit &hit);

    QString m_text;
    FindOptions m_options;
    bool m_regex = false;
    bool m_lineEnd = false;
    bool m_inLine = false;            // a line pattern without \n: its hits stay in their line
    bool m_wholeText = false;         // one that nothing can take past its line: matched over the whole text
    const char16_t *m_fold = nullptr; // the folding table of a plain search, or none
    QString m_folded;                 // the plain pattern, folded
    CompiledRegex m_re;
};
