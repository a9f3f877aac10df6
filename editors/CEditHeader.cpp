/*
 * Paints the column ruler and keeps the caret's mark on it up to date. SetEditor must be called
 * first: it connects the editor's caret and viewport update signals to CaretMoved, which repaints
 * only the old and new one-pixel mark columns. paintEvent draws the ticks, inverts the mark's
 * column and saves its x in m_nLastMark, so the next caret move knows which column to clear.
 */
#include "editors/CEditHeader.h"

#include "editors/CEditEx.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"

#include <QPainter>

CEditHeader::CEditHeader(QWidget *parent)
    : QWidget(parent)
    , m_font(MakeFont(QStringLiteral("ＭＳ ゴシック"), 8))
{
    setObjectName(QStringLiteral("8017"));
    setFont(m_font);
}

void CEditHeader::SetEditor(CEditEx *editor)
{
    m_editor = editor;
    // The mark follows the caret and the text under it; nothing is polled.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &CEditHeader::CaretMoved);
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int) { CaretMoved(); });
}

void CEditHeader::SetCharWidth(int width)
{
    // Kept at least 1, because the column counts divide by this value.
    m_nCharWidth = std::max(1, width);
    update();
}

int CEditHeader::TextOriginX() const
{
    return m_editor ? m_editor->viewport()->geometry().left() : 0;
}

int CEditHeader::GetVisibleColumns() const
{
    return (width() - TextOriginX()) / m_nCharWidth;
}

int CEditHeader::CaretMarkX() const
{
    if (!m_editor || !m_bCaretMark)
        return -1;
    // cursorRect is in viewport coordinates; adding the viewport's left edge turns it into ruler
    // coordinates, and a caret scrolled off to the left gives -1.
    const int x = m_editor->cursorRect().left() + TextOriginX();
    return x >= TextOriginX() ? x : -1;
}

void CEditHeader::CaretMoved()
{
    // A hidden ruler ignores caret moves; the next paint works out m_nLastMark again.
    if (!isVisible())
        return;
    const int x = CaretMarkX();
    if (x == m_nLastMark)
        return;
    // Only the two one-pixel columns are painted again.
    if (m_nLastMark >= 0)
        update(m_nLastMark, 0, 1, height());
    if (x >= 0)
        update(x, 0, 1, height());
}

void CEditHeader::paintEvent(QPaintEvent *event)
{
    COLORREF text = 0, back = 0xFFFFFF, mark = 0;
    if (m_editor)
        m_editor->GetColors(&text, &back, &mark);
    QPainter p(this);
    p.setClipRegion(event->region());
    p.fillRect(rect(), ColorRefToQColor(back));
    p.setFont(m_font);
    p.setPen(ColorRefToQColor(text));
    const int origin = TextOriginX();
    const int bottom = height() - 1;
    // Counts down from the last column that starts within the width. For example, a width of 205
    // with 20-pixel columns draws columns 10 down to 0, and column 10 is numbered at x = 200 plus
    // the origin.
    for (int i = width() / m_nCharWidth; i >= 0; --i) {
        const int x = i * m_nCharWidth + origin;
        if (i % 10 == 0) {
            p.drawLine(x, 1, x, bottom - 2);
            p.drawText(QPoint(x + 2, QFontMetrics(m_font).ascent() - 1), QString::number(i));
        } else {
            p.drawLine(x, bottom - (i % 10 == 5 ? 6 : 5), x, bottom - 2);
        }
    }
    p.drawLine(6, 9, width(), 9);
    m_nLastMark = CaretMarkX();
    if (m_nLastMark >= 0) {
        // XOR with white inverts the pixels underneath, so the mark shows against any background
        // colour.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(QRect(m_nLastMark, 0, 1, bottom), Qt::white);
    }
}
