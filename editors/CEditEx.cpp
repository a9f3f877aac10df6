#include "editors/CEditEx.h"

#include "editors/CEditFrame.h"
#include "editors/CEditHeader.h"
#include "editors/EditorLayout.h"
#include "editors/LineCountThread.h"
#include "editors/ShownText.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/InputMethodCommit.h"
#include "platform/gui/TextMarks.h"
#include "store/codec/Cp932.h"
#include "store/codec/StrayBytes.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLayoutSliceMs = 12;
// Characters of paragraphs without a line count handed to one worker.
constexpr qint64 kCountBatch = 4 << 20;
// Paragraphs longer than this are read line by line when painted.
constexpr int kLongParagraph = 1 << 16;
// Quiet time after opening, an edit or a resize before the idle layout.
constexpr int kLayoutQuietMs = 400;

struct DocText
{
    QString shown;                     // CR LF as one block separator
    std::vector<CEditEx::Substitute> substitutes; // what the text holds where the document shows another character
};

DocText toDocText(QStringView text, int base)
{
    DocText doc;
    doc.shown = ShownText::Of(text, [&](qsizetype i, char16_t c) { doc.substitutes.push_back({base + int(i), c}); });
    return doc;
}

bool isAsciiAlnum(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber());
}

} // namespace

CEditEx::CEditEx(CEditFrame *frame, QWidget *parent)
    : QPlainTextEdit(parent)
    , CEditCore(frame)
{
    // Paragraphs are laid out by the editor's own layout (EditorLayout).
    auto *doc = new QTextDocument(this);
    m_layout = new EditorLayout(doc);
    doc->setDocumentLayout(m_layout);
    setDocument(doc);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCursorWidth(2);
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    setAcceptDrops(true);
    SetStore(this);
    SetView(this);
    m_layoutQuiet.setSingleShot(true);
    m_layoutQuiet.setInterval(kLayoutQuietMs);
    connect(&m_layoutQuiet, &QTimer::timeout, this, &CEditEx::LayoutSlice);

    // The document only ever changes through the model: every way Qt's own
    // editing could reach it (keys, input method, drops, the context menu,
    // the middle button, undo) is the editor's.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CEditEx::SyncSelectionFromCursor);
    connect(this, &QPlainTextEdit::selectionChanged, this, &CEditEx::SyncSelectionFromCursor);
    // The margin lies outside the scrolled viewport and follows it.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            UpdateMargin();
    });

    // The ruler above the text, shown with the box option Header.
    m_header = new CEditHeader(this);
    m_header->SetEditor(this);
    m_header->hide();
    // The pointer's shape follows what lies under it; over the margin it
    // is the line-selection arrow, made when the pointer first comes in.
    viewport()->setMouseTracking(true);
    m_marginTimer.setInterval(15);
    connect(&m_marginTimer, &QTimer::timeout, this, [this] { OnTimer(m_marginDirection); });
    m_dragScrollTimer.setInterval(50);
    connect(&m_dragScrollTimer, &QTimer::timeout, this, [this] {
        if (!DragScroll(m_dragScrollPoint))
            m_dragScrollTimer.stop();
    });
    RegisterWindowCommands();
    // A command acts on the text as the user sees it: a composition shown at
    // the caret goes in first, where it was typed.
    Commands().SetBeforeRun([this] { CommitComposition(); });

    LoadEditOptions();
    COLORREF back = m_crBack;
    SetColors(&m_crText, &back, &m_crMark);
    SetEditFont(14, QStringLiteral("ＭＳ ゴシック"));
}

CEditEx::~CEditEx()
{
    // A scan still running is asked to stop and given a moment; it goes by
    // itself once it has ended, and reports to no one.
    WaitForLinkScanEnd();
    StopLinkScan();
    SetView(nullptr);
    SetStore(nullptr);
}

// ---------------------------------------------------------------- positions

int CEditEx::ToDocPos(int pos) const
{
    pos = NormalizePos(pos);
    const int line = HardLineFromChar(pos);
    const QTextBlock block = document()->findBlockByNumber(line);
    if (!block.isValid())
        return std::max(0, document()->characterCount() - 1);
    return block.position() + std::min(pos - HardLineStart(line), block.length() - 1);
}

int CEditEx::FromDocPos(int docPos) const
{
    const QTextBlock block = document()->findBlock(docPos);
    if (!block.isValid() || block.blockNumber() >= HardLineCount())
        return GetWindowTextLength();
    const int line = block.blockNumber();
    return std::min(HardLineStart(line) + (docPos - block.position()), HardLineEnd(line));
}

void CEditEx::LineColFromChar(int pos, int *line, int *col) const
{
    pos = std::max(0, pos);
    *line = LineFromChar(pos);
    *col = pos - LineIndex(*line);
}

int CEditEx::CharFromLineCol(int line, int col) const
{
    return LineIndex(line) + col;
}

BOOL CEditEx::GetSelLineCols(int *line1, int *col1, int *line2, int *col2) const
{
    int s, e;
    GetSel(s, e);
    LineColFromChar(s, line1, col1);
    LineColFromChar(e, line2, col2);
    return TRUE;
}

int CEditEx::DocPosAt(const QPoint &viewportPoint) const
{
    return cursorForPosition(viewportPoint).position();
}

int CEditEx::LineFromPoint(int x, int y) const
{
    const QPoint origin = viewport()->geometry().topLeft();
    const int vy = std::min(y, height()) - origin.y();
    return LineFromChar(FromDocPos(DocPosAt(QPoint(std::max(0, x - origin.x()), vy))));
}

int CEditEx::CharFromPoint(int x, int y, BOOL) const
{
    const QPoint origin = viewport()->geometry().topLeft();
    if (x <= m_nLeftMargin)
        return LineIndex(LineFromPoint(x, y));
    return FromDocPos(DocPosAt(QPoint(x, y) - origin));
}

void CEditEx::LineColFromPoint(QPoint point, int *line, int *col) const
{
    LineColFromChar(std::max(0, CharFromPoint(point.x(), point.y())), line, col);
}

QPoint CEditEx::PosFromChar(int pos) const
{
    QTextCursor c(document());
    c.setPosition(ToDocPos(pos));
    return cursorRect(c).topLeft() + viewport()->geometry().topLeft();
}

QPoint CEditEx::LineEndPoint(int line, BOOL afterMark) const
{
    QPoint pt = PosFromChar(LineIndex(line) + LineLength(line));
    if (afterMark && LineHasBreak(line))
        pt.rx() += m_nReturnMarkWidth;
    return pt;
}

QPoint CEditEx::CharRightPoint(int pos) const
{
    const int line = LineFromChar(pos);
    if (pos + 1 >= LineIndex(line) + LineLength(line))
        return LineEndPoint(line, FALSE);
    return PosFromChar(pos + 1);
}

void CEditEx::GetMargins(int *left, int *top) const
{
    *left = m_nLeftMargin;
    *top = m_nTopMargin;
}

int CEditEx::GetCharClass(QStringView text, int at)
{
    return Cp932::charClass(text.sliced(at));
}

BOOL CEditEx::IsRegexPattern(const QString &text)
{
    static const QString special = QStringLiteral(".[]^-?+*(){}\\$|!");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); });
}

BOOL CEditEx::IsUrlChar(QChar c)
{
    static const QString extra = QStringLiteral("@.,|:;/^~*+-=&%$#?!_\uFF62\uFF63");
    return c != u'\0' && c != u' ' && (isAsciiAlnum(c) || extra.contains(c));
}

BOOL CEditEx::IsMailChar(QChar c)
{
    static const QString extra = QStringLiteral("@.;/^~*-&%$?!_\uFF62\uFF63");
    return c != u'\0' && c != u' ' && (isAsciiAlnum(c) || extra.contains(c));
}

// ---------------------------------------------------------------- the view of the model

void CEditEx::LayoutBlocks(QTextBlock block, int count) const
{
    // One size notice for the whole run, not one per block.
    bool linesCame = false;
    for (int i = 0; block.isValid() && i < count; block = block.next(), ++i)
        linesCame = m_layout->EnsureLaidOut(block) || linesCame;
    if (linesCame && !m_layout->signalsBlocked())
        emit m_layout->documentSizeChanged(m_layout->documentSize());
}

void CEditEx::ScheduleLayout()
{
    // Opening, a resize, another font or option: every paragraph without
    // a count at the present width is counted, from the first on.
    StopLineCount();
    m_layout->ForgetCountsIfWidthChanged();
    m_layout->TakeFirstUncounted();
    m_layoutPending = true;
    m_layoutResumeBlock = 0;
    m_layoutQuiet.start();
}

void CEditEx::RecountFrom(int block)
{
    // An edit left paragraphs without counts from block on; paragraphs
    // after it may have moved, so a count running now is taken no more.
    StopLineCount();
    m_layoutResumeBlock = m_layoutPending ? std::min(m_layoutResumeBlock, block) : block;
    m_layoutPending = true;
    m_layoutQuiet.start();
}

void CEditEx::LayoutSlice()
{
    // Once the user leaves the keyboard alone, the paragraphs whose line
    // count is not known yet are gathered here, a slice at a time, and
    // counted on a worker, so that visual line numbers come to count every
    // soft wrap; typing, opening and resizing never wait for it, and the
    // window's thread only takes the counts.
    if (!m_layoutPending || m_layoutQuiet.isActive() || m_lineCount)
        return;
    QElapsedTimer timer;
    timer.start();
    const int blocks = std::min(document()->blockCount(), HardLineCount());
    std::vector<std::pair<int, int>> runs; // first and last paragraph
    qint64 chars = 0;
    int number = m_layoutResumeBlock;
    QTextBlock block = document()->findBlockByNumber(number);
    for (int seen = 1; block.isValid() && number < blocks && chars < kCountBatch;
         block = block.next(), ++number, ++seen) {
        if (seen % 256 == 0 && timer.elapsed() >= kLayoutSliceMs)
            break;
        if (EditorLayout::HasLineCount(block))
            continue;
        if (!runs.empty() && runs.back().second + 1 == number)
            runs.back().second = number;
        else
            runs.emplace_back(number, number);
        chars += block.length();
    }
    m_layoutResumeBlock = number;
    if (!runs.empty()) {
        StartLineCount(runs);
        return;
    }
    if (block.isValid() && number < blocks) {
        QTimer::singleShot(0, this, &CEditEx::LayoutSlice);
        return;
    }
    m_layoutPending = false;
    Redraw();
}

void CEditEx::StartLineCount(const std::vector<std::pair<int, int>> &blocks)
{
    std::vector<LineCountThread::Run> runs;
    runs.reserve(blocks.size());
    for (const auto &[first, last] : blocks)
        runs.push_back({first, HardLineStart(first), HardLineEnd(last)});
    const int serial = ++m_lineCountSerial;
    auto *count = new LineCountThread(GetTextSnapshot(), std::move(runs), document()->defaultFont(),
                                      document()->defaultTextOption(), m_layout->LineWidth(),
                                      document()->documentMargin(), serial, this);
    connect(count, &LineCountThread::counted, this, &CEditEx::OnLinesCounted, Qt::QueuedConnection);
    connect(count, &QThread::finished, this, [this, serial] { OnLineCountEnded(serial); }, Qt::QueuedConnection);
    connect(count, &QThread::finished, count, &QObject::deleteLater);
    m_lineCountFirst = blocks.front().first;
    m_lineCount = count;
    count->start(QThread::LowPriority);
}

void CEditEx::StopLineCount()
{
    // Never waited for here: the worker stops within a few dozen lines and
    // goes by itself; what it counted for paragraphs not gathered again is
    // kept.
    ++m_lineCountSerial;
    if (!m_lineCount)
        return;
    m_lineCount->disconnect(this);
    m_lineCount->Cancel();
    m_lineCount = nullptr;
    m_layoutResumeBlock = std::min(m_layoutResumeBlock, m_lineCountFirst);
}

void CEditEx::OnLinesCounted(int serial, int firstBlock, const QList<int> &lines)
{
    // Paragraphs laid out here meanwhile (typed in, painted) keep their
    // own count; only a change of paragraphs stops the worker.
    if (serial != m_lineCountSerial)
        return;
    QTextBlock block = document()->findBlockByNumber(firstBlock);
    bool linesCame = false;
    for (qsizetype i = 0; i < lines.size() && block.isValid(); ++i, block = block.next())
        linesCame = EditorLayout::TakeLineCount(block, lines[i]) || linesCame;
    if (linesCame && !m_layout->signalsBlocked())
        emit m_layout->documentSizeChanged(m_layout->documentSize());
}

void CEditEx::OnLineCountEnded(int serial)
{
    if (serial != m_lineCountSerial)
        return;
    m_lineCount = nullptr;
    LayoutSlice();
}

void CEditEx::PostponeLayout()
{
    // Gathering waits while the keys come; a count on the worker goes on.
    if (m_layoutPending && !m_lineCount)
        m_layoutQuiet.start();
}

// Visual lines are the document's lines as laid out so far: a paragraph not
// laid out yet counts as one line. Each query lays out the paragraph it
// reads, never the whole text.
int CEditEx::VisualLineCount() const
{
    return document()->lineCount();
}

int CEditEx::VisualLineStart(int line) const
{
    const QTextBlock block = document()->findBlockByLineNumber(line);
    LayoutBlocks(block, 1);
    const int inBlock = line - block.firstLineNumber();
    const QTextLine textLine = block.layout()->lineAt(inBlock);
    return HardLineStart(block.blockNumber()) + (textLine.isValid() ? textLine.textStart() : 0);
}

int CEditEx::VisualLineFromChar(int pos) const
{
    const int hardLine = HardLineFromChar(pos);
    const QTextBlock block = document()->findBlockByNumber(hardLine);
    LayoutBlocks(block, 1);
    const QTextLayout *layout = block.layout();
    const QTextLine textLine = layout->lineForTextPosition(pos - HardLineStart(hardLine));
    const int inBlock = textLine.isValid() ? textLine.lineNumber() : std::max(0, layout->lineCount() - 1);
    return block.firstLineNumber() + inBlock;
}

int CEditEx::FirstVisibleLine() const
{
    const QTextBlock block = firstVisibleBlock();
    const qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (top + line.y() + line.height() > 0.5)
            return block.firstLineNumber() + i;
    }
    return block.firstLineNumber();
}

void CEditEx::ScrollLines(int lines)
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines);
}

void CEditEx::ScrollCaretIntoView()
{
    ensureCursorVisible();
}

// ---------------------------------------------------------------- the document that shows the text

int CEditEx::DocPosOf(int pos) const
{
    // pos is no LF of a CR LF; the CR stands where the block separator is.
    const int line = HardLineFromChar(pos);
    return document()->findBlockByNumber(line).position() + pos - HardLineStart(line);
}

void CEditEx::ResetText(const QString &text)
{
    if (!text.isEmpty())
        MakeRoomForBreakMark();
    m_glyphBlock = -1;
    DocText doc = toDocText(text, 0);
    m_substitutes.assign(doc.substitutes);
    m_applying = true;
    setPlainText(doc.shown);
    m_applying = false;
}

void CEditEx::ReplaceText(int start, int end, const QString &text)
{
    if (!text.isEmpty())
        MakeRoomForBreakMark();
    // A CR before or an LF after the replaced stretch goes with it, since
    // the new text may pair it into a line break or split one.
    const int from = GetCharAt(start - 1) == u'\r' ? start - 1 : start;
    const int to = GetCharAt(end) == u'\n' ? end + 1 : end;
    const QString stretch = GetTextRange(from, start) + text + GetTextRange(end, to);
    DocText doc = toDocText(stretch, from);
    const int docFrom = DocPosOf(from), docTo = DocPosOf(to);
    m_docLinesBefore = document()->lineCount();
    KeepGlyphsOf(document()->findBlock(docFrom));
    m_applying = true;
    QTextCursor c(document());
    c.setPosition(docFrom);
    c.setPosition(docTo, QTextCursor::KeepAnchor);
    c.insertText(doc.shown);
    m_applying = false;
    if (const int uncounted = m_layout->TakeFirstUncounted(); uncounted >= 0)
        RecountFrom(uncounted);
    const int first = m_substitutes.partitionPoint([from](const Substitute &s) { return s.pos < from; });
    const int last = m_substitutes.partitionPoint([to](const Substitute &s) { return s.pos < to; });
    if (first != last || !doc.substitutes.empty() || last < m_substitutes.size())
        m_substitutes.replace(first, last, int(stretch.size()) - (to - from), doc.substitutes);
}

void CEditEx::KeepGlyphsOf(const QTextBlock &block)
{
    // The paragraph being typed in keeps its shaped glyphs between its
    // layout, its paint and the marks painted over it, instead of having
    // them shaped afresh for each; the paragraph typed in before lets them
    // go again at its next paint.
    if (block.blockNumber() == m_glyphBlock)
        return;
    const QTextBlock before = document()->findBlockByNumber(m_glyphBlock);
    if (before.isValid())
        before.layout()->setCacheEnabled(false);
    block.layout()->setCacheEnabled(true);
    m_glyphBlock = block.blockNumber();
}

void CEditEx::TextReplaced(int, int, int)
{
    // The document repaints the lines it changed; the margin's numbers and
    // search marks move when lines come or go or the text changes.
    if (document()->lineCount() != m_docLinesBefore || !m_findHighlight.IsEmpty())
        UpdateMargin();
    PostponeLayout();
}

void CEditEx::MarkerPairsChanged(int from, int to)
{
    // Only the lines between from and to look different, and of those
    // only the visible ones are painted again.
    const QTextBlock first = document()->findBlockByNumber(HardLineFromChar(from));
    const QTextBlock last = document()->findBlockByNumber(HardLineFromChar(to));
    const QTextBlock top = firstVisibleBlock();
    const QTextBlock from_ = first.blockNumber() < top.blockNumber() ? top : first;
    if (!from_.isValid() || !last.isValid() || last.blockNumber() < from_.blockNumber())
        return;
    const QRectF a = blockBoundingGeometry(from_).translated(contentOffset());
    if (a.top() > viewport()->height())
        return;
    const QRectF b = blockBoundingGeometry(last).translated(contentOffset());
    const qreal bottom = last.blockNumber() - from_.blockNumber() > 200 ? viewport()->height() : b.bottom();
    viewport()->update(QRect(0, int(a.top()), viewport()->width(), int(std::ceil(bottom - a.top())) + 1));
}

void CEditEx::TextReset()
{
    m_urlRanges.clear();
    ScheduleLayout();
    Redraw();
}

void CEditEx::SelectionChanged(bool scroll)
{
    QTextCursor c(document());
    c.setPosition(ToDocPos(GetAnchor()));
    c.setPosition(ToDocPos(GetCaret()), QTextCursor::KeepAnchor);
    const int value = verticalScrollBar()->value();
    m_syncingCursor = true;
    setTextCursor(c);
    m_syncingCursor = false;
    if (!scroll)
        verticalScrollBar()->setValue(value);
}

void CEditEx::SyncSelectionFromCursor()
{
    if (m_applying || m_syncingCursor)
        return;
    const QTextCursor c = textCursor();
    TakeSelection(FromDocPos(c.anchor()), FromDocPos(c.position()));
}

// ---------------------------------------------------------------- display settings

void CEditEx::ApplyTextOption()
{
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(m_nTabWidth);
    // Room at the right for the line-break mark after a full line. Its
    // width may come from a fallback face (the mark is missing from many
    // Japanese faces), which an editor that has held no text yet need not
    // load: the room comes with the first text.
    if (m_bRoomForBreakMark)
        option.setFlags(option.flags() | QTextOption::AddSpaceForLineAndParagraphSeparators);
    document()->setDefaultTextOption(option);
    ScheduleLayout();
}

void CEditEx::MakeRoomForBreakMark()
{
    if (m_bRoomForBreakMark)
        return;
    m_bRoomForBreakMark = true;
    ApplyTextOption();
}

void CEditEx::SetEditFont(int size, const QString &face)
{
    m_font = MakeFont(face, size);
    setFont(m_font);
    const QFontMetrics fm(m_font);
    const int width1234 = fm.horizontalAdvance(QStringLiteral("1234"));
    m_nColumnWidth = width1234 / 4;
    m_nTabWidth = width1234;
    if (__GetProfileInt(QStringLiteral("Option"), QStringLiteral("WideTab"), 0))
        m_nTabWidth *= 2;
    // The height of a laid-out line, so that marks fit the lines exactly.
    QTextLayout probe(QStringLiteral("1234"), m_font);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLeadingIncluded(true);
    probe.endLayout();
    m_nLineHeight = std::max(1, int(std::lround(line.height())));
    m_header->SetCharWidth(m_nColumnWidth);
    ApplyTextOption();
    UpdateMargins(TRUE);
}

void CEditEx::SetColors(const COLORREF *text, COLORREF *back, const COLORREF *mark)
{
    // Every colour is shown as it is; the caller's background stays valid.
    m_crText = *text;
    m_crBack = *back;
    m_crMark = *mark;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorRefToQColor(m_crBack));
    pal.setColor(QPalette::Window, ColorRefToQColor(m_crBack));
    pal.setColor(QPalette::Text, ColorRefToQColor(m_crText));
    setPalette(pal);
    Redraw();
}

void CEditEx::GetColors(COLORREF *text, COLORREF *back, COLORREF *mark) const
{
    *text = m_crText;
    *back = m_crBack;
    *mark = m_crMark;
}

void CEditEx::ShowHeader(BOOL show)
{
    m_nTopMargin = show ? CEditHeader::kHeight : 0;
    m_header->setVisible(show);
    m_header->setGeometry(0, 0, width(), CEditHeader::kHeight);
}

void CEditEx::SetShowLineNumbers(BOOL show)
{
    m_bShowLineNumbers = show;
    ComputeLeftMargin();
}

void CEditEx::SetSlimMargin(BOOL slim)
{
    m_bSlimMargin = slim;
    ComputeLeftMargin();
}

void CEditEx::SetReturnMark(int style)
{
    m_nReturnMarkStyle = std::max(0, style);
    m_nReturnMarkWidth = m_nReturnMarkStyle == 3 ? 12 : 9;
}

void CEditEx::ComputeLeftMargin()
{
    m_nLeftMargin = m_bSlimMargin ? 6 : 14;
    if (!m_bShowLineNumbers)
        return;
    // The hard line count: counting visual lines would lay out the whole
    // paper.
    const int n = HardLineCount() - 1;
    if (n >= 10000)
        m_nLeftMargin += (m_nTabWidth / 4) * int(QString::number(n).size());
    else
        m_nLeftMargin += m_nTabWidth;
}

void CEditEx::UpdateMargins(BOOL force)
{
    const int before = m_nLeftMargin;
    ComputeLeftMargin();
    if (!force && before == m_nLeftMargin)
        return;
    ApplyViewportMargins();
}

void CEditEx::ApplyViewportMargins()
{
    // The text starts one pixel right of the left margin and below the
    // ruler; 5 pixels stay free at the right.
    setViewportMargins(m_nLeftMargin + 1, m_nTopMargin, 5, 0);
    update();
}

void CEditEx::Redraw()
{
    viewport()->update();
    UpdateMargin();
}

void CEditEx::UpdateMargin()
{
    update(0, 0, m_nLeftMargin + 1, height());
}

void CEditEx::ShowCoverWindow(BOOL show)
{
    if (!m_coverWnd) {
        m_coverWnd = new QWidget(this);
        m_coverWnd->setAutoFillBackground(true);
    }
    if (!show) {
        m_coverWnd->hide();
        return;
    }
    QPalette pal = m_coverWnd->palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(m_crBack));
    m_coverWnd->setPalette(pal);
    m_coverWnd->setGeometry(rect());
    m_coverWnd->raise();
    m_coverWnd->show();
}

// ---------------------------------------------------------------- events

void CEditEx::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    m_header->setGeometry(0, 0, width(), CEditHeader::kHeight);
    ScheduleLayout();
    if (CEditFrame *frame = GetFrame())
        frame->ShowStatusParts();
}

void CEditEx::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        ScheduleLayout();
}

void CEditEx::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    ReportStatus();
}

void CEditEx::ReportStatus()
{
    // The caret's line and column in the status bar, and its parts for the
    // view mode.
    if (CEditFrame *frame = GetFrame()) {
        frame->UpdateStatusInfo(1);
        frame->ShowStatusParts();
    }
}

static unsigned commandForKey(const CommandTable &commands, const QKeyEvent *e)
{
    const auto mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    return commands.CommandOfKey(QKeySequence(QKeyCombination(mods, Qt::Key(e->key()))));
}

bool CEditEx::IsCommandKey(const QKeyEvent *e) const
{
    return commandForKey(Commands(), e) != 0;
}

bool CEditEx::HandleCommandKey(QKeyEvent *e)
{
    const unsigned id = commandForKey(Commands(), e);
    if (id == 0)
        return false;
    OnCommand(id);
    return true;
}

bool CEditEx::event(QEvent *e)
{
    CommitBeforeCaretMoves(e);
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // The editor's own keys win over the frame's shortcuts while it
        // has the focus.
        if (IsCommandKey(static_cast<QKeyEvent *>(e))) {
            e->accept();
            return true;
        }
        break;
    case QEvent::Paint: {
        QPainter p(this);
        PaintMargin(p, static_cast<QPaintEvent *>(e)->rect());
        return true;
    }
    case QEvent::Enter:
        if (!testAttribute(Qt::WA_SetCursor))
            setCursor(MarginCursor());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // The margin lies outside the scrolled view: its clicks come here.
        if (MarginMouseEvent(static_cast<QMouseEvent *>(e)))
            return true;
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(e);
}

void CEditEx::NavigationKey(QKeyEvent *e)
{
    int s, end;
    GetSel(s, end);
    const int length = GetWindowTextLength();
    // The end lies on the last line: in the last paragraph, on its last line.
    const bool onLastLine = HardLineFromChar(end) == HardLineCount() - 1 && LineFromChar(end) == LineFromChar(length);
    const bool extendToEnd = e->key() == Qt::Key_Down && (e->modifiers() & Qt::ShiftModifier) && end != length
                             && onLastLine;
    QPlainTextEdit::keyPressEvent(e);
    if (extendToEnd)
        SetSel(s, length, TRUE);
    Redraw();
    ReportStatus();
}

void CEditEx::keyPressEvent(QKeyEvent *e)
{
    if (HandleCommandKey(e))
        return;
    const auto mods = e->modifiers();
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        NavigationKey(e);
        return;
    case Qt::Key_Delete:
        OnKeyDelete();
        return;
    case Qt::Key_Backspace:
        OnChar((mods & Qt::ControlModifier) ? 0x7F : 8, FALSE);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Ctrl+Tab and the like belong to the frame (the switch between the
        // list and the paper): the editor leaves them alone.
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            e->ignore();
            return;
        }
        OnChar(9, e->key() == Qt::Key_Backtab);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnChar((mods & Qt::ControlModifier) ? 10 : 13, (mods & Qt::ShiftModifier) != 0);
        return;
    default:
        break;
    }
    const QString text = e->text();
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
    if (printable && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        TypeText(text);
        return;
    }
    e->ignore();
}

void CEditEx::inputMethodEvent(QInputMethodEvent *e)
{
    // The composition is only shown: the text and the selection change when
    // it is committed, and then as one undo step that replaces the
    // selection. While it is shown, the document's cursor leaves the
    // selection (Qt would delete it) and stands at its start.
    const QString commit = e->commitString();
    const QString preedit = e->preeditString();
    m_composition = preedit;
    if (HasSelection() && (!preedit.isEmpty() || !commit.isEmpty()))
        ShowCaretAtSelectionStart();
    if (!commit.isEmpty())
        CommitImeResult(commit);
    QInputMethodEvent shown(preedit, e->attributes());
    m_syncingCursor = true;
    QPlainTextEdit::inputMethodEvent(&shown);
    m_syncingCursor = false;
    // A composition cancelled: the selection shows again as it was.
    if (preedit.isEmpty() && commit.isEmpty())
        SelectionChanged(false);
    e->accept();
}

QVariant CEditEx::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Qt's plain editor answers in its viewport's co-ordinates, the input
    // method reads the editor's: the ruler and the left margin move the
    // viewport, and the candidate list would open over the word composed
    // instead of below it.
    const QVariant value = QPlainTextEdit::inputMethodQuery(query);
    const QPoint viewportAt = viewport()->geometry().topLeft();
    switch (value.typeId()) {
    case QMetaType::QRect:
        return value.toRect().translated(viewportAt);
    case QMetaType::QRectF:
        return value.toRectF().translated(viewportAt);
    case QMetaType::QPoint:
        return value.toPoint() + viewportAt;
    case QMetaType::QPointF:
        return value.toPointF() + viewportAt;
    default:
        return value;
    }
}

void CEditEx::CommitComposition()
{
    if (m_composition.isEmpty())
        return;
    const QString shown = m_composition;
    // With the keyboard here, the input method commits the word itself:
    // left to it, it would commit it again with its next Enter, into
    // whatever has the keyboard then.
    const bool withKeyboard = QGuiApplication::focusObject() == this;
    if (withKeyboard && InputMethodCommit::CommitAtKeyboard())
        return;
    // No input method gave it back (none runs, it has let go of it, or it
    // sends it later): the word goes in as it was shown, and a commit of the
    // same word that comes after it is put in nowhere.
    QInputMethodEvent commit;
    commit.setCommitString(shown);
    inputMethodEvent(&commit);
    if (withKeyboard)
        InputMethodCommit::ExpectLateCopy(shown);
}

void CEditEx::ShowCaretAtSelectionStart()
{
    int s, end;
    GetSel(s, end);
    QTextCursor c(document());
    c.setPosition(ToDocPos(s));
    m_syncingCursor = true;
    setTextCursor(c);
    m_syncingCursor = false;
}

// ---------------------------------------------------------------- Qt's own editing

QMimeData *CEditEx::createMimeDataFromSelection() const
{
    QString text = GetSelectedText();
    if (IsTextPaper())
        text = StripMarkers(text);
    return MimeDataFor(text, FALSE);
}

bool CEditEx::canInsertFromMimeData(const QMimeData *) const
{
    return false;
}

void CEditEx::insertFromMimeData(const QMimeData *)
{
    // Every insertion goes through the editor's own paste and drop.
}

// ---------------------------------------------------------------- painting

void CEditEx::ForEachVisibleLine(const std::function<void(const LineInfo &)> &visit) const
{
    QTextBlock block = firstVisibleBlock();
    if (!block.isValid())
        return;
    const int viewHeight = viewport()->height();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    // The block above the view too: links and spans that run into the
    // first visible line are known from it.
    if (QTextBlock above = block.previous(); above.isValid()) {
        top -= blockBoundingRect(above).height();
        block = above;
    }
    const int blockCount = HardLineCount();
    for (; block.isValid() && top < viewHeight; block = block.next()) {
        const qreal blockHeight = blockBoundingRect(block).height(); // lays the block out
        const int hardLine = block.blockNumber();
        if (hardLine >= blockCount)
            break;
        const int hardStart = HardLineStart(hardLine);
        const int hardEnd = HardLineEnd(hardLine);
        const QTextLayout *layout = block.layout();
        const int firstLine = block.firstLineNumber();
        // The paragraph's text as shown, once; of a very long paragraph only
        // the lines in view.
        const bool longBlock = block.length() > kLongParagraph;
        const QString blockText = longBlock ? QString() : block.text();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            LineInfo info;
            info.block = block;
            info.lineInBlock = i;
            info.line = firstLine + i;
            info.start = std::min(hardStart + line.textStart(), hardEnd);
            info.length = std::clamp(line.textLength(), 0, hardEnd - info.start);
            const int offset = info.start - hardStart;
            if (longBlock)
                AppendBlockText(info.shown, block, offset, info.length);
            else
                info.shown = blockText.mid(offset, info.length);
            info.hasBreak = i == layout->lineCount() - 1 && hardLine + 1 < blockCount;
            info.top = int(std::lround(top + line.y()));
            info.height = int(std::lround(line.height()));
            visit(info);
        }
        top += blockHeight;
    }
}

void CEditEx::AppendBlockText(QString &text, const QTextBlock &block, int offset, int count) const
{
    // A few characters of a long line one by one, rather than a copy of
    // the whole line.
    if (count * 8 < block.length()) {
        for (int k = 0; k < count; ++k)
            text += document()->characterAt(block.position() + offset + k);
        return;
    }
    text += QStringView(block.text()).mid(offset, count);
}

QTextLine CEditEx::TextLineOf(const LineInfo &info) const
{
    return info.block.layout()->lineAt(info.lineInBlock);
}

int CEditEx::XOfChar(const LineInfo &info, int pos) const
{
    const int inBlock = pos - HardLineStart(info.block.blockNumber());
    return int(std::lround(TextLineOf(info).cursorToX(inBlock) + contentOffset().x()));
}

bool CEditEx::SearchDateOk() const
{
    if (m_findHighlight.IsEmpty() || !m_bFindTime)
        return true;
    QDate date;
    if (!GetFrame() || !GetFrame()->GetOpenPaperWriteDate(date))
        return false;
    const auto bound = [](const QString &key) {
        QString text;
        __GetProfileString(QStringLiteral("Setting"), key, text);
        return QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    };
    const QDate from = bound(QStringLiteral("FindTimeStart"));
    const QDate to = bound(QStringLiteral("FindTimeEnd"));
    return (!from.isValid() || from <= date) && (!to.isValid() || date <= to);
}

bool CEditEx::LineHasSearchHit(const LineInfo &info, bool searchDateOk) const
{
    if (m_findHighlight.IsEmpty() || !searchDateOk)
        return false;
    const int hardLine = info.block.blockNumber();
    if (m_findHighlight.IsLineAnchorOnly())
        return !(info.length == 0 && hardLine + 1 == HardLineCount());
    // The line's own text with its break, then the rest of its paragraph,
    // so that a hit running over a soft wrap is found on the line it starts.
    const int own = info.length + (info.hasBreak ? 2 : 0);
    const int end = info.hasBreak ? info.start + own : HardLineEnd(hardLine);
    const QString buffer = GetTextRange(info.start, info.start + std::min(end - info.start, 499));
    const FindHit hit = m_findHighlight.Find(m_findHighlight.Prepare(buffer), 0, true);
    return hit && hit.pos < own;
}

void CEditEx::SetFindHighlight(const FindPattern &pattern, BOOL dateRange)
{
    m_findHighlight = pattern;
    m_bFindTime = dateRange;
    UpdateMargin();
}

void CEditEx::PaintMargin(QPainter &p, const QRect &clip)
{
    const QColor back = ColorRefToQColor(m_crBack);
    const QColor mark = ColorRefToQColor(m_crMark);
    p.fillRect(clip, back);
    const int top = viewport()->geometry().top();
    p.setClipRect(QRect(0, top, m_nLeftMargin + 1, viewport()->height()).intersected(clip));
    p.setFont(m_font);
    const bool dateOk = SearchDateOk();
    int firstTop = -1, lastBottom = 0;
    ForEachVisibleLine([&](const LineInfo &info) {
        const int y = info.top + top;
        if (info.top + info.height <= 0)
            return;
        if (LineHasSearchHit(info, dateOk)) {
            QPainterPath triangle;
            triangle.moveTo(m_nLeftMargin - 6, y + m_nLineHeight);
            triangle.lineTo(m_nLeftMargin, y + m_nLineHeight);
            triangle.lineTo(m_nLeftMargin - 3, y);
            triangle.closeSubpath();
            p.fillPath(triangle, palette().color(QPalette::Highlight));
        }
        if (m_bShowLineNumbers) {
            p.setPen(mark);
            p.drawText(QRect(0, y, m_nLeftMargin - 6, info.height), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(info.line));
        }
        if (firstTop < 0)
            firstTop = y;
        lastBottom = y + info.height;
    });
    if (m_bShowLineNumbers && firstTop >= 0) {
        p.setPen(mark);
        p.drawLine(m_nLeftMargin - 3, firstTop, m_nLeftMargin - 3, lastBottom - 1);
    }
}

void CEditEx::paintEvent(QPaintEvent *e)
{
    QPlainTextEdit::paintEvent(e);
    {
        QPainter p(viewport());
        p.setClipRegion(e->region());
        PaintOverlays(p, e->region());
    }
    // What was painted is what the status bar tells: typing, Enter, a
    // click, anything that changed the text or the caret ends in a paint.
    ReportStatus();
}

void CEditEx::PaintOverlays(QPainter &p, const QRegion &region)
{
    const QColor mark = ColorRefToQColor(m_crMark);
    const QColor back = ColorRefToQColor(m_crBack);
    const int width = viewport()->width();
    const bool textPaper = IsTextPaper();
    const bool showLinks = GetFrame() && GetFrame()->IsEditLink() && !GetLinkRanges().isEmpty();
    int selStart, selEnd;
    GetSel(selStart, selEnd);
    p.setFont(m_font);
    m_urlRanges.clear();
    UrlCont urlCont;
    const int lastBlock = HardLineCount() - 1;

    ForEachVisibleLine([&](const LineInfo &info) {
        const QString &text = info.shown;
        // The links of every visible line are known after each paint; the
        // rest is drawn only where the paint reaches. The heading line has
        // none.
        const QList<URLRANGE> urls = info.line == 0 ? QList<URLRANGE>() : FindUrls(info, text, urlCont);
        if (!region.intersects(QRect(0, info.top, width, info.height)))
            return;
        const bool headingLine = info.block.blockNumber() == 0 && info.lineInBlock == 0;
        const bool lastLine = info.block.blockNumber() == lastBlock
                              && info.lineInBlock == info.block.layout()->lineCount() - 1;
        if (headingLine) {
            p.setPen(mark);
            p.drawLine(0, info.top + m_nLineHeight - 1, width, info.top + m_nLineHeight - 1);
        }
        if (m_bShowEof && lastLine) {
            const bool oneLine = document()->lineCount() == 1;
            const QRect r = oneLine ? QRect(0, m_nLineHeight + 10 - m_nTopMargin, width, m_nLineHeight)
                                    : QRect(XOfChar(info, info.start + info.length), info.top, width, m_nLineHeight);
            const QString eof = QStringLiteral("[EOF]");
            p.fillRect(QRect(r.topLeft(), QSize(QFontMetrics(m_font).horizontalAdvance(eof), m_nLineHeight)), back);
            p.setPen(mark);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, eof);
        }
        if (showLinks) {
            p.setPen(mark);
            const int lineEnd = info.start + info.length + (info.hasBreak ? 2 : 0);
            for (const LINKRANGE &r : GetLinkRanges()) {
                if (r.nEnd <= info.start || r.nStart >= lineEnd)
                    continue;
                const int x1 = XOfChar(info, std::max(r.nStart, info.start)) + 1;
                const int x2 = XOfChar(info, std::min(r.nEnd, info.start + info.length)) - 1;
                p.drawLine(x1, info.top + m_nLineHeight - 1, x2, info.top + m_nLineHeight - 1);
            }
        }
        if (m_dropCaretPos >= info.start && m_dropCaretPos <= info.start + info.length) {
            // Where something dragged over the editor would go.
            const int x = XOfChar(info, m_dropCaretPos);
            p.fillRect(QRect(x, info.top, 2, m_nLineHeight), ColorRefToQColor(m_crText));
        }
        if (m_bShowSpaces || m_bShowHalfSpaces || m_bShowTabs)
            PaintSpaceMarks(p, info, text);
        if (textPaper)
            PaintMarkers(p, info, text);
        PaintStrayBytes(p, info);
        PaintUrls(p, info, urls);
        if (info.hasBreak) {
            const int x = XOfChar(info, info.start + info.length);
            const int breakPos = info.start + info.length;
            const bool selected = selStart <= breakPos && breakPos < selEnd;
            if (selected)
                p.fillRect(QRect(x, info.top, m_nReturnMarkWidth, m_nLineHeight), mark);
            p.setPen(selected ? QColor(Qt::white) : mark);
            DrawReturnMark(p, x, info.top, m_nReturnMarkStyle, m_nLineHeight);
        }
    });
}

void CEditEx::PaintSpaceMarks(QPainter &p, const LineInfo &info, const QString &text)
{
    const QColor mark = ColorRefToQColor(m_crMark);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int x = XOfChar(info, info.start + i);
        const int next = XOfChar(info, info.start + i + 1);
        if (c == u' ' && m_bShowHalfSpaces) {
            DrawSpaceMarks(p, x, info.top, next - x, m_nLineHeight, TRUE, m_crMark, 1);
        } else if (c == u'\u3000' && m_bShowSpaces) {
            DrawSpaceMarks(p, x, info.top, next - x, m_nLineHeight, FALSE, m_crMark, 1);
        } else if (c == u'\t' && m_bShowTabs) {
            const int m = info.top + (m_nLineHeight - 3) / 2;
            p.setPen(mark);
            p.drawLine(x + 1, m, x + 3, m + 1);
            p.drawLine(x + 3, m + 1, x + 1, m + 2);
        }
    }
}

void CEditEx::PaintStrayBytes(QPainter &p, const LineInfo &info)
{
    const int end = info.start + info.length;
    int i = m_substitutes.partitionPoint([&info](const Substitute &s) { return s.pos < info.start; });
    if (i >= m_substitutes.size() || m_substitutes.at(i).pos >= end)
        return;
    int selStart, selEnd;
    GetSel(selStart, selEnd);
    // The byte's two hex digits, small, in a frame of the mark colour.
    QFont small = m_font;
    small.setPixelSize(std::max(6, QFontInfo(m_font).pixelSize() * 3 / 5));
    p.save();
    p.setFont(small);
    for (; i < m_substitutes.size() && m_substitutes.at(i).pos < end; ++i) {
        const Substitute s = m_substitutes.at(i);
        if (s.ch < StrayBytes::kFirstMark || s.ch > StrayBytes::kFirstMark + 0xff)
            continue;
        const int x = XOfChar(info, s.pos), next = XOfChar(info, s.pos + 1);
        const QRect cell(std::min(x, next), info.top, std::max(std::abs(next - x), 2), m_nLineHeight - 1);
        const bool selected = selStart <= s.pos && s.pos < selEnd;
        p.fillRect(cell, selected ? palette().color(QPalette::Highlight) : ColorRefToQColor(m_crBack));
        p.setPen(selected ? palette().color(QPalette::HighlightedText) : ColorRefToQColor(m_crMark));
        p.drawRect(cell.adjusted(0, 1, -1, -1));
        p.drawText(cell, Qt::AlignCenter, QString::asprintf("%02X", StrayBytes::ByteOf(s.ch)));
    }
    p.restore();
}

void CEditEx::PaintMarkers(QPainter &p, const LineInfo &info, const QString &text)
{
    const int r = GetRValue(m_crMarker), g = GetGValue(m_crMarker), b = GetBValue(m_crMarker);
    const QColor dark(r * 4 / 7, g * 4 / 7, b * 4 / 7);
    const QColor bracket = ColorRefToQColor(m_crMarker & m_crBack);
    const QColor selectedBracket = ColorRefToQColor(
        QColorToColorRef(palette().color(QPalette::Highlight)) & m_crMarker);
    const bool headingLine = info.block.blockNumber() == 0 && info.lineInBlock == 0;
    const int h = m_nLineHeight - 2 + (headingLine ? 0 : 1);
    int selStart, selEnd;
    GetSel(selStart, selEnd);

    // Spans: destination AND the marker colour, so white turns to the
    // marker colour and dark text stays dark.
    const int lineEnd = info.start + info.length;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    for (int i = FindPairClosingFrom(info.start); i >= 0 && i < GetMarkerPairCount(); ++i) {
        const MARKERPAIR pair = GetMarkerPair(i);
        if (pair.nOpen >= lineEnd)
            break;
        const int from = std::max(pair.nOpen + 1, info.start);
        const int to = std::min(pair.nClose, lineEnd);
        const int x1 = XOfChar(info, from), x2 = XOfChar(info, to);
        if (x2 > x1)
            p.fillRect(QRect(x1, info.top, x2 - x1, h), ColorRefToQColor(m_crMarker));
    }
    p.restore();

    // Measured with the first marker: most papers have none.
    int markerWidth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != kMarkerOpen && c != kMarkerClose)
            continue;
        if (!markerWidth)
            markerWidth = QFontMetrics(m_font).horizontalAdvance(QChar(kMarkerOpen));
        const int pos = info.start + i;
        const int x = XOfChar(info, pos);
        const bool selected = selStart <= pos && pos < selEnd;
        p.fillRect(QRect(x, info.top, markerWidth, h), selected ? selectedBracket : bracket);
        p.setPen(dark);
        p.drawText(QRect(x, info.top, markerWidth * 2, m_nLineHeight), Qt::AlignLeft | Qt::AlignTop,
                   c == kMarkerOpen ? QStringLiteral("[") : QStringLiteral("]"));
    }
}

QList<CEditEx::URLRANGE> CEditEx::FindUrls(const LineInfo &info, const QString &text, UrlCont &cont)
{
    // Address and mail links of one line, recorded in m_urlRanges. A link
    // that runs to the end of a soft-wrapped line goes on in the next one
    // (cont) and stays one entry; a link the full list could not take is
    // still painted and goes on unrecorded, never lengthening another.
    // Returned line-relative, with nEnd negative for a link that goes on.
    QList<URLRANGE> found;
    const int len = int(text.size());
    const auto runEnd = [&](int from, BOOL (*accept)(QChar)) {
        int k = from;
        while (k < len && accept(text[k]))
            ++k;
        return k;
    };
    bool &urlCont = cont.goesOn;
    const auto add = [&](int start, int end, int mail) {
        const bool goesOn = end == len && !info.hasBreak;
        found.append({start, goesOn ? -end : end, mail});
        cont = {goesOn, -1, mail};
        if (m_urlRanges.size() < kMaxUrlRanges) {
            cont.entry = int(m_urlRanges.size());
            m_urlRanges.append({info.start + start, info.start + end, mail});
        }
    };
    int s = 0;
    if (urlCont) {
        const UrlCont before = cont;
        cont = {};
        if (len > 0 && IsUrlChar(text[0])) {
            const int k = runEnd(0, &CEditEx::IsUrlChar);
            if (before.entry >= 0 && before.entry < m_urlRanges.size())
                m_urlRanges[before.entry].nEnd = info.start + k;
            cont = {k == len && !info.hasBreak, before.entry, before.bMail};
            found.append({0, urlCont ? -k : k, before.bMail});
            s = k;
        }
    }
    if (len == 0 || urlCont)
        return found;
    // Addresses: the earliest scheme not glued to a word or an "@".
    static const QString schemes[] = {QStringLiteral("http:"), QStringLiteral("https:"), QStringLiteral("ftp:")};
    for (int from = s; from < len;) {
        int at = -1;
        for (const QString &scheme : schemes) {
            const int i = int(text.indexOf(scheme, from));
            if (i >= 0 && (at < 0 || i < at))
                at = i;
        }
        if (at < 0)
            break;
        if (at > 0 && (isAsciiAlnum(text[at - 1]) || text[at - 1] == u'@')) {
            from = at + 1;
            continue;
        }
        const int k = runEnd(at, &CEditEx::IsUrlChar);
        add(at, k, 0);
        if (urlCont)
            return found;
        from = k;
    }
    // Mail addresses: an "@" with mail characters on both sides, outside
    // the addresses found above.
    const qsizetype addresses = found.size();
    for (int at = int(text.indexOf(u'@', s)); at >= 0; at = int(text.indexOf(u'@', at + 1))) {
        const bool inAddress = std::any_of(found.begin(), found.begin() + addresses, [at](const URLRANGE &r) {
            return r.nStart <= at && at < std::abs(r.nEnd);
        });
        if (inAddress || at == 0 || at + 1 >= len || !IsMailChar(text[at - 1]) || !IsMailChar(text[at + 1]))
            continue;
        int j = at;
        while (j > s && IsMailChar(text[j - 1]))
            --j;
        const int k = runEnd(at, &CEditEx::IsMailChar);
        add(j, k, 1);
        if (urlCont)
            return found;
        at = k - 1;
    }
    return found;
}

void CEditEx::PaintUrls(QPainter &p, const LineInfo &info, const QList<URLRANGE> &urls)
{
    if (urls.isEmpty())
        return;
    QPen pen(QColor(0, 0, 255));
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    const int y = info.top + m_nLineHeight - 1;
    for (const URLRANGE &r : urls) {
        const int x1 = XOfChar(info, info.start + r.nStart);
        // A link that goes on ends one character past its last one.
        const int x2 = r.nEnd < 0 ? XOfChar(info, info.start - r.nEnd - 1) + m_nTabWidth / 4
                                  : XOfChar(info, info.start + r.nEnd);
        p.drawLine(x1, y, x2, y);
    }
}
