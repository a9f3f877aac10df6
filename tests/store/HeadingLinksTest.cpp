/*
 * Checks HeadingLinks on one fixed list of papers. GroupCandidates gathers overlapping title hits
 * into groups. Build turns text into links and asks a chooser callback only when a group holds
 * several candidates. Expected links are built with StartTag, so the tag's form is checked in one
 * place only.
 */
#include "store/HeadingLinks.h"

#include <gtest/gtest.h>

namespace {

// Beside three plain titles there is one paper with an empty title and one with no path. Both are
// passed to every Build call, and the expected strings show that the empty title links nothing.
const QList<HeadingLinks::Paper> kPapers = {
    {"abc", "/box/abc.txt"},
    {"abcdef", "/box/abcdef.txt"},
    {"memo", "/box/memo.txt"},
    {"", "/box/.txt"},
    {"lost", ""},
};

QString tag(const char *path)
{
    return HeadingLinks::StartTag(QString::fromUtf8(path));
}

} // namespace

TEST(HeadingLinks, GroupsOverlappingTitles)
{
    // A hit is start, length and heading. A group runs from its first start to its farthest end,
    // so hits that only touch, like 0..2 and 2..4, stay two groups.
    const struct
    {
        const char *name;
        QList<HeadingMatcher::Hit> hits;
        QList<QPair<int, int>> groups; // start, end
        QList<int> sizes;
    } cases[] = {
        {"two titles at one place", {{3, 6, 1}, {3, 3, 0}}, {{3, 9}}, {2}},
        {"apart and touching", {{0, 2, 0}, {2, 2, 1}, {10, 2, 0}}, {{0, 2}, {2, 4}, {10, 12}}, {1, 1, 1}},
        {"a chain", {{0, 3, 0}, {2, 3, 1}, {4, 3, 2}}, {{0, 7}}, {3}},
        {"one inside another", {{1, 6, 0}, {3, 2, 1}}, {{1, 7}}, {2}},
    };
    for (const auto &c : cases) {
        const QList<HeadingLinks::Group> groups = HeadingLinks::GroupCandidates(c.hits);
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (int i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].start, c.groups[i].first) << c.name;
            EXPECT_EQ(groups[i].end, c.groups[i].second) << c.name;
            EXPECT_EQ(groups[i].candidates.size(), c.sizes[i]) << c.name;
        }
    }
}

TEST(HeadingLinks, LinksTitlesAndAsksWhereSeveralClaimOneStretch)
{
    QStringList offered;
    int answer = 1;
    // Returns answer as the index into the group's candidates. In these calls 1 picked abcdef, 0
    // picked abc, and -1 cancels that stretch.
    const auto choose = [&](const QString &text, const HeadingLinks::Group &group) {
        offered.append(text);
        EXPECT_EQ(group.candidates.size(), 2);
        return answer;
    };
    // The chosen paper's own title length is linked; the one alone is
    // linked without a question.
    EXPECT_EQ(HeadingLinks::Build("see abcdef and memo", kPapers, choose),
              "see " + tag("/box/abcdef.txt") + "abcdef</A> and " + tag("/box/memo.txt") + "memo</A>");
    EXPECT_EQ(offered, QStringList{"abcdef"});
    answer = 0;
    EXPECT_EQ(HeadingLinks::Build("see abcdef", kPapers, choose), "see " + tag("/box/abc.txt") + "abc</A>def");
    // Cancel leaves that stretch alone, the others are still linked.
    answer = -1;
    EXPECT_EQ(HeadingLinks::Build("abcdef memo", kPapers, choose),
              "abcdef " + tag("/box/memo.txt") + "memo</A>");
}

TEST(HeadingLinks, KeepsFileLinesAndTheVeryFirstCharacterUnlinked)
{
    const auto never = [](const QString &, const HeadingLinks::Group &) { return 0; };
    EXPECT_EQ(HeadingLinks::Build("memo at the start", kPapers, never), "memo at the start");
    // Lines starting with file: stay as they are, while the memo on the line between them is
    // linked.
    const QString text = "file:///home/memo.txt\r\nA memo\r\nfile:///x/memo\r\nend";
    EXPECT_EQ(HeadingLinks::Build(text, kPapers, never),
              "file:///home/memo.txt\r\nA " + tag("/box/memo.txt") + "memo</A>\r\nfile:///x/memo\r\nend");
    // A path that holds quotes cannot end the tag's address.
    EXPECT_EQ(tag("/box/a \"b\".txt"), "<A HREF = \"file:///box/a%20%22b%22.txt\">");
}
