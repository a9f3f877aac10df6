#include "store/CHistoryMap.h"

#include <gtest/gtest.h>

TEST(CHistoryMapTest, KeepsEntriesPerDayInOrderWithDuplicates)
{
    CHistoryMap index;
    index.Add("20080105", "101010,1199527810,12,箱/a.txt");
    index.Add("20080105", "111111,1199531471,20,箱/b.txt");
    index.Add("20080105", "101010,1199527810,12,箱/a.txt");
    ASSERT_EQ(index.map().size(), 1u);
    const std::vector<QString> expected{"101010,1199527810,12,箱/a.txt", "111111,1199531471,20,箱/b.txt",
                                        "101010,1199527810,12,箱/a.txt"};
    EXPECT_EQ(index.map().at("20080105"), expected);
}

TEST(CHistoryMapTest, DaysSortInCalendarOrder)
{
    CHistoryMap index;
    index.Add("20080101", "a");
    index.Add("20071231", "b");
    index.Add("20071201", "c");
    std::vector<QString> keys;
    for (const auto &[key, entries] : index.map())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<QString>{"20071201", "20071231", "20080101"}));
}
