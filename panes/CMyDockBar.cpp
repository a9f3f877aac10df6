/*
 * Keeps the list dock's place and sizes and draws its caption row. The Caption widget paints
 * through PaintCaption and hands left presses to OnCaptionPress, which switches the frame's sort
 * mode when a tab is hit; presses it declines go on to the dock. The dock remembers a width for
 * the left and right edges, a height for the top and bottom, and a floating size. It reads them
 * from "Window\Main" when built and puts the matching one back whenever dockLocationChanged or
 * topLevelChanged fires. An event filter on the main window watches its left presses and releases
 * so that, after a separator drag, the docked length is rounded by SteppedLength.
 */
#include "panes/CMyDockBar.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "panes/BoxImages.h"
#include "panes/CBinderHolder.h"
#include "panes/CMyDockBarFrame.h"
#include "platform/VopaSet.h"
#include "platform/gui/TextFit.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

const QString kWindowMain = QStringLiteral("Window\\Main");
constexpr int kStripWidth = 150;
constexpr int kTabImageWidth = 64;

// The sort tabs as they are drawn, the last on top.
using TabStack = std::array<int, 4>;

// The part of sort tab k, in the tab's own coordinates, that the tabs
// drawn over it leave in sight, the tabs step pixels apart: its name
// stands there.
std::pair<int, int> visibleSpan(const TabStack &stack, int k, int step)
{
    // How far below the top tab k lies (0: on top).
    const auto depth = [&stack](int tab) { return int(std::find(stack.rbegin(), stack.rend(), tab) - stack.rbegin()); };
    // A tab with nothing over it shows its name from x 2 to 56; each neighbour drawn above it cuts
    // one side.
    int left = 2, right = 56;
    // Tab k-1 starts step pixels to the left, and its 64-pixel image covers k up to kTabImageWidth
    // - step: with step 55 the name starts at 9.
    if (k > 0 && depth(k - 1) < depth(k))
        left = std::max(left, kTabImageWidth - step);
    // Tab k+1 starts step pixels to the right, so k keeps x up to step - 1 (54 at step 55); only
    // tabs 0 and 1 have a right neighbour.
    if (k < 2 && depth(k + 1) < depth(k))
        right = std::min(right, step - 1);
    // The right end never falls below the left, so the text width is never negative.
    return {left, std::max(left, right)};
}

// Reads an integer from the "Window\Main" section, with defaultValue as the fallback.
int setting(const char *key, int defaultValue)
{
    return __GetProfileInt(kWindowMain, QString::fromLatin1(key), defaultValue);
}

// The caption row of the dock: the sort tabs and the close button. A press
// elsewhere moves the dock, as a title bar does.
class Caption : public QWidget
{
public:
    explicit Caption(CMyDockBar *dock) : QWidget(dock), m_dock(dock) {}

    QSize sizeHint() const override { return QSize(0, CMyDockBar::kCaptionHeight); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The row gets the button colour first, since PaintCaption draws only tabs, names and
        // lines.
        p.fillRect(rect(), palette().color(QPalette::Button));
        m_dock->PaintCaption(p, m_dock->CaptionRect());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only a left press that lands on a sort tab is consumed.
        if (event->button() == Qt::LeftButton && m_dock->OnCaptionPress(event->position().toPoint())) {
            event->accept();
            return;
        }
        // Ignored, the press goes on to the QDockWidget, which treats presses on its title bar
        // widget as the start of a move or float drag.
        event->ignore();
    }

private:
    CMyDockBar *m_dock;
};

} // namespace

// The three remembered sizes start from the settings, with defaults of 200 by 300 floating, 170
// wide and 140 high.
CMyDockBar::CMyDockBar(CMyDockBarFrame *frame, QMainWindow *parent)
    : QDockWidget(LoadString(IDS_LIST_DOCK_TITLE), parent)
    , m_frame(frame)
    , m_caption(new Caption(this))
    , m_holder(new CBinderHolder(this))
    , m_floatSize(setting("ListCX", 200), setting("ListCY", 300))
    , m_dockWidth(setting("ListDWidth", 170))
    , m_dockHeight(setting("ListDHeight", 140))
{
    setObjectName(QStringLiteral("CMyDockBar"));
    // There is no closable feature: the dock is hidden through its own caption button.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setTitleBarWidget(m_caption);
    setWidget(m_holder);
    // Both a new dock area and a switch between floating and docked restore the size remembered
    // for the new place.
    connect(this, &QDockWidget::dockLocationChanged, this, &CMyDockBar::OnPlaceChanged);
    connect(this, &QDockWidget::topLevelChanged, this, &CMyDockBar::OnPlaceChanged);
    // The main window does the sizing drag (its separator); the dock keeps
    // the steps of the length it leaves.
    if (parent)
        parent->installEventFilter(this);
}

CMyDockBar::~CMyDockBar() = default;

QMainWindow *CMyDockBar::MainWindow() const
{
    return qobject_cast<QMainWindow *>(parentWidget());
}

// ---------------------------------------------------------------- panes

void CMyDockBar::SetPanes(QWidget *mainPane, QWidget *stripPane, QWidget *thirdPane)
{
    m_stripPane = stripPane;
    m_thirdPane = thirdPane;
    if (thirdPane) {
        // Held by the dock at an empty rectangle; it stays hidden until
        // something shows it.
        thirdPane->setParent(this);
        thirdPane->setGeometry(QRect());
    }
    SetMainPane(mainPane);
}

void CMyDockBar::SetMainPane(QWidget *mainPane)
{
    // The old main pane is hidden only when a different one replaces it, so passing the same pane
    // again leaves it visible.
    if (m_mainPane && m_mainPane != mainPane)
        m_mainPane->hide();
    m_mainPane = mainPane;
    RecalcLayout();
}

CMyDockBar::Side CMyDockBar::DockSide() const
{
    return isVisible() ? DockedSide() : None;
}

CMyDockBar::Side CMyDockBar::DockedSide() const
{
    const QMainWindow *window = MainWindow();
    if (!window || isFloating())
        return None;
    // dockWidgetArea takes a non-const pointer, hence the cast; any area other than the four edges
    // gives None.
    switch (window->dockWidgetArea(const_cast<CMyDockBar *>(this))) {
    case Qt::TopDockWidgetArea: return Top;
    case Qt::BottomDockWidgetArea: return Bottom;
    case Qt::LeftDockWidgetArea: return Left;
    case Qt::RightDockWidgetArea: return Right;
    default: return None;
    }
}

bool CMyDockBar::IsSideBySide(int side, bool floating)
{
    // Top and bottom docks lay out side by side, as does a dock with no side that is not floating,
    // such as a hidden one; left, right and floating docks stack.
    return side == Top || side == Bottom || (side == None && !floating);
}

void CMyDockBar::RecalcLayout()
{
    m_holder->RecalcLayout(IsSideBySide(), m_frame->IsDateView());
}

// ---------------------------------------------------------------- sizes

QSize CMyDockBar::StripSize(int side, bool floating, int height, int levels, int paneHeight)
{
    // A floating dock is sized like a left one, and a request taller than the paper view is cut to
    // 4 under its height.
    if (floating) {
        if (height > paneHeight)
            height = paneHeight - 4;
        side = Left;
    }
    // At the left or right the strip keeps the full request and is 150 wide, or 0 wide for a
    // request of 19 or less.
    if (side == Left || side == Right)
        return QSize(height > 19 ? kStripWidth : 0, height);
    // At the top or bottom its height follows the levels, at most four: a request of 70 has (70 -
    // 18) / 17 = 3 levels and gets 3 * 17 + 18 = 69; a request of 20 or less gets a 0-wide,
    // 18-high strip.
    if (height > 20)
        return QSize(kStripWidth, std::min(levels, 4) * 17 + 18);
    return QSize(0, 18);
}

void CMyDockBar::SetStripSize(int height)
{
    // The request is kept so showEvent and OnPlaceChanged can size it again for a new side.
    m_nRequestedStrip = height;
    const int levels = std::max(0, (height - 18) / 17);
    const QSize size = StripSize(DockSide(), isFloating(), height, levels, m_holder->height());
    m_stripWidth = size.width();
    m_stripHeight = size.height();
    RecalcLayout();
}

void CMyDockBar::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // The size just taken is remembered for its kind of place, never below the minimum, for
    // OnPlaceChanged to restore; a hidden docked dock records nothing.
    switch (DockSide()) {
    case Left:
    case Right:
        m_dockWidth = std::max(kMinWidth, width());
        break;
    case Top:
    case Bottom:
        m_dockHeight = std::max(kMinHeight, height());
        break;
    default:
        if (isFloating()) {
            m_floatSize.setWidth(std::max(kMinWidth, width()));
            m_floatSize.setHeight(std::max(kMinWidth, height()));
        }
        break;
    }
    PlaceCloseButton();
}

int CMyDockBar::SteppedLength(int length, int minimum)
{
    // For example 172 with minimum 165 gives 170 + 4 = 174, and 100 gives 165 + 4 = 169; the
    // result is never below the length and at most four above it.
    return std::max(minimum, length) / 5 * 5 + 4;
}

int CMyDockBar::DockedLength() const
{
    switch (DockSide()) {
    case Left:
    case Right: return width();
    case Top:
    case Bottom: return height();
    default: return -1;
    }
}

bool CMyDockBar::eventFilter(QObject *watched, QEvent *event)
{
    // The filter always returns false, so the main window still handles every event it sees.
    if (watched != parent())
        return false;
    const auto *mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                            ? static_cast<QMouseEvent *>(event)
                            : nullptr;
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    // The press stores the docked length, or -1 when floating or hidden, which makes the matching
    // release do nothing.
    if (event->type() == QEvent::MouseButtonPress)
        m_nLengthAtPress = DockedLength();
    else if (m_nLengthAtPress >= 0)
        // The main window lays the last move out after the release.
        QMetaObject::invokeMethod(this, &CMyDockBar::StepDraggedLength, Qt::QueuedConnection);
    return false;
}

void CMyDockBar::StepDraggedLength()
{
    // The stored length is cleared at once, so a later release without a new press does nothing.
    const int before = std::exchange(m_nLengthAtPress, -1);
    const int length = DockedLength();
    QMainWindow *window = MainWindow();
    // A release that left the length unchanged was not a drag that resized the dock.
    if (!window || length < 0 || length == before)
        return;
    const bool horizontal = DockSide() == Left || DockSide() == Right;
    // A left dock dragged to 172 wide is set to 174; resizeDocks resizes the dock, and resizeEvent
    // then records the new width.
    const int stepped = SteppedLength(length, horizontal ? kMinWidth : kMinHeight);
    if (stepped != length)
        window->resizeDocks({this}, {stepped}, horizontal ? Qt::Horizontal : Qt::Vertical);
}

void CMyDockBar::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // A hidden dock sits nowhere: the strip asked for its height before
    // the dock was shown is sized again for the side the dock shows at.
    SetStripSize(m_nRequestedStrip);
}

void CMyDockBar::OnPlaceChanged()
{
    QMainWindow *window = MainWindow();
    switch (DockedSide()) {
    case Left:
    case Right:
        if (window)
            window->resizeDocks({this}, {m_dockWidth}, Qt::Horizontal);
        break;
    case Top:
    case Bottom:
        if (window)
            window->resizeDocks({this}, {m_dockHeight}, Qt::Vertical);
        break;
    default:
        // A dock with no side that is not floating is hidden and is left as it is.
        if (isFloating())
            resize(m_floatSize);
        break;
    }
    // The strip, the close button and the caption all depend on the side, so each is redone after
    // a move.
    SetStripSize(m_nRequestedStrip);
    PlaceCloseButton();
    DrawCaption();
}

void CMyDockBar::SaveSizes() const
{
    VopaSet::Batch batch;
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCX"), m_floatSize.width());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListCY"), m_floatSize.height());
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDWidth"), m_dockWidth);
    __WriteProfileInt(kWindowMain, QStringLiteral("ListDHeight"), m_dockHeight);
}

// ---------------------------------------------------------------- caption

std::array<int, 4> CMyDockBar::TabBounds(int clientWidth, int left, int mode)
{
    // Tab width w is at most 55 and shrinks with the caption, but the active tab keeps its full
    // 55: with clientWidth 160, r is 140 and w is 38, so mode 0 gives {4, 59, 97, 140}, mode 1 {4,
    // 42, 97, 140} and mode 2 {4, 42, 80, 140}.
    const int r = clientWidth - 20;
    const int w = std::min(55, (r - 63) / 2);
    return {left + 4, mode == 0 ? left + 59 : left + w + 4, mode <= 1 ? left + w + 59 : left + 2 * w + 4, r};
}

QRect CMyDockBar::CaptionRect() const
{
    switch (DockSide()) {
    case Top:
    case Bottom:
        // At the top or bottom the caption starts at x 14, leaving the left corner to the close
        // button.
        return QRect(QPoint(14, 1), QPoint(173, kCaptionHeight - 2));
    default:
        return QRect(QPoint(0, 1), QPoint(159, kCaptionHeight - 2));
    }
}

int CMyDockBar::TabAt(int x) const
{
    // The sort mode matters because the active tab reaches over its right neighbour's boundary.
    const std::array<int, 4> bounds = TabBounds(m_caption->width(), CaptionRect().left(), m_frame->SortMode());
    for (int i = 0; i < 3; ++i) {
        if (bounds[size_t(i)] <= x && x < bounds[size_t(i) + 1])
            return i;
    }
    return -1;
}

void CMyDockBar::DrawCaption()
{
    m_caption->update();
}

void CMyDockBar::PaintCaption(QPainter &p, const QRect &caption)
{
    // Mode is clamped to 0..2 so it names one of the three tabs.
    const int mode = std::clamp(m_frame->SortMode(), 0, 2);
    const int l = caption.left();
    const int r = m_caption->width() - 20;
    const int w = std::min(55, (r - 63) / 2);
    const int top = caption.top();
    const bool linkBox = m_frame->IsLinkBoxMode();
    // Tab 2 is drawn first and the active tab last: mode 2 gives 2, 0, 1, 2, and modes 0 and 1
    // give 2, 1, 0, mode. In link box mode tab 0 goes on top, drawn as inactive.
    const TabStack stack = {2, mode == 2 ? 0 : 1, mode == 2 ? 1 : 0, linkBox ? 0 : mode};
    for (size_t i = 0; i < 3; ++i)
        p.drawPixmap(l + w * stack[i] + 4, top, BoxImages::SortTab(false));
    if (linkBox) {
        p.drawPixmap(l + 4, top, BoxImages::SortTab(false));
    } else {
        const int x = l + w * mode + 4;
        const int bottom = caption.bottom() + 1;
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Button));
        // Fills the active tab's slanted shape with the button colour, wiping the tabs drawn under
        // it before its own image goes on top.
        p.drawPolygon(QPolygon({QPoint(x, top + 1), QPoint(x, bottom), QPoint(x + kTabImageWidth, bottom),
                                QPoint(x + 56, top + 1)}));
        p.drawPixmap(x, top, BoxImages::SortTab(true));
    }
    // The names over the tabs, each in the part of its tab left in sight,
    // narrowed where that part is narrower than the name.
    for (int k = 0; k < 3; ++k) {
        const bool active = k == mode && !linkBox;
        const auto [textLeft, textRight] = visibleSpan(stack, k, w);
        // The three names rely on consecutive string ids from IDS_SORT_TAB_MANUAL.
        const QString name = LoadString(IDS_SORT_TAB_MANUAL + k);
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(active);
        p.save();
        p.setFont(FontToFit(font, name, textRight - textLeft));
        p.setPen(active ? Qt::black : QColor(0x50, 0x50, 0x50));
        p.drawText(QRect(l + w * k + 4 + textLeft, top + 1, textRight - textLeft, 15), Qt::AlignCenter, name);
        p.restore();
    }
    // A shadow line just under the caption and a white line at the top span the caption widget's
    // full width.
    p.setPen(palette().color(QPalette::Shadow));
    p.drawLine(0, caption.bottom() + 1, m_caption->width(), caption.bottom() + 1);
    p.setPen(Qt::white);
    p.drawLine(0, 0, m_caption->width(), 0);
}

bool CMyDockBar::OnCaptionPress(const QPoint &p)
{
    // In link box mode the tabs take no presses, so a press there moves the dock.
    if (m_frame->IsLinkBoxMode() || !CaptionRect().contains(p))
        return false;
    const int tab = TabAt(p.x());
    if (tab < 0)
        return false;
    // The caption is redrawn because the stacking order follows the new mode.
    m_frame->SetSortMode(tab);
    DrawCaption();
    return true;
}

// ---------------------------------------------------------------- close button

void CMyDockBar::SetCloseButton(QWidget *button)
{
    m_closeButton = button;
    // Reparented into the caption widget so that it shows in the caption row.
    if (button)
        button->setParent(m_caption);
    PlaceCloseButton();
}

void CMyDockBar::PlaceCloseButton()
{
    if (!m_closeButton)
        return;
    // The option is read on every call, so calling this again after the option changes applies it.
    const bool shown = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("CloseBtn"), 0) == 1 && !isFloating();
    m_closeButton->setVisible(shown);
    if (!shown)
        return;
    const Side side = DockSide();
    // At the top or bottom it sits at the caption's left, in the space CaptionRect leaves;
    // otherwise it sits at the right end.
    if (side == Top || side == Bottom)
        m_closeButton->setGeometry(0, 2, 16, 16);
    else
        m_closeButton->setGeometry(m_caption->width() - 18, 1, 16, 15);
}

void CMyDockBar::OnCloseButton()
{
    hide();
}
