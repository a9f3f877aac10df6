#pragma once

#include "common/WinTypes.h"
#include "editors/ShiftingList.h"
#include "editors/TextRope.h"

#include <QList>
#include <QString>


// The text side of the editor, as a multi-line edit control keeps it: the
// text with CR LF line breaks (two characters each), the selection, the
// modified flag and the visual lines. Every position is a character index
// of that text.
//
// The model keeps the text in a TextRope, whose copy is the text at one
// moment for a worker, and the starts of the hard lines beside it, moved
// locally by every edit. A window shows it in a Store of its own (its
// document), which hears of every change.
//
// A window attaches a View, which adds soft-wrapped visual lines and
// scrolling and hears of every change. Without one each hard line is one
// visual line and nothing scrolls, so the editing logic runs in tests
// without a window.
class CEditModel
{
public:
    class View
    {
    public:
        virtual ~View() = default;

        virtual int VisualLineCount() const = 0;
        // First character of a visual line; the line is in range.
        virtual int VisualLineStart(int line) const = 0;
        virtual int VisualLineFromChar(int pos) const = 0;
        virtual int FirstVisibleLine() const = 0;
        virtual void ScrollLines(int lines) = 0;
        virtual void ScrollCaretIntoView() = 0;

        // [start, oldEnd) of the text became [start, newEnd); called once
        // the model and its store changed.
        virtual void TextReplaced(int start, int oldEnd, int newEnd) = 0;
        virtual void TextReset() = 0;
        virtual void SelectionChanged(bool scroll) = 0;
    };

    // Where a window shows the text. Replace is called while the model's
    // text and line starts still describe the text before the change.
    class Store
    {
    public:
        virtual ~Store() = default;

        virtual void ResetText(const QString &text) = 0;
        // [start, end) becomes text.
        virtual void ReplaceText(int start, int end, const QString &text) = 0;
    };

    CEditModel();
    virtual ~CEditModel();
    CEditModel(const CEditModel &) = delete;
    CEditModel &operator=(const CEditModel &) = delete;

    void SetView(View *view);
    // A window's own copy of the text to show (nullptr: none). Set while
    // the text is empty.
    void SetStore(Store *store) { m_store = store; }

    // Text
    // The whole text, built when asked for: the editor's own work reads
    // ranges of it.
    QString GetWindowText() const { return m_text.toString(); }
    int GetWindowTextLength() const { return m_text.size(); }
    // The whole text as it is now, for a worker: it shares the text's
    // pieces and costs nothing however long the text is.
    TextRope GetTextSnapshot() const { return m_text; }
    // [start, end) of the text, clamped to it.
    QString GetTextRange(int start, int end) const;
    // The character at pos; a null character outside the text.
    QChar GetCharAt(int pos) const;
    // Replaces the whole text: caret to 0, modified flag cleared, and no
    // change notice (as setting a multi-line edit control's text sends none).
    void SetWindowText(const QString &text);

    // Selection: start <= end; the caret is the active end.
    void GetSel(int &start, int &end) const;
    int GetCaret() const { return m_caret; }
    int GetAnchor() const { return m_anchor; }
    bool HasSelection() const { return m_anchor != m_caret; }
    // anchor and caret as given; -1 as caret means the end of the text,
    // -1 as anchor no selection.
    void SetSel(int anchor, int caret, BOOL scroll = TRUE);
    QString GetSelectedText() const;
    // Replaces the selection, leaving the caret after the new text. Sets
    // the modified flag and sends the change notice when the text changed.
    void ReplaceSel(const QString &text);
    BOOL GetModify() const { return m_modified; }
    void SetModify(BOOL modified) { m_modified = modified; }

    // Visual lines
    int GetLineCount() const;
    // First character of a line; -1 for a line past the end.
    int LineIndex(int line) const;
    int LineFromChar(int pos) const;
    // Characters of a line without its line break.
    int LineLength(int line) const;
    // Whether the line ends in a CR LF (not a soft wrap, not the last line).
    bool LineHasBreak(int line) const;
    QString GetLine(int line) const;
    int GetFirstVisibleLine() const;
    void LineScroll(int lines);
    void ScrollCaret();

    // Hard lines: the paragraphs between CR LF pairs.
    int HardLineCount() const { return m_lineStarts.size(); }
    int HardLineStart(int hardLine) const { return m_lineStarts.at(hardLine); }
    int HardLineFromChar(int pos) const;
    // Where a hard line's text ends, before its CR LF.
    int HardLineEnd(int hardLine) const;
    bool IsHardLineStart(int pos) const;

    // A position inside a CR LF pair, or past the end, brought onto the
    // nearest place a caret can stand.
    int NormalizePos(int pos) const;

protected:
    // The text changed through ReplaceSel: [start, oldEnd) of the text
    // before became [start, newEnd).
    virtual void OnTextChanged(int start, int oldEnd, int newEnd) {}
    // The window moved the caret or the selection by itself.
    void TakeSelection(int anchor, int caret);

private:
    void ReplaceRange(int start, int end, const QString &text);
    void RebuildLineStarts(const QString &text);
    bool IsCrLfAt(int pos) const;

    TextRope m_text;
    Store *m_store = nullptr;
    ShiftingList<int, ShiftPosition> m_lineStarts;
    int m_anchor = 0;
    int m_caret = 0;
    BOOL m_modified = FALSE;
    View *m_view = nullptr;
};
