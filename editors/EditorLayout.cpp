#include "editors/EditorLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>
#include <cmath>

EditorLayout::EditorLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

bool EditorLayout::EnsureLaidOut(const QTextBlock &block)
{
    return block.isValid() && block.layout()->lineCount() == 0 && LayOut(block);
}

QRectF EditorLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (const_cast<EditorLayout *>(this)->EnsureLaidOut(block))
        const_cast<EditorLayout *>(this)->TellSize();
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void EditorLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // An edit within one paragraph: it alone is laid out again. Everything
    // else (paragraphs that came or went, a new text) is Qt's, which only
    // lets go of the old lines there.
    QTextDocument *doc = document();
    const int blocks = doc->blockCount();
    const QTextBlock block = doc->findBlock(from);
    if (blocks == m_blockCount && block.isValid() && block.length() > 0
        && block == doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1))) {
        const qreal before = blockBoundingRect(block).height();
        if (LayOut(block))
            TellSize();
        if (blockBoundingRect(block).height() == before)
            emit updateBlock(block);
        else
            emit update(QRectF(0., -doc->documentMargin(), 1e9, 1e9));
        return;
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_blockCount = blocks;
}

bool EditorLayout::LayOut(const QTextBlock &block)
{
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    QTextLayout *layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    layout->setTextOption(option);
    // The text width Qt's editor gave the layout (its frame's width: the
    // widest paragraph is never measured here).
    const qreal width = frameBoundingRect(nullptr).width();
    qreal available = width > 0 ? width : qreal(INT_MAX);
    available -= 2 * margin;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        available -= QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    const int lines = doc->lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    return doc->lineCount() != lines;
}

void EditorLayout::TellSize()
{
    if (m_telling)
        return;
    m_telling = true;
    emit documentSizeChanged(documentSize());
    m_telling = false;
}
