/*
 * Lays out the editor's paragraphs itself and records each paragraph's line count in its user
 * state. An edit inside one paragraph is laid out again here. Other edits go to Qt's handler and
 * mark the touched paragraphs as uncounted. Callers find those paragraphs through
 * TakeFirstUncounted and ForgetCountsIfWidthChanged, count them elsewhere with BreakLines, and
 * hand the counts back through TakeLineCount. Changes in size are announced once, through
 * TellSize.
 */
#include "editors/EditorLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

// A cancelled count looks at its flag this many lines apart.
constexpr int kLinesBetweenLooks = 64;

} // namespace

EditorLayout::EditorLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

bool EditorLayout::EnsureLaidOut(const QTextBlock &block)
{
    // A paragraph whose layout has no lines has not been laid out since Qt last let go of it, so
    // only then is it laid out; later calls for the same paragraph cost nothing.
    return block.isValid() && block.layout()->lineCount() == 0 && LayOut(block);
}

QRectF EditorLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Qt asks for this rectangle from const paths such as painting, so the lazy layout casts const
    // away. A changed line count is announced before the rectangle is returned.
    if (const_cast<EditorLayout *>(this)->EnsureLaidOut(block))
        const_cast<EditorLayout *>(this)->TellSize();
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void EditorLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // An edit within one paragraph: it alone is laid out again. Everything
    // else (paragraphs that came or went, a new text) is Qt's, which only
    // lets go of the old lines there; the counts of those paragraphs are
    // known no more.
    QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    const QTextBlock block = doc->findBlock(from);
    if (blocks == m_blockCount && block.isValid() && block.length() > 0
        && block == doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1))) {
        const qreal before = blockBoundingRect(block).height();
        if (LayOut(block))
            TellSize();
        // If the height is the same, only that paragraph is repainted. If it is taller or shorter,
        // everything below it moves, so the whole view from above the margin is repainted.
        if (blockBoundingRect(block).height() == before)
            emit updateBlock(block);
        else
            emit update(QRectF(0., -doc->documentMargin(), 1e9, 1e9));
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_blockCount = blocks;
    // Every paragraph from the edit's start up to the one holding its last added character gets
    // user state -1. No line count equals -1, so HasLineCount stays false there until the
    // paragraph is counted again.
    if (!block.isValid())
        return;
    const QTextBlock last = doc->findBlock(from + std::max(0, charsAdded - 1));
    for (QTextBlock b = block; b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (b == last)
            break;
    }
    const int first = block.blockNumber();
    // Keeps the earliest uncounted paragraph across several edits until TakeFirstUncounted
    // collects it and resets it to -1.
    m_firstUncounted = m_firstUncounted < 0 ? first : std::min(m_firstUncounted, first);
}

qreal EditorLayout::LineWidth() const
{
    QTextDocument *doc = document();
    const QTextOption option = doc->defaultTextOption();
    // The text width Qt's editor gave the layout (its frame's width: the
    // widest paragraph is never measured here).
    const qreal width = frameBoundingRect(nullptr).width();
    // A frame of width 0 is treated as unlimited width, so lines are not wrapped.
    qreal available = width > 0 ? width : qreal(INT_MAX);
    available -= 2 * doc->documentMargin();
    // Leaves room for the line-break mark drawn after a paragraph, measured in the first
    // paragraph's font.
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(doc->firstBlock().charFormat().font()).horizontalAdvance(QChar(0x21B5));
    return available;
}

int EditorLayout::BreakLines(QTextLayout &layout, qreal available, qreal margin, const std::atomic<bool> *cancel)
{
    qreal height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
        // The flag is checked after every 64th line (64, 128, and so on), so a cancelled count
        // stops within 64 lines. A null cancel never stops the loop.
        if (++lines % kLinesBetweenLooks == 0 && cancel && cancel->load())
            return -1;
    }
    return lines;
}

bool EditorLayout::LayOut(const QTextBlock &block)
{
    QTextDocument *doc = document();
    QTextLayout *layout = block.layout();
    layout->setTextOption(doc->defaultTextOption());
    layout->beginLayout();
    BreakLines(*layout, LineWidth(), doc->documentMargin());
    layout->endLayout();
    // The document's line count is read before the paragraph's count is set, so the comparison
    // below shows whether it changed.
    const int lines = doc->lineCount();
    QTextBlock counted = block;
    // A hidden paragraph counts 0 lines. Its user state copies the count, so HasLineCount holds
    // for it as well.
    counted.setLineCount(block.isVisible() ? layout->lineCount() : 0);
    counted.setUserState(counted.lineCount());
    return doc->lineCount() != lines;
}

bool EditorLayout::HasLineCount(const QTextBlock &block)
{
    return block.userState() == block.lineCount();
}

bool EditorLayout::TakeLineCount(QTextBlock block, int lines)
{
    // A known count is kept, so a count from a layout made here is never overwritten by one made
    // on a worker. Hidden paragraphs are skipped as well.
    if (!block.isValid() || !block.isVisible() || HasLineCount(block))
        return false;
    const bool changed = block.lineCount() != lines;
    block.setLineCount(lines);
    block.setUserState(lines);
    return changed;
}

bool EditorLayout::ForgetCountsIfWidthChanged()
{
    const qreal width = LineWidth();
    if (width == m_countedWidth)
        return false;
    // The first width seen is only recorded. No counts at another width exist yet, so the function
    // returns false.
    const bool had = m_countedWidth >= 0;
    m_countedWidth = width;
    if (had) {
        for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
            b.setUserState(-1);
    }
    return had;
}

int EditorLayout::TakeFirstUncounted()
{
    return std::exchange(m_firstUncounted, -1);
}

void EditorLayout::TellSize()
{
    // A listener that lays out more paragraphs during the signal calls TellSize again, which
    // returns at once, so the size is announced a single time.
    if (m_telling)
        return;
    m_telling = true;
    emit documentSizeChanged(documentSize());
    m_telling = false;
}
