/*
 * Keeps a newest-first deque of replacement steps and a cursor, m_nPos, that counts the steps
 * already undone. Recording a step first discards the undone ones, so a new change ends the redo
 * chain. Each step holds the removed and inserted text and the selection before and after. Undo
 * and redo replay a step through the owning edit model's selection replacement. Pair steps are
 * undone, redone and trimmed two at a time, and every replay clears the model's modified flag.
 */
#include "editors/CUndo.h"

#include "editors/CEditModel.h"

CUndo::CUndo() = default;

CUndo::~CUndo()
{
    m_pEdit = nullptr;
}

void CUndo::SetOwner(CEditModel *edit)
{
    m_pEdit = edit;
}

void CUndo::BeginUndo()
{
    m_pEdit->GetSel(m_nSelStart, m_nSelEnd);
    m_nFirstLine = m_pEdit->GetFirstVisibleLine();
    m_strRemoved = m_pEdit->GetSelectedText();
    m_strInserted.clear();
}

void CUndo::SetRemovedRange(int start, int end, const QString &removed)
{
    m_nSelStart = start;
    m_nSelEnd = end;
    m_strRemoved = removed;
}

void CUndo::SetInsertedText(const QString &text)
{
    m_strInserted = text;
}

void CUndo::AddUndo(int kind)
{
    // Only a change the model has marked as modified is recorded; clearing the flag here means a
    // second AddUndo without a new change records nothing.
    if (!m_pEdit->GetModify())
        return;
    m_pEdit->SetModify(FALSE);
    // Example: with five steps and m_nPos 2, the two newest (already undone) steps go, and the new
    // step goes in front of the remaining three.
    m_list.erase(m_list.begin(), m_list.begin() + m_nPos);
    m_nPos = 0;

    UNDODATA step;
    step.strInserted = m_strInserted;
    step.strRemoved = m_strRemoved;
    step.nFirstLineBefore = m_nFirstLine;
    step.nSelStartBefore = m_nSelStart;
    step.nSelEndBefore = m_nSelEnd;
    step.nFirstLineAfter = m_pEdit->GetFirstVisibleLine();
    m_pEdit->GetSel(step.nSelStartAfter, step.nSelEndAfter);
    step.nKind = kind;
    if (kind == KindPair) {
        // A pair step closes a pair only when the newest step is an open first half; otherwise it
        // opens a new pair.
        const bool closesPair = !m_list.empty() && m_list.front().nKind == KindPair
                                && m_list.front().nPairHalf == 1;
        step.nPairHalf = closesPair ? 2 : 1;
    }
    m_list.push_front(std::move(step));
    while (int(m_list.size()) > kMaxSteps)
        DropOldest();
}

void CUndo::DropOldest()
{
    // A pair leaves the list as a whole, so no half is ever undone alone.
    const bool olderHalf = m_list.back().nPairHalf == 1;
    m_list.pop_back();
    if (olderHalf && !m_list.empty() && m_list.back().nPairHalf == 2)
        m_list.pop_back();
}

BOOL CUndo::CanUndo() const
{
    return m_nPos < int(m_list.size());
}

BOOL CUndo::CanRedo() const
{
    return m_nPos > 0;
}

void CUndo::UndoStep(const UNDODATA &step)
{
    // The inserted text starts where the old selection started, so that range is selected and
    // replaced by what was removed.
    m_pEdit->SetSel(step.nSelStartBefore, step.nSelStartBefore + int(step.strInserted.size()));
    m_pEdit->ScrollCaret();
    m_pEdit->ReplaceSel(step.strRemoved);
}

void CUndo::RedoStep(const UNDODATA &step)
{
    m_pEdit->SetSel(step.nSelStartBefore, step.nSelEndBefore);
    m_pEdit->ScrollCaret();
    m_pEdit->ReplaceSel(step.strInserted);
}

void CUndo::Undo()
{
    if (!CanUndo())
        return;
    const UNDODATA &step = m_list[std::size_t(m_nPos)];
    UndoStep(step);
    if (step.nKind == KindCaretToStart)
        m_pEdit->SetSel(step.nSelStartBefore, step.nSelStartBefore);
    ++m_nPos;
    if (step.nPairHalf == 2 && CanUndo() && m_list[std::size_t(m_nPos)].nPairHalf == 1) {
        UndoStep(m_list[std::size_t(m_nPos)]);
        ++m_nPos;
    }
    // The replacements are no pending change of the user's.
    m_pEdit->SetModify(FALSE);
}

void CUndo::Redo()
{
    if (!CanRedo())
        return;
    const UNDODATA &step = m_list[std::size_t(m_nPos - 1)];
    RedoStep(step);
    --m_nPos;
    if (step.nPairHalf == 1 && CanRedo() && m_list[std::size_t(m_nPos - 1)].nPairHalf == 2) {
        RedoStep(m_list[std::size_t(m_nPos - 1)]);
        --m_nPos;
    }
    m_pEdit->SetModify(FALSE);
}

void CUndo::ClearUndo()
{
    m_list.clear();
    m_nPos = 0;
    if (m_pEdit)
        m_pEdit->SetModify(FALSE);
}
