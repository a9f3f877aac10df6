#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// A list of items in text order (line starts, marker positions, marker
// pairs) that follows edits locally. The items sit in one array with a gap
// at the place of the last edit; the items after the gap are kept relative to
// a common shift, so that an edit moves every later item by changing one
// number, and typing in one place costs the same in a long text as in a short
// one. Moving to an edit elsewhere moves only the items between the two
// places across the gap.
//
// Shift(item, delta) gives an item moved by delta characters.
template <typename T, typename Shift>
class ShiftingList
{
public:
    int size() const { return int(m_items.size() - m_gap); }
    bool empty() const { return size() == 0; }

    T at(int i) const
    {
        return i < m_gapStart ? m_items[size_t(i)] : Shift()(m_items[size_t(i) + m_gap], m_delta);
    }

    // The first item for which less(item) is false; size() when none. The
    // items must be ordered by less.
    template <typename Less>
    int partitionPoint(Less less) const
    {
        int lo = 0, hi = size();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (less(at(mid)))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // No gap yet and no shift: the first edit, wherever it is, costs no move
    // (a gap is made when an edit first adds items).
    void assign(const std::vector<T> &items)
    {
        m_items = items;
        m_gapStart = size();
        m_gap = 0;
        m_delta = 0;
    }

    std::vector<T> toVector() const
    {
        std::vector<T> items;
        items.reserve(size_t(size()));
        for (int i = 0; i < size(); ++i)
            items.push_back(at(i));
        return items;
    }

    // Items [first, last) make way for fresh ones (given as they stand after
    // the edit), and every item from last on moves by delta.
    void replace(int first, int last, int delta, const std::vector<T> &fresh)
    {
        MoveGapTo(last);
        // The items before the gap are stored as they stand, the ones after
        // it relative to m_delta: those that were [first, last) go into the
        // gap, the later ones move by changing m_delta.
        m_gap += size_t(last - first);
        m_gapStart = first;
        m_delta += delta;
        if (m_gap < fresh.size())
            Grow(fresh.size());
        std::copy(fresh.begin(), fresh.end(), m_items.begin() + m_gapStart);
        m_gapStart += int(fresh.size());
        m_gap -= fresh.size();
    }

private:
    void MoveGapTo(int index)
    {
        // An empty gap with no shift pending is a mere border.
        if (m_gap == 0 && m_delta == 0) {
            m_gapStart = index;
            return;
        }
        if (index < m_gapStart) {
            // Items [index, m_gapStart) go behind the gap, relative to m_delta.
            for (int i = m_gapStart - 1; i >= index; --i)
                m_items[size_t(i) + m_gap] = Shift()(m_items[size_t(i)], -m_delta);
        } else {
            for (int i = m_gapStart; i < index; ++i)
                m_items[size_t(i)] = Shift()(m_items[size_t(i) + m_gap], m_delta);
        }
        m_gapStart = index;
    }

    void Grow(size_t needed)
    {
        // A gap that grows with the list keeps inserting at one place
        // cheap on average.
        const size_t gap = std::max(needed, m_items.size() / 8 + 16);
        const size_t tail = m_items.size() - size_t(m_gapStart) - m_gap;
        std::vector<T> items(size_t(m_gapStart) + gap + tail);
        std::copy(m_items.begin(), m_items.begin() + m_gapStart, items.begin());
        std::copy(m_items.end() - qsizetype(tail), m_items.end(), items.end() - qsizetype(tail));
        m_items = std::move(items);
        m_gap = gap;
    }

    std::vector<T> m_items;
    int m_gapStart = 0; // items before it are stored as they stand
    size_t m_gap = 0;   // unused slots at m_gapStart
    int m_delta = 0;    // the shift of every item after the gap
};

// The shift of a plain position.
struct ShiftPosition
{
    int operator()(int position, int delta) const { return position + delta; }
};
