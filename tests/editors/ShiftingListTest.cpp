#include "editors/ShiftingList.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(ShiftingListTest, EditsAnywhereGiveWhatAPlainListGives)
{
    // Replacements at random places, far apart and close together, with
    // and without fresh items: the list must read as a plain vector edited
    // the same way, item by item.
    ShiftingList<int, ShiftPosition> list;
    std::vector<int> plain;
    for (int i = 0; i < 200; ++i)
        plain.push_back(i * 10);
    list.assign(plain);
    QRandomGenerator rng(5);
    for (int step = 0; step < 3000; ++step) {
        const int size = int(plain.size());
        int first = int(rng.bounded(size + 1));
        int last = std::min(size, first + int(rng.bounded(4)));
        if (rng.bounded(3) == 0)
            last = first; // a pure shift
        const int delta = int(rng.bounded(21)) - 10;
        std::vector<int> fresh;
        const int from = first > 0 ? plain[size_t(first - 1)] : -1000;
        for (int k = int(rng.bounded(4)); k > 0; --k)
            fresh.push_back(from + k);
        std::sort(fresh.begin(), fresh.end());
        list.replace(first, last, delta, fresh);
        std::vector<int> expected(plain.begin(), plain.begin() + first);
        expected.insert(expected.end(), fresh.begin(), fresh.end());
        for (int i = last; i < size; ++i)
            expected.push_back(plain[size_t(i)] + delta);
        plain = expected;
        ASSERT_EQ(list.size(), int(plain.size())) << "step " << step;
        ASSERT_EQ(list.toVector(), plain) << "step " << step;
    }
}
