// The text editor's mouse: links, whole lines in the margin, dragging the
// selection, double clicks and the pointer's shape.

#include "editors/CEditEx.h"

#include "editors/CEditFrame.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// Words are read at most this far for a double click.
constexpr int kWordLineLimit = 500;

} // namespace

QCursor CEditEx::MarginCursor()
{
    // An arrow pointing up and to the right, its tip at (11, 1).
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPolygon arrow({{11, 1}, {11, 12}, {8, 9}, {6, 13}, {4, 12}, {6, 8}, {1, 8}});
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    return QCursor(picture, 11, 1);
}

QPoint CEditEx::EditorPoint(const QPoint &viewportPoint) const
{
    return viewportPoint + viewport()->geometry().topLeft();
}

bool CEditEx::UrlRangeAt(int pos, URLRANGE *range) const
{
    for (const URLRANGE &r : m_urlRanges) {
        if (r.nStart <= pos && pos < r.nEnd) {
            *range = r;
            return true;
        }
    }
    return false;
}

bool CEditEx::LinkRangeAt(int pos, LINKRANGE *range) const
{
    if (!GetFrame() || !GetFrame()->IsEditLink())
        return false;
    const QList<LINKRANGE> &ranges = GetLinkRanges();
    const auto found = std::upper_bound(ranges.begin(), ranges.end(), pos,
                                        [](int p, const LINKRANGE &r) { return p < r.nEnd; });
    if (found == ranges.end() || found->nStart > pos)
        return false;
    *range = *found;
    return true;
}

// ---------------------------------------------------------------- the view

void CEditEx::CommitBeforeCaretMoves(const QEvent *e)
{
    // A press in the text or in the line margin moves the caret or selects
    // lines, the context menu offers its items for the selection, a drop
    // changes the text and selects what it put in: the word being composed
    // goes in first, once, where it was composed, or its next Enter would
    // put it where the caret went, over the lines or the text selected. Qt's
    // own text control asks only commit() on a press, which fcitx5 ignores
    // and ibus with Mozc answers twice; the margin is not Qt's text at all.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        CommitComposition();
        break;
    default:
        break;
    }
}

bool CEditEx::viewportEvent(QEvent *e)
{
    CommitBeforeCaretMoves(e);
    return QPlainTextEdit::viewportEvent(e);
}

void CEditEx::mousePressEvent(QMouseEvent *e)
{
    const QPoint point = e->position().toPoint();
    const int pos = FromDocPos(DocPosAt(point));
    int s, end;
    GetSel(s, end);
    const bool onSelection = s != end && pos >= s && pos < end;
    if (e->button() == Qt::LeftButton) {
        // A click on a link outside the selection selects the whole link.
        const bool outsideSelection = s == end || pos < s || pos > end;
        URLRANGE url;
        LINKRANGE link;
        if (outsideSelection && UrlRangeAt(pos, &url)) {
            setFocus();
            SetSel(url.nStart, url.nEnd, FALSE);
            Redraw();
            return;
        }
        if (outsideSelection && LinkRangeAt(pos, &link)) {
            setFocus();
            SetSel(link.nStart, link.nEnd, FALSE);
            Redraw();
            return;
        }
        if (onSelection && CanEdit()) {
            m_pendingDrag = true;
            m_dragStart = point;
            setFocus();
            return;
        }
    } else if (e->button() == Qt::RightButton) {
        if (!onSelection)
            SetSel(pos, pos, FALSE);
        setFocus();
        return;
    } else if (e->button() == Qt::MiddleButton) {
        // No paste of the primary selection behind the undo list's back.
        e->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(e);
    Redraw();
    ReportStatus();
}

void CEditEx::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint point = e->position().toPoint();
    if (m_pendingDrag) {
        if ((point - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_pendingDrag = false;
            StartSelectionDrag();
        }
        return;
    }
    if (e->buttons() == Qt::NoButton) {
        UpdateViewportCursor(point);
        return;
    }
    QPlainTextEdit::mouseMoveEvent(e);
}

void CEditEx::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_pendingDrag) {
        // A plain click on the selection puts the caret there.
        m_pendingDrag = false;
        const int pos = FromDocPos(DocPosAt(e->position().toPoint()));
        SetSel(pos, pos, FALSE);
        return;
    }
    if (e->button() == Qt::MiddleButton) {
        e->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(e);
}

void CEditEx::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const int pos = FromDocPos(DocPosAt(e->position().toPoint()));
    URLRANGE url;
    if (UrlRangeAt(pos, &url)) {
        m_strLinkUnderCaret = GetTextRange(url.nStart, url.nEnd);
        m_bLinkUnderCaretIsMail = url.bMail;
        OpenUrlUnderCaret();
        return;
    }
    LINKRANGE link;
    if (LinkRangeAt(pos, &link)) {
        OpenLinkedPaper(GetTextRange(link.nStart, link.nEnd));
        return;
    }
    if (pos >= GetWindowTextLength())
        return;
    SelectWordAt(pos);
}

void CEditEx::SelectWordAt(int pos)
{
    const int line = LineFromChar(pos);
    const int lineStart = LineIndex(line);
    const int col = pos - lineStart;
    QString text = GetTextRange(lineStart, lineStart + std::min(LineLength(line), kWordLineLimit));
    if (text.isEmpty() || col >= text.size())
        return;
    // A word ends at a hard line end, and runs on over a soft wrap.
    if (line + 1 < GetLineCount()) {
        if (LineHasBreak(line))
            text += QStringLiteral("\n\n");
        else
            text += GetTextRange(LineIndex(line + 1), LineIndex(line + 1) + kWordLineLimit);
        text.truncate(kWordLineLimit);
    }
    const int kind = GetCharClass(text, col);
    int start = col, end = col + 1;
    while (end < text.size() && GetCharClass(text, end) == kind)
        ++end;
    while (start > 0 && GetCharClass(text, start - 1) == kind)
        --start;
    SetSel(lineStart + start, lineStart + end, FALSE);
    Redraw();
}

void CEditEx::UpdateViewportCursor(const QPoint &viewportPoint)
{
    const int pos = FromDocPos(DocPosAt(viewportPoint));
    int s, e;
    GetSel(s, e);
    Qt::CursorShape shape = Qt::IBeamCursor;
    URLRANGE url;
    LINKRANGE link;
    if (s != e && pos >= s && pos < e && CanEdit()) {
        shape = Qt::ArrowCursor;
    } else if (UrlRangeAt(pos, &url) || LinkRangeAt(pos, &link)) {
        // Only on the link's own line, not in the empty space below the text.
        const QPoint top = PosFromChar(pos) - viewport()->geometry().topLeft();
        if (viewportPoint.y() <= top.y() + m_nLineHeight)
            shape = Qt::PointingHandCursor;
    }
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void CEditEx::StartSelectionDrag()
{
    QString text = GetSelectedText();
    if (IsTextPaper())
        text = StripMarkers(text);
    // Text leaves as UTF-8 (text/plain), so every character arrives; the
    // marks of stray bytes go to this program's papers in the private
    // format.
    auto *drag = new QDrag(this);
    drag->setMimeData(MimeDataFor(text, FALSE));
    m_dropOnSelfPos = -1;
    m_bDragSource = true;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_bDragSource = false;
    if (m_dropOnSelfPos >= 0) {
        const int pos = m_dropOnSelfPos;
        m_dropOnSelfPos = -1;
        MoveSelectionTo(pos);
        return;
    }
    if (action == Qt::MoveAction) {
        RemoveMovedSelection();
        return;
    }
    if (action == Qt::IgnoreAction) {
        const int pos = FromDocPos(DocPosAt(m_dragStart));
        SetSel(pos, pos, FALSE);
    }
}

// ---------------------------------------------------------------- the margin

bool CEditEx::MarginMouseEvent(QMouseEvent *e)
{
    const QPoint point = e->position().toPoint();
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (e->button() != Qt::LeftButton || point.x() > m_nLeftMargin || point.y() < m_nTopMargin)
            return false;
        MarginPress(point);
        return true;
    case QEvent::MouseButtonDblClick:
        // A double click in the margin does nothing.
        return point.x() <= m_nLeftMargin;
    case QEvent::MouseMove:
        if (!m_bMouseDown)
            return false;
        MarginMove(point);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_bMouseDown)
            return false;
        MarginRelease();
        return true;
    default:
        return false;
    }
}

int CEditEx::LineIndexOrEnd(int line) const
{
    const int start = LineIndex(line);
    return start < 0 ? GetWindowTextLength() : start;
}

void CEditEx::MarginPress(const QPoint &point)
{
    setFocus();
    m_bMouseDown = true;
    const int line = LineFromPoint(m_nLeftMargin + 1, point.y());
    m_ptMouseDown = QPoint(LineIndex(line), LineIndexOrEnd(line + 1));
    SetSel(m_ptMouseDown.x(), m_ptMouseDown.y(), TRUE);
    Redraw();
}

void CEditEx::MarginMove(const QPoint &point)
{
    const QRect view = viewport()->geometry();
    if (point.y() > view.bottom() || point.y() < view.top()) {
        m_marginDirection = point.y() > view.bottom() ? 1 : -1;
        OnTimer(m_marginDirection);
        m_marginTimer.start();
        return;
    }
    m_marginTimer.stop();
    const int line = LineFromPoint(m_nLeftMargin + 1, point.y());
    if (line >= LineFromChar(m_ptMouseDown.x()))
        SetSel(m_ptMouseDown.x(), LineIndexOrEnd(line + 1), FALSE);
    else
        SetSel(LineIndex(line), m_ptMouseDown.y(), FALSE);
    Redraw();
}

void CEditEx::MarginRelease()
{
    m_bMouseDown = false;
    m_marginTimer.stop();
    ReportStatus();
}

void CEditEx::OnTimer(int id)
{
    if (id == 1) {
        LineScroll(1);
        const int line = GetFirstVisibleLine() + viewport()->height() / std::max(1, m_nLineHeight);
        SetSel(m_ptMouseDown.x(), LineIndexOrEnd(line), FALSE);
    } else if (id == -1) {
        LineScroll(-1);
        SetSel(LineIndex(GetFirstVisibleLine()), m_ptMouseDown.y(), FALSE);
    }
    Redraw();
}
