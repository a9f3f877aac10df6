/*
 * Shows a slider beside the paper view and lets the user pick a paper by moving it. Collapsed, it
 * is a narrow column whose thumb height marks the open paper among the frame's strip file set.
 * Expanded over the frame's area, it lists sheets around m_nPos, with previews of the chosen sheet
 * and its neighbours. m_nPos changes through a drag of the thumb or BeginDrag, with the mouse
 * grabbed, or through Slide, whose 30 ms timer polls until the held keys or the holding button let
 * go. Each way ends by opening the paper at m_nPos when it differs from the open one.
 */
#include "panes/CPageSlideBox.h"

#include "panes/CStripFrame.h"
#include "panes/LabelBadge.h"
#include "platform/gui/FontSubstitution.h"
#include "store/CFileSet.h"
#include "store/codec/Cp932.h"

#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kThumb = 16;
constexpr int kExpandedThumbWidth = 28;
constexpr int kDragStep = 15;          // pixels a drag moves before the highlight does
constexpr int kSlidePeriodMs = 30;
constexpr int kSampleBytes = 1022;     // read of a sheet's file
constexpr int kPreviewAnsiBytes = 125; // a longer preview is cut after as many characters
const QColor kGrey(0x96, 0x96, 0x96);

} // namespace

CPageSlideBox::CPageSlideBox(CStripFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_font(MakeFont(QStringLiteral("ＭＳ ゴシック"), 9))
{
    setObjectName(QStringLiteral("8016"));
    setFont(m_font);
    // paintEvent fills the whole widget itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetTimers(PaneTimers::Create(this));
}

CPageSlideBox::~CPageSlideBox() = default;

void CPageSlideBox::SetTimers(std::unique_ptr<PaneTimers> timers)
{
    m_timers = std::move(timers);
    // Every timer id of this box goes to OnTimer, and the handler is set again whenever the timers
    // are replaced.
    m_timers->SetHandler([this](int id) { OnTimer(id); });
}

int CPageSlideBox::Count() const
{
    return m_frame->StripFileSet().GetPaperCount(FALSE);
}

int CPageSlideBox::Current() const
{
    return m_frame->StripFileSet().GetCurSel();
}

QRect CPageSlideBox::ThumbRect() const
{
    // The free height is split into Count() + 1 places, with -1 (the new paper) at the top: at
    // height 216 with 9 papers, -1 gives 1 and 8 gives 200 * 9 / 10 + 1 = 181. With no papers the
    // divisor is still 1.
    const int top = (height() - kThumb) * (m_nPos + 1) / (Count() + 1) + 1;
    return QRect(1, top, m_bExpanded ? kExpandedThumbWidth : kThumb, kThumb);
}

QString CPageSlideBox::Text() const
{
    return m_nPos == -1 ? QStringLiteral("(新しい紙)") : m_frame->StripFileSet().GetPaperTitle(m_nPos, TRUE);
}

// ---- expanding and sliding -----------------------------------------------------------

void CPageSlideBox::Expand()
{
    const QRect area = m_frame->ExpandedArea();
    // Keeps its top-left corner and takes the frame's expanded size; raise and show put it over
    // its siblings even when the setting hides the slider.
    setGeometry(QRect(pos(), area.size()));
    raise();
    show();
    m_bExpanded = true;
}

void CPageSlideBox::Collapse()
{
    resize(kWidth, height());
    setVisible(m_frame->ShowSlider());
    m_bExpanded = false;
}

void CPageSlideBox::Slide(int kind, bool byButton, QWidget *owner)
{
    m_bTimerSlide = true;
    // A slide that begins collapsed starts from the open paper; one already expanded goes on from
    // m_nPos, so repeats step on from the last sheet shown.
    if (!m_bExpanded)
        m_nPos = Current();
    // Next adds one and every other kind subtracts one; OpenPaper replaces the target below.
    int target = m_nPos + (kind == Next ? 1 : -1);
    if (kind == OpenPaper) {
        // OpenPaper aims at the open paper, or the first one when none is open and papers exist;
        // while expanded it jumps there with no range check.
        target = Current() == -1 && Count() > 0 ? 0 : Current();
        if (m_bExpanded) {
            m_nPos = target;
            Draw();
            return;
        }
    }
    // A step past either end neither expands the box nor starts a timer.
    if (!InRange(target))
        return;
    m_nPos = target;
    if (m_bExpanded) {
        Draw();
        return;
    }
    Expand();
    m_slideOwner = owner;
    // The owner is kept so that the button timer can tell when it no longer holds the mouse.
    m_timers->Start(byButton ? ButtonTimer : KeyTimer, kSlidePeriodMs);
    Draw();
}

void CPageSlideBox::OnTimer(int id)
{
    // A paper opens only when m_nPos is valid and differs from the open one; sliding back to the
    // open paper just closes the slider.
    const bool opens = InRange(m_nPos) && m_nPos != Current();
    if (id == KeyTimer) {
        // While Alt or Ctrl is still down, the timer keeps running and the slider stays expanded.
        if (m_frame->HeldModifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return;
        m_timers->Stop(KeyTimer);
        if (opens) {
            m_frame->OpenPaper(m_nPos);
            m_frame->FocusPaperView();
        }
        Collapse();
        m_bTimerSlide = false;
        return;
    }
    // While the owner still grabs the mouse, its button is held, and the next tick checks again.
    if (id != ButtonTimer || m_frame->MouseGrabber() == m_slideOwner)
        return;
    // The button was let go: the slider goes behind the paper view at its
    // size until the next layout.
    lower();
    m_bExpanded = false;
    m_bTimerSlide = false;
    m_timers->Stop(ButtonTimer);
    if (opens) {
        m_frame->OpenPaper(m_nPos);
        m_frame->FocusPaperView();
    } else {
        Draw();
    }
}

void CPageSlideBox::BeginDrag()
{
    setCursor(Qt::SizeVerCursor);
    // The drag is measured from where the cursor is now.
    m_ptLast = QCursor::pos();
    Expand();
    m_nPos = Current();
    Draw();
    // Grabbing sends every move and the release here; mouseMoveEvent and mouseReleaseEvent check
    // that through MouseGrabber.
    grabMouse();
}

// ---- the mouse ----------------------------------------------------------------------------

void CPageSlideBox::mousePressEvent(QMouseEvent *event)
{
    if (m_bExpanded || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // m_nPos is set to the open paper first, so ThumbRect is where the thumb was drawn.
    m_nPos = Current();
    if (!ThumbRect().contains(event->position().toPoint())) {
        // A press off the thumb passes its y to the editor, when that is enabled, and does not
        // expand the box.
        if (m_frame->IsEditorEnabled())
            m_frame->PressEditor(event->position().toPoint().y());
        return;
    }
    Expand();
    Draw();
    grabMouse();
    // The first move only records its point, since this press does not set m_ptLast.
    m_bJustStarted = true;
}

void CPageSlideBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_frame->MouseGrabber() != this) {
        // Expanded by a drag whose button went up elsewhere: it ends now.
        if (m_bExpanded && !m_bTimerSlide)
            EndDrag();
        return;
    }
    const QPoint point = event->globalPosition().toPoint();
    m_ptLast = QPoint(qMax(m_ptLast.x(), 0), qMax(m_ptLast.y(), 0));
    const QPoint moved = point - m_ptLast;
    if (m_bJustStarted) {
        m_ptLast = point;
    } else if (int(std::hypot(double(moved.x()), double(moved.y()))) >= kDragStep) {
        const int change = std::abs(moved.x()) > std::abs(moved.y()) ? moved.x() : moved.y();
        const int target = m_nPos + (change > 0 ? 1 : -1);
        setCursor(Qt::SizeVerCursor);
        // At either end m_ptLast stays put, so a move back must first retrace the distance pushed
        // past the end.
        if (InRange(target)) {
            m_nPos = target;
            Draw();
            m_ptLast = point;
        }
    }
    // A long drag never leaves the window: the pointer comes half-way back.
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    if (!window.contains(point)) {
        QCursor::setPos(point + (window.center() - point) / 2);
        // Later moves are measured from the centre, so the cursor placed half-way back still
        // counts as a move in the direction it left.
        m_ptLast = window.center();
    }
    m_bJustStarted = false;
}

void CPageSlideBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases matter only while this box holds the grab.
    if (m_frame->MouseGrabber() != this) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    EndDrag();
}

void CPageSlideBox::EndDrag()
{
    Collapse();
    if (InRange(m_nPos) && m_nPos != Current()) {
        if (m_frame->IsLinkBoxMode())
            m_frame->SetLinkBoxMode(false);
        m_frame->OpenPaper(m_nPos);
        m_frame->FocusPaperView();
    }
    // The grab is released even when the drag ended on the open paper or out of range.
    releaseMouse();
    unsetCursor();
}

// ---- drawing ---------------------------------------------------------------------------------

void CPageSlideBox::Draw()
{
    // repaint paints at once instead of queueing, so each step shows while the drag or timer goes
    // on.
    repaint();
}

void CPageSlideBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor text, back, mark;
    // Only the back colour is used here, covering the whole widget as WA_OpaquePaintEvent needs.
    m_frame->EditorColors(text, back, mark);
    painter.fillRect(rect(), back);
    if (m_bExpanded)
        DrawExpanded(painter);
    else
        DrawCollapsed(painter);
}

void CPageSlideBox::DrawCollapsed(QPainter &painter)
{
    QColor text, back, mark;
    m_frame->EditorColors(text, back, mark);
    // Collapsed, the thumb always follows the open paper, so m_nPos is reset to it on every paint.
    m_nPos = Current();
    const QRect thumb = ThumbRect();
    painter.fillRect(thumb, mark);
    const int count = Count();
    // The label is n. for the new paper (-1), e. for the last paper and otherwise the 1-based
    // number.
    const QString label = m_nPos == -1            ? QStringLiteral("n.")
                          : m_nPos == count - 1   ? QStringLiteral("e.")
                                                  : QString::number(m_nPos + 1);
    // Numbers of three digits stand further left to fit the thumb.
    const int x = label.size() >= 3 && m_nPos != count - 1 ? 0 : 3;
    painter.setFont(m_font);
    // The text is drawn in the background colour on the mark-coloured thumb.
    painter.setPen(back);
    painter.drawText(QPoint(x, thumb.top() + 2 + painter.fontMetrics().ascent()), label);
}

void CPageSlideBox::DrawExpanded(QPainter &painter)
{
    QColor text, back, mark;
    m_frame->EditorColors(text, back, mark);
    const int H = height();
    const int L = QFontMetrics(m_font).height();
    const int count = Count();
    painter.fillRect(QRect(1, 0, kExpandedThumbWidth, H), back);
    const QRect thumb = ThumbRect();
    painter.fillRect(thumb, palette().color(QPalette::Highlight));
    const QString label = m_nPos == -1 ? QStringLiteral("new") : m_nPos == count - 1 ? QStringLiteral("end")
                                                                                     : QString::number(m_nPos + 1);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(3, thumb.top() + 2 + painter.fontMetrics().ascent()), label);

    // The three sheets sit about in the middle.
    const int above = ((H - 21 * L - 12) / 2) / (L + 4) + 1;
    int y = 2;
    // Indexes below -1 draw as blank rows, keeping the chosen sheet near the middle at the list's
    // start; drawing stops after the last paper or when another line would pass the bottom.
    for (int index = m_nPos - above; index < count; ++index) {
        if (y + L + 2 > H)
            break;
        y = DrawEntry(painter, index, y, std::abs(index - m_nPos) <= 1);
    }
}

void CPageSlideBox::DrawCaption(QPainter &painter, int index, QRect rect, bool bold)
{
    CFileSet &files = m_frame->StripFileSet();
    QColor text, back, mark;
    m_frame->EditorColors(text, back, mark);
    // Only -1 has a fixed caption; lower indexes return before anything is drawn.
    const QString caption = index == -1 ? QStringLiteral("New Paper")
                            : index >= 0 ? files.GetPaperTitle(index, TRUE)
                                         : QString();
    if (caption.isEmpty())
        return;
    painter.setFont(bold ? m_frame->ListFont(true, false) : m_font);
    painter.setPen(index == -1 || files.IsFolderEntry(index) ? kGrey : text);
    // The number is index + 1 with a point, so -1 shows "0.", and the title starts 4 pixels after
    // it.
    const QString number = QStringLiteral("%1.").arg(index + 1);
    const int numberWidth = painter.fontMetrics().horizontalAdvance(number) + 4;
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, number);
    rect.setLeft(rect.left() + numberWidth);
    if (index >= 0) {
        const int badge = LabelBadge::Draw(painter, rect.topLeft() + QPoint(1, -1), files, files.GetPaperLabel(index),
                                           m_frame->TabFont(), true);
        // A drawn badge pushes the title right by its width plus 8.
        if (badge > 0)
            rect.setLeft(rect.left() + badge + 8);
    }
    // Pen and font are set again after the badge, so the title is drawn as the number was.
    painter.setPen(index == -1 || files.IsFolderEntry(index) ? kGrey : text);
    painter.setFont(bold ? m_frame->ListFont(true, false) : m_font);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(caption, Qt::ElideRight, rect.width()));
}

int CPageSlideBox::DrawEntry(QPainter &painter, int index, int y, bool near)
{
    QColor text, back, mark;
    m_frame->EditorColors(text, back, mark);
    const int W = width();
    const int L = QFontMetrics(m_font).height();
    // A far entry is one caption line under a rule with a short slanted tick at its right end, and
    // takes L + 4 pixels.
    if (!near) {
        const QRect caption(40, y + 2, W - 25 - 40, L);
        painter.fillRect(caption.adjusted(0, -1, 0, 2), back);
        DrawCaption(painter, index, caption, false);
        painter.setPen(index < -1 ? back : mark);
        painter.drawLine(40, y, W - 25, y);
        painter.drawLine(W - 25, y, W - 20, y + 5);
        return y + L + 4;
    }
    // The chosen sheet shows 9 lines and its neighbours 6, with the preview starting under the
    // caption.
    const int lines = index == m_nPos ? 9 : 6;
    const QRect preview(QPoint(55, y + L + 12), QPoint(W - 50, y + 2 + lines * L));
    if (index == m_nPos)
        painter.fillRect(QRect(28, y + 2, 8, 9 * L + 2), palette().color(QPalette::Highlight));
    const QRect caption(QPoint(40, y + 2), QPoint(W - 45, y + 10 + L));
    painter.fillRect(caption.adjusted(0, -1, 0, 2), back);
    painter.fillRect(preview, back);
    DrawCaption(painter, index, caption, true);
    painter.setFont(m_font);
    painter.setPen(text);
    painter.drawText(preview, Qt::TextWordWrap | Qt::TextExpandTabs, PreviewText(index));
    // The sheet's outline with its folded corner.
    painter.setPen(index < -1 ? back : mark);
    const QPoint outline[] = {{40, y}, {W - 45, y}, {W - 20, y + 25}, {W - 45, y + 25}, {W - 45, y}};
    painter.drawPolyline(outline, 5);
    // The right edge runs from the fold down to just under the preview.
    painter.drawLine(W - 20, y + 25, W - 20, preview.bottom() + 2);
    return preview.bottom() + 4;
}

QString CPageSlideBox::PreviewText(int index) const
{
    CFileSet &files = m_frame->StripFileSet();
    // Folders, the new paper and indexes past the end have no preview.
    if (index < 0 || index >= Count() || files.IsFolderEntry(index))
        return {};
    const QString path = files.GetPaperPath(index);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 1022 bytes are read, and the frame decodes them, given the path too.
    QString preview = m_frame->DecodeSample(path, file.read(kSampleBytes));
    // It ends at its first zero character, as it always ended at the first
    // zero byte: a UTF-16 paper's zero characters end it; the zero bytes of
    // another paper are read as their marks, and data shows nothing.
    if (const qsizetype nul = preview.indexOf(QChar(0)); nul >= 0)
        preview.truncate(nul);
    // The limit counts CP932 bytes but the cut counts characters: 200 ASCII characters become 125,
    // while 100 double-byte characters, 200 bytes, stay whole because truncate leaves a shorter
    // string alone.
    if (Cp932::byteLength(preview) > kPreviewAnsiBytes) {
        preview.truncate(kPreviewAnsiBytes);
        // Never half a character.
        if (!preview.isEmpty() && preview.back().isHighSurrogate())
            preview.chop(1);
    }
    return preview;
}
