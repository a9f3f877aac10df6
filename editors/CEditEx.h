#pragma once

#include "editors/CEditCore.h"
#include "store/FindPattern.h"

#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class CEditFileBox;
class CEditHeader;
class EditorLayout;
class LineCountThread;
class LinkScanThread;
class QMenu;
class QPainter;
class QTextLine;

// The text editor of text papers. Qt's text edit keeps the laid-out lines,
// the caret and the scrolling; the text itself, the selection, every edit
// and the undo list belong to CEditCore, and every change reaches the
// document from there. Positions are those of CEditCore (CR LF counts two);
// ToDocPos and FromDocPos are the only translation to the document's.
//
// The editor paints its marks over the text: the heading underline, line
// numbers, search-hit marks, [EOF], marker boxes and spans, space, tab and
// line-break marks, stray bytes, address and mail underlines and links to
// other papers.
class CEditEx : public QPlainTextEdit, public CEditCore, private CEditModel::View, private CEditModel::Store
{
    Q_OBJECT

public:
    // A character of the text that the document shows as another one.
    struct Substitute
    {
        int pos = 0;
        char16_t ch = 0;
    };

    // An address (bMail 0) or mail (1) link found by the last paint.
    struct URLRANGE
    {
        int nStart = 0;
        int nEnd = 0;
        int bMail = 0;
    };
    static constexpr int kMaxUrlRanges = 500;

    explicit CEditEx(CEditFrame *frame = nullptr, QWidget *parent = nullptr);
    ~CEditEx() override;

    // Display settings, applied by the frame from the box format.
    void SetEditFont(int size, const QString &face);
    // back receives the colour actually used.
    void SetColors(const COLORREF *text, COLORREF *back, const COLORREF *mark);
    void GetColors(COLORREF *text, COLORREF *back, COLORREF *mark) const;
    void ShowHeader(BOOL show);
    void SetShowLineNumbers(BOOL show);
    void SetSlimMargin(BOOL slim);
    void SetReturnMark(int style);
    void SetHighlightColor(COLORREF color) { m_crMarker = color; }
    void SetShowEof(BOOL show) { m_bShowEof = show; }
    void SetShowSpaces(BOOL show) { m_bShowSpaces = show; }
    void SetShowHalfSpaces(BOOL show) { m_bShowHalfSpaces = show; }
    void SetShowTabs(BOOL show) { m_bShowTabs = show; }
    void ComputeLeftMargin();
    void UpdateMargins(BOOL force) override;
    void GetMargins(int *left, int *top) const;
    int GetLineHeight() const { return m_nLineHeight; }
    int GetTabWidth() const { return m_nTabWidth; }
    // One column of the ruler: a quarter of "1234", whatever WideTab says.
    int GetColumnWidth() const { return m_nColumnWidth; }
    int GetReturnMarkWidth() const { return m_nReturnMarkWidth; }

    // Positions. Points are in the editor's own coordinates, margins
    // included; lines are visual lines.
    void LineColFromChar(int pos, int *line, int *col) const;
    int CharFromLineCol(int line, int col) const;
    BOOL GetSelLineCols(int *line1, int *col1, int *line2, int *col2) const;
    int LineFromPoint(int x, int y) const;
    int CharFromPoint(int x, int y, BOOL byHalfWidth = FALSE) const;
    void LineColFromPoint(QPoint point, int *line, int *col) const;
    QPoint PosFromChar(int pos) const;
    QPoint LineEndPoint(int line, BOOL afterMark) const;
    QPoint CharRightPoint(int pos) const;

    static int GetCharClass(QStringView text, int at);
    static BOOL IsRegexPattern(const QString &text);
    static BOOL IsUrlChar(QChar c);
    static BOOL IsMailChar(QChar c);

    // The one translation between this editor's positions and the
    // document's (where a CR LF is one block separator).
    int ToDocPos(int pos) const;
    int FromDocPos(int docPos) const;

    // The running search, drawn as marks beside the lines it hits: the
    // batch search's pattern as it compiled it (an empty one marks
    // nothing), limited to papers of the find date range with dateRange.
    void SetFindHighlight(const FindPattern &pattern, BOOL dateRange);
    const FindPattern &GetFindHighlight() const { return m_findHighlight; }

    const QList<URLRANGE> &GetUrlRanges() const { return m_urlRanges; }

    void Redraw() override;
    // A plain cover over the text while the frame restores a selection.
    void ShowCoverWindow(BOOL show);

    // Links to other papers (CEditExLinks.cpp). RescanLinks takes a copy
    // of the text and of the box's headings and scans them on a worker;
    // only this thread puts the ranges it hands back in place, and only
    // while the text is still the one it read. With Option EditLink off,
    // or for the new paper, the links go.
    void RescanLinks();
    void ClearLinks();
    bool IsLinkScanRunning() const;
    // Waits at most ms for a running scan to report (the frame's close,
    // tests); false when it is still running.
    bool WaitForLinkScan(int ms);
    // Opens the paper a link names, or offers the papers it names.
    void OpenLinkedPaper(const QString &linkText);

    // Commands of the window (CEditExCommands.cpp).
    // Scrolls by lines; an empty selection keeps the caret where it stands
    // on the screen.
    void OnScrollLines(int lines);
    void OnGoToLine();
    void OnReform();
    // The margin drag's timers: 1 scrolls down, -1 up, a line at a time.
    void OnTimer(int id);
    // The context menu at a global point.
    void ShowContextMenu(const QPoint &globalPos);

    // Files (CEditExDrop.cpp). The attachment strip beside the editor.
    void SetFileBox(CEditFileBox *box) { m_fileBox = box; }
    CEditFileBox *FileBox() const { return m_fileBox; }
    // Adds a "file://" line for each path, as one undo step each: not for a
    // path already linked (61356), the paper itself (61357) or a name that
    // cannot stand in a line, and none past 260 links (61358); then the
    // paper carries the attachment flag. Nothing on a write-protected paper.
    void LinkFiles(const QStringList &paths);
    // Above this many bytes a dropped text file is read only when the user
    // agrees.
    static constexpr qint64 kBigDropBytes = 4 * 1024 * 1024;

    CEditHeader *Header() const { return m_header; }

    // The input method's composition shown at the caret, not text yet, is
    // committed there once: by the input method where the editor has the
    // keyboard, else as the input method's own commit would put it; the
    // input method lets go of it, and afterwards none is shown. The
    // editor's commands do this before they run, a press, the context menu
    // and a drop in the editor before they act, files linked from the
    // attachment strip before they go in, and the frame before it shows
    // anything else in the editor.
    void CommitComposition();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

    BOOL IsEditorEnabled() const override { return isEnabled(); }
    void MarkerPairsChanged(int from, int to) override;
    void FocusEditor() override { setFocus(); }
    void StopLinkScan() override;

private:
    // CEditModel::View
    int VisualLineCount() const override;
    int VisualLineStart(int line) const override;
    int VisualLineFromChar(int pos) const override;
    int FirstVisibleLine() const override;
    void ScrollLines(int lines) override;
    void ScrollCaretIntoView() override;
    void TextReplaced(int start, int oldEnd, int newEnd) override;
    void TextReset() override;
    void SelectionChanged(bool scroll) override;

    // CEditModel::Store: the document shows the text. A CR LF is a block
    // separator there; the characters it shows as others are the
    // substitutes, which the painting of stray bytes reads.
    void ResetText(const QString &text) override;
    void ReplaceText(int start, int end, const QString &text) override;
    void KeepGlyphsOf(const QTextBlock &block);
    int DocPosOf(int pos) const;

    // One visual line as painted: where it is and what it holds.
    struct LineInfo
    {
        QTextBlock block;
        int lineInBlock = 0;
        int line = 0;      // visual line number
        int start = 0;     // first character
        int length = 0;    // characters without the line break
        bool hasBreak = false;
        int top = 0;       // in viewport coordinates
        int height = 0;
        // Its characters as the document shows them: a lone CR or LF as a
        // symbol, which no mark, link or space counts anyway.
        QString shown;
    };
    void ForEachVisibleLine(const std::function<void(const LineInfo &)> &visit) const;
    // count characters of a paragraph from offset, as the document shows them.
    void AppendBlockText(QString &text, const QTextBlock &block, int offset, int count) const;
    int XOfChar(const LineInfo &info, int pos) const;
    QTextLine TextLineOf(const LineInfo &info) const;

    void ScheduleLayout();
    void RecountFrom(int block);
    void PostponeLayout();
    void LayoutSlice();
    // Counts the lines of the runs of paragraphs (first and last of each)
    // on a worker.
    void StartLineCount(const std::vector<std::pair<int, int>> &blocks);
    void StopLineCount();
    void OnLinesCounted(int serial, int firstBlock, const QList<int> &lines);
    void OnLineCountEnded(int serial);
    void LayoutBlocks(QTextBlock from, int count) const;
    void ApplyTextOption();
    void MakeRoomForBreakMark();
    void ApplyViewportMargins();
    void UpdateMargin();
    void SyncSelectionFromCursor();

    void PaintMargin(QPainter &p, const QRect &clip);
    void PaintOverlays(QPainter &p, const QRegion &region);
    void PaintSpaceMarks(QPainter &p, const LineInfo &info, const QString &text);
    void PaintMarkers(QPainter &p, const LineInfo &info, const QString &text);
    // The marks of stray bytes (StrayBytes), each with its byte in hex.
    void PaintStrayBytes(QPainter &p, const LineInfo &info);
    // A link that runs on into the next line: its entry in m_urlRanges
    // (-1: the full list did not take it) and its kind.
    struct UrlCont
    {
        bool goesOn = false;
        int entry = -1;
        int bMail = 0;
    };
    QList<URLRANGE> FindUrls(const LineInfo &info, const QString &text, UrlCont &cont);
    void PaintUrls(QPainter &p, const LineInfo &info, const QList<URLRANGE> &urls);
    bool LineHasSearchHit(const LineInfo &info, bool searchDateOk) const;
    bool SearchDateOk() const;
    void NavigationKey(QKeyEvent *e);
    void ReportStatus();
    void ShowCaretAtSelectionStart();
    bool HandleCommandKey(QKeyEvent *e);
    bool IsCommandKey(const QKeyEvent *e) const;
    void RegisterWindowCommands();
    void StartSelectionDrag();
    int DocPosAt(const QPoint &viewportPoint) const;
    // A viewport point in the editor's own coordinates, margins included.
    QPoint EditorPoint(const QPoint &viewportPoint) const;
    // The link range of the paint (address or mail) or of the scan that
    // holds pos; false when none.
    bool UrlRangeAt(int pos, URLRANGE *range) const;
    bool LinkRangeAt(int pos, LINKRANGE *range) const;
    void OnLinksFound(int serial, const QList<LINKRANGE> &ranges);
    // A stopped scan is waited for at most this long when the editor goes.
    static constexpr int kLinkScanStopMs = 2000;
    void WaitForLinkScanEnd();
    static QCursor MarginCursor();

    // Every event of the editor's (the margin's, the keyboard's context
    // menu) and of its text's viewport comes here first: those that start
    // a road that moves the caret or the selection or reads it commit the
    // composition.
    void CommitBeforeCaretMoves(const QEvent *e);
    // The mouse in the left margin: whole lines selected, the view
    // scrolled while the pointer is above or below it.
    bool MarginMouseEvent(QMouseEvent *e);
    void MarginPress(const QPoint &point);
    void MarginMove(const QPoint &point);
    void MarginRelease();
    int LineIndexOrEnd(int line) const;
    void SelectWordAt(int pos);
    void UpdateViewportCursor(const QPoint &viewportPoint);

    // Drops (CEditExDrop.cpp).
    bool AcceptsDrop(const QDropEvent *e) const;
    Qt::DropAction DropEffect(const QDropEvent *e) const;
    // The border band of the view scrolls it while something is dragged
    // there: true when the point lies in it.
    bool DragScroll(const QPoint &viewportPoint);
    void ShowDropCaret(int pos);
    void DropFiles(const QStringList &paths, const QPoint &globalPos, int pos);
    void DropTextFile(const QString &path, const QPoint &globalPos, int pos);
    void DropOtherFile(const QStringList &paths, const QPoint &globalPos, int pos);
    // Inserts text at pos as one step and selects it; markers go when a
    // text paper's text before pos leaves a span open.
    void InsertDropped(int pos, QString text);
    int RunDropMenu(QMenu &menu, const QPoint &globalPos);

    // Metrics and settings
    QFont m_font;
    int m_nLineHeight = 0;
    int m_nTabWidth = 1;
    int m_nColumnWidth = 1;
    int m_nReturnMarkStyle = 0;
    int m_nReturnMarkWidth = 9;
    int m_nMinLeftMargin = 6;
    int m_nLeftMargin = 6;
    int m_nTopMargin = 10;
    BOOL m_bShowEof = 0;
    BOOL m_bShowLineNumbers = 0;
    BOOL m_bSlimMargin = 1;
    BOOL m_bShowSpaces = 0;
    BOOL m_bShowHalfSpaces = 0;
    BOOL m_bShowTabs = 0;
    COLORREF m_crText = 0x00FF00;
    COLORREF m_crBack = 0xFFFFFF;
    COLORREF m_crMark = 0x0000FF;
    COLORREF m_crMarker = 0xC080FF;

    QList<URLRANGE> m_urlRanges;
    FindPattern m_findHighlight;
    int m_bFindTime = 0;

    // Document bookkeeping
    EditorLayout *m_layout = nullptr;
    struct ShiftSubstitute
    {
        Substitute operator()(const Substitute &s, int delta) const { return {s.pos + delta, s.ch}; }
    };
    ShiftingList<Substitute, ShiftSubstitute> m_substitutes;
    bool m_applying = false;      // our own change of the document runs
    bool m_bRoomForBreakMark = false; // the lines keep room for the break mark (from the first text)
    bool m_syncingCursor = false; // our own change of the cursor runs
    int m_docLinesBefore = 0;     // the document's lines before the last change
    int m_glyphBlock = -1;        // the paragraph that keeps its glyphs
    bool m_layoutPending = false; // paragraphs without a line count are to be counted
    int m_layoutResumeBlock = 0;  // where gathering them goes on
    QTimer m_layoutQuiet;         // gathering waits until it runs out
    // The count running on its worker, the serial its counts must carry
    // and the first paragraph it was given.
    QPointer<LineCountThread> m_lineCount;
    int m_lineCountSerial = 0;
    int m_lineCountFirst = 0;

    // A drag of the selection
    bool m_pendingDrag = false;
    QPoint m_dragStart;
    bool m_bDragSource = false;
    int m_dropOnSelfPos = -1;
    // Something dragged over the editor: where it would go, and the band
    // scrolling that repeats while the pointer rests there.
    int m_dropCaretPos = -1;
    QPoint m_dragScrollPoint;
    QTimer m_dragScrollTimer;

    // A line selection dragged in the margin: the anchor line's first
    // character (x) and the next line's (y, -1 at the end of the text).
    bool m_bMouseDown = false;
    QPoint m_ptMouseDown;
    QTimer m_marginTimer;
    int m_marginDirection = 0;

    // The link scan running now, and the serial a result must carry.
    QPointer<LinkScanThread> m_linkScan;
    int m_linkSerial = 0;

    // The composition the input method shows at the caret; empty when none.
    QString m_composition;

    CEditHeader *m_header = nullptr;
    CEditFileBox *m_fileBox = nullptr;
    QPointer<QWidget> m_coverWnd;
};
