#pragma once

#include "common/WinTypes.h"

#include <QString>

#include <deque>

class CEditModel;

// The editor's own undo and redo list. Every change is made as a
// replacement of the selection and recorded as one step: BeginUndo (or
// SetRemovedRange), the replacement, SetInsertedText, AddUndo.
class CUndo
{
public:
    struct UNDODATA
    {
        QString strInserted;
        QString strRemoved;
        int nFirstLineBefore = 0;
        int nSelStartBefore = 0;
        int nSelEndBefore = 0;
        int nFirstLineAfter = 0;
        int nSelStartAfter = 0;
        int nSelEndAfter = 0;
        int nKind = 0;
        // For kind 2: 1 for the older half of a pair, 2 for the newer one,
        // so that a pair is undone, redone and dropped as one.
        int nPairHalf = 0;
    };

    enum Kind {
        KindPlain = 0,
        KindCaretToStart = 1, // on undo the caret goes to the start of the edit
        KindPair = 2,         // undone and redone together with its other half
    };
    static constexpr int kMaxSteps = 301;

    CUndo();
    virtual ~CUndo();
    CUndo(const CUndo &) = delete;
    CUndo &operator=(const CUndo &) = delete;

    void SetOwner(CEditModel *edit);

    void BeginUndo();
    void SetRemovedRange(int start, int end, const QString &removed);
    void SetInsertedText(const QString &text);
    void AddUndo(int kind);

    BOOL CanUndo() const;
    BOOL CanRedo() const;
    void Undo();
    void Redo();
    void ClearUndo();

    int GetUndoCount() const { return int(m_list.size()); }
    // Step i, newest first.
    const UNDODATA &GetUndoStep(int i) const { return m_list[std::size_t(i)]; }

private:
    void UndoStep(const UNDODATA &step);
    void RedoStep(const UNDODATA &step);
    void DropOldest();

    QString m_strRemoved;
    QString m_strInserted;
    CEditModel *m_pEdit = nullptr;
    int m_nFirstLine = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    std::deque<UNDODATA> m_list; // newest first
    int m_nPos = 0;              // steps undone; the next step to undo
};
