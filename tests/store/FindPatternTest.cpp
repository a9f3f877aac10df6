// The matching that every search shares: case and width, each rule of the
// regular expressions, the line meaning of ^ and $, empty matches, the
// match limit, markup, and the replacement escapes.

#include "store/FindPattern.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

FindHit find(const QString &pattern, const QString &text, FindOptions options, qsizetype from = 0,
             bool lineRules = true)
{
    const FindPattern p(pattern, options);
    return p.Find(p.Prepare(text), from, lineRules);
}

// Every hit of a whole text as "pos:length@line".
QStringList hits(const QString &pattern, const QString &text, FindOptions options, bool html = false)
{
    const FindPattern p(pattern, options);
    QStringList out;
    p.ForEachHit(text, p.Prepare(text), html, [&](const FindHit &hit, int line) {
        out += QStringLiteral("%1:%2@%3").arg(hit.pos).arg(hit.length).arg(line);
        return true;
    });
    return out;
}

constexpr FindOptions kPlain{};
constexpr FindOptions kExact{true, true, false};
constexpr FindOptions kRegex{false, false, true};
constexpr FindOptions kRegexCase{true, false, true};

} // namespace

TEST(FindPatternTest, CaseAndWidthOfPlainText)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        FindOptions options;
        qsizetype pos;
    };
    const Case cases[] = {
        {"abc", "xxABC", kPlain, 2},
        {"abc", "xxABC", {true, false, false}, -1},
        {"ABC", "ｘＡＢＣ", kPlain, 1},            // full-width letters
        {"ABC", "ｘＡＢＣ", {false, true, false}, -1}, // width told apart
        {"abc", "ａｂｃ", kPlain, 0},                // width and case at once
        {"カタカナ", "ｶﾀｶﾅです", kPlain, 0},          // half-width katakana
        {"a b", "a　b", kPlain, 0},           // ideographic space
        {"ß", "ss", kPlain, -1},                    // folding keeps lengths
        {"abc", "ABC", kExact, -1},
        {"", "abc", kPlain, -1},
    };
    for (const Case &c : cases) {
        const FindHit hit = find(u8(c.pattern), u8(c.text), c.options);
        EXPECT_EQ(hit.pos, c.pos) << c.pattern << " in " << c.text;
        if (hit) {
            EXPECT_EQ(hit.length, u8(c.pattern).size()) << c.pattern;
        }
    }
}

TEST(FindPatternTest, WhatIsARegularExpression)
{
    EXPECT_TRUE(FindPattern::IsRegexPattern(u"a.c"));
    EXPECT_TRUE(FindPattern::IsRegexPattern(u"2024-01-01"));
    EXPECT_TRUE(FindPattern::IsRegexPattern(u"a!"));
    EXPECT_FALSE(FindPattern::IsRegexPattern(u"abc"));
    // A text without those characters is plain text in regular-expression
    // mode, and honours the width rule there.
    const FindPattern plain(QStringLiteral("abc"), kRegex);
    EXPECT_FALSE(plain.IsRegex());
    EXPECT_EQ(find(QStringLiteral("abc"), u8("ａｂｃ"), kRegex).pos, 0);
    // A date is a regular expression whose "-" is a character.
    EXPECT_EQ(find(QStringLiteral("2024-01-01"), QStringLiteral("on 2024-01-01"), kRegex).pos, 3);
}

TEST(FindPatternTest, EachRuleOfTheRegularExpressions)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        qsizetype pos;
        qsizetype length;
        FindOptions options = kRegex;
    };
    const Case cases[] = {
        {"a.c", "xxabcx", 2, 3},
        {"[bc]+", "abcbd", 1, 3},
        {"[^a-c]", "abcd", 3, 1},
        {"[a\\]]+", "x]a]", 1, 3},          // \ in a class takes the next character
        {"a|bc", "xbc", 1, 2},
        {"(ab)+", "ababx", 0, 4},
        {"{ab}c", "xabc", 1, 3},            // a captured group
        {"ab*", "abbbc", 0, 4},
        {"ab*?", "abbbc", 0, 1},            // as few as possible
        {"ab?c", "acx", 0, 2},
        {"a!b", "abac", 2, 1},              // a not followed by b
        {"\\d+", "ab123c", 2, 3},
        {"\\D", "x1D", 2, 1},               // an escaped letter is the letter
        {"\\d", "D", -1, 0},                // case ignored: \d stays a digit
        {"\\w", "12abC3", 2, 3},            // a word of letters
        {"\\a+", "--a1b--", 2, 3},
        {"x\\by", "x\ty", 0, 3},
        {"\\c+", "12ab3", 2, 2},
        {"\\h+", "xyzBEEFg", 3, 4},
        {"\\z", "ab42c", 2, 2},
        {"\\q", "say \"hi\" now", 4, 4},
        {"a\\.c", "abc a.c", 4, 3},
        {"a\\nb", "a\r\nb", 0, 4},
        {"ABC", "xabc", 1, 3},              // case ignored
        {"ABC", "xabc", -1, 0, kRegexCase},
        {"ａ+", "ＡＡ", 0, 2},               // case ignored beyond ASCII
        {"A.C", "ＡＢＣ", -1, 0},             // width always told apart
        {"a(b", "a(b", -1, 0},              // does not parse: no match
        {"*a", "a", -1, 0},
        {"[]", "[]", -1, 0},
        {"a\\", "a\\", -1, 0},
        // \0 to \9: what the first to tenth { } took, in the order of their {.
        {"<{.*?}>.*?</\\0>", "<i><b>x</b>", 3, 8},
        {"{a}{b}\\1\\0", "xabbab aba", 1, 4},
        {"{{a}b}\\1\\0", "xabaabx", 1, 5},  // the outer { is the first
        {"{[0-9]}\\0", "12334", 2, 2},
        {"{a}\\0", "aA", 0, 2},             // case ignored in the reference too
        {"{a}\\0", "aAaa", 2, 2, kRegexCase},
        {"{a}\\00", "aa0", 0, 3},           // one digit only
        {"\\0{a}", "aa", -1, 0},            // nothing taken yet
        {"{a}\\3", "aa3", -1, 0},           // no such group: nothing
        {"[\\0]", "x0", 1, 1},              // in a class the digit itself
    };
    for (const Case &c : cases) {
        const FindHit hit = find(u8(c.pattern), u8(c.text), c.options);
        EXPECT_EQ(hit.pos, c.pos) << c.pattern << " in " << c.text;
        if (hit) {
            EXPECT_EQ(hit.length, c.length) << c.pattern << " in " << c.text;
        }
    }
}

TEST(FindPatternTest, CaretAndDollarMeanLinesAndTheirHitsHaveTheirLengths)
{
    const QString text = QStringLiteral("abc\r\nxabc\r\nabcd\r\n\r\nabc");
    struct Case
    {
        const char *pattern;
        QStringList hits; // pos:length@line
    };
    const Case cases[] = {
        {"^abc", {"0:3@0", "11:3@2", "19:3@4"}},
        {"abc$", {"0:3@0", "6:3@1", "19:3@4"}},
        {"^", {"0:0@0", "5:0@1", "11:0@2", "17:0@3", "19:0@4"}},
        {"$", {"3:0@0", "9:0@1", "15:0@2", "17:0@3", "22:0@4"}},
        {"^$", {"17:0@3"}},
        {"^a.*", {"0:3@0", "11:4@2", "19:3@4"}}, // a dot stays in its line
        {"c\\n", {"2:3@0", "8:3@1"}},            // the LF belongs to the hit
    };
    for (const Case &c : cases)
        EXPECT_EQ(hits(u8(c.pattern), text, kRegex), c.hits) << c.pattern;
}

TEST(FindPatternTest, EmptyHitsMoveOn)
{
    // An expression that matches nothing at every place ends its scan.
    EXPECT_EQ(hits(QStringLiteral("x*"), QStringLiteral("ab"), kRegex).size(), 2);
    // Find next from an empty hit goes past it.
    const FindPattern caret(QStringLiteral("^"), kRegex);
    const QString text = QStringLiteral("ab\r\ncd");
    EXPECT_EQ(caret.Find(text, 0, false).pos, 4);
    EXPECT_EQ(caret.Find(text, 0, true).pos, 0);
    EXPECT_EQ(caret.Find(text, 1, false).pos, 4);
    const FindPattern dollar(QStringLiteral("$"), kRegex);
    EXPECT_EQ(dollar.Find(text, 2, false).pos, 6);

    // No empty hit stands between CR and LF (nor takes the LF): the break
    // is one place.
    const FindPattern spaces(QStringLiteral(" *"), kRegex);
    const QString lines = QStringLiteral("p\r\na b");
    struct Case
    {
        qsizetype from;
        bool lineRules;
        qsizetype pos, length;
    };
    for (const Case c : {Case{2, true, 3, 0}, Case{1, false, 3, 0}, Case{1, true, 1, 0}, Case{3, false, 4, 1}}) {
        const FindHit hit = spaces.Find(lines, c.from, c.lineRules);
        EXPECT_EQ(std::make_pair(hit.pos, hit.length), std::make_pair(c.pos, c.length)) << c.from;
    }
    const FindHit last = spaces.FindLast(lines, 3);
    EXPECT_EQ(std::make_pair(last.pos, last.length), std::make_pair(qsizetype(1), qsizetype(0)));
    EXPECT_EQ(hits(QStringLiteral(" *"), lines, kRegex),
              (QStringList{"0:0@0", "1:0@0", "3:0@1", "4:1@1", "5:0@1"}));
}

TEST(FindPatternTest, NoHitStartsInsideABreakAndLinePatternsKeepToTheirLine)
{
    // Find next from a line end goes to the next line, not to its LF.
    const FindHit next = find(QStringLiteral(".*$"), QStringLiteral("p\r\nab"), kRegex, 1, false);
    EXPECT_EQ(std::make_pair(next.pos, next.length), std::make_pair(qsizetype(3), qsizetype(2)));
    // A class that takes CR and LF still ends its hit in its own line.
    const FindHit inLine = find(QStringLiteral("[^,]*$"), QStringLiteral("a,b\r\nnone"), kRegex);
    EXPECT_EQ(std::make_pair(inLine.pos, inLine.length), std::make_pair(qsizetype(2), qsizetype(1)));
    const FindPattern dollar(QStringLiteral("[^,]*$"), kRegex);
    const FindHit last = dollar.FindLast(QStringLiteral("a,b\r\nnone"), 9);
    EXPECT_EQ(std::make_pair(last.pos, last.length), std::make_pair(qsizetype(5), qsizetype(4)));
    EXPECT_EQ(hits(QStringLiteral("[^,]*$"), QStringLiteral("p\r\na,b\r\nnone"), kRegex),
              (QStringList{"0:1@0", "5:1@1", "8:4@2"}));
    EXPECT_EQ(hits(QStringLiteral("^[^,]*"), QStringLiteral("a\r\nb,c"), kRegex), (QStringList{"0:1@0", "3:1@1"}));
}

TEST(FindPatternTest, FindLastTakesTheLastHitBeforeTheEnd)
{
    struct Case
    {
        const char *pattern;
        const char *text;
        qsizetype end;
        qsizetype pos;
        FindOptions options = kRegex;
    };
    const Case cases[] = {
        {"aa", "aaa", 3, 1, kPlain},       // overlapping hits count
        {"ab", "abxab", 4, 0, kPlain},     // a hit must end before the end
        {"a.", "a1a2a3", 6, 4},
        {"^", "ab\r\ncd", 5, 4},           // the caret's own line start
        {"^", "ab\r\ncd", 4, 0},           // not the empty hit at the end
        {"b$", "ab\r\nab", 5, 1},          // the cut line does not end there
        {"b$", "ab\r\nab", 6, 5},
        {"$", "ab\r\ncd", 2, -1},
        {"x*", "ab", 2, 1},
        // One character at the edges, in each folding: the hit at end
        // itself does not count.
        {"a", "xaxa", 3, 1, kPlain},
        {"a", "aa", 1, 0, kPlain},
        {"a", "aab", 2, 1, kExact},
        {"a", "ba", 2, 1, kPlain},         // a hit ending at the end
        {"a", "ab", 0, -1, kPlain},
        {"a", "xa", 1, -1, kPlain},
        {"A", "aA", 1, 0, kPlain},          // case folded
        {"ａ", "aａ", 1, 0, kPlain},         // width folded
        {"ｶ", "ｶカ", 1, 0, kPlain},        // half-width katakana folded
        {"A", "aA", 1, -1, kExact},
        {"ab", "abab", 3, 0, kPlain},
    };
    for (const Case &c : cases) {
        const FindPattern p(u8(c.pattern), c.options);
        EXPECT_EQ(p.FindLast(p.Prepare(u8(c.text)), c.end).pos, c.pos) << c.pattern << " in " << c.text;
    }
}

TEST(FindPatternTest, ARunawayExpressionFindsNothing)
{
    // Catastrophic backtracking ends at the match limit: no hit, no hang.
    const QString text = QString(40, u'a');
    EXPECT_FALSE(find(QStringLiteral("(a*)*b"), text, kRegex));
    EXPECT_TRUE(hits(QStringLiteral("(a*)*b"), text, kRegex).isEmpty());
    // A sensible expression still searches a large text to its end.
    const QString large = QString(2000000, u'x') + QStringLiteral("abc");
    EXPECT_EQ(find(QStringLiteral("a.c"), large, kRegex).pos, 2000000);
}

TEST(FindPatternTest, MarkupInHtmlTextMode)
{
    const QString page = QStringLiteral("<html><head><title>cat</title></head><body><a href=\"cat\">cat</a> cat</body>");
    // The title lies in the head, the address inside a tag.
    EXPECT_EQ(hits(QStringLiteral("cat"), page, kPlain, true), (QStringList{"57:3@0", "65:3@0"}));
    EXPECT_EQ(hits(QStringLiteral("cat"), page, kPlain, false).size(), 4);
    struct Case
    {
        const char *text;
        qsizetype pos;
        bool inside;
    };
    const Case cases[] = {
        {"a <b> c", 0, false}, {"a <b> c", 2, true}, {"a <b> c", 3, true},
        {"a <b> c", 4, true},  {"a <b> c", 6, false}, {"<HEAD>x</HEAD>y", 7, true},
        {"<HEAD>x</HEAD>y", 14, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindPattern::IsInsideTag(u8(c.text), c.pos), c.inside) << c.text << " at " << c.pos;
}

TEST(FindPatternTest, ReplacementEscapes)
{
    const FindPattern regex(QStringLiteral("b."), kRegex);
    struct Case
    {
        const char *replacement;
        const char *expected;
    };
    const Case cases[] = {
        {"<\\0>", "<bC>"},
        {"a\\nb", "a\r\nb"},
        {"a\\tb", "a\tb"},
        {"\\\\n", "\\n"},
        {"\\\\\\0", "\\bC"},
        {"@\\@\\@", "@\\@\\@"}, // no placeholder of ours is ever the user's text
        {"x\\yz\\", "x\\yz\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(regex.Replacement(u8(c.replacement), u"bC"), u8(c.expected)) << c.replacement;
    // Plain text is inserted as typed.
    const FindPattern plain(QStringLiteral("abc"), kRegex);
    EXPECT_EQ(plain.Replacement(QStringLiteral("a\\nb"), u"abc"), QStringLiteral("a\\nb"));
}
