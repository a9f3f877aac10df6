/*
 * Draws and drives the strip's top bar. It holds four paper buttons, a tag icon, the address box,
 * three view-mode tabs, the current paper's label badge and a shaded right end. Press and hover
 * state lives in member fields shared by the paint, mouse and timer handlers. A press grabs the
 * mouse and sinks the button, and previous or next also starts a repeat timer that slides pages;
 * the release runs the button's command unless the repeat already paged. Each paint caches which
 * buttons are enabled, and UpdateButtons compares against that cache to decide what to repaint.
 */
#include "panes/CMenuBox.h"

#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/CAddressBox.h"
#include "panes/CPageSlideBox.h"
#include "panes/CStripFrame.h"
#include "panes/LabelBadge.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "platform/gui/MessageBeep.h"
#include "platform/gui/PngResource.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// ButtonAt takes the offset from this left edge and divides it by kButtonSize.
constexpr int kButtonLeft = 3;
constexpr int kButtonAreaEnd = 136; // x - 3 up to here is the button area
constexpr int kRepeatMs = 200;
constexpr int kTagHoverMs = 10;
constexpr int kButtonHoverMs = 15;
// Tabs step 86 px but are 94 wide, so neighbours overlap by 8 px at their slanted edges; for that
// reason the current tab is drawn last.
constexpr int kTabLeft = 161;
constexpr int kTabStep = 86;
constexpr int kTabTop = 20;
constexpr int kTabWidth = 94;
constexpr int kTabHeight = 16;
// Shading starts at x 475, or 300 px before the right edge on widths above 775.
constexpr int kGradientStart = 475;
constexpr int kGradientRightPart = 300;

// The command of each button and of each view-mode tab.
constexpr UINT kButtonCommands[CMenuBox::kButtons] = {ID_NEW_PAPER, ID_PREVIOUS_PAPER, ID_NEXT_PAPER, ID_TRASH_PAPER};
// The indexes 0 to 2 are the ones that TabAt returns and GetViewMode compares against.
constexpr UINT kTabCommands[] = {ID_VIEW_MODE_VIEW, ID_VIEW_MODE_PROCESS, ID_VIEW_MODE_SOURCE};

// The art's ink becomes the hover highlight.
constexpr QRgb kInk = 0xFF001F7F;
constexpr QRgb kHoverInk = 0xFFFF0080;

// The right and bottom edges are exclusive and QRect's corner points are inclusive, hence the
// minus one: edges(161, 20, 430, 36) is 269 by 16.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QColor settingColor(const char *key, COLORREF defaultValue)
{
    // The colour is read as a COLORREF from the "Setting" section under key, falling back to
    // defaultValue.
    return ColorRefToQColor(COLORREF(__GetProfileInt(QStringLiteral("Setting"), QLatin1String(key), int(defaultValue))));
}

QImage withHoverInk(QImage face)
{
    // Only pixels exactly equal to kInk change, so blended edge pixels keep their colour. The face
    // is ARGB32, so each scan line reads as QRgb.
    for (int y = 0; y < face.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(face.scanLine(y));
        for (int x = 0; x < face.width(); ++x) {
            if (line[x] == kInk)
                line[x] = kHoverInk;
        }
    }
    return face;
}

} // namespace

CMenuBox::CMenuBox(CStripFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_address(new CAddressBox(frame, this))
    , m_rcLabel(edges(431, 0, 631, 22))
    , m_rcTabs(edges(161, 20, 430, 36))
    , m_font(MakeFont(LoadString(IDS_TAB_FONT), 9))
    , m_rcTagIcon(edges(140, 18, 161, 44))
{
    setObjectName(QStringLiteral("8051"));
    // Tracking sends move events without a pressed button, which the hover highlights need.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    // The faces are cut side by side from one strip and painted over white. The entries from
    // kButtons on are the disabled faces that DrawButtons picks with i + kButtons.
    const QImage art = LoadPngResource(QStringLiteral(":/panes/buttons.png")).convertToFormat(QImage::Format_ARGB32);
    for (size_t i = 0; i < m_faces.size(); ++i) {
        QImage face(kButtonSize, kButtonSize, QImage::Format_ARGB32);
        face.fill(Qt::white);
        QPainter painter(&face);
        painter.drawImage(QPoint(0, 0), art, QRect(kButtonSize * int(i), 0, kButtonSize, kButtonSize));
        painter.end();
        m_faces[i] = face;
        // Only the enabled faces get a hover copy, because a disabled button never shows hover.
        if (i < kButtons)
            m_hoverFaces[i] = withHoverInk(face);
    }
    LoadTabStyle();
    m_address->setGeometry(143, 1, 287, 17);
    m_address->show();
    SetTimers(PaneTimers::Create(this));
}

CMenuBox::~CMenuBox() = default;

void CMenuBox::SetTimers(std::unique_ptr<PaneTimers> timers)
{
    m_timers = std::move(timers);
    // Routing the timers to OnTimer here means that replacing them through SetTimers rebinds the
    // handler as well.
    m_timers->SetHandler([this](int id) { OnTimer(id); });
}

void CMenuBox::LoadTabStyle()
{
    m_crTabBlend = settingColor("Color-Tab", 0xF76F00);
    m_crTagBack = settingColor("Color-Big", 0x800000);
}

bool CMenuBox::PaperOpen() const
{
    // The tag icon and the label are drawn and answer the mouse only under this test: not in
    // link-box mode and not on a new paper.
    return !m_frame->IsLinkBoxMode() && !m_frame->StripFileSet().IsNewPaper();
}

int CMenuBox::ButtonAt(int x)
{
    const int offset = x - kButtonLeft;
    // Offsets from 0 to 136 inclusive map to buttons; anything left of x 3 or past the area gives
    // -1.
    return offset >= 0 && offset <= kButtonAreaEnd ? offset / kButtonSize : -1;
}

QRect CMenuBox::ButtonRect(int i)
{
    // The height stops one pixel short of the bar, leaving room for the separator line that
    // paintEvent draws.
    return QRect(kButtonSize * i + kButtonLeft, 0, kButtonSize, kHeight - 1);
}

int CMenuBox::TabAt(int x)
{
    const int offset = x - kTabLeft;
    // An offset of 0 to 85 gives tab 0, 86 to 171 gives tab 1, and 172 on gives tab 2; x 250 gives
    // offset 89 and so tab 1. Points left of the tabs also give 0.
    return offset >= 2 * kTabStep ? 2 : offset >= kTabStep ? 1 : 0;
}

int CMenuBox::GradientStart(int width)
{
    // A width of 900 gives 600, and a width of 700 gives 475.
    return width > kGradientStart + kGradientRightPart ? width - kGradientRightPart : kGradientStart;
}

bool CMenuBox::IsButtonEnabled(int i) const
{
    CFileSet &files = m_frame->StripFileSet();
    const int current = files.GetCurSel();
    const int count = files.GetPaperCount();
    // New is always enabled. Previous needs a paper before the current one, and next needs one
    // after it: with 5 papers and current 4, next is off. Trash needs a selected paper, no
    // link-box mode and a current box that is not the trash.
    switch (i) {
    case 0:
        return true;
    case 1:
        return current > 0;
    case 2:
        return count > 0 && current < count - 1;
    case 3: {
        const CFolderSet &boxes = m_frame->StripFolderSet();
        return !m_frame->IsLinkBoxMode() && current != -1 && boxes.GetCurSel() != boxes.FindTrashTopic();
    }
    default:
        return false;
    }
}

void CMenuBox::UpdateButtons(bool tabsOnly)
{
    // With tabsOnly set, just the tab area is repainted, and the buttons, label and address are
    // left untouched.
    if (tabsOnly) {
        repaint(m_rcTabs);
        return;
    }
    for (int i = 0; i < kButtons; ++i) {
        // Enabled states are compared with those cached at the last paint; the first difference
        // repaints the whole button strip once.
        if (IsButtonEnabled(i) != m_abEnabled[size_t(i)]) {
            repaint(0, 0, 146, height());
            break;
        }
    }
    // DrawLabel shrinks the rectangle to the name last drawn, so 100 px more is repainted to cover
    // a longer new name.
    repaint(m_rcLabel.adjusted(0, 0, 100, 0));
    repaint(m_rcTagIcon);
    m_address->Refresh();
}

// ---- painting ---------------------------------------------------------------------------------

void CMenuBox::paintEvent(QPaintEvent *)
{
    // The order sets the overlap: tabs cover the bottom line, and the label is drawn over the
    // shading.
    QPainter painter(this);
    DrawButtons(painter);
    DrawTagIcon(painter);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    DrawTabs(painter);
    DrawGradient(painter);
    DrawLabel(painter);
}

void CMenuBox::DrawButtons(QPainter &painter)
{
    for (int i = 0; i < kButtons; ++i) {
        const bool enabled = IsButtonEnabled(i);
        // This cache is the one UpdateButtons compares against.
        m_abEnabled[size_t(i)] = enabled;
        QPoint at = ButtonRect(i).topLeft();
        // A pressed button is shifted by one pixel only while the pointer is still inside it,
        // which is what m_bPressed tracks.
        if (i == m_nPressedButton && m_bPressed)
            at += QPoint(1, 1);
        // After a hover change, m_nPartialButton limits the normal faces to the button just left;
        // the reset to -1 lets the next paint draw them all.
        if (i == m_nHoverButton && enabled)
            painter.drawImage(at, m_hoverFaces[size_t(i)]);
        else if (m_nPartialButton == -1 || m_nPartialButton == i)
            painter.drawImage(at, m_faces[size_t(enabled ? i : i + kButtons)]);
    }
    m_nPartialButton = -1;
}

void CMenuBox::DrawTagIcon(QPainter &painter)
{
    if (!PaperOpen())
        return;
    // The icon is a 20 px square at the rectangle's corner, and its background turns yellow while
    // hovered.
    const QRect icon(m_rcTagIcon.topLeft(), QSize(20, 20));
    painter.fillRect(icon, m_bTagIconHover ? QColor(Qt::yellow) : m_crTagBack);
    // A tag: a card with a hole, pinned at its left end.
    QPainterPath tag;
    tag.moveTo(icon.left() + 3, icon.top() + 10);
    tag.lineTo(icon.left() + 8, icon.top() + 5);
    tag.lineTo(icon.right() - 2, icon.top() + 5);
    tag.lineTo(icon.right() - 2, icon.bottom() - 4);
    tag.lineTo(icon.left() + 8, icon.bottom() - 4);
    tag.closeSubpath();
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0xFF, 0xF0, 0x80));
    painter.drawPath(tag);
    painter.drawEllipse(QPoint(icon.left() + 8, icon.top() + 10), 1, 1);
    painter.restore();
}

void CMenuBox::DrawTabs(QPainter &painter)
{
    const int current = m_frame->GetViewMode();
    const bool linkBox = m_frame->IsLinkBoxMode();
    const bool html = CFileSet::IsHtmlExt(m_frame->StripFileSet().GetPaperExt(CFileSet::kCurrent), TRUE);
    const QString captions[] = {LoadString(IDS_VIEW_TAB), LoadString(IDS_PROCESS_TAB),
                                LoadString(html ? IDS_SOURCE : IDS_TEXT_INPUT)};
    // The current tab is drawn last, over its neighbours.
    int order[3] = {0, 1, 2};
    // The stable partition moves the current tab to the end while keeping the others' order: with
    // current 0 the order becomes 1, 2, 0.
    std::stable_partition(std::begin(order), std::end(order), [current](int m) { return m != current; });
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    for (const int m : order) {
        const int x = kTabLeft + kTabStep * m;
        const bool selected = m == current && !linkBox;
        QPainterPath shape;
        shape.moveTo(x, kTabTop + kTabHeight);
        shape.lineTo(x + 8, kTabTop);
        shape.lineTo(x + kTabWidth - 8, kTabTop);
        shape.lineTo(x + kTabWidth, kTabTop + kTabHeight);
        const QColor base(0xE8, 0xEE, 0xF6);
        // The selected fill is the per-channel midpoint between the base colour and the configured
        // tab colour.
        const QColor fill = selected ? QColor((base.red() + m_crTabBlend.red()) / 2, (base.green() + m_crTabBlend.green()) / 2,
                                              (base.blue() + m_crTabBlend.blue()) / 2)
                                     : base;
        painter.setPen(QColor(0x90, 0x9C, 0xB0));
        painter.setBrush(fill);
        painter.drawPath(shape);
        const QRect caption(x, kTabTop, kTabStep, kTabHeight);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        // Unavailable captions are drawn twice, light then dark one pixel up and left, to look
        // pressed in.
        if (linkBox || !m_frame->IsViewModeAvailable(m)) {
            // Embossed: not offered for this paper.
            painter.setPen(palette().color(QPalette::Light));
            painter.drawText(caption.translated(1, 1), flags, captions[m]);
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawText(caption, flags, captions[m]);
            continue;
        }
        // The selected caption is white, the hovered one orange, and the rest dark blue.
        painter.setPen(selected ? QColor(Qt::white) : m == m_nHoverTab ? QColor(0xFF, 0x80, 0x00) : QColor(0x0C, 0x34, 0x72));
        painter.drawText(caption, flags, captions[m]);
    }
    painter.restore();
}

void CMenuBox::DrawGradient(QPainter &painter)
{
    const int x0 = GradientStart(width());
    const int w = width() - x0;
    if (w <= 0)
        return;
    const QColor shadow = palette().color(QPalette::Dark);
    // Each column moves linearly from white toward the palette's dark colour, reaching it exactly
    // at k equal to w. White lines on every other row then stripe the area.
    for (int k = 0; k <= w; ++k) {
        const QColor column(255 - (255 - shadow.red()) * k / w, 255 - (255 - shadow.green()) * k / w,
                            255 - (255 - shadow.blue()) * k / w);
        painter.fillRect(x0 + k, 0, 1, height() - 1, column);
    }
    painter.setPen(Qt::white);
    for (int y = 0; y < height() - 1; y += 2)
        painter.drawLine(x0, y, width(), y);
}

void CMenuBox::DrawLabel(QPainter &painter)
{
    if (!PaperOpen())
        return;
    CFileSet &files = m_frame->StripFileSet();
    const int label = files.GetPaperLabel(CFileSet::kCurrent);
    // Label 0 is drawn grey; any other label uses its own colour.
    const QColor color = label == 0 ? QColor(0x7F, 0x7F, 0x7F) : ColorRefToQColor(files.GetLabelData(label).Color);
    const int width = LabelBadge::DrawName(painter, m_rcLabel.topLeft() + QPoint(3, 2), files.GetLabelName(label),
                                           color, m_frame->TabFont(), false);
    // The hit rectangle is fitted to the badge just drawn, so a 40 px name gives a 55 px wide
    // target for the label menu.
    m_rcLabel.setRight(m_rcLabel.left() + 15 + width - 1);
}

// ---- the mouse -----------------------------------------------------------------------------------

void CMenuBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        OnPress(event->position().toPoint(), event->globalPosition().toPoint());
}

void CMenuBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is handled as a second press so that quick repeated clicks still act.
    if (event->button() == Qt::LeftButton)
        OnPress(event->position().toPoint(), event->globalPosition().toPoint());
}

void CMenuBox::OnPress(const QPoint &point, const QPoint &global)
{
    // Tabs are checked first. Clicking the current tab does nothing, and an unavailable tab only
    // beeps.
    if (m_rcTabs.contains(point) && !m_frame->IsLinkBoxMode()) {
        const int tab = TabAt(point.x());
        if (tab == m_frame->GetViewMode())
            return;
        if (!m_frame->IsViewModeAvailable(tab)) {
            MessageBeep();
            return;
        }
        m_frame->RunCommand(kTabCommands[tab]);
        return;
    }
    if (const int button = ButtonAt(point.x()); button >= 0) {
        // Any button but trash leaves link-box mode before the enabled test, because that test
        // depends on the mode.
        if (m_frame->IsLinkBoxMode() && button != 3)
            m_frame->SetLinkBoxMode(false);
        if (!IsButtonEnabled(button)) {
            m_nPressedButton = -1;
            m_bPressed = false;
            MessageBeep();
            return;
        }
        // The grab makes the release arrive here even when it happens outside the widget.
        grabMouse();
        m_nPressedButton = button;
        m_bPressed = true;
        repaint(ButtonRect(button));
        if (button == 1 || button == 2) {
            // m_bRepeated stays false until the first tick, so a short click still runs the
            // command on release.
            m_bRepeated = false;
            m_timers->Start(button == 1 ? PreviousRepeat : NextRepeat, kRepeatMs);
        }
        return;
    }
    // A press on the tag starts a drag that ends in AddTag on release.
    if (m_rcTagIcon.contains(point) && PaperOpen()) {
        setCursor(Qt::ClosedHandCursor);
        m_bTagDrag = true;
        grabMouse();
        return;
    }
    if (m_rcLabel.contains(point) && PaperOpen())
        m_address->ShowLabelMenu(&global);
}

void CMenuBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Every left release ends the grab and both repeat timers, whatever was pressed.
    releaseMouse();
    m_timers->Stop(PreviousRepeat);
    m_timers->Stop(NextRepeat);
    if (m_bTagDrag) {
        m_frame->AddTag();
        m_bTagDrag = false;
        unsetCursor();
        return;
    }
    const int button = ButtonAt(event->position().toPoint().x());
    // The command runs only when the release is over the pressed button, the pointer is still
    // counted inside it, and the button is still enabled.
    if (m_bPressed && button == m_nPressedButton && IsButtonEnabled(button)) {
        const bool paged = (button == 1 || button == 2) && m_bRepeated;
        // A held button that already paged does not also open a paper.
        if (!paged)
            m_frame->RunCommand(kButtonCommands[button]);
    }
    EndPress();
}

void CMenuBox::EndPress()
{
    // m_nPressedButton is kept so that the repaint can raise that button again.
    m_bRepeated = false;
    m_bPressed = false;
    if (m_nPressedButton >= 0)
        repaint(ButtonRect(m_nPressedButton));
}

void CMenuBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    QWidget *grabber = m_frame->MouseGrabber();
    // During a grabbed press the sink follows the pointer in and out of the button. The repeat
    // timer stops outside and restarts on return.
    if (grabber == this && !m_bTagDrag && m_nPressedButton >= 0 && !m_rcTabs.contains(point)) {
        const bool inside = ButtonRect(m_nPressedButton).contains(point);
        if (inside != m_bPressed) {
            m_bPressed = inside;
            repaint(ButtonRect(m_nPressedButton));
            if (m_nPressedButton == 1 || m_nPressedButton == 2) {
                const int timer = m_nPressedButton == 1 ? PreviousRepeat : NextRepeat;
                if (inside)
                    m_timers->Start(timer, kRepeatMs);
                else
                    m_timers->Stop(timer);
            }
        }
        return;
    }
    // While any other widget holds the mouse, hover is not tracked.
    if (grabber)
        return;
    SetHoverButton(ButtonAt(point.x()));
    m_nHoverTab = m_rcTabs.contains(point) ? TabAt(point.x()) : -1;
    if (PaperOpen() && m_rcTagIcon.contains(point)) {
        setCursor(Qt::OpenHandCursor);
        if (!m_bTagIconHover) {
            m_bTagIconHover = true;
            // The timer polls for the pointer leaving the icon, since leaveEvent does not clear
            // the tag hover.
            m_timers->Start(TagHover, kTagHoverMs);
            repaint(m_rcTagIcon);
        }
    } else if (PaperOpen() && m_rcLabel.contains(point)) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void CMenuBox::SetHoverButton(int button)
{
    if (button == m_nHoverButton)
        return;
    const int previous = m_nHoverButton;
    m_nHoverButton = button;
    // The button just left is marked so that DrawButtons redraws only its normal face.
    m_nPartialButton = previous;
    // The hover poll clears the highlight once the pointer is off the widget.
    if (button >= 0)
        m_timers->Start(ButtonHover, kButtonHoverMs);
    QRect changed;
    // Only the union of the old and new button rectangles is repainted; -1 adds nothing.
    for (const int i : {previous, button}) {
        if (i >= 0 && i < kButtons)
            changed |= ButtonRect(i);
    }
    if (!changed.isEmpty())
        repaint(changed);
}

void CMenuBox::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_nHoverTab = -1;
}

void CMenuBox::OnTimer(int id)
{
    switch (id) {
    case PreviousRepeat:
    case NextRepeat:
        // The press ended without reaching the strip (the mouse was taken).
        if (m_frame->MouseGrabber() != this) {
            m_timers->Stop(id);
            return;
        }
        // Each tick slides one page when a slider is set and marks the press as repeated, so the
        // release does not run the command again.
        if (m_slider)
            m_slider->Slide(id == PreviousRepeat ? CPageSlideBox::Previous : CPageSlideBox::Next, true, this);
        m_bRepeated = true;
        return;
    case TagHover:
        // The tag hover stays while the pointer is over the icon or the mouse is grabbed.
        if (m_rcTagIcon.contains(mapFromGlobal(QCursor::pos())) || m_frame->MouseGrabber())
            return;
        m_bTagIconHover = false;
        m_timers->Stop(TagHover);
        repaint(m_rcTagIcon);
        return;
    case ButtonHover:
        // The button hover stays while the mouse is grabbed or the pointer is over this widget.
        if (m_frame->MouseGrabber() || QApplication::widgetAt(QCursor::pos()) == this)
            return;
        m_timers->Stop(ButtonHover);
        SetHoverButton(-1);
        return;
    default:
        return;
    }
}

void CMenuBox::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint point = event->pos();
    const QRect address = m_address->geometry();
    if (address.contains(point))
        return;
    // To the right of the address box a right click opens the label menu, except in link-box mode.
    // Above or below the box it does nothing, and to its left it opens the colours menu.
    if (point.x() > address.right()) {
        const QPoint global = event->globalPos();
        if (!m_frame->IsLinkBoxMode())
            m_address->ShowLabelMenu(&global);
        return;
    }
    if (point.x() >= address.left())
        return;
    // Any press ends without a command.
    m_timers->Stop(PreviousRepeat);
    m_timers->Stop(NextRepeat);
    releaseMouse();
    EndPress();
    QMenu menu(this);
    QAction *colors = menu.addAction(QStringLiteral("色彩の変更..."));
    // RunMenu returns the action chosen; only the colours entry runs a command.
    if (Prompt::RunMenu(menu, event->globalPos()) == colors)
        m_frame->RunCommand(ID_INTERFACE_COLORS);
    // The hover is cleared because the pointer may have moved while the menu was open.
    SetHoverButton(-1);
}
