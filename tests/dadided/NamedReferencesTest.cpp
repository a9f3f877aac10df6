#include "dadided/NamedReferences.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstring>

// The table is the standard's whole list, each name once, in the order the
// lookup's binary search relies on: every name is found with its own
// characters, and the old names without ";" are there beside their new
// form.
TEST(NamedReferencesTest, TheTableIsTheWholeListInTheLookupsOrder)
{
    const std::span<const NamedReferences::Entry> table = NamedReferences::Table();
    ASSERT_EQ(table.size(), 2231u);
    int withoutSemicolon = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        const NamedReferences::Entry &entry = table[i];
        if (i > 0) {
            EXPECT_LT(std::strcmp(table[i - 1].name, entry.name), 0) << table[i - 1].name << " " << entry.name;
        }
        const QString name = QString::fromLatin1(entry.name);
        char32_t first = 0, second = 0;
        EXPECT_EQ(NamedReferences::Match(name, first, second), name.size()) << entry.name;
        EXPECT_EQ(first, entry.first) << entry.name;
        EXPECT_EQ(second, entry.second) << entry.name;
        if (name.endsWith(u';'))
            continue;
        ++withoutSemicolon;
        EXPECT_EQ(NamedReferences::Match(name + u';', first, second), name.size() + 1) << entry.name;
        EXPECT_EQ(first, entry.first) << entry.name;
    }
    EXPECT_EQ(withoutSemicolon, 106);
}

TEST(NamedReferencesTest, TheLongestNameTheTextBeginsWith)
{
    struct Case
    {
        const char *text; // behind the "&"
        qsizetype length;
        char32_t first, second;
    };
    const Case cases[] = {
        {"amp;", 4, 0x26, 0},
        {"amp", 3, 0x26, 0},
        {"ampx;", 3, 0x26, 0},         // the old name without its ";"
        {"AMP;", 4, 0x26, 0},
        {"Amp;", 0, 0, 0},             // names keep their case
        {"NotNestedLessLess;", 18, 0x2AA1, 0x338},
        {"fjlig;", 6, u'f', u'j'},
        {"notin;", 6, 0x2209, 0},
        {"notit;", 3, 0xAC, 0},        // only "not" without ";"
        {"CounterClockwiseContourIntegral;", 32, 0x2233, 0},
        {"Afr;", 4, 0x1D504, 0},       // beyond the first plane
        {"nbsp x", 4, 0xA0, 0},
        {"zwnj;", 5, 0x200C, 0},
        {"AElig", 5, 0xC6, 0},         // the first name
        {"xyz;", 0, 0, 0},
        {";", 0, 0, 0},
    };
    for (const Case &c : cases) {
        char32_t first = 0, second = 0;
        EXPECT_EQ(NamedReferences::Match(QString::fromLatin1(c.text), first, second), c.length) << c.text;
        if (c.length) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(second, c.second) << c.text;
        }
    }
}
