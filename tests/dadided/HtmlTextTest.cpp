#include "dadided/HtmlText.h"

#include <gtest/gtest.h>

#include <QString>

// The searches look at eight characters at a time and the rest one by one:
// every length around those blocks, every place of the sought characters
// and every start must give the first place from the start. The filler
// holds characters that share a byte with the sought ones ("<" is 003C,
// "＜" FF1C, "茼" 833C), so that a search by bytes would stop early.
TEST(HtmlTextTest, FindAnyGivesTheFirstPlaceFromTheStartAcrossBlocks)
{
    const char16_t filler[] = {u'a', u'\uFF1C', u'\u833C', u'\u3C3E', u'>' + 0x100};
    for (qsizetype length = 0; length <= 26; ++length) {
        for (qsizetype first = -1; first < length; ++first) {
            QString text;
            for (qsizetype i = 0; i < length; ++i)
                text += QChar(filler[i % std::size(filler)]);
            if (first >= 0)
                text[first] = QLatin1Char('<');
            if (first + 3 < length)
                text[first + 3] = QLatin1Char('>'); // a second sign behind the first
            const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
            for (qsizetype from = 0; from <= length; ++from) {
                qsizetype expected = length;
                for (qsizetype i = from; i < length && expected == length; ++i) {
                    if (text[i] == QLatin1Char('<') || text[i] == QLatin1Char('>'))
                        expected = i;
                }
                EXPECT_EQ(HtmlText::FindAny(p, from, length, u'<', u'>'), expected)
                    << "length " << length << ", first " << first << ", from " << from;
                const qsizetype lt = text.indexOf(QLatin1Char('<'), from);
                EXPECT_EQ(HtmlText::FindChar(text, u'<', from), lt) << "length " << length << ", from " << from;
            }
        }
    }
}

// A word that begins with two signs ("</", "--") is found by that pair:
// decoys of its first sign alone, of the pair without the word, and the
// word in capitals at every place, on every length around the blocks and
// from every start, must give what a look at every place gives.
TEST(HtmlTextTest, FindOfAWordByItsSignsGivesTheFirstPlaceFromTheStart)
{
    for (const QLatin1String word : {QLatin1String("</script>"), QLatin1String("-->")}) {
        const QString decoys[] = {QStringLiteral("<"), QStringLiteral("</scrip"), QStringLiteral("-"),
                                  QStringLiteral("--"), QStringLiteral("x")};
        for (qsizetype length = 0; length <= 30; ++length) {
            for (qsizetype place = -1; place < length; ++place) {
                QString text;
                for (qsizetype i = 0; text.size() < length; ++i)
                    text += decoys[i % std::size(decoys)];
                text.truncate(length);
                if (place >= 0)
                    text.replace(place, word.size(), QString(word).toUpper());
                for (qsizetype from = 0; from <= text.size(); ++from) {
                    qsizetype expected = -1;
                    for (qsizetype i = from; i + word.size() <= text.size() && expected < 0; ++i) {
                        if (HtmlText::MatchAt(text, i, word))
                            expected = i;
                    }
                    EXPECT_EQ(HtmlText::Find(text, word, from), expected)
                        << qPrintable(word) << " in " << qPrintable(text) << " from " << from;
                }
            }
        }
    }
}

// References as a browser reads them: numbers without their ";", the old
// names without theirs (except in a value before "=" or a letter), the
// numbers of the C1 controls as Windows-1252 characters.
TEST(HtmlTextTest, ReferencesReadAsABrowserReadsThem)
{
    const struct {
        const char *text;
        bool inAttribute;
        const char16_t *read;
    } cases[] = {
        {"&#106avascript:", true, u"javascript:"},
        {"&#x6Aavascript:", true, u"\u06AAvascript:"},
        {"&#x0000000006A;", false, u"j"},
        {"&colon;&Tab;&NewLine;", true, u":\t\n"},
        {"&colon", true, u"&colon"},
        {"&copy 2024", false, u"\u00A9 2024"},
        {"?a=1&copy=2&amp", true, u"?a=1&copy=2&"},
        {"&notin; &notit;", false, u"\u2209 \u00ACit;"},
        {"&#128;&#0;&#xD800;&#x110000;", false, u"\u20AC\uFFFD\uFFFD\uFFFD"},
        {"a & b &# &#x;", false, u"a & b &# &#x;"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HtmlText::Decode(QString::fromUtf8(c.text), c.inAttribute), QString::fromUtf16(c.read)) << c.text;
}

TEST(HtmlTextTest, AddressesThatRunScriptOrLoadAScriptablePage)
{
    const struct {
        const char *value;
        bool script;
        bool data;
    } cases[] = {
        {"javascript:x()", true, false},
        {" \x01JavaScript:x()", true, false},
        {"java\tscr&#x0A;ipt:x()", true, false},
        {"&#106avascript:x()", true, false},
        {"javascript&colon;x()", true, false},
        {"vbscript:x", true, false},
        {"jav&#97;", false, false},
        {"http://a.example/javascript:", false, false},
        {"data:text/html,<script>x()</script>", false, true},
        {"DATA:Image/SVG+XML;base64,PHN2Zz4=", false, true},
        {"data:text/ht\tml,x", false, true},
        {"data: text/html ;charset=utf-8,x", false, true},
        {"data:image/png;base64,AAAA", false, false},
        {"data:,text/html", false, false},
        {"lavender.html", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HtmlText::IsScriptAddress(QString::fromUtf8(c.value)), c.script) << c.value;
        EXPECT_EQ(HtmlText::IsScriptableData(QString::fromUtf8(c.value)), c.data) << c.value;
    }
}
