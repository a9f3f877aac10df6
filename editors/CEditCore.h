#pragma once

#include "common/CommandIds.h"
#include "editors/CEditModel.h"
#include "editors/CUndo.h"
#include "platform/gui/CommandTable.h"
#include "editors/ShiftingList.h"
#include "store/HeadingMatcher.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class CEditFrame;
class QMimeData;

// Highlighted spans are the text between these two characters.
inline constexpr char16_t kMarkerOpen = u'\uFF62';  // ｢
inline constexpr char16_t kMarkerClose = u'\uFF63'; // ｣

// The editor's private clipboard format: the text with its markers and its
// marks of stray bytes as UTF-16LE code units and one NUL unit.
inline constexpr char kVopaTextMime[] = "application/x-vopa-text";
// Beside it: the paper the text was taken from, whose stray bytes its marks
// are: the name of its code and its path, on two lines in UTF-8.
inline constexpr char kVopaTextSourceMime[] = "application/x-vopa-text-source";

// One highlighted span: the indexes of its ｢ and of the ｣ that closes it.
struct MARKERPAIR
{
    int nOpen = 0;
    int nClose = 0;
    friend bool operator==(const MARKERPAIR &, const MARKERPAIR &) = default;
};

struct ShiftMarkerPair
{
    MARKERPAIR operator()(const MARKERPAIR &p, int delta) const { return {p.nOpen + delta, p.nClose + delta}; }
};

// The byte strings that stand for ｢ and ｣ in a saved paper of that
// extension: "[[" and "]]" in .txt (result 2), the Shift-JIS bytes 0xA2 and
// 0xA3 in .html (1), nothing elsewhere (0).
int GetMarkerStrings(const QString &extension, QByteArray &open, QByteArray &close);

// The text editor without its window: the text and selection (CEditModel),
// the undo list (CUndo), the marker-pair table, and what typing, deleting,
// the clipboard and the editing commands do to them. The window (CEditEx)
// adds painting, keys, the mouse and the input method on top.
class CEditCore : public CEditModel, public CUndo
{
public:
    explicit CEditCore(CEditFrame *frame = nullptr);
    ~CEditCore() override;

    void SetFrame(CEditFrame *frame) { m_pFrame = frame; }
    CEditFrame *GetFrame() const { return m_pFrame; }

    // Text
    void SetText(const QString &text);
    // For the paper loader, which builds the pair table itself and clears
    // the undo list afterwards.
    void SetTextDirect(const QString &text, const QList<MARKERPAIR> &pairs);
    void GetText(QString &out) const { out = GetWindowText(); }
    BOOL GetSelText(QString &out) const;
    // The first line, at most 500 characters.
    void GetHeadingTitle(QString &out) const;
    // Selects the first line (without an extension equal to the open
    // paper's), scrolled into view.
    void SelectHeading();
    // Selects it the same way and replaces it, as one undo step.
    void SelectHeading(const QString &newHeading);
    void ResetTextLimit() {}
    BOOL SetReadOnlyFlag(BOOL readOnly);
    BOOL IsReadOnly() const { return m_bReadOnly; }
    void LoadEditOptions();
    BOOL IsTextPaper() const;

    // Marker pairs
    void RebuildMarkerPairs();
    static QList<MARKERPAIR> BuildMarkerPairs(QStringView text);
    QList<MARKERPAIR> GetMarkerPairs() const;
    MARKERPAIR GetMarkerPair(int i) const { return m_markerPairs.at(i); }
    int GetMarkerPairCount() const { return m_markerPairs.size(); }
    // 1: the text begins inside a span (its first marker is ｣); 2: it ends
    // inside one (its last marker is ｢); 3 both; 0 neither.
    static int ClassifyMarkers(QStringView text, int *count);
    static int FindFirstChar(QStringView text, QChar ch) { return int(text.indexOf(ch)); }
    static int FindLastChar(QStringView text, QChar ch) { return int(text.lastIndexOf(ch)); }
    // The pair whose ｢ or ｣ stands at pos; -1 when none.
    int FindPairOfMarker(int pos) const;
    // The first pair that closes at or after pos; -1 when none. Pairs are
    // in text order and never overlap, so only it can hold pos.
    int FindPairClosingFrom(int pos) const;
    static QString StripMarkers(QString text);
    // Removes the markers whose partners lie outside text: the first ｣
    // when it begins inside a span, the last ｢ when it ends inside one.
    // Returns what keeps the surrounding spans whole where the text is
    // taken away (｣, ｢, or nothing when two spans join); count, when given,
    // is the number of markers left.
    static QString SplitOffOpenMarkers(QString &text, int *count = nullptr);

    // Links to other papers, found by the link scan.
    const QList<LINKRANGE> &GetLinkRanges() const { return m_linkRanges; }
    void SetLinkRanges(const QList<LINKRANGE> &ranges) { m_linkRanges = ranges; }

    // Clipboard
    static QByteArray EncodePrivateText(QStringView text);
    static QString DecodePrivateText(const QByteArray &bytes);
    BOOL CopyToClipboard(QString &text, BOOL withPrivate);
    BOOL PasteFromClipboard(QString &out, BOOL allowPrivate);
    void DeleteSelection(BOOL toClipboard);
    // What the clipboard or a drag offers of text of this paper: plain text
    // with LF line ends, without the markers of a .txt paper where they go
    // in the private format, and with U+FFFD for each mark of a stray byte,
    // which other programs cannot write back; the private format (with the
    // paper's code and path) where markers (withPrivate) or marks go with
    // the text.
    QMimeData *MimeDataFor(const QString &text, BOOL withPrivate) const;
    // The text data from the clipboard or a drop brings into this paper in
    // place of [start, end): the private format's (without its markers
    // unless withMarkers), else the plain text with CR LF line ends; empty
    // when there is none. Its marks of stray bytes stay marks only where
    // the frame keeps them (CEditFrame::KeepsStrayMarks); every other lone
    // surrogate, and every NUL, becomes a character this paper's code holds
    // (CEditFrame::GetMarkStandIn), as it does in text from other programs
    // and files.
    QString OfferedText(const QMimeData *data, BOOL withMarkers, int start, int end) const;
    // Text from elsewhere as this paper takes it (PaperCharset::ForeignText,
    // which the capture station's saves follow too): each NUL as the
    // character the paper's code holds for a byte nothing reads, and so
    // each lone surrogate unless keepMarks.
    QString ForeignText(QString text, bool keepMarks = false) const;

    // Commands: the editor's own table, which its keys and its menu use.
    // A command its rule refuses beeps.
    CommandTable &Commands() { return m_commands; }
    const CommandTable &Commands() const { return m_commands; }
    BOOL IsCommandEnabled(unsigned id) const { return m_commands.IsEnabled(id); }
    // Runs a command of the editor; FALSE for an id it does not handle or
    // its rule refuses.
    BOOL OnCommand(unsigned id) { return m_commands.Run(id); }
    // Adds the editor's commands, with their rules, to table.
    void RegisterCommands(CommandTable &table);
    QString GetMarkerCommandText() const;
    // The commands' handlers: OnCommand runs them once their rules allow.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditClear();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnSelectHeading();
    void OnMarker();
    void OnInsertDate();
    void InsertSignature();
    // Moves of the caret (CEditCoreMoves.cpp).
    void OnGoToStart();
    void OnGoToEnd();
    // The caret to the start of a visual line; a line outside the text beeps.
    void GoToLine(int line);
    // To the next or previous word start on the caret's line and the one
    // after (before) it; a selection grows or shrinks at its end.
    void OnWordForward();
    void OnWordBack();
    // Opens m_strLinkUnderCaret: a web address through the desktop, else a
    // mail address through the mail program. FALSE (with a beep) for an
    // address the rules refuse.
    BOOL OpenUrlUnderCaret();

    // Keys: Backspace (8), Tab (9), line feed (10), Enter (13), Esc (27),
    // Ctrl+Backspace (0x7F), or a typed character.
    void OnChar(char32_t ch, BOOL shift);
    void OnKeyDelete();
    void TypeText(const QString &text);
    // An input method's result string, as one undo step.
    void CommitImeResult(const QString &text);

    // A drag of the selection dropped as a move at pos of this editor's
    // text (outside the selection).
    void MoveSelectionTo(int pos);
    // The selection was dragged away as a move to another program.
    void RemoveMovedSelection();

    // The address or mail link the context menu or a double click is about.
    QString m_strLinkUnderCaret;
    int m_bLinkUnderCaretIsMail = 0;

    // Set by the frame: the next change notice only clears it.
    int m_bIgnoreChange = 0;
    // Set by the frame when it opens a paper: the first change makes the
    // paper's backup copy.
    int m_bBackupPending = 0;

protected:
    void OnTextChanged(int start, int oldEnd, int newEnd) override;
    // Spans between these positions may look different after an edit.
    virtual void MarkerPairsChanged(int from, int to) {}

    virtual void Beep();
    // A keystroke that would change the write-protected paper: a beep, and
    // the frame says why.
    void RefuseWriteProtected();
    virtual BOOL IsEditorEnabled() const { return TRUE; }
    BOOL CanEdit() const { return !m_bReadOnly && IsEditorEnabled(); }
    virtual void Redraw() {}
    virtual void UpdateMargins(BOOL force) {}
    virtual void FocusEditor() {}
    virtual void StopLinkScan() {}
    bool IsLinkBoxMode() const;

    // One recorded replacement of [start, end) by text.
    void ReplaceRecorded(int start, int end, const QString &text, int kind);

    int m_bAutoIndent = 0;
    int m_bSelAll = 0;

private:
    using MarkerList = ShiftingList<int, ShiftPosition>;
    using PairList = ShiftingList<MARKERPAIR, ShiftMarkerPair>;

    void SelectHeadingLine(BOOL scroll);
    // Whether the marks of the private text of data stay marks in place of
    // [start, end) (CEditFrame::KeepsStrayMarks, by the paper it names).
    bool KeepsStrayMarksOf(const QMimeData *data, int start, int end, const QString &text) const;
    void IndexMarkers(QStringView text);
    // The pair the rule finds from pos on, by the marker positions.
    std::optional<MARKERPAIR> NextPairFrom(int pos) const;
    void UpdateMarkerIndex(int start, int oldEnd, int newEnd);
    void UpdateMarkerPairs(int start, int oldEnd, int newEnd);
    void RemovePair(int pairIndex, int caretAfter);
    void BlockIndent(BOOL outdent);
    void Backspace();
    void DeleteChars(int start, int end, int kind);
    void Enter(BOOL shift);
    // The range a Backspace before pos or a Delete at pos removes.
    QPair<int, int> CharRangeBefore(int pos) const;
    QPair<int, int> CharRangeAt(int pos) const;
    void MarkRange(int s, int e);
    QString LineForWords(int line) const;

    CEditFrame *m_pFrame = nullptr;
    CommandTable m_commands;
    // Every ｢ and every ｣ of the text, and the pairs they make, all moved
    // locally by each edit.
    MarkerList m_opens;
    MarkerList m_closes;
    PairList m_markerPairs;
    QList<LINKRANGE> m_linkRanges;
    int m_bReadOnly = 0;
};
