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
