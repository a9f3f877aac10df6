// The matching that every search shares: case and width, each rule of the
// regular expressions, the line meaning of ^ and $, empty matches, the
// match limit, markup, and the replacement escapes.

#include "store/FindPattern.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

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

// The time of the fastest of five runs, which other work on the machine
// can only lengthen.
template <class Work>
qint64 fastest(Work work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed());
    }
    return best;
}

// Lines of 60 characters with a, z and x among Japanese, as long as asked.
QString paperOf(qsizetype size)
{
    const QString line = QStringLiteral("今日の記録 the lazy dog ひらがな zebra 会議 quick fox jumps over x\r\n");
    QString text;
    while (text.size() < size)
        text += line;
    return text;
}

constexpr FindOptions kPlain{};
constexpr FindOptions kExact{true, true, false};
constexpr FindOptions kRegex{false, false, true};
constexpr FindOptions kRegexCase{true, false, true};

// A regular expression's first hit in a text: where it starts (-1 for
// none) and how long it is.
struct RegexCase
{
    const char *pattern;
    const char *text;
    qsizetype pos;
    qsizetype length;
    FindOptions options = kRegex;
};

void expectFirstHit(const RegexCase &c)
{
    const FindHit hit = find(u8(c.pattern), u8(c.text), c.options);
    EXPECT_EQ(hit.pos, c.pos) << c.pattern << " in " << c.text;
    if (hit) {
        EXPECT_EQ(hit.length, c.length) << c.pattern << " in " << c.text;
    }
}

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
    const RegexCase cases[] = {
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
    for (const RegexCase &c : cases)
        expectFirstHit(c);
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

TEST(FindPatternTest, AnEmptyHitBeforeACharacterOfTwoUnitsMovesOnPastIt)
{
    // A character beyond the first plane is two units; the walk after an
    // empty hit before it goes on after both, through the hit list, find
    // next, find previous, replace all and a page's text alike.
    const QString text = u8("a\U0001F600b\r\n\U0001F600");
    const QStringList every{"0:0@0", "1:0@0", "3:0@0", "4:0@0", "6:0@1"};
    EXPECT_EQ(hits(QStringLiteral("x*"), text, kRegex), every);
    EXPECT_EQ(hits(QStringLiteral("x*"), text, kRegex, true), every);
    const FindPattern p(QStringLiteral("x*"), kRegex);
    EXPECT_EQ(p.Find(text, 1, false).pos, 3);
    EXPECT_EQ(p.FindLast(text, 6).pos, 4);
    const FindPattern::Replaced done = p.ReplaceAll(text, p.Prepare(text), QStringLiteral("-"));
    EXPECT_EQ(text.left(done.start) + done.text + text.mid(done.end), u8("-a-\U0001F600-b-\r\n-\U0001F600-"));
}

TEST(FindPatternTest, EveryRuleTakesACharacterOfTwoUnitsWhole)
{
    // 😀 and 😁 are two units each; every rule before or after one of
    // them, in a class or outside, takes the whole character.
    const RegexCase cases[] = {
        {"[a-z]!😀", "a😀b", 3, 1},   // ! before it
        {"a!\\😀", "a😀ab", 3, 1},    // ! before it escaped
        {"\\d!😀", "1😀2", 3, 1},     // ! after an abbreviation
        {"!😀.", "😀😁", 2, 2},       // ! and . each take it whole
        {"😀!a", "😀a😀b", 3, 2},     // ! after it
        {"a!😀+", "a😀😀a", 5, 1},    // ! over a repeat of it
        {"😀+", "a😀😀b", 1, 4},      // repeats after it
        {"a😀?b", "a😀b", 0, 4},
        {"a😀*?b", "ab", 0, 2},
        {"\\😀+", "x😀😀", 1, 4},     // a repeat after it escaped
        {"😀|😁", "a😁", 1, 2},       // alternatives
        {"(😀a)+", "😀a😀ax", 0, 6},  // groups
        {"{😀}\\0", "😀😁😀😀", 4, 4}, // a captured group and its text
        {".😀", "😁😀", 0, 4},
        {"^😀", "a\r\n😀", 3, 2},
        {"😀$", "😀a\r\nb😀", 6, 2},
        {"[😀]+", "a😀😀", 1, 4},     // in classes
        {"[^😀]", "😀😁", 2, 2},
        {"[\\😀]", "a😀", 1, 2},
        {"[a-😀]+", "😁z😀", 2, 3},
        {"[😀-😁]+", "a😁😀😂", 1, 4},
    };
    for (const RegexCase &c : cases)
        expectFirstHit(c);
    // The hit list and the box search walk the same hits.
    EXPECT_EQ(hits(u8("[a-z]!😀"), u8("a😀b\r\nc"), kRegex), (QStringList{"3:1@0", "6:1@1"}));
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

TEST(FindPatternTest, EveryWalkKeepsItsHitsWhereTheyStand)
{
    // Hits as the hit list takes them and as replace all takes them (each
    // hit shown as <hit>), over CR LF lines with an empty line and a final
    // break, lone CR and LF inside lines, one line, Japanese and pairs of
    // surrogates. Line patterns with nothing that can take a break's CR
    // run over the whole text at once; the others a line at a time.
    const char *texts[] = {
        "ax\r\n\r\nza x\r\nx\r\n", "a\rx\r\nx\nz\r\r\n", "xaxzx ax xz x", "あいx\r\n漢字\r\nxかな", "😀x😀\r\n😀\r\nx😀",
    };
    struct Case
    {
        const char *pattern;
        int text;
        const char *hits; // pos:length@line
        const char *replaced;
    };
    const Case cases[] = {
        {"a|z", 0, "0:1@0 6:1@2 7:1@2", "<a>x\r\n\r\n<z><a> x\r\nx\r\n"},
        {"a|z", 2, "1:1@0 3:1@0 6:1@0 10:1@0", "x<a>x<z>x <a>x x<z> x"},
        {"x$", 0, "1:1@0 9:1@2 12:1@3", "a<x>\r\n\r\nza <x>\r\n<x>\r\n"},
        {"x$", 1, "2:1@0", "a\r<x>\r\nx\nz\r\r\n"},
        {"x$", 2, "12:1@0", "xaxzx ax xz <x>"},
        {"x$", 4, "", "😀x😀\r\n😀\r\nx😀"},
        {"^x", 0, "12:1@3", "ax\r\n\r\nza x\r\n<x>\r\n"},
        {"^x", 1, "5:1@1", "a\rx\r\n<x>\nz\r\r\n"},
        {"^x", 4, "11:1@2", "😀x😀\r\n😀\r\n<x>😀"},
        {"x|$", 0, "1:1@0 4:0@1 9:1@2 12:1@3", "a<x>\r\n<>\r\nza <x>\r\n<x>\r\n<>"},
        {"x|$", 1, "2:1@0 5:1@1", "a\r<x>\r\n<x>\nz\r<>\r\n<>"},
        {"x|$", 2, "0:1@0", "<x>a<x>z<x> a<x> <x>z <x>"},
        {"x|$", 4, "2:1@0 9:0@1 11:1@2", "😀<x>😀<>\r\n😀<>\r\n<x>😀<>"},
        {"^", 0, "0:0@0 4:0@1 6:0@2 12:0@3", "<>ax\r\n<>\r\n<>za x\r\n<>x\r\n<>"},
        {"^", 1, "0:0@0 5:0@1", "<>a\rx\r\n<>x\nz\r\r\n<>"},
        {"$", 0, "2:0@0 4:0@1 10:0@2 13:0@3", "ax<>\r\n<>\r\nza x<>\r\nx<>\r\n<>"},
        {"$", 1, "3:0@0 9:0@1", "a\rx<>\r\nx\nz\r<>\r\n<>"},
        {"^$", 0, "4:0@1 15:0@4", "ax\r\n<>\r\nza x\r\nx\r\n<>"},
        {"^$", 1, "11:0@2", "a\rx\r\nx\nz\r\r\n<>"},
        {"^$", 2, "", "xaxzx ax xz x"},
        {".*$", 0, "0:2@0 4:0@1 6:4@2 12:1@3", "<ax>\r\n<>\r\n<za x>\r\n<x>\r\n<>"},
        {".*$", 1, "0:3@0 5:4@1", "<a\rx>\r\n<x\nz\r>\r\n<>"},
        {".*$", 4, "0:5@0 7:2@1 11:3@2", "<😀x😀>\r\n<😀>\r\n<x😀>"},
        {"^.", 3, "0:1@0 5:1@1 9:1@2", "<あ>いx\r\n<漢>字\r\n<x>かな"},
        {"^.", 4, "0:2@0 7:2@1 11:1@2", "<😀>x😀\r\n<😀>\r\n<x>😀"},
        {"[^,]*$", 0, "0:2@0 4:0@1 6:4@2 12:1@3", "<ax>\r\n<>\r\n<za x>\r\n<x>\r\n<>"},
        {"[^,]*$", 1, "0:3@0 5:4@1", "<a\rx>\r\n<x\nz\r>\r\n<>"},
        {"{.}\\0*$", 1, "2:1@0 8:1@1", "a\r<x>\r\nx\nz<\r>\r\n"},
        {"{.}\\0*$", 3, "2:1@0 6:1@1 11:1@2", "あい<x>\r\n漢<字>\r\nxか<な>"},
        {"x*", 0, "0:0@0 1:1@0 2:0@0 4:0@1 6:0@2 7:0@2 8:0@2 9:1@2 10:0@2 12:1@3 13:0@3",
         "<>a<x>\r\n<>\r\n<>z<>a<> <x>\r\n<x>\r\n<>"},
        {"x*", 1, "0:0@0 1:0@0 2:1@0 3:0@0 5:1@1 6:0@1 7:0@1 8:0@1 9:0@1", "<>a<>\r<x>\r\n<x>\n<>z<>\r<>\r\n<>"},
        {"x*", 3, "0:0@0 1:0@0 2:1@0 3:0@0 5:0@1 6:0@1 7:0@1 9:1@2 10:0@2 11:0@2",
         "<>あ<>い<x>\r\n<>漢<>字<>\r\n<x>か<>な<>"},
        {"[あ-ん]+", 3, "0:2@0 10:2@2", "<あい>x\r\n漢字\r\nx<かな>"},
        {"😀$", 4, "3:2@0 7:2@1 12:2@2", "😀x<😀>\r\n<😀>\r\nx<😀>"},
    };
    for (const Case &c : cases) {
        const QString text = u8(texts[c.text]);
        const FindPattern p(u8(c.pattern), kRegex);
        const FindPattern::Replaced done = p.ReplaceAll(text, p.Prepare(text), QStringLiteral("<\\0>"));
        const QString replaced = text.first(done.start) + done.text + text.sliced(done.end);
        EXPECT_EQ(hits(u8(c.pattern), text, kRegex).join(u' '), QLatin1String(c.hits)) << c.pattern << " in " << c.text;
        EXPECT_EQ(replaced, u8(c.replaced)) << c.pattern << " in " << c.text;
    }
}

TEST(FindPatternTest, AWalkOverEveryHitCostsTheTextOnce)
{
    // The hit list and find previous over a text eight times as long take
    // about eight times as long; when every match call looked at the whole
    // rest of the text they took sixty-four times, and seconds. Times are
    // compared within this run, so a slow machine slows both alike.
    const FindPattern pattern(QStringLiteral("a|z"), kRegex);
    const auto hitList = [&](const QString &text) {
        return fastest([&] {
            int n = 0;
            pattern.ForEachHit(text, text, false, [&](const FindHit &, int) { return ++n > 0; });
        });
    };
    const auto findLast = [&](const QString &text) {
        return fastest([&] { EXPECT_TRUE(pattern.FindLast(text, text.size())); });
    };
    using Timing = std::function<qint64(const QString &)>;
    const QString small = paperOf(32 * 1024), large = paperOf(256 * 1024);
    for (const Timing &walk : {Timing(hitList), Timing(findLast)}) {
        const qint64 a = walk(small), b = walk(large);
        EXPECT_LT(b, 24 * a) << a << " ns, then " << b << " ns";
    }
}

TEST(FindPatternTest, ALoneHalfOfASurrogatePairIsACharacter)
{
    // A paper read as UTF-16 keeps every unit it holds; a half pair alone
    // stands for one character, and the hits around it are found.
    const QString text = QStringLiteral("ab") + QChar(0xdc00) + QStringLiteral("x\r\nx") + QChar(0xd83d);
    EXPECT_EQ(hits(QStringLiteral("x|b."), text, kRegex), (QStringList{"1:2@0", "3:1@0", "6:1@1"}));
    EXPECT_EQ(hits(QStringLiteral(".$"), text, kRegex), (QStringList{"3:1@0", "7:1@1"}));
    const FindPattern p(QStringLiteral("x.$"), kRegex);
    const FindPattern::Replaced done = p.ReplaceAll(text, p.Prepare(text), QStringLiteral("[\\0]"));
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(done.text, QStringLiteral("[x") + QChar(0xd83d) + u']');
}

TEST(FindPatternTest, ARunawayLineLeavesTheOtherLinesSearched)
{
    // Each line of a's runs the expression past the match limit and has no
    // hit; the line after them still has its own.
    QString text;
    for (int i = 0; i < 3; ++i)
        text += QString(40, u'a') + QStringLiteral("\r\n");
    text += QStringLiteral("aax\r\nb");
    EXPECT_EQ(hits(QStringLiteral("(a|aa)*x$"), text, kRegex), (QStringList{"126:3@3"}));
    EXPECT_EQ(hits(QStringLiteral("^(a|aa)*x"), text, kRegex), (QStringList{"126:3@3"}));
}
