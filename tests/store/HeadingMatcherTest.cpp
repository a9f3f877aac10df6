/*
 * Checks HeadingMatcher against two slow references: naiveHits finds every occurrence by repeated
 * indexOf per heading, and quadraticMerge merges the hits range by range. A table of cases checks
 * both the matcher and the references. Random rounds compare all hits and the merged ranges. A
 * last test checks that a set cancel flag stops a scan.
 */
#include "store/HeadingMatcher.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Hit = HeadingMatcher::Hit;

// Every occurrence, one search per heading from one place after the last.
QList<Hit> naiveHits(const QStringList &headings, const QString &text)
{
    QList<Hit> hits;
    for (int h = 0; h < headings.size(); ++h) {
        if (headings[h].isEmpty())
            continue;
        // Searching again from p + 1 finds overlapping repeats: "aa" in "aaa" gives hits at 0 and
        // 1.
        for (qsizetype p = text.indexOf(headings[h]); p >= 0; p = text.indexOf(headings[h], p + 1))
            hits.append({int(p), int(headings[h].size()), h});
    }
    return hits;
}

// The merge as the old scan wrote it: each hit against every range made
// before it, sorted by position.
QList<LINKRANGE> quadraticMerge(QList<Hit> hits)
{
    // The sort is stable, so hits with one start keep their heading order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.start < b.start; });
    QList<LINKRANGE> ranges;
    for (const Hit &hit : hits) {
        const int s = hit.start, e = hit.start + hit.length;
        bool add = true;
        // Each range is tested against the hit. A range inside the hit takes the hit's bounds, a
        // hit reaching into the range moves its start or end, and a hit inside the range adds
        // nothing. For "aa" in "aaa", hit 1..3 meets 0..2 and stretches it to 0..3. For "ab" and
        // "cd" in "abcd", hit 2..4 does not start before 2, so it matches no case and is added.
        for (LINKRANGE &r : ranges) {
            const int a = r.nStart, b = r.nEnd;
            if (a >= s && b <= e) {
                r = {s, e};
                add = false;
            } else if (a >= s && a < e && e <= b) {
                r.nStart = s;
                add = false;
            } else if (s >= a && s < b && e >= b) {
                r.nEnd = e;
                add = false;
            } else if (a <= s && s < b && e <= b) {
                add = false;
            }
        }
        if (add)
            ranges.append({s, e});
    }
    return ranges;
}

QList<LINKRANGE> scan(const QStringList &headings, const QString &text)
{
    return HeadingMatcher::MergeHits(*HeadingMatcher(headings).LongestHits(text));
}

} // namespace

TEST(HeadingMatcher, MergesTheHitsOfHeadingsIntoRanges)
{
    const struct
    {
        const char *name;
        QStringList headings;
        QString text;
        // Ranges are start and end in UTF-16 units, so the emoji after 今日の日記 takes two units,
        // 5..7.
        QList<LINKRANGE> ranges;
    } cases[] = {
        {"two headings at one place are one range", {"memo", "memo2"}, "see memo2 now", {{4, 9}}},
        {"an overlapping repeat is one range", {"aa"}, "aaa", {{0, 3}}},
        {"touching hits stay apart", {"ab", "cd"}, "abcd", {{0, 2}, {2, 4}}},
        {"a hit inside another", {"abcdef", "cd"}, "xabcdefx", {{1, 7}}},
        {"a chain of overlaps", {"abc", "cde", "efg"}, "abcdefg", {{0, 7}}},
        {"an empty heading links nothing", {"", "b"}, "abc", {{1, 2}}},
        {"equal headings of two papers", {"memo", "memo"}, "memo", {{0, 4}}},
        {"Japanese and a surrogate pair", {u"日記"_qs, u"\U0001F600"_qs}, u"今日の日記\U0001F600"_qs, {{3, 5}, {5, 7}}},
        {"nothing found", {"zz"}, "abc", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scan(c.headings, c.text), c.ranges) << c.name;
        EXPECT_EQ(quadraticMerge(naiveHits(c.headings, c.text)), c.ranges) << c.name;
    }
}

TEST(HeadingMatcher, FindsWhatOneSearchPerHeadingFinds)
{
    // Random headings over a small alphabet, so that they overlap, nest and
    // share prefixes and suffixes.
    QRandomGenerator random(17);
    const auto word = [&](int maxLength) {
        QString w;
        for (int n = 1 + int(random.bounded(maxLength)); n > 0; --n)
            w += QChar(u'a' + int(random.bounded(4)));
        return w;
    };
    for (int round = 0; round < 40; ++round) {
        QStringList headings;
        for (int i = 0; i < 12; ++i)
            headings.append(word(5));
        const QString text = word(300);
        QList<Hit> all = HeadingMatcher(headings).AllHits(text);
        QList<Hit> naive = naiveHits(headings, text);
        // Neither list has a set order, so both are sorted by start, length and heading before
        // they are compared.
        const auto order = [](const Hit &a, const Hit &b) {
            return std::tie(a.start, a.length, a.heading) < std::tie(b.start, b.length, b.heading);
        };
        std::sort(all.begin(), all.end(), order);
        std::sort(naive.begin(), naive.end(), order);
        ASSERT_EQ(all, naive) << round;
        ASSERT_EQ(scan(headings, text), quadraticMerge(naive)) << round;
    }
}

TEST(HeadingMatcher, AScanStopsWhenCancelled)
{
    // A flag that is already set makes the scan return nothing. A clear flag lets it finish with
    // one hit per character.
    const std::atomic<bool> cancel{true};
    const QString text(100000, u'a');
    EXPECT_FALSE(HeadingMatcher({"a"}).LongestHits(text, &cancel));
    const std::atomic<bool> go{false};
    EXPECT_EQ(HeadingMatcher({"a"}).LongestHits(text, &go)->size(), 100000);
}
