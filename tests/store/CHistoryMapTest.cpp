/*
 * Checks that CHistoryMap files DateEntry records under a day key. Entries of one day keep the
 * order they were added in, duplicates included, and the days come out in ascending key order.
 */
#include "store/CHistoryMap.h"

#include <gtest/gtest.h>

namespace {

// Every entry shares box 1000; only the time and the path vary.
DateEntry entry(const char *time, const char *path)
{
    DateEntry e;
    e.time = QString::fromLatin1(time);
    e.boxId = 1000;
    e.path = QString::fromUtf8(path);
    return e;
}

} // namespace

TEST(CHistoryMapTest, KeepsEntriesPerDayInOrderWithDuplicates)
{
    CHistoryMap index;
    index.Add("20080105", entry("101010", "a.txt"));
    index.Add("20080105", entry("111111", "b.txt"));
    index.Add("20080105", entry("101010", "a.txt"));
    ASSERT_EQ(index.map().size(), 1u);
    const auto &day = index.map().at("20080105");
    ASSERT_EQ(day.size(), 3u);
    EXPECT_EQ(day[0].path, "a.txt");
    EXPECT_EQ(day[1].path, "b.txt");
    EXPECT_EQ(day[2], day[0]);
    EXPECT_EQ(day[1].dayKey, "20080105"); // an entry knows its day
}

TEST(CHistoryMapTest, DaysSortInCalendarOrder)
{
    CHistoryMap index;
    index.Add("20080101", entry("000000", "a"));
    index.Add("20071231", entry("000000", "b"));
    index.Add("20071201", entry("000000", "c"));
    std::vector<QString> keys;
    for (const auto &[key, entries] : index.map())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<QString>{"20071201", "20071231", "20080101"}));
}
