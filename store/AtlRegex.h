#pragma once

#include <QString>
#include <QStringView>

// The find dialog's regular-expression syntax, translated once into a
// PCRE2 pattern for QRegularExpression.
//
// The syntax: . any character; [ ] a class ([^ ] negated, a-b ranges, a
// backslash takes the next character as it is); ^ and $ the start and end
// of a line;
// | alternatives; ( ) a group; { } a captured group; * + ? repeat, with a
// following ? as few times as possible; !x where x does not match; \a
// letter or digit, \b blank or tab, \c letter, \d digit, \h hexadecimal
// digit, \n line break, \q quoted string, \w word of letters, \z number;
// \0 to \9 the text the first to tenth { } took (in the order their {
// stand); \ before any other character takes it as it is (so \D is the
// letter D).
class AtlRegex
{
public:
    struct Translation
    {
        bool ok = false;       // the pattern parsed
        QString pcre;          // the PCRE2 pattern, without options
        bool lineEnd = false;  // it holds a $ (not escaped, not in a class)
        bool newline = false;  // it holds the escape \n
        // It holds something that may take a line break's CR where a dot
        // may not: a negated class, \q, a back reference, or a CR or LF of
        // its own (alone or in a class).
        bool mayTakeBreak = false;
    };

    static Translation Translate(QStringView pattern);
};
