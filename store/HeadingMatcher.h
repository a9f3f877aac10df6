#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <optional>
#include <vector>

// A stretch of text [nStart, nEnd) that names other papers.
struct LINKRANGE
{
    int nStart = 0;
    int nEnd = 0;
    friend bool operator==(const LINKRANGE &, const LINKRANGE &) = default;
};

// Finds the headings of many papers in one text in a single pass: the
// headings make one automaton (a trie whose failure links lead to the
// longest heading prefix that is also a suffix of what was read), so the
// text is read once however many headings there are. Headings match
// exactly, unit for unit; an empty heading never matches.
class HeadingMatcher
{
public:
    struct Hit
    {
        int start = 0;
        int length = 0;
        int heading = 0; // index into the headings given
        friend bool operator==(const Hit &, const Hit &) = default;
    };

    // With cancel set while it is made, the matcher stops early and finds
    // only part of the headings (the caller then throws it away).
    explicit HeadingMatcher(const QStringList &headings, const std::atomic<bool> *cancel = nullptr);

    // Every occurrence of every heading, overlapping ones included, in the
    // order of their ends (longer first at one end).
    QList<Hit> AllHits(QStringView text) const;
    // The longest heading that ends at each place, which is all a union of
    // ranges needs (a shorter heading ending there lies inside it). Empty
    // when cancel was set meanwhile; it is looked at every few thousand
    // characters.
    std::optional<QList<Hit>> LongestHits(QStringView text, const std::atomic<bool> *cancel = nullptr) const;

    // Hits joined into ranges: a hit that overlaps the range before it
    // widens it; one that only touches it starts a range of its own. The
    // ranges come out in order and apart.
    static QList<LINKRANGE> MergeHits(QList<Hit> hits);

private:
    int Step(int node, char16_t c) const;
    int Child(int node, char16_t c) const;

    // Children of node n: m_childChars / m_childNodes [m_firstChild[n],
    // m_firstChild[n + 1]), sorted by character. The root's are also in
    // m_rootNext, one entry per UTF-16 unit.
    std::vector<int> m_firstChild;
    std::vector<char16_t> m_childChars;
    std::vector<int> m_childNodes;
    std::vector<int> m_rootNext;
    std::vector<int> m_fail;
    std::vector<int> m_depth;
    // The heading that ends at a node (-1: none), the longest heading that
    // ends at it or on its failure chain, and the next node of that chain
    // where one ends.
    std::vector<int> m_heading;
    std::vector<int> m_longest;
    std::vector<int> m_nextEnding;
    // Headings equal to another one: node -> further heading indexes.
    std::vector<std::vector<int>> m_sameHeadings;
};
