#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

// A text kept in pieces of a few ten thousand characters, each a window
// on an implicitly shared string. A copy shares every piece: it costs one
// reference per piece, however long the text, and stays as it was while
// the original goes on being edited (an edit copies only the piece it
// changes, where a copy still holds it). So a worker can be handed the text
// as it is at one moment, and the window's thread goes on at once.
//
// A text given whole is not copied: its pieces are windows on it. An edit
// makes the one or two pieces it touches a string of their own.
//
// A copy may be read on another thread while the original is edited on
// its own; one TextRope is used by one thread at a time.
class TextRope
{
public:
    TextRope() = default;
    explicit TextRope(const QString &text) { assign(text); }

    void assign(const QString &text);
    int size() const { return m_ends.empty() ? 0 : m_ends.back(); }
    bool isEmpty() const { return size() == 0; }
    // pos within the text.
    QChar at(int pos) const;
    // [pos, pos + n) of the text, both within it.
    QString mid(int pos, int n) const;
    QString toString() const { return mid(0, size()); }
    // [start, end) becomes text; both within the text, start <= end.
    void replace(int start, int end, QStringView text);

    // Hands [start, end) to visit as stretches in text order.
    template <typename Visit>
    void forEachStretch(int start, int end, Visit visit) const
    {
        for (size_t i = pieceAt(start); i < m_pieces.size() && start < end; ++i) {
            const int pieceStart = startOf(i);
            const int from = start - pieceStart;
            const int to = std::min(end, m_ends[i]) - pieceStart;
            if (to > from)
                visit(view(i).mid(from, to - from));
            start = pieceStart + to;
        }
    }

    // The longest a piece grows before it is cut in two.
    static constexpr int kPiece = 1 << 15;

private:
    struct Piece
    {
        QString buffer;
        int offset = 0;
        int length = 0;
    };

    // The piece that holds pos; a position where two pieces meet belongs to
    // the one before (typing at the end of a piece lengthens it).
    size_t pieceAt(int pos) const;
    int startOf(size_t piece) const { return piece == 0 ? 0 : m_ends[piece - 1]; }
    QStringView view(size_t piece) const;
    bool ownsWhole(const Piece &piece) const;
    // text as pieces from index at on, cut where it is longer than a piece.
    void insertPieces(size_t at, const QString &text);
    void renumberFrom(size_t piece);

    std::vector<Piece> m_pieces;
    // Where each piece ends in the text.
    std::vector<int> m_ends;
};
