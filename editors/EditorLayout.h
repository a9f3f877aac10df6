#pragma once

#include <QPlainTextDocumentLayout>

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
class EditorLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit EditorLayout(QTextDocument *document);

    // Lays block out when it has no lines yet; true when that changed the
    // document's line count. Tells nobody: the caller does.
    bool EnsureLaidOut(const QTextBlock &block);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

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
};
