#include "editors/CEditModel.h"

#include <algorithm>

namespace {

bool isCrLfAt(const QString &text, int pos)
{
    return pos >= 0 && pos + 1 < text.size() && text[pos] == u'\r' && text[pos + 1] == u'\n';
}

} // namespace

CEditModel::CEditModel() = default;
CEditModel::~CEditModel() = default;

void CEditModel::SetView(View *view)
{
    m_view = view;
}

void CEditModel::SetWindowText(const QString &text)
{
    m_text = text;
    RebuildLineStarts();
    m_anchor = m_caret = 0;
    m_modified = FALSE;
    if (m_view)
        m_view->TextReset();
}

void CEditModel::GetSel(int &start, int &end) const
{
    start = std::min(m_anchor, m_caret);
    end = std::max(m_anchor, m_caret);
}

void CEditModel::SetSel(int anchor, int caret, BOOL scroll)
{
    if (caret < 0)
        caret = GetWindowTextLength();
    m_caret = NormalizePos(caret);
    m_anchor = anchor < 0 ? m_caret : NormalizePos(anchor);
    if (m_view)
        m_view->SelectionChanged(scroll);
}

void CEditModel::TakeSelection(int anchor, int caret)
{
    m_anchor = NormalizePos(anchor);
    m_caret = NormalizePos(caret);
}

QString CEditModel::GetSelectedText() const
{
    int start, end;
    GetSel(start, end);
    return m_text.mid(start, end - start);
}

void CEditModel::ReplaceSel(const QString &text)
{
    int start, end;
    GetSel(start, end);
    if (QStringView(m_text).sliced(start, end - start) == text) {
        // Nothing changes; the caret still moves behind the text.
        SetSel(end, end);
        return;
    }
    if (m_view) {
        // The view hears first, while the positions still describe the
        // text it shows. A CR before or an LF after the replaced stretch
        // goes with it, since the new text may pair it into a line break
        // or split one.
        const int from = start > 0 && m_text[start - 1] == u'\r' ? start - 1 : start;
        const int to = end < m_text.size() && m_text[end] == u'\n' ? end + 1 : end;
        m_view->TextReplaced(from, to, m_text.mid(from, start - from) + text + m_text.mid(end, to - end));
    }
    ReplaceRange(start, end, text);
    m_anchor = m_caret = NormalizePos(start + int(text.size()));
    m_modified = TRUE;
    if (m_view)
        m_view->SelectionChanged(true);
    OnTextChanged(start, end, start + int(text.size()));
}

void CEditModel::ReplaceRange(int start, int end, const QString &text)
{
    const int added = int(text.size());
    const int delta = added - (end - start);
    // Line breaks whose CR lies in [start - 1, end) are gone or may have
    // changed; the ones after shift. The new text, with one character on
    // either side, is scanned for the breaks it now holds.
    const auto first = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(), start + 1);
    const auto last = std::lower_bound(first, m_lineStarts.end(), end + 2);
    const qsizetype firstIndex = first - m_lineStarts.begin();
    const qsizetype removed = last - first;
    m_text.replace(start, end - start, text);
    m_lineStarts.remove(firstIndex, removed);
    for (qsizetype i = firstIndex; i < m_lineStarts.size(); ++i)
        m_lineStarts[i] += delta;
    QList<int> found;
    const int scanEnd = std::min<int>(start + added, int(m_text.size()) - 1);
    for (int pos = std::max(0, start - 1); pos < scanEnd; ++pos) {
        if (isCrLfAt(m_text, pos))
            found.append(pos + 2);
    }
    if (!found.isEmpty()) {
        const qsizetype at = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(), found.first())
                             - m_lineStarts.begin();
        m_lineStarts.insert(at, found.size(), 0);
        std::copy(found.begin(), found.end(), m_lineStarts.begin() + at);
    }
}

void CEditModel::RebuildLineStarts()
{
    m_lineStarts = {0};
    for (qsizetype pos = m_text.indexOf(QLatin1String("\r\n")); pos >= 0;
         pos = m_text.indexOf(QLatin1String("\r\n"), pos + 2))
        m_lineStarts.append(int(pos + 2));
}

int CEditModel::HardLineFromChar(int pos) const
{
    const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), pos);
    return std::max(0, int(it - m_lineStarts.begin()) - 1);
}

int CEditModel::HardLineEnd(int hardLine) const
{
    if (hardLine + 1 < m_lineStarts.size())
        return m_lineStarts[hardLine + 1] - 2;
    return GetWindowTextLength();
}

bool CEditModel::IsHardLineStart(int pos) const
{
    return std::binary_search(m_lineStarts.begin(), m_lineStarts.end(), pos);
}

int CEditModel::NormalizePos(int pos) const
{
    pos = std::clamp(pos, 0, GetWindowTextLength());
    if (pos > 0 && isCrLfAt(m_text, pos - 1))
        return pos - 1;
    return pos;
}

int CEditModel::GetLineCount() const
{
    return m_view ? m_view->VisualLineCount() : HardLineCount();
}

int CEditModel::LineIndex(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return -1;
    return m_view ? m_view->VisualLineStart(line) : m_lineStarts[line];
}

int CEditModel::LineFromChar(int pos) const
{
    pos = NormalizePos(pos);
    return m_view ? m_view->VisualLineFromChar(pos) : HardLineFromChar(pos);
}

int CEditModel::LineLength(int line) const
{
    const int start = LineIndex(line);
    if (start < 0)
        return 0;
    const int next = LineIndex(line + 1);
    if (next < 0)
        return GetWindowTextLength() - start;
    return IsHardLineStart(next) ? next - 2 - start : next - start;
}

bool CEditModel::LineHasBreak(int line) const
{
    const int next = LineIndex(line + 1);
    return next > 0 && IsHardLineStart(next);
}

QString CEditModel::GetLine(int line) const
{
    const int start = LineIndex(line);
    return start < 0 ? QString() : m_text.mid(start, LineLength(line));
}

int CEditModel::GetFirstVisibleLine() const
{
    return m_view ? m_view->FirstVisibleLine() : 0;
}

void CEditModel::LineScroll(int lines)
{
    if (m_view)
        m_view->ScrollLines(lines);
}

void CEditModel::ScrollCaret()
{
    if (m_view)
        m_view->ScrollCaretIntoView();
}
