/*
 * Keeps the editor text in a TextRope with CR LF breaks, a list of hard-line starts updated at
 * each edit, and the selection as anchor and caret, all as character indexes. Edits flow through
 * ReplaceSel into ReplaceRange, which tells the store before the rope and line list change. After
 * that the caret moves, the view hears TextReplaced and SelectionChanged, and OnTextChanged runs
 * last. Line queries go to the attached View when there is one; otherwise hard lines stand in for
 * visual lines.
 */
#include "editors/CEditModel.h"

#include <algorithm>
#include <vector>

namespace {

// The line starts that the CR LF pairs of text give, offset by base.
std::vector<int> lineStartsIn(QStringView text, int base)
{
    // For "ab\r\ncd" with base 10, the pair at 2 gives the start 14.
    std::vector<int> starts;
    for (qsizetype pos = text.indexOf(QLatin1String("\r\n")); pos >= 0;
         pos = text.indexOf(QLatin1String("\r\n"), pos + 2))
        starts.push_back(base + int(pos) + 2);
    return starts;
}

} // namespace

CEditModel::CEditModel()
{
    // An empty text still has one hard line starting at 0, so the list is never empty.
    m_lineStarts.assign({0});
}

CEditModel::~CEditModel() = default;

void CEditModel::SetView(View *view)
{
    m_view = view;
}

QString CEditModel::GetTextRange(int start, int end) const
{
    // end is clamped to at least start, so a reversed or out-of-range pair yields an empty string.
    start = std::clamp(start, 0, GetWindowTextLength());
    end = std::clamp(end, start, GetWindowTextLength());
    return start == end ? QString() : m_text.mid(start, end - start);
}

QChar CEditModel::GetCharAt(int pos) const
{
    return pos >= 0 && pos < GetWindowTextLength() ? m_text.at(pos) : QChar();
}

bool CEditModel::IsCrLfAt(int pos) const
{
    return pos >= 0 && pos + 1 < GetWindowTextLength() && m_text.at(pos) == u'\r' && m_text.at(pos + 1) == u'\n';
}

void CEditModel::SetWindowText(const QString &text)
{
    RebuildLineStarts(text);
    m_text.assign(text);
    if (m_store)
        m_store->ResetText(text);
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
    // NormalizePos keeps both ends off the gap between a CR and its LF.
    m_caret = NormalizePos(caret);
    m_anchor = anchor < 0 ? m_caret : NormalizePos(anchor);
    if (m_view)
        m_view->SelectionChanged(scroll);
}

void CEditModel::TakeSelection(int anchor, int caret)
{
    // The view is not told, since the window already moved the caret itself.
    m_anchor = NormalizePos(anchor);
    m_caret = NormalizePos(caret);
}

QString CEditModel::GetSelectedText() const
{
    int start, end;
    GetSel(start, end);
    return GetTextRange(start, end);
}

void CEditModel::ReplaceSel(const QString &text)
{
    int start, end;
    GetSel(start, end);
    // An identical replacement leaves the text and modified flag alone and sends no change notice.
    if (end - start == text.size() && GetTextRange(start, end) == text) {
        // Nothing changes; the caret still moves behind the text.
        SetSel(end, end);
        return;
    }
    ReplaceRange(start, end, text);
    const int newEnd = start + int(text.size());
    // Inserting "\r" just before an existing "\n" would put newEnd between the pair; NormalizePos
    // moves the caret back before the CR.
    m_anchor = m_caret = NormalizePos(newEnd);
    m_modified = TRUE;
    if (m_view) {
        m_view->TextReplaced(start, end, newEnd);
        m_view->SelectionChanged(true);
    }
    // Runs after the view has updated, so overrides see a consistent model and view.
    OnTextChanged(start, end, newEnd);
}

void CEditModel::ReplaceRange(int start, int end, const QString &text)
{
    // A CR before or an LF after the stretch may pair with the new text into
    // a line break, or lose its partner: the new text is scanned with one
    // character on either side, read while they are still there.
    const QChar before = GetCharAt(start - 1);
    const QChar after = GetCharAt(end);
    if (m_store)
        m_store->ReplaceText(start, end, text);
    m_text.replace(start, end, text);

    // Line breaks whose CR lay in [start - 1, end) are gone or may have
    // changed; the later ones move along.
    const int first = m_lineStarts.partitionPoint([&](int s) { return s < start + 1; });
    const int last = m_lineStarts.partitionPoint([&](int s) { return s < end + 2; });
    QString window;
    window.reserve(text.size() + 2);
    const int windowStart = before.isNull() ? start : start - 1;
    if (!before.isNull())
        window += before;
    window += text;
    if (!after.isNull())
        window += after;
    // Worked case: inserting "\n" at 2 into "x\r" gives the window "\r\n" at 1, so first = last =
    // 1, and the start 3 is added with a shift of 1.
    m_lineStarts.replace(first, last, int(text.size()) - (end - start), lineStartsIn(window, windowStart));
}

void CEditModel::RebuildLineStarts(const QString &text)
{
    std::vector<int> starts = lineStartsIn(text, 0);
    // The first hard line always begins at 0; lineStartsIn finds only the starts after a break.
    starts.insert(starts.begin(), 0);
    m_lineStarts.assign(starts);
}

int CEditModel::HardLineFromChar(int pos) const
{
    const int after = m_lineStarts.partitionPoint([pos](int s) { return s <= pos; });
    return std::max(0, after - 1);
}

int CEditModel::HardLineEnd(int hardLine) const
{
    if (hardLine + 1 < HardLineCount())
        return m_lineStarts.at(hardLine + 1) - 2;
    return GetWindowTextLength();
}

bool CEditModel::IsHardLineStart(int pos) const
{
    const int i = m_lineStarts.partitionPoint([pos](int s) { return s < pos; });
    return i < HardLineCount() && m_lineStarts.at(i) == pos;
}

int CEditModel::NormalizePos(int pos) const
{
    pos = std::clamp(pos, 0, GetWindowTextLength());
    // In "a\r\nb", pos 2 (between CR and LF) becomes 1, while pos 3 stays.
    if (pos > 0 && IsCrLfAt(pos - 1))
        return pos - 1;
    return pos;
}

int CEditModel::GetLineCount() const
{
    return m_view ? m_view->VisualLineCount() : HardLineCount();
}

int CEditModel::LineIndex(int line) const
{
    // The range test uses the visual line count when a view is attached.
    if (line < 0 || line >= GetLineCount())
        return -1;
    return m_view ? m_view->VisualLineStart(line) : HardLineStart(line);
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
    // A following hard-line start means this line ends in CR LF, which is not counted. A soft wrap
    // has no break characters to subtract.
    return IsHardLineStart(next) ? next - 2 - start : next - start;
}

bool CEditModel::LineHasBreak(int line) const
{
    const int next = LineIndex(line + 1);
    // next > 0 excludes the -1 returned past the last line, which has no break.
    return next > 0 && IsHardLineStart(next);
}

QString CEditModel::GetLine(int line) const
{
    const int start = LineIndex(line);
    return start < 0 ? QString() : GetTextRange(start, start + LineLength(line));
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
