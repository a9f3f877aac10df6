/*
 * One level of a cascading menu, drawn as a frameless tool window that takes no focus, with its
 * items in columns of equal cells. Measure sets the cell size from the names, the font and the
 * first image. ShowAt picks the screen nearest the wanted corner and lets FitOnScreen shape and
 * place the level. GetItemRect and ItemFromPoint map between an index and a cell, filling each
 * column top to bottom. A rest of the pointer, or a drag over an item, opens the next level
 * through the menu.
 */
#include "platform/gui/CascadeLevel.h"

#include "platform/gui/CascadeMenu.h"
#include "platform/gui/ColorRef.h"
#include "platform/gui/WorkArea.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kH = CascadeMenu::kMarginX;
constexpr int kV = CascadeMenu::kMarginY;
// The rest that opens the next level, where the style names none.
constexpr int kDefaultShowDelay = 250;

// The screen nearest to a point; -1 for none.
int nearestScreen(const QPoint &p, const QList<CascadeLevel::Screen> &screens)
{
    // Distance is squared and measured to the rectangle's edge, so a point inside a screen scores
    // 0, and ties keep the first screen. Example: a point at x 2000, y 100 beside a 1920 by 1080
    // screen at the origin gives dx 81 (past right 1919), dy 0, distance 6561.
    int best = -1;
    qint64 bestDistance = -1;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i].rect;
        const qint64 dx = p.x() < g.left() ? g.left() - p.x() : p.x() > g.right() ? p.x() - g.right() : 0;
        const qint64 dy = p.y() < g.top() ? g.top() - p.y() : p.y() > g.bottom() ? p.y() - g.bottom() : 0;
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

QList<CascadeLevel::Screen> screensNow()
{
    QList<CascadeLevel::Screen> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append({screen->geometry(), WorkArea::Of(screen)});
    return screens;
}

} // namespace

CascadeLevel::CascadeLevel(CascadeMenu &menu, int level)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                  | Qt::X11BypassWindowManagerHint)
    , m_menu(menu)
    , m_level(level)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setAcceptDrops(true);
    setCursor(Qt::ArrowCursor);
    setFont(QApplication::font());
}

CascadeLevel::~CascadeLevel() = default;

void CascadeLevel::Measure()
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (int i = 0, count = Count(); i < count; ++i)
        widest = std::max(widest, fm.horizontalAdvance(NameAt(i)));
    const int tallest = fm.height();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int halfScreen = screen ? screen->geometry().width() / 2 : 512;
    // A cell holds the widest name, room as wide as the font is tall for the arrow, and both side
    // margins, capped at half the screen width (512 without a screen); longer names are elided
    // when painted.
    int width = std::min(widest + tallest + 2 * kH, halfScreen);
    int height = tallest;
    // The first image stands for all of them: its width plus 2 widens every cell, and its height
    // may make cells taller.
    if (!m_menu.Images().isEmpty()) {
        const QSize image = m_menu.Images().first().size();
        width += image.width() + 2;
        height = std::max(height, image.height());
    }
    m_cell = QSize(width, height);
}

// ---------------------------------------------------------------- geometry

CascadeLevel::Fit CascadeLevel::FitOnScreen(const FitInput &in)
{
    // An empty cell is raised to 1 by 1 so Shape never gets a zero size.
    const QSize cell(std::max(1, in.cell.width()), std::max(1, in.cell.height()));
    const CascadeMenu::LevelShape shape = CascadeMenu::Shape(in.count, cell, in.workArea.height());
    const QSize margins(2 * kH, 2 * kV);
    const QRect cells(in.topLeft, shape.size - margins);
    // The rows the level takes once it is kept above the work area's bottom.
    const int bottom = std::min(cells.bottom(), in.workArea.bottom());
    const int top = std::max(bottom - cells.height() + 1, in.workArea.top());
    QRect workArea = in.workArea;
    // A screen on the right lends its work area's width only if it spans every row the level
    // takes, so Place gets the wider area.
    for (const Screen &right : in.onTheRight) {
        if (right.workArea.top() <= top && right.workArea.bottom() >= top + cells.height() - 1) {
            workArea.setWidth(workArea.width() + right.workArea.width());
            break;
        }
    }
    Fit fit;
    fit.rightward = in.rightward;
    fit.rect = CascadeMenu::Place(cells, workArea, fit.rightward);
    // Place gives only the position; the size is the shape's, margins included.
    fit.rect.setSize(shape.size);
    fit.columns = shape.columns;
    // Rows never exceed the item count: 3 items in a shape of 10 rows give 3.
    fit.rows = std::min(shape.rows, in.count);
    return fit;
}

CascadeLevel::FitInput CascadeLevel::FitAmong(const QPoint &topLeft, const QList<Screen> &screens)
{
    FitInput in;
    in.topLeft = topLeft;
    const int nearest = nearestScreen(topLeft, screens);
    if (nearest < 0) {
        // With no screens, a 1024 by 768 work area at the origin is used, with nothing to the
        // right.
        in.workArea = QRect(0, 0, 1024, 768);
        return in;
    }
    const Screen &screen = screens[nearest];
    in.workArea = screen.workArea;
    for (const Screen &other : screens) {
        // A screen counts as on the right only if its left edge touches this screen's right edge;
        // FitOnScreen checks how far it overlaps vertically.
        if (other.rect.left() == screen.rect.right() + 1)
            in.onTheRight.append(other);
    }
    return in;
}

void CascadeLevel::ShowAt(const QPoint &topLeft)
{
    FitInput in = FitAmong(topLeft, screensNow());
    in.cell = m_cell;
    in.count = Count();
    in.rightward = m_bRightward;
    const Fit fit = FitOnScreen(in);
    m_bRightward = fit.rightward;
    setGeometry(fit.rect);
    show();
    raise();
}

BOOL CascadeLevel::GetItemRect(int index, QRect &rect) const
{
    // Rows follow the shown height. Example: cells 20 high in a height of 200 give 10 rows, so
    // index 23 is column 2, row 3, at y 60 plus kV.
    const int rows = m_cell.height() > 0 ? height() / m_cell.height() : 0;
    if (index < 0 || rows == 0)
        return FALSE;
    const int column = index / rows, row = index % rows;
    rect = QRect(column * (m_cell.width() + kH), row * m_cell.height() + kV, m_cell.width(), m_cell.height());
    return TRUE;
}

int CascadeLevel::ItemFromPoint(const QPoint &p) const
{
    // Negative coordinates are refused here because integer division would round -1 through -19 to
    // row or column 0.
    if (m_cell.width() <= 0 || m_cell.height() <= 0 || p.x() < 0 || p.y() < 0)
        return -1;
    const int rows = height() / m_cell.height();
    const int row = p.y() / m_cell.height();
    if (row >= rows)
        return -1;
    // Example: 10 rows of cells 100 wide, a point at x 250, y 45 gives column 2, row 2, index 22;
    // an index at or past Count gives -1.
    const int index = rows * (p.x() / m_cell.width()) + row;
    return index < Count() ? index : -1;
}

void CascadeLevel::SetCurSel(int index)
{
    if (index == m_nCurrent)
        return;
    QRect cell;
    if (GetItemRect(m_nCurrent, cell))
        update(cell);
    if (GetItemRect(index, cell))
        update(cell);
    m_nCurrent = index;
    // Any change of selection, -1 included, asks the menu to hide the levels from the next one on.
    m_menu.HideLevelsFrom(m_level + 1);
}

BOOL CascadeLevel::OpenCurrentSubMenu()
{
    QRect cell;
    // Nothing opens when there is no selection, the index is past the items, or the item goes no
    // deeper.
    if (m_nCurrent >= Count() || !GetItemRect(m_nCurrent, cell) || !GoesDeeperAt(m_nCurrent))
        return FALSE;
    // The new level's top sits one margin above the item, so its first row, placed at kV, lines up
    // with this item.
    return OpenLevelOf(m_nCurrent, mapToGlobal(QPoint(cell.left(), cell.top() - kV)));
}

// ---------------------------------------------------------------- painting

void CascadeLevel::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect update = event->rect();
    const CascadeMenu::Colors &colors = m_menu.GetColors();
    p.fillRect(update, ColorRefToQColor(colors.back));
    p.setPen(ColorRefToQColor(colors.line));
    // Column separators are drawn one cell width plus kH apart, starting right of the first
    // column, and only up to the update rect's right edge.
    for (int x = m_cell.width() + kH; m_cell.width() > 0 && x <= update.right(); x += m_cell.width() + kH)
        p.drawLine(x, update.top(), x, update.bottom());
    p.setPen(ColorRefToQColor(colors.border));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int k = 0, count = Count(); k < count; ++k) {
        QRect cell;
        if (!GetItemRect(k, cell))
            break;
        cell = PaintedCell(cell);
        if (cell.intersects(update))
            PaintItem(p, k, cell);
    }
}

void CascadeLevel::PaintItem(QPainter &p, int index, const QRect &cell)
{
    const CascadeMenu::Colors &colors = m_menu.GetColors();
    // An item is lit when it is selected or under the pointer, so the repaint in leaveEvent clears
    // the hover light.
    const bool lit = index == m_nCurrent || cell.contains(mapFromGlobal(QCursor::pos()));
    if (lit)
        p.fillRect(cell, ColorRefToQColor(colors.selBack));
    p.setPen(ColorRefToQColor(lit ? colors.selText : colors.text));
    // The arrow's room is on the side the next level opens to.
    const int arrowSize = cell.height();
    QRect text = cell;
    if (m_bRightward)
        text.setRight(cell.right() - arrowSize);
    else
        text.setLeft(cell.left() + arrowSize);
    const int image = ImageAt(index, lit);
    if (image >= 0 && image < m_menu.Images().size()) {
        const QPixmap &pixmap = m_menu.Images()[image];
        p.drawPixmap(text.left(), cell.top() + (cell.height() - pixmap.height()) / 2, pixmap);
        text.setLeft(text.left() + pixmap.width() + 2);
    }
    // A name too long for the room left is cut with an ellipsis.
    const QString name = p.fontMetrics().elidedText(NameAt(index), Qt::ElideRight, std::max(0, text.width()));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (!GoesDeeperAt(index))
        return;
    PaintArrow(p, m_bRightward ? QRect(cell.right() - arrowSize + 1, cell.top(), arrowSize, arrowSize)
                               : QRect(cell.left(), cell.top(), arrowSize, arrowSize));
}

// ---------------------------------------------------------------- the pointer

void CascadeLevel::mouseMoveEvent(QMouseEvent *event)
{
    SetCurSel(ItemFromPoint(event->position().toPoint()));
    const int delay = style()->styleHint(QStyle::SH_Menu_SubMenuPopupDelay, nullptr, this);
    // Each move restarts the timer, so a level opens only after the pointer rests for the style's
    // submenu delay.
    m_hoverTimer.start(delay > 0 ? delay : kDefaultShowDelay, this);
}

void CascadeLevel::timerEvent(QTimerEvent *event)
{
    // Other timers go to QWidget; the hover timer fires once and is then stopped.
    if (event->timerId() != m_hoverTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_hoverTimer.stop();
    OpenCurrentSubMenu();
}

void CascadeLevel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // A rest counts only while the pointer stays.
    m_hoverTimer.stop();
    update();
}

// ---------------------------------------------------------------- drags

void CascadeLevel::dragEnterEvent(QDragEnterEvent *event)
{
    // Ignoring data the level will not take means no drop is offered here.
    if (!TakesDrag(*event->mimeData())) {
        event->ignore();
        return;
    }
    SetCurSel(ItemFromPoint(event->position().toPoint()));
    Welcome(event);
}

void CascadeLevel::dragMoveEvent(QDragMoveEvent *event)
{
    const int index = ItemFromPoint(event->position().toPoint());
    // During a drag, a level opens at once under each item instead of after a rest; a point
    // between items keeps the old selection.
    if (index >= 0) {
        SetCurSel(index);
        OpenCurrentSubMenu();
    }
    Welcome(event);
}
