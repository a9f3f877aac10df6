#pragma once

#include <QPlainTextDocumentLayout>

#include <atomic>

class QTextLayout;

// The layout of the editor's document: Qt's plain-text layout, with every
// paragraph laid out here rather than by Qt's own step. That step keeps
// track of the widest paragraph for a horizontal scroll bar a wrapped
// editor never shows, and where the paragraph it last found widest comes
// out narrower it measures every paragraph of the document again, making
// a layout object for each one not laid out yet; with the editor's margin
// of 0 its measures disagree by 8 pixels, so that every key typed in that
// paragraph of a paper of half a million lines cost seconds. Paragraphs are
// laid out here as Qt lays them out (the text width, the room for the
// line-break mark, leading) and nothing else is measured.
//
// A paragraph's line count is known once it has been laid out, or counted
// on a worker by the same breaking of lines (BreakLines) and taken here
// (TakeLineCount) without a layout kept for it. A paragraph keeps the count
// it was given as its user state: Qt, which sets a paragraph back to one
// line wherever it lets go of its lines, never sets that state, so a count
// is known exactly where the two agree.
class EditorLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit EditorLayout(QTextDocument *document);

    // Lays block out when it has no lines yet; true when that changed the
    // document's line count. Tells nobody: the caller does.
    bool EnsureLaidOut(const QTextBlock &block);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Breaks layout, between its beginLayout and endLayout, into lines of
    // available width as every paragraph of the editor is broken; the
    // number of lines, or -1 once cancel is set.
    static int BreakLines(QTextLayout &layout, qreal available, qreal margin,
                          const std::atomic<bool> *cancel = nullptr);
    // The width a line of the document's paragraphs has.
    qreal LineWidth() const;

    // Whether block's line count is known (laid out or counted).
    static bool HasLineCount(const QTextBlock &block);
    // A count of block's lines made elsewhere at the present width and
    // text, taken where its count is not known; true when that changed
    // the document's line count.
    static bool TakeLineCount(QTextBlock block, int lines);
    // Every count is to be made again (the text width changed): true when
    // there were counts to forget.
    bool ForgetCountsIfWidthChanged();
    // The first paragraph an edit has left without a known count since
    // the last call, or -1.
    int TakeFirstUncounted();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays block out at the text width; true when the document's line
    // count changed.
    bool LayOut(const QTextBlock &block);
    // A new line count is told once, also when the one who hears it lays
    // out more paragraphs meanwhile.
    void TellSize();

    // The block count Qt's layout last saw.
    int m_blockCount = 1;
    bool m_telling = false;
    int m_firstUncounted = -1;
    qreal m_countedWidth = -1;
};
