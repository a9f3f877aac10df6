/*
 * A vertical strip of box tabs with optional link and new-box rows at its head and scroll arrows
 * when the tabs do not fit. Geometry() builds a TabStripGeometry from the size, the options and
 * m_nFirstTab, and painting, hit testing and scrolling all go through it. A press selects a box;
 * dragging a pressed tab reorders the boxes (saved on release) or, past the right edge, hands the
 * drag to the paper slider. Hover, arrow repeat, the arrival mark, drag scrolling and the
 * capture-target poll each run on their own timer, all dispatched in timerEvent, and drops go
 * through m_dropTarget, which calls back MarkDropTray and DragRestsAt.
 */
#include "panes/CTopicBox.h"

#include "common/CaptureTarget.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "common/TextContrast.h"
#include "panes/BoxImages.h"
#include "panes/CDropRoadHost.h"
#include "panes/CTopicBoxFrame.h"
#include "panes/PaneMenus.h"
#include "panes/TrayColors.h"
#include "platform/VopaSet.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/FontSubstitution.h"
#include "store/CFileSet.h"
#include "store/CFolderSet.h"
#include "platform/gui/Prompt.h"
#include "store/CTopic.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

namespace {

const QString kOption = QStringLiteral("Option");
const QString kSetting = QStringLiteral("Setting");
// Repeat interval of a held arrow and of a drag resting on an arrow.
constexpr int kArrowMs = 200;
// How long the arrival mark stays on a tab.
constexpr int kHighlightMs = 700;
constexpr int kCapturePollMs = 1000;
constexpr int kHoverMs = 400; // the desktop's default hover time
// The x past which dragging a pressed tab hands over to the paper slider.
constexpr int kSliderHandOver = 50;

int option(const char *key, int defaultValue)
{
    return __GetProfileInt(kOption, QString::fromLatin1(key), defaultValue);
}

// Windows rectangles (left, top, right, bottom), the right and bottom
// edges outside.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// The capture target seen at the last poll, for the whole program.
int s_lastCaptureTarget = -1;

} // namespace

CTopicBox::CTopicBox(CTopicBoxFrame *frame, QWidget *parent)
    : QWidget(parent)
    , m_frame(frame)
    , m_font(SubstituteFontFamily(QStringLiteral("MS UI Gothic")))
    , m_dropTarget(this)
{
    setObjectName(QString::number(kControlId));
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_font.setPointSizeF(7.5);
    setFont(m_font);
    // Whether hovering a tab opens its folder's list menu.
    m_bPopup = option("Popup", 0);
    SetTrayColor(COLORREF(__GetProfileInt(kSetting, QStringLiteral("Color-Tray"), 0xA56E3A)));
    m_listMenu.SetBaseCommandId(ID_LIST_MENU_CHOICE);
    connect(&m_listMenu, &CListMenu::chosen, this, [this] { OnListMenuChoice(); });
    connect(&m_listMenu, &CListMenu::rootRead, this, [this](int count) {
        // Opens a menu that waited for its folder to be read; the exchange clears the wait so it
        // opens once.
        if (m_nPendingMenu >= 0)
            OpenListMenu(std::exchange(m_nPendingMenu, -1), count);
    });
    m_captureTimer.start(kCapturePollMs, this);
}

CTopicBox::~CTopicBox() = default;

// ---------------------------------------------------------------- state

void CTopicBox::SetTrayColor(COLORREF colour)
{
    m_crTray = colour;
    // The text colour is derived from the tab colour each time it changes.
    m_crText = TrayColors::TextOn(colour);
    update();
}

TabStripGeometry CTopicBox::Geometry() const
{
    TabStripGeometry g;
    g.width = width();
    g.bottom = height();
    // Options are read on each call, so a changed option shows at the next paint; the link row is
    // off and the new-box row on by default.
    g.linkRow = option("CMBOX", 0) != 0;
    g.newBoxRow = option("MakeBox", 1) != 0;
    g.count = m_frame->TabFolderSet().GetCount();
    g.firstTab = m_nFirstTab;
    return g;
}

// With a >= 0 and b == -100 one tab's narrow rect is repainted; otherwise, if either is -1 or
// more, the wide rects of those that are not negative; both below -1 (as -100, -100) repaint the
// whole strip. The third argument is not used.
int CTopicBox::InvalidateTray(int a, int b, BOOL)
{
    if (a >= 0 && b == -100) {
        repaint(GetTrayRect(a, FALSE, FALSE));
        return 1;
    }
    if (a >= -1 || b >= -1) {
        for (int tab : {a, b}) {
            if (tab >= 0)
                repaint(GetTrayRect(tab, TRUE, FALSE));
        }
        return 1;
    }
    repaint();
    return 1;
}

void CTopicBox::HighlightTray(int tab)
{
    // One arrival mark at a time; a second is ignored until the timer clears the first.
    if (m_nHighlight >= 0 || tab < 0)
        return;
    m_nHighlight = tab;
    repaint(GetTrayRect(tab, FALSE, FALSE));
    m_highlightTimer.start(kHighlightMs, this);
}

void CTopicBox::ScrollTrays(int direction)
{
    // Direction 1 scrolls up, 2 down, one tab at a time.
    const int first = Geometry().Scrolled(direction);
    if (first == m_nFirstTab)
        return;
    m_nFirstTab = first;
    update();
}

void CTopicBox::ScrollTraysToEnd(int direction)
{
    if (direction == 1) {
        if (m_nFirstTab != 0) {
            m_nFirstTab = 0;
            update();
        }
        return;
    }
    // Geometry() reads m_nFirstTab again on each pass, so this stops once the last tab fits.
    while (Geometry().MoreBelow())
        ++m_nFirstTab;
    repaint();
}

void CTopicBox::ShowTray(int box)
{
    int first = 0, last = 0;
    GetVisibleTrays(first, last);
    // The first box scrolls to the top, the last to the bottom, one before the first visible tab
    // scrolls up by one, and one at or past the last visible tab down by one; the whole strip is
    // then repainted.
    if (box == 0)
        ScrollTraysToEnd(1);
    else if (box > 0 && box == m_frame->TabFolderSet().GetCount() - 1)
        ScrollTraysToEnd(2);
    else if (box > 0 && box < first)
        ScrollTrays(1);
    else if (box > 0 && box >= last)
        ScrollTrays(2);
    InvalidateTray(-100, -100, FALSE);
}

void CTopicBox::GetVisibleTrays(int &first, int &last) const
{
    const TabStripGeometry g = Geometry();
    first = g.firstTab;
    last = g.LastVisible();
}

int CTopicBox::CaptureTarget()
{
    // With FixTray the fixed GetTray box is the target, otherwise the last folder id.
    const bool fixed = __GetProfileInt(kSetting, QStringLiteral("FixTray"), 0) != 0;
    return __GetProfileInt(kSetting, fixed ? QStringLiteral("GetTray") : QStringLiteral("LastFolderID"),
                           kDefaultCaptureBoxId);
}

void CTopicBox::GiveFocusBack()
{
    // The widget that had focus before the strip took it for the wheel gets it back.
    if (m_hPrevFocus)
        m_hPrevFocus->setFocus();
    m_bFocusTaken = 0;
    update();
}

void CTopicBox::ResetFocus()
{
    // Drops the taken-focus look without moving focus.
    if (!m_bFocusTaken)
        return;
    m_bFocusTaken = 0;
    update();
}

BOOL CTopicBox::MarkDropTray(BOOL on, const QPoint &p)
{
    const int old = m_nDropMark;
    // Switching off repaints the old mark's tab only.
    if (!on) {
        m_nDropMark = -1;
        InvalidateTray(old, -1, TRUE);
        return FALSE;
    }
    int tab = TrayFromPoint(p);
    const CDropRoadHost::DragOrigin origin = m_frame->Drops().CurrentDragOrigin();
    const CTopic *current = m_frame->TabFolderSet().GetTopic(CFileSet::kCurrent);
    // Papers of the list are not dropped on their own box's tab.
    if (origin != CDropRoadHost::DragOrigin::Outside && tab == m_frame->TabFolderSet().GetCurSel() && current
        && !current->IsSubBoxOpen())
        tab = -1;
    // Repaints only when the mark moves to another tab.
    if (tab != old) {
        m_nDropMark = tab;
        InvalidateTray(tab, old, TRUE);
    }
    // The box menu opens for the tab under the pointer during the drag.
    OnMouseHover(p);
    // True only with a tab marked, which is what lets the drag over go on.
    return m_nDropMark >= 0;
}

void CTopicBox::DragRestsAt(const QPoint &p, bool overArrow)
{
    m_dragPoint = p;
    if (!overArrow)
        m_dragScrollTimer.stop();
    else if (!m_dragScrollTimer.isActive())
        m_dragScrollTimer.start(kArrowMs, this);
}

// ---------------------------------------------------------------- painting

void CTopicBox::DrawTrayIcon(QPainter &painter, const CTopic &box, int x, int y, bool notCurrent, bool marked,
                             const QColor &selection)
{
    const COLORREF select = QColorToColorRef(selection);
    // Trash and temporary boxes use fixed images, tinted with the selection colour when marked;
    // other boxes are tinted with their own colour, mixed with the selection when marked, and get
    // the outline only when unmarked.
    switch (box.GetType()) {
    case CTopic::Trash:
    case CTopic::Temporary: {
        const bool trash = box.GetType() == CTopic::Trash;
        const int image = trash ? (notCurrent ? BoxImages::Trash : BoxImages::TrashOpen)
                                : (notCurrent ? BoxImages::Folder : BoxImages::FolderOpen);
        painter.drawPixmap(x, y, marked ? BoxImages::Tinted(image, select) : BoxImages::TabImage(image));
        return;
    }
    default: {
        const int body = notCurrent ? BoxImages::BoxClosed : BoxImages::TrayOpen;
        if (marked) {
            painter.drawPixmap(x, y, BoxImages::Tinted(body, TrayColors::Mix(select, box.GetTrayColor())));
            return;
        }
        painter.drawPixmap(x, y, BoxImages::Tinted(body, box.GetTrayColor()));
        const int outline = notCurrent ? BoxImages::BoxClosedOutline : BoxImages::TrayOpenOutline;
        painter.drawPixmap(x, y, BoxImages::TabImage(outline));
        return;
    }
    }
}

// A bevel inset 3 pixels on the left and 4 on the right; sunken swaps the light and dark edges.
void CTopicBox::FrameRow(QPainter &p, const QRect &row, bool sunken)
{
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = ColorRefToQColor(TrayColors::Darker(m_crTray));
    const int l = row.left(), t = row.top(), r = row.right() + 1, b = row.bottom() + 1;
    p.setPen(sunken ? dark : light);
    p.drawLine(l + 3, b - 1, l + 3, t);
    p.drawLine(l + 3, t, r - 5, t);
    p.setPen(sunken ? light : dark);
    p.drawLine(r - 4, t, r - 4, b - 2);
    p.drawLine(r - 4, b - 1, l + 4, b - 1);
}

void CTopicBox::PaintHeadRows(QPainter &p, const TabStripGeometry &g)
{
    const int w = width();
    if (g.linkRow) {
        p.drawPixmap(4, 6, BoxImages::Logo(m_bLinkBox));
        // The link row is sunken while the link list is shown.
        FrameRow(p, g.LinkRowRect(), m_bLinkBox);
        // With both rows, a dark and a light line at y 33 and 34 part them.
        if (g.newBoxRow) {
            p.setPen(ColorRefToQColor(TrayColors::Darker(m_crTray)));
            p.drawLine(0, 33, w, 33);
            p.setPen(palette().color(QPalette::Light));
            p.drawLine(0, 34, w, 34);
        }
    }
    if (g.newBoxRow) {
        const QRect row = g.NewBoxRowRect();
        p.drawPixmap(17, row.top() + 3, BoxImages::Tinted(BoxImages::BoxClosed, 0xFFFFFF));
        p.drawPixmap(17, row.top() + 3, BoxImages::TabImage(BoxImages::BoxClosedOutline));
        FrameRow(p, row, m_bNewBoxSunken);
    }
}

void CTopicBox::PaintTab(QPainter &p, const TabStripGeometry &g, int tab, int captureTarget)
{
    const CTopic *box = m_frame->TabFolderSet().GetTopic(tab);
    if (!box)
        return;
    const int w = width(), h = g.tabHeight;
    // For example, with Top() at 40, tabs 36 high and tab 2 first, tab 4 starts at 40 + 2 * 36 =
    // 112.
    const int top = g.Top() + (tab - g.firstTab) * h;
    const int x = (w - 16) / 2, y = top + 4;
    const bool current = tab == m_frame->TabFolderSet().GetCurSel();
    const bool marked = tab == m_nDropMark;
    const QColor selection = palette().color(QPalette::Highlight);
    // The marked tab keeps the highlight filled in paintEvent; the current tab is left on the
    // strip's base fill.
    if (!current && !marked)
        p.fillRect(edges(0, top, w, top + h), ColorRefToQColor(m_crTray));
    DrawTrayIcon(p, *box, x, y, !current, marked, selection);
    if (box->GetID() == captureTarget)
        p.drawPixmap(x - 12, y - 4, BoxImages::TabImage(BoxImages::CaptureMark));

    p.setPen(marked ? Qt::white : ColorRefToQColor(m_crText));
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // A name measured taller than 13 pixels wraps from y + 13 with 2 pixels less at the bottom; a
    // shorter one is drawn on one line at y + 17.
    const QRect measured = p.fontMetrics().boundingRect(edges(3, y + 14, w, top + h), flags, box->GetName());
    if (measured.height() > 13)
        p.drawText(edges(3, y + 13, w, top + h - 2), flags, box->GetName());
    else
        p.drawText(edges(3, y + 17, w, top + h), Qt::AlignHCenter | Qt::TextSingleLine, box->GetName());
    // The count, the mark and the sunken edges below belong only to the current tab.
    if (!current)
        return;

    if (m_bShowCount) {
        // The face or the shadow of the theme, in the shade that reads on
        // the strip's own colour.
        const QColor named = palette().color(m_crText == 0xFFFFFF ? QPalette::Button : QPalette::Dark);
        p.setPen(ColorRefToQColor(ReadableOn(QColorToColorRef(named), m_crTray)));
        // While a sub-box is open the current folder is not the box's own, and no count is shown.
        if (!box->IsSubBoxOpen())
            p.drawText(CountPlace(top), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, CountText());
        // Shown while the current tab is held and has not yet been moved.
        if (m_bTabPressed && !m_bOrderChanged) {
            p.setPen(ColorRefToQColor(m_crText));
            p.drawText(edges(x + 17, y + 13, w, y + 16), Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                       QStringLiteral("≫"));
        }
    }
    // The current tab is sunken.
    p.setPen(Qt::black);
    p.drawLine(0, top + h - 1, 0, top);
    p.drawLine(0, top, w - 1, top);
    p.setPen(ColorRefToQColor(TrayColors::Darker(m_crTray)));
    p.drawLine(1, top + h - 2, 1, top + 1);
    p.drawLine(1, top + 1, w - 1, top + 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(w - 1, top, w - 1, top + h - 1);
    p.drawLine(w - 1, top + h - 1, 0, top + h - 1);
}

void CTopicBox::PaintArrows(QPainter &p, const TabStripGeometry &g)
{
    const int w = width(), b = height(), r = g.HeadRows();
    const QColor face = palette().color(QPalette::Button);
    const QColor light = palette().color(QPalette::Light);
    // While the strip holds the focus for the wheel, the arrows are drawn in a contrasting colour.
    p.setPen(m_bFocusTaken ? ColorRefToQColor(TrayColors::Contrast(m_crTray)) : light);
    const auto button = [&](int top, bool held) {
        // A held arrow is a flat face and its triangle moves 1 pixel right and down.
        if (held) {
            p.fillRect(QRect(0, top, w, 12), face);
            return;
        }
        p.fillRect(QRect(0, top, w, 12), Qt::black);
        p.fillRect(QRect(0, top, w - 1, 11), light);
        p.fillRect(QRect(1, top + 1, w - 2, 10), ColorRefToQColor(m_crTray));
    };
    // The up arrow appears only when tabs are scrolled away above; otherwise, with head rows, a
    // line parts them from the tabs.
    if (g.firstTab > 0) {
        const int top = r * TabStripGeometry::kHeadRow;
        button(top, m_nArrowState == 1);
        const int shift = m_nArrowState == 1 ? 1 : 0;
        const int ax = (w - 7) / 2 + shift, ay = top + 4 + shift;
        for (int k = 0; k < 4; ++k)
            p.drawLine(ax + k, ay + 4 - k, ax + 6 - k, ay + 4 - k);
    } else if (r > 0) {
        const int y = 5 + TabStripGeometry::kHeadRow * r;
        p.save();
        p.setPen(ColorRefToQColor(TrayColors::Darker(m_crTray)));
        p.drawLine(0, y, w, y);
        p.setPen(light);
        p.drawLine(0, y + 1, w, y + 1);
        p.restore();
    }
    // The down arrow appears while tabs lie below the strip.
    if (g.MoreBelow()) {
        button(b - 12, m_nArrowState == 2);
        const int shift = m_nArrowState == 2 ? 1 : 0;
        const int ax = (w - 7) / 2 + shift, ay = b - 8 + shift;
        for (int k = 0; k < 4; ++k)
            p.drawLine(ax + k, ay + k, ax + 6 - k, ay + k);
    }
}

void CTopicBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(m_font);
    p.fillRect(rect(), ColorRefToQColor(m_crTray));
    TabStripGeometry g = Geometry();
    PaintHeadRows(p, g);
    // Grown so that more than a tab's height is free: from the first tab.
    m_nFirstTab = g.FirstTabAfterResize();
    g.firstTab = m_nFirstTab;
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width(), 0);
    // The drop mark's fill is laid before the tabs, which leave a marked tab unfilled.
    if (m_nDropMark >= 0)
        p.fillRect(GetTrayRect(m_nDropMark, TRUE, FALSE), palette().color(QPalette::Highlight));
    // Read once per paint rather than once per tab.
    const int captureTarget = CaptureTarget();
    for (int tab = g.firstTab; tab <= g.LastVisible(); ++tab)
        PaintTab(p, g, tab, captureTarget);
    if (m_nHighlight >= 0)
        p.drawPixmap(8, g.Top() + (m_nHighlight - g.firstTab) * g.tabHeight + 9, BoxImages::ArrivalMark());
    PaintArrows(p, g);
    // Every change of the count is painted: a count of another width asks
    // the window, which places its panes itself, to lay them out anew.
    if (sizeHint().width() != width() && parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

QString CTopicBox::CountText() const
{
    CFileSet &files = m_frame->TabFileSet();
    // "E" stands in for the count while the box folder is missing.
    return files.IsFolderMissing() ? QStringLiteral("E") : QString::number(files.GetPaperCount(TRUE));
}

QRect CTopicBox::CountPlace(int tabTop) const
{
    // The place right of the centred icon, from its right edge plus 1 to the strip's edge.
    const int w = width(), x = (w - 16) / 2, y = tabTop + 4;
    return edges(x + 17, y, w, y + 16);
}

QSize CTopicBox::sizeHint() const
{
    // The place beside the centred icon grows by half of what the strip
    // grows by.
    const int need = QFontMetrics(m_font).horizontalAdvance(CountText()) + 2;
    // If the count needs 5 pixels more than the room beside the icon, the strip grows by 10, since
    // the centred icon moves by half of the growth; the height is left to the layout.
    const int room = kWidth - ((kWidth - 16) / 2 + 17);
    return QSize(kWidth + 2 * std::max(0, need - room), 0);
}

void CTopicBox::RepaintNarrowCurrent()
{
    // The current tab's narrow rect holds the count and the held-tab mark.
    repaint(GetTrayRect(m_frame->TabFolderSet().GetCurSel(), FALSE, TRUE));
}

// ---------------------------------------------------------------- the mouse

void CTopicBox::PressArrow(int state)
{
    m_bNewBoxArmed = false;
    m_nArrowState = state;
    update();
    // While held the arrow scrolls once per interval; release scrolls once more.
    m_arrowTimer.start(kArrowMs, this);
}

void CTopicBox::PressTab(int tab)
{
    m_bOrderChanged = false;
    m_bTabPressed = true;
    m_nPressedTab = tab;
    m_bNewBoxArmed = false;
    // Leaving the date view or the link list comes before the box is selected.
    if (m_frame->IsDateView())
        m_frame->LeaveDateView(false);
    if (m_bLinkBox) {
        m_frame->SetLinkBoxMode(false);
        m_frame->NewPaper();
    }
    // The current box is chosen again where its folder was missing: it
    // may be back (a share mounted again), and is read anew.
    if (tab != m_frame->TabFolderSet().GetCurSel() || m_frame->TabFileSet().IsFolderMissing()) {
        m_frame->SelectBox(tab);
        m_frame->RefreshStrip();
    } else {
        RepaintNarrowCurrent();
    }
}

void CTopicBox::PressLinkRow()
{
    if (m_frame->IsDateView())
        m_frame->LeaveDateView(true);
    // The link row toggles the link list; leaving it opens a new paper.
    if (!m_bLinkBox) {
        m_frame->SetLinkBoxMode(true);
        return;
    }
    m_frame->SetLinkBoxMode(false);
    m_frame->NewPaper();
}

void CTopicBox::OnLeftPress(const QPoint &p)
{
    switch (HitTest(p)) {
    case TabStripGeometry::Tab:
        if (const int tab = TrayFromPoint(p); tab >= 0)
            PressTab(tab);
        break;
    case TabStripGeometry::UpArrow:
        PressArrow(1);
        break;
    case TabStripGeometry::DownArrow:
        PressArrow(2);
        break;
    case TabStripGeometry::LinkRow:
        PressLinkRow();
        break;
    case TabStripGeometry::NewBoxRow:
        // Armed only; the new box is made on release inside the row.
        m_bNewBoxArmed = true;
        m_bNewBoxSunken = true;
        update();
        break;
    default:
        break;
    }
}

void CTopicBox::mousePressEvent(QMouseEvent *event)
{
    // Any press drops the taken-focus look.
    ResetFocus();
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLeftPress(p);
        return;
    }
    if (event->button() == Qt::RightButton) {
        // A right press selects the tab under it, so the context menu that follows is for the
        // current box.
        const int tab = HitTest(p) == TabStripGeometry::Tab ? TrayFromPoint(p) : -1;
        if (tab >= 0 && tab != m_frame->TabFolderSet().GetCurSel())
            m_frame->SelectBox(tab);
    }
}

void CTopicBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    ResetFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    switch (HitTest(p)) {
    case TabStripGeometry::Tab:
        m_frame->Commands().Run(ID_NEWEST_PAPER);
        unsetCursor();
        break;
    case TabStripGeometry::UpArrow:
    case TabStripGeometry::DownArrow:
        // A double click on an arrow counts as another press, so two quick clicks scroll twice.
        OnLeftPress(p);
        break;
    default:
        break;
    }
}

void CTopicBox::OnPressedMove(QMouseEvent *event)
{
    // Another button or any modifier ends the tab press.
    if (event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier) {
        m_bTabPressed = false;
        RepaintNarrowCurrent();
        return;
    }
    const QPoint p = event->position().toPoint();
    switch (HitTest(p)) {
    case TabStripGeometry::UpArrow:
        ScrollTrays(1);
        return;
    case TabStripGeometry::DownArrow:
        ScrollTrays(2);
        return;
    case TabStripGeometry::Tab:
        break;
    default:
        return;
    }
    // The order flag is set so the hand-over happens once per press.
    if (p.x() > kSliderHandOver && !m_bOrderChanged) {
        // Out of the strip to the right: the paper slider takes the drag.
        m_bTabPressed = false;
        m_bOrderChanged = true;
        m_frame->BeginSliderDrag();
        RepaintNarrowCurrent();
        return;
    }
    const int tab = TrayFromPoint(p);
    if (tab < 0 || tab == m_nPressedTab)
        return;
    CFolderSet &boxes = m_frame->TabFolderSet();
    const QRect both = GetTrayRect(tab, TRUE, FALSE).united(GetTrayRect(m_nPressedTab, TRUE, FALSE));
    // The pressed box follows the pointer one tab per step, so crossing three tabs moves it three
    // places.
    boxes.MoveTopic(m_nPressedTab, tab);
    m_nPressedTab = tab;
    m_bOrderChanged = true;
    repaint(both);
    m_frame->PlaySoundEffect(LoadString(IDS_SOUND_MOVE));
}

void CTopicBox::mouseMoveEvent(QMouseEvent *event)
{
    // Restarted on each move, so hover fires 400 ms after the pointer stops.
    m_hoverTimer.start(kHoverMs, this);
    if (m_bTabPressed)
        OnPressedMove(event);
}

void CTopicBox::mouseReleaseEvent(QMouseEvent *event)
{
    m_bFocusTaken = 0;
    m_bTabPressed = false;
    if (m_nArrowState) {
        // Clearing the state stops the held look, and the last scroll comes from the state it had.
        const int state = std::exchange(m_nArrowState, 0);
        m_arrowTimer.stop();
        ScrollTrays(state);
        update();
    }
    if (m_bOrderChanged) {
        // A changed order is saved once, on release, not on each move.
        m_frame->TabFolderSet().SaveTopics();
        m_bOrderChanged = false;
    }
    if (m_bNewBoxArmed) {
        m_bNewBoxArmed = false;
        // Shrunk by 3 on each side so a release on the bevel does not count.
        const QRect row = Geometry().NewBoxRowRect().adjusted(3, 0, -3, 0);
        m_bNewBoxSunken = false;
        update();
        // The frame's new-box command: the naming dialog, and on OK the box
        // made, selected and saved.
        if (row.contains(event->position().toPoint()))
            m_frame->Commands().Run(ID_NEW_BOX);
    }
    RepaintNarrowCurrent();
}

void CTopicBox::wheelEvent(QWheelEvent *event)
{
    // One tab per turn, whatever its size.
    const int delta = event->angleDelta().y();
    // Up scrolls toward the first tab, down toward the last.
    if (delta > 0)
        ScrollTrays(1);
    else if (delta < 0)
        ScrollTrays(2);
    event->accept();
}

// ---------------------------------------------------------------- menus

QList<CommandTable::MenuItem> CTopicBox::MenuLayout(bool trashBox)
{
    // The trash box's menu has emptying the trash instead of removing the box and making a
    // sub-box.
    if (trashBox)
        return {ID_NEWEST_PAPER, CommandTable::kSeparator, ID_OPEN_FOLDER, ID_EMPTY_TRASH, ID_TAKE_INTO_BOX,
                ID_SCHEDULE_BOX, CommandTable::kSeparator, ID_BOX_FORMAT, ID_INTERFACE_COLORS};
    return {ID_NEWEST_PAPER, CommandTable::kSeparator, ID_OPEN_FOLDER, ID_REMOVE_BOX, ID_MAKE_SUB_BOX,
            ID_TAKE_INTO_BOX, ID_SCHEDULE_BOX, CommandTable::kSeparator, ID_BOX_FORMAT, ID_INTERFACE_COLORS};
}

void CTopicBox::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint p = event->pos();
    const int tab = TrayFromPoint(p);
    // Only a tab opens a menu; the layout follows the current box, which the right press has just
    // selected.
    if (tab < 0)
        return;
    ShowBoxMenu(tab);
}

void CTopicBox::ShowBoxMenu(int tab)
{
    const TabStripGeometry g = Geometry();
    const QPoint anchor = mapToGlobal(QPoint(width() - 5, g.Top() + (tab - g.firstTab) * g.tabHeight + 5));
    CFileSet &files = m_frame->TabFileSet();
    // With TrayRList the paper list replaces the menu while the folder exists, and shows only when
    // it has papers.
    if (option("TrayRList", 0) && !files.IsFolderMissing()) {
        if (files.GetPaperCount(FALSE) > 0)
            m_frame->ShowPaperIndexList(anchor, 200);
        return;
    }
    CFolderSet &boxes = m_frame->TabFolderSet();
    CommandTable &commands = m_frame->Commands();
    QMenu menu(this);
    PaneMenus::Fill(&menu, commands, MenuLayout(boxes.GetCurSel() == boxes.FindTrashTopic()));
    // The newest-paper command, which a double click on a tab also runs, is the default item.
    if (commands.Contains(ID_NEWEST_PAPER))
        menu.setDefaultAction(commands.Action(ID_NEWEST_PAPER));
    if (!menu.isEmpty())
        Prompt::RunMenu(menu, anchor);
}

// ---------------------------------------------------------------- hover

void CTopicBox::OnMouseHover(const QPoint &p)
{
    const int tab = TrayFromPoint(p);
    switch (HitTest(p)) {
    case TabStripGeometry::LinkRow:
        m_frame->ShowHint(LoadString(IDS_HINT_LINK_LIST));
        break;
    case TabStripGeometry::NewBoxRow:
        m_frame->ShowHint(LoadString(IDS_HINT_NEW_BOX));
        break;
    case TabStripGeometry::UpArrow:
    case TabStripGeometry::DownArrow:
        // The wheel scrolls the tabs from now on.
        if (!m_bFocusTaken)
            m_hPrevFocus = QApplication::focusWidget();
        setFocus();
        m_bFocusTaken = 1;
        update();
        break;
    default:
        break;
    }
    // The list menu opens only with the Popup option and outside the link list.
    if (m_bLinkBox || !m_bPopup)
        return;
    CFolderSet &boxes = m_frame->TabFolderSet();
    // No tab, or the trash tab, closes the menu.
    if (tab < 0 || tab == boxes.FindTrashTopic()) {
        m_listMenu.Close();
        return;
    }
    // The same tab's menu already open is left as it is.
    if (m_listMenu.IsOpen() && m_listMenu.GetTrayIndex() == tab)
        return;
    m_listMenu.SetTrayIndex(tab);
    m_listMenu.SetImageList({BoxImages::TabImage(BoxImages::TrayOpen), BoxImages::TabImage(BoxImages::BoxClosed),
                             BoxImages::TabImage(BoxImages::Folder), BoxImages::TabImage(BoxImages::FolderOpen)});
    const int count = m_listMenu.SetRootFolder(boxes.GetTopic(tab)->GetPath());
    // A negative count means the folder is still being read; rootRead opens the menu later.
    if (count < 0) {
        m_nPendingMenu = tab; // opens once the folder is read
        return;
    }
    OpenListMenu(tab, count);
}

void CTopicBox::OpenListMenu(int tab, int count)
{
    // An empty folder gets no menu.
    if (count == 0) {
        m_listMenu.Close();
        return;
    }
    m_listMenu.SetBkColor(m_crTray);
    m_listMenu.SetTextColor(m_crText);
    m_listMenu.SetSelBkColor(TrayColors::Lightened(m_crTray));
    m_listMenu.SetSelTextColor(TrayColors::MenuDarker(m_crTray));
    m_listMenu.SetFrameColor(m_crTray);
    const QRect tabRect = GetTrayRect(tab, TRUE, FALSE);
    // Opened at the tab's top right, in the strip's colours.
    m_listMenu.Open(mapToGlobal(QPoint(tabRect.right(), tabRect.top())), this, TRUE);
}

void CTopicBox::OnListMenuChoice()
{
    const QString path = m_listMenu.GetSelectedPath(TRUE);
    m_listMenu.Close();
    // An empty path chose nothing.
    if (!path.isEmpty())
        m_frame->OpenPath(path);
}

void CTopicBox::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hoverTimer.stop();
    if (m_bNewBoxSunken) {
        m_bNewBoxSunken = false;
        update();
    }
    // Moving onto the list menu's own window keeps the menu open and the focus taken.
    if (m_listMenu.IsMenuWindow(QApplication::widgetAt(QCursor::pos())))
        return;
    m_listMenu.Close();
    if (m_bFocusTaken)
        GiveFocusBack();
}

// ---------------------------------------------------------------- timers

void CTopicBox::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == m_arrowTimer.timerId()) {
        ScrollTrays(m_nArrowState);
    } else if (id == m_highlightTimer.timerId()) {
        m_highlightTimer.stop();
        // The rect is taken before the mark is cleared, since it needs the marked tab.
        const QRect mark = GetTrayRect(m_nHighlight, FALSE, FALSE);
        m_nHighlight = -1;
        repaint(mark);
    } else if (id == m_captureTimer.timerId()) {
        const int target = CaptureTarget();
        // The capture target is read from the profile, so changes made elsewhere show within a
        // poll.
        if (target != s_lastCaptureTarget)
            update();
        s_lastCaptureTarget = target;
    } else if (id == m_dragScrollTimer.timerId()) {
        // Repeats the drag over at the point where the drag rests, scrolling again while it stays
        // on an arrow.
        m_dropTarget.DragOver(m_dragPoint);
    } else if (id == m_hoverTimer.timerId()) {
        // A single shot: stopped and then run at the pointer's current place.
        m_hoverTimer.stop();
        OnMouseHover(mapFromGlobal(QCursor::pos()));
    } else {
        QWidget::timerEvent(event);
    }
}

// ---------------------------------------------------------------- drops

void CTopicBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Each drag event goes through the drop target, which keeps the accept state between them.
    m_dropTarget.OnDragEnter(event);
}

void CTopicBox::dragMoveEvent(QDragMoveEvent *event)
{
    m_dropTarget.OnDragOver(event);
}

void CTopicBox::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropTarget.OnDragLeave();
}

void CTopicBox::dropEvent(QDropEvent *event)
{
    m_dropTarget.OnDrop(event);
}
