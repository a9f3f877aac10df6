/*
 * Builds a trie over UTF-16 units and then flattens it: children go into shared arrays sorted for
 * binary search, and the root also gets a dense table. A breadth-first pass sets failure links and
 * the chain of nodes where headings end. Step follows failure links until a child matches, so each
 * scan reads every text unit once and reports hits from the chain at the node it reached.
 */
#include "store/HeadingMatcher.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kRoot = 0;
constexpr int kUnits = 0x10000;
// Characters read, and headings taken in, between two looks at the cancel
// flag.
constexpr qsizetype kCancelStride = 4096;
constexpr int kCancelHeadings = 256;

} // namespace

HeadingMatcher::HeadingMatcher(const QStringList &headings, const std::atomic<bool> *cancel)
{
    // The trie, with its edges in a map while it grows.
    std::unordered_map<quint64, int> edges;
    std::vector<std::vector<std::pair<char16_t, int>>> children(1);
    m_depth.push_back(0);
    m_heading.push_back(-1);
    m_sameHeadings.emplace_back();
    for (int h = 0; h < headings.size(); ++h) {
        // Cancel is checked at heading 0 and at every 256th heading after it; construction still
        // finishes, using only the headings added so far.
        if (cancel && h % kCancelHeadings == 0 && cancel->load(std::memory_order_relaxed))
            break;
        const QString &heading = headings.at(h);
        if (heading.isEmpty())
            continue;
        int node = kRoot;
        for (const QChar c : heading) {
            // The key packs the parent node above the 16-bit unit, so each (node, unit) pair maps
            // to one child while the trie grows.
            const quint64 key = (quint64(node) << 16) | c.unicode();
            const auto found = edges.find(key);
            if (found != edges.end()) {
                node = found->second;
                continue;
            }
            const int next = int(m_depth.size());
            edges.emplace(key, next);
            children[size_t(node)].push_back({c.unicode(), next});
            children.emplace_back();
            m_depth.push_back(m_depth[size_t(node)] + 1);
            m_heading.push_back(-1);
            m_sameHeadings.emplace_back();
            node = next;
        }
        // The first index of a heading owns its node; equal headings given later go to
        // m_sameHeadings so that AllHits reports them too.
        if (m_heading[size_t(node)] < 0)
            m_heading[size_t(node)] = h;
        else
            m_sameHeadings[size_t(node)].push_back(h);
    }

    const size_t count = m_depth.size();
    m_firstChild.assign(count + 1, 0);
    for (size_t n = 0; n < count; ++n) {
        std::sort(children[n].begin(), children[n].end());
        // m_firstChild is a running sum of child counts: with two root children and one child of
        // node 1, it starts 0, 2, 3.
        m_firstChild[n + 1] = m_firstChild[n] + int(children[n].size());
        for (const auto &[c, child] : children[n]) {
            m_childChars.push_back(c);
            m_childNodes.push_back(child);
        }
    }
    m_rootNext.assign(kUnits, kRoot);
    for (const auto &[c, child] : children[kRoot])
        m_rootNext[c] = child;

    // Failure links and what ends along them, level by level.
    m_fail.assign(count, kRoot);
    m_longest.assign(count, -1);
    m_nextEnding.assign(count, -1);
    std::vector<int> queue;
    queue.reserve(count);
    // Depth-one nodes keep the root as their failure link; breadth-first order then makes each
    // failure node shallower than the node that uses it, and already done.
    for (const auto &[c, child] : children[kRoot])
        queue.push_back(child);
    for (size_t i = 0; i < queue.size(); ++i) {
        const int node = queue[i];
        const size_t n = size_t(node);
        // A node's own heading is the longest at it; otherwise the longest is the one reached
        // through its failure link. nextEnding points to the failure side, so the chain lists the
        // endings longest first.
        m_nextEnding[n] = m_longest[size_t(m_fail[n])];
        m_longest[n] = m_heading[n] >= 0 ? node : m_nextEnding[n];
        for (const auto &[c, child] : children[n]) {
            m_fail[size_t(child)] = Step(m_fail[n], c);
            queue.push_back(child);
        }
    }
}

int HeadingMatcher::Child(int node, char16_t c) const
{
    const auto first = m_childChars.begin() + m_firstChild[size_t(node)];
    const auto last = m_childChars.begin() + m_firstChild[size_t(node) + 1];
    // Children are sorted by unit, so lower_bound finds the edge within the node's slice; -1 means
    // there is no child.
    const auto found = std::lower_bound(first, last, c);
    if (found == last || *found != c)
        return -1;
    return m_childNodes[size_t(found - m_childChars.begin())];
}

int HeadingMatcher::Step(int node, char16_t c) const
{
    // Drops down the failure chain to the first node with an edge for c; at the root the dense
    // table answers, with the root itself when c starts no heading.
    while (node != kRoot) {
        const int child = Child(node, c);
        if (child >= 0)
            return child;
        node = m_fail[size_t(node)];
    }
    return m_rootNext[c];
}

QList<HeadingMatcher::Hit> HeadingMatcher::AllHits(QStringView text) const
{
    QList<Hit> hits;
    int node = kRoot;
    for (qsizetype i = 0; i < text.size(); ++i) {
        node = Step(node, text[i].unicode());
        const int end = int(i + 1);
        // Example with the headings "he" and "she": after reading "she", the chain gives "she" and
        // then "he", adding hits {0,3} and {1,2}.
        for (int at = m_longest[size_t(node)]; at >= 0; at = m_nextEnding[size_t(at)]) {
            const int length = m_depth[size_t(at)];
            hits.append({end - length, length, m_heading[size_t(at)]});
            for (const int same : m_sameHeadings[size_t(at)])
                hits.append({end - length, length, same});
        }
    }
    return hits;
}

std::optional<QList<HeadingMatcher::Hit>> HeadingMatcher::LongestHits(QStringView text,
                                                                       const std::atomic<bool> *cancel) const
{
    QList<Hit> hits;
    int node = kRoot;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Checked at character 0 and every 4096 characters after it.
        if (cancel && i % kCancelStride == 0 && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        node = Step(node, text[i].unicode());
        // Only the index that owns the node is reported; equal later headings are left out.
        const int at = m_longest[size_t(node)];
        if (at >= 0) {
            const int length = m_depth[size_t(at)];
            hits.append({int(i + 1) - length, length, m_heading[size_t(at)]});
        }
    }
    return hits;
}

QList<LINKRANGE> HeadingMatcher::MergeHits(QList<Hit> hits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.start < b.start; });
    QList<LINKRANGE> ranges;
    for (const Hit &hit : std::as_const(hits)) {
        // Zero-length hits are dropped. Example: [2,5), [4,9) and [9,10) give [2,9) and [9,10).
        if (hit.length <= 0)
            continue;
        const int end = hit.start + hit.length;
        // Sorted by start, only the last range can hold the hit's start.
        if (!ranges.isEmpty() && hit.start < ranges.last().nEnd) {
            ranges.last().nEnd = std::max(ranges.last().nEnd, end);
            continue;
        }
        ranges.append({hit.start, end});
    }
    return ranges;
}
