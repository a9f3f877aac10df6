/*
 * Keeps m_ends as the running end positions of m_pieces, so lookups are binary searches, and every
 * change to the pieces is followed by renumberFrom for the pieces after it. An edit either
 * rewrites one whole-owned piece in place or rebuilds the touched pieces from a joined string
 * through insertPieces.
 */
#include "editors/TextRope.h"

void TextRope::assign(const QString &text)
{
    m_pieces.clear();
    m_ends.clear();
    insertPieces(0, text);
}

size_t TextRope::pieceAt(int pos) const
{
    const auto it = std::lower_bound(m_ends.begin(), m_ends.end(), pos);
    // lower_bound puts a position equal to a piece's end into that piece. The min sends a position
    // past the end to the last piece, and an empty rope gives 0.
    return std::min(size_t(it - m_ends.begin()), m_ends.empty() ? 0 : m_ends.size() - 1);
}

QStringView TextRope::view(size_t piece) const
{
    const Piece &p = m_pieces[piece];
    return QStringView(p.buffer).mid(p.offset, p.length);
}

bool TextRope::ownsWhole(const Piece &piece) const
{
    return piece.offset == 0 && piece.length == piece.buffer.size();
}

QChar TextRope::at(int pos) const
{
    // upper_bound is used here instead, so with ends {10, 20}, at(10) reads the first character of
    // piece 1.
    const size_t i = size_t(std::upper_bound(m_ends.begin(), m_ends.end(), pos) - m_ends.begin());
    return view(i)[pos - startOf(i)];
}

QString TextRope::mid(int pos, int n) const
{
    QString text;
    text.reserve(n);
    forEachStretch(pos, pos + n, [&text](QStringView stretch) { text += stretch; });
    return text;
}

void TextRope::replace(int start, int end, QStringView text)
{
    if (m_pieces.empty()) {
        insertPieces(0, text.toString());
        return;
    }
    // The piece a replaced stretch begins in, or the one an insertion
    // lengthens.
    const size_t first =
        start == end ? pieceAt(start)
                     : size_t(std::upper_bound(m_ends.begin(), m_ends.end(), start) - m_ends.begin());
    // A non-empty range starting at a piece boundary begins in the later piece, because of
    // upper_bound; last is never before first.
    const size_t last = std::max(first, pieceAt(end));
    Piece &piece = m_pieces[first];
    // The in-place path needs a single piece that is no window on a longer string, with a result
    // of at most 2 * kPiece characters.
    if (first == last && ownsWhole(piece) && piece.length - (end - start) + text.size() <= 2 * kPiece) {
        // Typing: the piece's own string changes in place (a copy of it
        // where a snapshot still holds it).
        piece.buffer.replace(start - startOf(first), end - start, text.data(), text.size());
        piece.length = int(piece.buffer.size());
        if (piece.length == 0) {
            m_pieces.erase(m_pieces.begin() + ptrdiff_t(first));
            m_ends.erase(m_ends.begin() + ptrdiff_t(first));
        }
        renumberFrom(first);
        return;
    }
    const QStringView before = view(first).left(start - startOf(first));
    const QStringView after = view(last).mid(end - startOf(last));
    QString joined;
    joined.reserve(before.size() + text.size() + after.size());
    joined += before;
    joined += text;
    joined += after;
    // joined is built before the erase because before and after view the buffers of the pieces
    // being erased.
    m_pieces.erase(m_pieces.begin() + ptrdiff_t(first), m_pieces.begin() + ptrdiff_t(last) + 1);
    m_ends.erase(m_ends.begin() + ptrdiff_t(first), m_ends.begin() + ptrdiff_t(last) + 1);
    insertPieces(first, joined);
}

void TextRope::insertPieces(size_t at, const QString &text)
{
    const int length = int(text.size());
    std::vector<Piece> pieces;
    // For example, 70000 characters exceed 65536 and become windows of 32768, 32768 and 4464.
    if (length > 2 * kPiece) {
        // Windows on the one string: nothing is copied.
        for (int offset = 0; offset < length; offset += kPiece)
            pieces.push_back({text, offset, std::min(kPiece, length - offset)});
    } else if (length > 0) {
        pieces.push_back({text, 0, length});
    }
    m_pieces.insert(m_pieces.begin() + ptrdiff_t(at), pieces.begin(), pieces.end());
    m_ends.insert(m_ends.begin() + ptrdiff_t(at), pieces.size(), 0);
    renumberFrom(at);
}

void TextRope::renumberFrom(size_t piece)
{
    for (size_t i = piece; i < m_pieces.size(); ++i)
        m_ends[i] = startOf(i) + m_pieces[i].length;
}
